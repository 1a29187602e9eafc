/*
 * Each operation moves its arguments into a job that onWorker runs on the database thread, binding
 * every value rather than splicing it into the SQL. storePin tries an update first and inserts one
 * row only when the update changed none. replacePin makes its update depend on the old PIN still
 * being there.
 */
#include "database/dao/user_dao.h"

#include "core/utils/ordered_map.h"
#include "database/database_helper.h"
#include "database/sql.h"

namespace dk {

namespace {

const QString kUsers = QStringLiteral("users");

} // namespace

QCoro::Task<std::optional<QString>> UserDao::pinOf(qint64 userId) const
{
    return onWorker([userId](QSqlDatabase &db) -> std::optional<QString> {
        // When several rows share the server id, ORDER BY id LIMIT 1 picks the earliest-created
        // one.
        const auto rows =
            sql::select(db, QStringLiteral("SELECT pin FROM users WHERE server_id = ? ORDER BY id LIMIT 1"), {userId});
        // No row yields a null QVariant, so a missing row and a NULL pin both end as nullopt.
        const QVariant pin = rows.isEmpty() ? QVariant() : rows.first().value(QStringLiteral("pin"));
        if (pin.isNull()) return std::nullopt;
        return pin.toString();
    });
}

QCoro::Task<> UserDao::storePin(qint64 userId, QString pin, NewUser user, QString now) const
{
    return onWorker([userId, pin = std::move(pin), user = std::move(user), now = std::move(now)](QSqlDatabase &db) {
        const int updated = sql::update(db, kUsers, OrderedMap{{"pin", pin}, {"updated_at", now}},
                                        QStringLiteral("server_id = ?"), {userId});
        // Any matched row, even several, means every match now has the PIN and nothing is
        // inserted.
        if (updated > 0) return;
        sql::insert(db, kUsers,
                    OrderedMap{{"server_id", userId}, {"pin", pin}, {"username", user.username}, {"email", user.email},
                               {"role", user.role}, {"status", QStringLiteral("active")}, {"is_synced", 1},
                               {"created_at", now}, {"updated_at", now}});
    });
}

QCoro::Task<> UserDao::replacePin(qint64 userId, QString old, QString pin, QString now) const
{
    return onWorker([userId, old = std::move(old), pin = std::move(pin), now = std::move(now)](QSqlDatabase &db) {
        // When `old` no longer matches, no row changes and the job still returns normally, telling
        // nobody.
        sql::update(db, kUsers, OrderedMap{{"pin", pin}, {"updated_at", now}},
                    QStringLiteral("server_id = ? AND pin = ?"), {userId, old});
    });
}

} // namespace dk
