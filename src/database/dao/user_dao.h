#pragma once
// Data access of the local `users` table, whose one use is the dashboard PIN: the `pin`
// column of the signed-in user's row (`server_id` = the session's user id). Only the PIN
// store (core/security/local_pin_store.h) calls it. It has no state; each operation runs one
// statement (or an update then, when it changed nothing, an insert) on the database worker
// with bound values, and throws DbError when the database fails.
#include <QCoroTask>
#include <QString>
#include <optional>

namespace dk {

class UserDao
{
public:
    // What a row made for the PIN holds besides it: the session's name, e-mail and role.
    struct NewUser
    {
        QString username;
        QString email;
        QString role;
    };

    // The `pin` of the user's first row; none without a row or when it is NULL.
    QCoro::Task<std::optional<QString>> pinOf(qint64 userId) const;
    // Writes `pin` (and the update time `now`) into the user's rows; when there are none,
    // creates one, active and synced, from `user`.
    QCoro::Task<> storePin(qint64 userId, QString pin, NewUser user, QString now) const;
    // Replaces the pin only where the user's row still holds `old`, so that a PIN stored
    // meanwhile stays.
    QCoro::Task<> replacePin(qint64 userId, QString old, QString pin, QString now) const;
};

} // namespace dk
