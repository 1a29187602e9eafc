#pragma once
// Shared set-up of the sign-in and club-settings tests: a stand-in back-end that the data
// layer talks to, and a fresh data folder (database, preferences, secure store) per test.
#include "backend/stand_in_fixture.h"
#include "support/wait.h"

#include "core/constants/api_constants.h"
#include "core/session/session_manager.h"
#include "database/database_helper.h"
#include "database/sql.h"

#include <QDir>
#include <QStandardPaths>

namespace dk::test {

inline QString appDataPath(const QString &name = {})
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return name.isEmpty() ? dir : dir + QLatin1Char('/') + name;
}

// Drops the session, the database connection and every file of the data folder.
inline void wipeLocalData()
{
    SessionManager::resetForTests();
    DatabaseHelper::instance().resetForTests();
    QDir(appDataPath()).removeRecursively();
    QDir().mkpath(appDataPath());
}

// A fresh SessionManager reading the files, as at start-up.
inline SessionManager &restartSession()
{
    SessionManager::resetForTests();
    await(SessionManager::instance().init());
    return SessionManager::instance();
}

inline void signIn(const backend::Account &account)
{
    await(SessionManager::instance().saveSession(account.email, QStringLiteral("owner"), account.token,
                                                 account.userId, account.username));
}

// The `users` rows as stored.
inline QList<QVariantMap> userRows()
{
    return await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
        return sql::select(db, QStringLiteral("SELECT * FROM users ORDER BY id"));
    }));
}

inline QByteArray header(const backend::RecordedRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

inline QList<QByteArray> headerNames(const backend::RecordedRequest &request)
{
    QList<QByteArray> names;
    for (const auto &h : request.headers) names << h.first.toLower();
    return names;
}

// A back-end on a free port that the data layer points at, with a fresh data folder.
class AuthFixture
{
public:
    AuthFixture()
    {
        wipeLocalData();
        ApiConstants::setServerRootForTests(standIn.server->rootUrl());
        restartSession();
    }
    ~AuthFixture()
    {
        ApiConstants::setServerRootForTests(std::nullopt);
        wipeLocalData();
    }

    backend::Account owner(const QString &email = QStringLiteral("owner@club.test"))
    {
        return standIn.club(email, kPassword);
    }

    // The requests to one path, in arrival order.
    QList<backend::RecordedRequest> requestsTo(const QString &path) const
    {
        QList<backend::RecordedRequest> out;
        for (const auto &r : standIn.server->requests())
            if (r.path == path) out << r;
        return out;
    }

    void answer(const QString &method, const QString &path, int status, const QByteArray &body)
    {
        backend::Override o;
        o.status = status;
        o.body = body;
        standIn.server->setOverride(method, path, o);
    }

    static inline const QString kPassword = QStringLiteral("secret-pass");
    StandIn standIn;
};

} // namespace dk::test
