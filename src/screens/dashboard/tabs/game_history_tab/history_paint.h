#pragma once
// What the painted parts of the Game History tab share: the column widths of the desktop
// table (its rows and its column titles), the row and card heights, and the small painters of
// chips, the check mark and elided text, with what a row shows.
#include "screens/dashboard/tabs/game_history_tab/history_rows.h"
#include "shared/widgets/column_scheme.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>

class QPainter;

namespace dk::game_history {

inline constexpr int kShares[] = {3, 1, 3, 2, 2, 2, 2};
inline constexpr int kActionWidth = 70;
inline constexpr int kRowHeight = 64;
inline constexpr int kCardHeight = 142;
inline constexpr int kCardGap = 12;

// The eight columns of the desktop table's titles and rows (the action column fixed at 70).
const ColumnScheme &historyColumns();

// A chip (8 px beside the text, 3 above and below) with its top left, or with its left end
// centred on its height (AlignVCenter), at `at`.
void drawChip(QPainter &p, const QPointF &at, const QString &text, const QColor &fg, const QColor &bg,
              const QFont &font, qreal radius = 6, Qt::Alignment align = Qt::AlignLeft);
void drawCheck(QPainter &p, const QRectF &r);
void drawElided(QPainter &p, const QRectF &r, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// The row's table chip, table name and type, status and sync state.
struct RowLook
{
    GameModel first;
    const RowTexts *texts;
    QString status;
};

RowLook lookOf(const HistoryIndex &index, int row);

} // namespace dk::game_history
