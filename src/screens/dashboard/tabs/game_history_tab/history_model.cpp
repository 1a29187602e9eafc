/*
 * Serves the tab's filtered rows as an eight-column table. m_rows holds positions in the
 * HistoryIndex, and data turns each cell into text through lookOf. setRows replaces the whole list
 * with a model reset, while relabel only reports that the text of every cell changed. The index is
 * held by reference, so it must outlive the model.
 */
#include "screens/dashboard/tabs/game_history_tab/history_model.h"

#include "core/constants/record_texts.h"
#include "screens/dashboard/tabs/game_history_tab/history_paint.h"

namespace dk::game_history {

HistoryModel::HistoryModel(const HistoryIndex &index, QObject *parent) : QAbstractTableModel(parent), m_index(index) {}

void HistoryModel::setRows(std::vector<int> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void HistoryModel::relabel()
{
    // With no rows there is no valid index to report, so nothing is emitted; otherwise the whole
    // block from (0, 0) to the last row and last column is marked as changed.
    if (!m_rows.empty()) emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

// The table is flat: a valid parent never has children.
int HistoryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int HistoryModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QStringList HistoryModel::columnTitles()
{
    return {QStringLiteral("TABLE / TYPE"), QStringLiteral("MODE"),   QStringLiteral("DURATION"),
            QStringLiteral("SESSION TOTAL"), QStringLiteral("DATE"),  QStringLiteral("STATUS"),
            QStringLiteral("SYNC"),          QStringLiteral("ACTION")};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal titles in DisplayRole are served, and the section is range-checked before
    // at() is called.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return columnTitles().at(section);
    return {};
}

QVariant HistoryModel::data(const QModelIndex &idx, int role) const
{
    // A row past the end of the list gets an empty variant.
    if (!idx.isValid() || idx.row() >= int(m_rows.size())) return {};
    const int row = m_rows[size_t(idx.row())];
    // kRowRole returns the index row before any look or text is built.
    if (role == kRowRole) return row;
    if (role == Qt::ToolTipRole && idx.column() == TableType) {
        // The table and the game type are painted elided where the cell cannot hold them.
        const RowLook look = lookOf(m_index, row);
        return look.texts->tableName + QLatin1Char('\n') + look.first.gameType;
    }
    if (role != Qt::DisplayRole) return {};
    const RowLook look = lookOf(m_index, row);
    switch (idx.column()) {
    case TableType: return look.texts->tableName;
    case Mode: return look.first.playerMode;
    // The cell reads as the time span followed by the duration in spaced parentheses, as in "9:05
    // AM - 11:30 AM ( … )".
    case Duration: return look.texts->timeSpan + QStringLiteral(" ( ") + look.texts->duration + QStringLiteral(" )");
    case SessionTotal: return look.texts->total;
    case Date: return look.texts->date;
    // Any status other than paid shows as UNPAID.
    case Status: return look.status == GameStatus::paid ? QStringLiteral("PAID") : QStringLiteral("UNPAID");
    case Sync: return look.first.serverId ? QStringLiteral("Synced") : QStringLiteral("Pending");
    // The Action column has no text of its own.
    default: return QString();
    }
}

} // namespace dk::game_history
