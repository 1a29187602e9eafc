#pragma once
// Figures that tick (a game's clock, its running cost) drawn with every digit in a cell of one
// width, the widest digit's of the font: "00:01" and "00:07" stand in the same place. The
// text's other characters keep their own widths.
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace dk {

// The width of `text` so drawn in `font`.
qreal tabularWidth(const QFont &font, const QString &text);
// Draws `text` in the painter's font and pen, aligned in `rect` by `align` (horizontally left,
// right or centred; vertically centred).
void drawTabularText(QPainter &p, const QRectF &rect, Qt::Alignment align, const QString &text);

} // namespace dk
