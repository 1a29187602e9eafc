/*
 * Measures and draws text in which each ASCII digit takes the width of the font's widest digit,
 * while other characters keep their own advance. Both functions share this cell rule, so a
 * measured width matches what is drawn.
 */
#include "shared/widgets/tabular_text.h"

#include <QFontMetricsF>
#include <QPainter>

namespace dk {

namespace {

qreal digitCell(const QFontMetricsF &fm)
{
    qreal widest = 0;
    for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, fm.horizontalAdvance(QLatin1Char(d)));
    return widest;
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

qreal tabularWidth(const QFont &font, const QString &text)
{
    const QFontMetricsF fm(font);
    const qreal cell = digitCell(fm);
    qreal w = 0;
    // Only '0' to '9' get the cell; other characters, digits of other scripts included, add their
    // own advance.
    for (const QChar c : text) w += isDigit(c) ? cell : fm.horizontalAdvance(c);
    return w;
}

void drawTabularText(QPainter &p, const QRectF &rect, Qt::Alignment align, const QString &text)
{
    const QFontMetricsF fm(p.font());
    const qreal cell = digitCell(fm);
    const qreal width = tabularWidth(p.font(), text);
    qreal x = rect.left();
    // Horizontal centring is tested before right alignment, and any other alignment starts at the
    // left edge.
    if (align & Qt::AlignHCenter) x = rect.center().x() - width / 2;
    else if (align & Qt::AlignRight) x = rect.right() - width;
    const qreal baseline = rect.center().y() + (fm.ascent() - fm.descent()) / 2;
    for (const QChar c : text) {
        const qreal advance = fm.horizontalAdvance(c);
        const qreal w = isDigit(c) ? cell : advance;
        // A digit narrower than the cell is centred in it by half the spare width.
        p.drawText(QPointF(x + (w - advance) / 2, baseline), QString(c));
        x += w;
    }
}

} // namespace dk
