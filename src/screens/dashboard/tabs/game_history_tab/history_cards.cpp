/*
 * Paints each shown history row as a rounded white card in the narrow list, drawing with a
 * QPainter instead of building widgets. The delegate maps the list position to the row's place in
 * the HistoryIndex through the model it holds, gets a RowLook from lookOf, and lays out the check
 * mark, amount, name with its optional LOCAL chip, game type, mode chip, time span, date and
 * duration at fixed offsets inside the card. sizeHint gives every item the same height, and paint
 * takes the gap back off the bottom of that height.
 */
#include "screens/dashboard/tabs/game_history_tab/history_cards.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "screens/dashboard/tabs/game_history_tab/history_paint.h"
#include "shared/widgets/app_icon.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace dk::game_history {


QSize MobileCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height is the card plus the gap below it (142 + 12 = 154); paint draws the card in the
    // top 142 px and leaves the last 12 blank.
    return QSize(200, kCardHeight + kCardGap);
}

void MobileCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The save and restore pair keeps this card's pen, brush, font and render hint from carrying
    // over to the next item painted with the same painter.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The half-pixel insets put the 1 px border on pixel centres so it stays sharp under
    // antialiasing; the bottom also gives up kCardGap, which leaves the gap between cards
    // unpainted.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -kCardGap - 0.5);
    p->setPen(QPen(tone::color(tone::line), 1));
    p->setBrush(tone::color(tone::white));
    p->drawRoundedRect(card, 12, 12);
    // index.row() is a position among the shown rows; the model's rows() maps it to the row's
    // place in the HistoryIndex, which lookOf needs.
    const int row = m_model.rows()[size_t(index.row())];
    const RowLook look = lookOf(m_model.historyIndex(), row);
    const QRectF in = card.adjusted(14, 12, -14, -12);

    drawCheck(*p, QRectF(in.left(), in.top() + 4, 28, 28));
    const QFont amountFont = interFont(18, 700);
    // The amount is measured first, with 4 px of slack, so it is never elided; the name column
    // takes only the width that is left.
    const qreal amountWidth = QFontMetricsF(amountFont).horizontalAdvance(look.texts->total) + 4;
    p->setFont(amountFont);
    p->setPen(tone::green);
    p->drawText(QRectF(in.right() - amountWidth, in.top(), amountWidth, 36), Qt::AlignRight | Qt::AlignVCenter,
                look.texts->total);
    const qreal textLeft = in.left() + 38;
    // Example: with `in` 300 px wide starting at 0 and an amount 80 px wide, textWidth = 300 - 80
    // - 8 - 38 = 174.
    const qreal textWidth = in.right() - amountWidth - 8 - textLeft;
    const QFont nameFont = interFont(14, 600);
    // A game without a server id gets the LOCAL chip, and 48 px is taken from the name's width to
    // make room for it.
    const bool local = !look.first.serverId.has_value();
    const qreal badgeWidth = local ? 48 : 0;
    const QString name = QFontMetrics(nameFont).elidedText(look.texts->tableName, Qt::ElideRight,
                                                           int(std::max<qreal>(0, textWidth - badgeWidth)));
    drawElided(*p, QRectF(textLeft, in.top(), textWidth, 20), name, nameFont, tone::ink);
    if (local)
        drawChip(*p, QPointF(textLeft + QFontMetricsF(nameFont).horizontalAdvance(name) + 8, in.top() + 2),
                 QStringLiteral("LOCAL"), tone::amber, tone::amberPale, interFont(9, 700), 4);
    drawElided(*p, QRectF(textLeft, in.top() + 20, textWidth, 16), look.first.gameType, interFont(12, 400),
               tone::muted);

    const qreal divider = in.top() + 46;
    p->fillRect(QRectF(in.left(), divider, in.width(), 1), tone::line);
    const QFont chipFont = interFont(11, 500);
    drawChip(*p, QPointF(in.left(), divider + 10), look.first.playerMode, tone::muted, tone::softFill, chipFont);
    // This repeats drawChip's width (the text's advance plus 8 px on each side) so the time span
    // starts 10 px after the chip.
    const qreal chipWidth = QFontMetricsF(chipFont).horizontalAdvance(look.first.playerMode) + 16;
    drawElided(*p, QRectF(in.left() + chipWidth + 10, divider + 10, in.width() - chipWidth - 10, 20),
               look.texts->timeSpan, interFont(12, 500), tone::ink);
    // The second line sits 42 px under the divider; the date takes the left half and the duration
    // the right half, each with a 16 px icon and its text indented by 22 px.
    const qreal line = divider + 42;
    AppIcon::paint(*p, QRectF(in.left(), line, 16, 16), QStringLiteral("calendar_today"), tone::faint, 14);
    drawElided(*p, QRectF(in.left() + 22, line - 2, in.width() / 2 - 24, 20), look.texts->date, interFont(12, 400),
               tone::muted);
    AppIcon::paint(*p, QRectF(in.left() + in.width() / 2, line, 16, 16), QStringLiteral("timer"), tone::faint, 14);
    drawElided(*p, QRectF(in.left() + in.width() / 2 + 22, line - 2, in.width() / 2 - 22, 20), look.texts->duration,
               interFont(12, 400), tone::muted);
    p->restore();
}

} // namespace dk::game_history
