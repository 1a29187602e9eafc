/*
 * Small painting helpers shared by the desktop rows and the narrow cards: the column scheme, a
 * chip, the check mark, elided text, and lookOf, which gathers a row's first game, its cached
 * texts and its status from the HistoryIndex.
 */
#include "screens/dashboard/tabs/game_history_tab/history_paint.h"

#include "screens/dashboard/tabs/game_history_tab/history_model.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/chip.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <iterator>

namespace dk::game_history {


const ColumnScheme &historyColumns()
{
    // Built once, on the first call. The seven shared columns take the weights in kShares
    // (3+1+3+2+2+2+2 = 15 parts), and the eighth title, ACTION, gets the fixed kActionWidth. The
    // titles come from HistoryModel, so the headers and the rows use the same names.
    static const ColumnScheme columns = [] {
        const QStringList titles = HistoryModel::columnTitles();
        QList<ListColumn> list;
        for (qsizetype i = 0; i < qsizetype(std::size(kShares)); ++i) list << ListColumn::shared(titles.at(i), kShares[i]);
        list << ListColumn::fixed(titles.last(), kActionWidth, Qt::AlignLeft);
        return ColumnScheme(list, 16, ColumnScheme::Split::RunningTotal);
    }();
    return columns;
}

void drawChip(QPainter &p, const QPointF &at, const QString &text, const QColor &fg, const QColor &bg,
              const QFont &font, qreal radius, Qt::Alignment align)
{
    ChipLook look;
    look.fill = bg;
    look.text = fg;
    look.radius = radius;
    look.font = font;
    const QSizeF size = chipSizeF(text, look);
    QPointF origin = at;
    // With AlignVCenter, `at` is the middle of the chip's left edge, so a chip 20 px high moves up
    // by 10.
    if (align & Qt::AlignVCenter) origin.ry() -= size.height() / 2;
    paintChip(p, QRectF(origin, size), text, look);
}

void drawCheck(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(tone::color(tone::greenPale));
    p.drawEllipse(r);
    AppIcon::paint(p, r.adjusted(5, 5, -5, -5), QStringLiteral("check_circle"), tone::green);
}

void drawElided(QPainter &p, const QRectF &r, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment align)
{
    p.setFont(font);
    p.setPen(color);
    // The text is elided on the right to fit the rectangle's width, rounded down to whole pixels.
    p.drawText(r, align, QFontMetrics(font).elidedText(text, Qt::ElideRight, int(r.width())));
}

RowLook lookOf(const HistoryIndex &index, int row)
{
    const Row &r = index.row(row);
    // `texts` points into the index's cache, so it stays valid only until setGames or setTables
    // clears that cache.
    RowLook look{index.games()[r.first], &index.texts(row), index.rowStatus(row)};
    return look;
}

} // namespace dk::game_history
