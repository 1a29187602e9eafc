/*
 * Keeps the club's tables in a RecordListHolder over TableRepository, adds new ones through the
 * repository, and maps the ids games use for tables to the tables' names.
 */
#include "provider/table_provider.h"

#include "database/repositories/record_repositories.h"

namespace dk {

TableProvider::TableProvider(QObject *parent)
    : RecordListHolder(TableRepository::instance(), Rules{}, parent)
{
}

QCoro::Task<std::optional<TableModel>> TableProvider::addTable(NewTable table)
{
    // The lambda holds its own copy of the table, so the later create call does not rely on the
    // caller's argument.
    auto create = [table] { return TableRepository::instance().createTable(table.tableName, table.defaultMinutes); };
    return addRecord(std::move(create));
}

QString TableProvider::nameOf(qint64 ref) const
{
    const std::optional<TableModel> t = namedByGame(ref);
    return t ? t->tableName : TableModel::unknownName(ref);
}

QHash<qint64, QString> TableProvider::namesForGames(const QList<TableModel> &tables)
{
    QHash<qint64, QString> names;
    for (const TableModel &t : tables) {
        // With duplicate ids the first table listed keeps the name.
        if (t.id && !names.contains(*t.id)) names.insert(*t.id, t.tableName);
        // A back-end id is keyed negated (serverId 7 gives -7), as games name tables not known
        // here.
        if (t.serverId && !names.contains(-*t.serverId)) names.insert(-*t.serverId, t.tableName);
    }
    return names;
}

} // namespace dk
