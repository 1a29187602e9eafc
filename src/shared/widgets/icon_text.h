#pragma once
// An icon and a text in one line, fitted to the room they are given: the whole text with its
// icon when both fit; the whole text alone when only it fits (the words matter, the icon does
// not); else the icon and the text elided. An icon without a text always stays. The cut text
// is whole in the tooltip.
#include <QString>
#include <Qt>

class QColor;
class QFont;
class QPainter;
class QRect;
class QWidget;

namespace dk {

inline constexpr int kIconTextGap = 6; // between an icon and its text

struct IconText
{
    bool icon;
    QString text;
};

IconText fitIconText(qreal room, bool hasIcon, const QString &text, const QFont &font, int iconSize);

// Paints the fitted icon and text centred in `r` (or at its left), icon first.
// `tabular`: digits in cells of one width (a figure that ticks), while the text is whole.
void paintIconText(QPainter &p, const QRect &r, const QString &icon, const QString &text, const QFont &font,
                   const QColor &color, int iconSize, Qt::Alignment align = Qt::AlignCenter, bool tabular = false);

// The whole text in `w`'s tooltip while the drawn one is cut; none otherwise.
void showCutInToolTip(QWidget *w, const QString &whole, const QString &shown);

} // namespace dk
