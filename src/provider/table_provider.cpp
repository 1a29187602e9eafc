#include "provider/table_provider.h"

#include "database/repositories/record_repositories.h"

namespace dk {

TableProvider::TableProvider(QObject *parent)
    : RecordListHolder(TableRepository::instance(), Rules{}, parent)
{
}

QCoro::Task<std::optional<TableModel>> TableProvider::addTable(NewTable table)
{
    auto create = [table] { return TableRepository::instance().createTable(table.tableName, table.defaultMinutes); };
    return addRecord(std::move(create));
}

QString TableProvider::nameOf(qint64 id) const
{
    for (const TableModel &t : records()) {
        if (t.id.value_or(0) == id) return t.tableName;
    }
    return unknownName(id);
}

} // namespace dk
