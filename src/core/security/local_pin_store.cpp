/*
 * Reads, stores and checks the session user's PIN through UserDao, with PinHash hashing on worker
 * threads. readOrThrow is the one read. readValue turns its exceptions into no value, while state
 * and check turn them into Unreadable. A correct entry whose stored form PinHash wants rehashed is
 * hashed again and swapped in.
 */
#include "core/security/local_pin_store.h"

#include "core/security/pin_hash.h"
#include "core/session/session_manager.h"
#include "core/utils/log.h"
#include "core/utils/time_utils.h"
#include "database/dao/user_dao.h"

namespace dk {

namespace {

// The stored value, none when there is none; throws when the database cannot be read.
QCoro::Task<std::optional<QString>> readOrThrow(qint64 userId)
{
    const UserDao users;
    const std::optional<QString> pin = co_await users.pinOf(userId);
    // A whitespace-only value counts as none, so a blank column reads as no PIN stored.
    if (!pin || pin->trimmed().isEmpty()) co_return std::nullopt;
    co_return pin;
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
        // Logged and turned into none, so callers cannot tell a failing database from a missing
        // PIN.
        co_return std::nullopt;
    }
}

} // namespace

QCoro::Task<std::optional<QString>> LocalPinStore::storedValue()
{
    const std::optional<qint64> userId = SessionManager::instance().userId();
    // Without a signed-in user id, nothing is read.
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
    // A missing name or e-mail becomes an empty string and a missing role becomes "user"; they go
    // to storePin for the row it may create.
    const QString username = session.username().value_or(QString());
    const QString email = session.email().value_or(QString());
    const QString role = session.role().value_or(QStringLiteral("user"));
    try {
        // Hashed on a worker thread; any hashing or database exception lands in the catch below
        // and answers false.
        const QString hashed = co_await PinHash::hashAsync(std::move(pin));
        UserDao::NewUser user{username, email, role};
        const UserDao users;
        co_await users.storePin(*userId, hashed, std::move(user), isoNow());
        co_return true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[PIN] The PIN could not be stored locally: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> LocalPinStore::verify(QString entry)
{
    // Unreadable and Wrong both give false.
    co_return co_await check(std::move(entry)) == Check::Matches;
}

QCoro::Task<LocalPinStore::Check> LocalPinStore::check(QString entry)
{
    const std::optional<qint64> userId = SessionManager::instance().userId();
    // No user id counts as a wrong entry, not an unreadable one.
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
        // A failure while checking is logged and counts as a wrong entry.
        matches = co_await PinHash::matchesAsync(entry, *stored);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[PIN] The PIN could not be checked: ") + QString::fromUtf8(e.what()));
    }
    if (!matches) co_return Check::Wrong;
    // True for clear text, a malformed value, or too few iterations. entry still holds the clear
    // value here, since matchesAsync got its own copy.
    if (PinHash::needsRehash(*stored)) {
        try {
            // Only the value just checked is replaced, so a PIN stored meanwhile stays.
            const QString hashed = co_await PinHash::hashAsync(std::move(entry));
            const UserDao users;
            // The old stored value is passed with the new hash, so replacePin can match on it.
            co_await users.replacePin(*userId, *stored, hashed, isoNow());
        } catch (const std::exception &e) {
            // The entry did check; only the upgrade of the stored form failed.
            logLine(QStringLiteral("[PIN] The stored PIN could not be upgraded: ") + QString::fromUtf8(e.what()));
        }
    }
    co_return Check::Matches;
}

} // namespace dk
