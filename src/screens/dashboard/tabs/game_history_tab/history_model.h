#pragma once
// The shown rows of the Game History tab as a table model of eight columns (texts for
// DisplayRole, the row's place in the HistoryIndex for kRowRole): the desktop table and the
// narrow cards both read it.
#include "screens/dashboard/tabs/game_history_tab/history_rows.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace dk::game_history {

// The filtered rows as a table of eight columns (texts for DisplayRole).
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { TableType, Mode, Duration, SessionTotal, Date, Status, Sync, Action, ColumnCount };
    static constexpr int kRowRole = Qt::UserRole + 1; // the row's index in the HistoryIndex

    explicit HistoryModel(const HistoryIndex &index, QObject *parent = nullptr);
    void setRows(std::vector<int> rows);
    // The names changed, not the rows.
    void relabel();
    const std::vector<int> &rows() const { return m_rows; }
    const HistoryIndex &historyIndex() const { return m_index; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    static QStringList columnTitles();

private:
    const HistoryIndex &m_index;
    std::vector<int> m_rows;
};

} // namespace dk::game_history
