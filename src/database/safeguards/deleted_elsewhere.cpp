#include "database/safeguards/deleted_elsewhere.h"

#include "database/database_helper.h"
#include "database/sql.h"

namespace dk::deleted_elsewhere {

namespace {

// What a row holds that this counter added and the back-end never saw, by table (a condition
// on the row); none: nothing of the kind is kept.
QString holdsOwnAdditions(const QString &table)
{
    // Dues: the balance less the back-end's figure it was counted from (none known: all of it).
    if (table == QLatin1String("members")) return QStringLiteral("ABS(current_balance - COALESCE(server_balance, 0)) >= 0.005");
    // Stock changed since the copy shared with the back-end (none known, or a push of it in
    // doubt: kept as it stands).
    if (table == QLatin1String("products"))
        return QStringLiteral("(shared_copy IS NULL OR push_sent IS NOT NULL "
                              "OR json_extract(shared_copy, '$.quantity') IS NOT quantity)");
    return {};
}

} // namespace

QCoro::Task<Outcome> settle(QString table, qint64 localId, qint64 serverId)
{
    auto job = [table, localId, serverId](QSqlDatabase &db) {
        return sql::transaction(db, [&] {
            const QString holds = holdsOwnAdditions(table);
            const auto rows = sql::select(db, QStringLiteral("SELECT %1 AS holds FROM %2 WHERE id = ? AND server_id = ? "
                                                             "AND is_synced = 0 AND is_deleted = 0")
                                                  .arg(holds.isEmpty() ? QStringLiteral("0") : holds, table),
                                          {localId, serverId});
            if (rows.isEmpty()) return Outcome::Unchanged;
            if (rows.first().value(QStringLiteral("holds")).toInt() == 0) {
                sql::exec(db, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {localId});
                return Outcome::Dropped;
            }
            QString reset = QStringLiteral("server_id = NULL, is_synced = 0, shared_copy = NULL, push_sent = NULL");
            // The new record starts at 0: the whole balance is this counter's to send.
            if (table == QLatin1String("members")) reset += QStringLiteral(", server_balance = 0, balance_sent = NULL");
            sql::exec(db, QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, reset), {localId});
            return Outcome::Kept;
        });
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

} // namespace dk::deleted_elsewhere
