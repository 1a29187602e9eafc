#pragma once
// The keyboard focus ring of the drawn controls: a line in the theme's focus colour (the
// focused-input border) just inside the control's outline, with a thin line of `gap` inside
// it so the ring also shows on a fill of the focus colour itself.
#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace dk {

struct FocusRing
{
    static constexpr qreal kWidth = 2.0;

    // The theme's focus colour at `context`'s place.
    static QColor colour(const QWidget *context);
    // Paints the ring inside `outline` (rounded by `radius`); `gap` invalid: no inner line.
    static void paint(QPainter &p, const QRectF &outline, qreal radius, const QColor &colour,
                      const QColor &gap = QColor());
};

} // namespace dk
