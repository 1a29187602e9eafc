#pragma once
// The dashboard PIN of the signed-in user on this computer: the `pin` column of that user's
// row in the local `users` table (`server_id` = the session's user id), kept as a PinHash.
// Its SQL is UserDao's (database/dao/user_dao.h).
// Reads and writes never throw: a failing database counts as no PIN stored, and a write that
// fails is logged (without the PIN) and reported as not stored.
#include <QCoroTask>
#include <QString>
#include <optional>

namespace dk {

class LocalPinStore
{
public:
    // The stored value for the session's user: none without a user id, without a row, or
    // when it is null or blank.
    static QCoro::Task<std::optional<QString>> storedValue();
    // Whether a PIN is stored for the session's user, telling "none" (no user id, no row, a
    // null or blank value) from "the database could not be read".
    enum class State { None, Stored, Unreadable };
    static QCoro::Task<State> state();

    // Stores the hashed form of `pin` for the session's user (updating the row, or creating
    // it from the session's name, e-mail and role). False when nothing was stored: no user
    // id in the session, or a database failure.
    static QCoro::Task<bool> save(QString pin);

    // Whether `entry` (not trimmed) checks against the stored PIN, telling a wrong entry
    // (none stored included) from a stored PIN that cannot be read. A PIN still kept in clear
    // by an older version is replaced by its hashed form once it has been entered correctly.
    enum class Check { Matches, Wrong, Unreadable };
    static QCoro::Task<Check> check(QString entry);
    // check() == Matches.
    static QCoro::Task<bool> verify(QString entry);
};

} // namespace dk
