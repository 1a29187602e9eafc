#pragma once
// The club's tables for the monitoring grid, the dashboard and its Table Control tab.
#include "core/models/table_model.h"
#include "provider/record_list_holder.h"

#include <QHash>

namespace dk {

struct NewTable
{
    QString tableName;
    std::optional<qint64> defaultMinutes{}; // none: no time limit
};

class TableProvider : public RecordListHolder<TableModel>
{
    Q_OBJECT
public:
    explicit TableProvider(QObject *parent = nullptr);

    // A copy: local id order as loaded, a table added since at the end.
    QList<TableModel> tables() const { return records(); }

    QCoro::Task<int> loadTables() { return loadRecords(); }
    // The stored table (appended to the list), or nothing when it could not be stored.
    QCoro::Task<std::optional<TableModel>> addTable(NewTable table);
    // The stored copy (put in place of the list's table with its local id), or nothing.
    QCoro::Task<std::optional<TableModel>> editTable(TableModel table) { return editRecord(std::move(table)); }
    // Whether the deletion was stored; on true the table left the list.
    QCoro::Task<bool> removeTable(TableModel table) { return removeRecord(std::move(table)); }
    // Does nothing while a synchronisation of tables runs.
    QCoro::Task<int> syncNow() { return syncRecords(); }
    // A load or a synchronisation has set the list (until then an empty list says nothing).
    bool hasLoaded() const { return m_loaded; }

    // The name of the listed table a game names by `ref` (its local id, or the negative of
    // the back-end's id for a table not known here when the game came in), else
    // TableModel::unknownName(ref).
    QString nameOf(qint64 ref) const;
    // The names of the tables by every id a game may name them by.
    static QHash<qint64, QString> namesForGames(const QList<TableModel> &tables);

protected:
    void listTaken() override { m_loaded = true; }

private:
    bool m_loaded = false;
};

} // namespace dk
