#pragma once
// The vertical scroll bar of a page: a slim rounded handle, darker than the page in the light
// theme and lighter in the dark one (stronger while pointed at), on a groove of the page's own
// colour, with no arrow buttons. The style's own bar draws its handle lighter than its
// groove, which on a white page reads the wrong way round (the groove looks like the handle).
#include <QColor>

class QAbstractScrollArea;

namespace dk {

struct ScrollBarTints
{
    QColor groove;
    QColor handle;
    QColor hover;
};

// `area`'s vertical scroll bar in fixed tints.
void setPageScrollBar(QAbstractScrollArea *area, const ScrollBarTints &tints);
// ... in the tints of the theme in force at `area` (its page background, its hint colour and,
// while pointed at, its secondary text colour), following the theme.
void followThemeScrollBar(QAbstractScrollArea *area);

} // namespace dk
