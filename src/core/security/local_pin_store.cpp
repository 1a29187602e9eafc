#include "core/security/local_pin_store.h"

#include "core/security/pin_hash.h"
#include "core/session/session_manager.h"
#include "core/utils/log.h"
#include "core/utils/time_utils.h"
#include "database/database_helper.h"
#include "database/sql.h"

namespace dk {

namespace {

// The stored value, none when there is none; throws when the database cannot be read.
QCoro::Task<std::optional<QString>> readOrThrow(qint64 userId)
{
    // (The job is named before it is awaited: GCC 12 destroys a lambda temporary inside a
    // co_await expression twice.)
    auto read = [userId](QSqlDatabase &db) {
        const auto rows = sql::select(db, QStringLiteral("SELECT pin FROM users WHERE server_id = ? "
                                                         "ORDER BY id LIMIT 1"),
                                      {userId});
        return rows.isEmpty() ? QVariant() : rows.first().value(QStringLiteral("pin"));
    };
    const QVariant pin = co_await DatabaseHelper::instance().run(std::move(read));
    if (pin.isNull() || pin.toString().trimmed().isEmpty()) co_return std::nullopt;
    co_return pin.toString();
}

void logUnreadable(const std::exception &e)
{
    logLine(QStringLiteral("[PIN] The stored PIN could not be read: ") + QString::fromUtf8(e.what()));
}

QCoro::Task<std::optional<QString>> readValue(qint64 userId)
{
    try {
        co_return co_await readOrThrow(userId);
    } catch (const std::exception &e) {
        logUnreadable(e);
        co_return std::nullopt;
    }
}

} // namespace

QCoro::Task<std::optional<QString>> LocalPinStore::storedValue()
{
    const std::optional<qint64> userId = SessionManager::instance().userId();
    if (!userId) co_return std::nullopt;
    co_return co_await readValue(*userId);
}

QCoro::Task<LocalPinStore::State> LocalPinStore::state()
{
    const std::optional<qint64> userId = SessionManager::instance().userId();
    if (!userId) co_return State::None;
    try {
        const std::optional<QString> value = co_await readOrThrow(*userId);
        co_return value ? State::Stored : State::None;
    } catch (const std::exception &e) {
        logUnreadable(e);
        co_return State::Unreadable;
    }
}

QCoro::Task<bool> LocalPinStore::save(QString pin)
{
    SessionManager &session = SessionManager::instance();
    const std::optional<qint64> userId = session.userId();
    if (!userId) co_return false;
    const QString username = session.username().value_or(QString());
    const QString email = session.email().value_or(QString());
    const QString role = session.role().value_or(QStringLiteral("user"));
    try {
        const QString hashed = co_await PinHash::hashAsync(std::move(pin));
        auto write = [=, id = *userId, now = isoNow()](QSqlDatabase &db) {
            const int updated = sql::update(db, QStringLiteral("users"), OrderedMap{{"pin", hashed}, {"updated_at", now}},
                                            QStringLiteral("server_id = ?"), {id});
            if (updated > 0) return;
            sql::insert(db, QStringLiteral("users"),
                        OrderedMap{{"server_id", id}, {"pin", hashed}, {"username", username}, {"email", email},
                                   {"role", role}, {"status", QStringLiteral("active")}, {"is_synced", 1},
                                   {"created_at", now}, {"updated_at", now}});
        };
        co_await DatabaseHelper::instance().run(std::move(write));
        co_return true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[PIN] The PIN could not be stored locally: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> LocalPinStore::verify(QString entry)
{
    co_return co_await check(std::move(entry)) == Check::Matches;
}

QCoro::Task<LocalPinStore::Check> LocalPinStore::check(QString entry)
{
    const std::optional<qint64> userId = SessionManager::instance().userId();
    if (!userId) co_return Check::Wrong;
    std::optional<QString> stored;
    try {
        stored = co_await readOrThrow(*userId);
    } catch (const std::exception &e) {
        logUnreadable(e);
        co_return Check::Unreadable;
    }
    if (!stored) co_return Check::Wrong;
    bool matches = false;
    try {
        matches = co_await PinHash::matchesAsync(entry, *stored);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[PIN] The PIN could not be checked: ") + QString::fromUtf8(e.what()));
    }
    if (!matches) co_return Check::Wrong;
    if (PinHash::needsRehash(*stored)) {
        try {
            // Only the value just checked is replaced, so a PIN stored meanwhile stays.
            const QString hashed = co_await PinHash::hashAsync(std::move(entry));
            auto upgrade = [hashed, old = *stored, id = *userId, now = isoNow()](QSqlDatabase &db) {
                sql::update(db, QStringLiteral("users"), OrderedMap{{"pin", hashed}, {"updated_at", now}},
                            QStringLiteral("server_id = ? AND pin = ?"), {id, old});
            };
            co_await DatabaseHelper::instance().run(std::move(upgrade));
        } catch (const std::exception &e) {
            // The entry did check; only the upgrade of the stored form failed.
            logLine(QStringLiteral("[PIN] The stored PIN could not be upgraded: ") + QString::fromUtf8(e.what()));
        }
    }
    co_return Check::Matches;
}

} // namespace dk
