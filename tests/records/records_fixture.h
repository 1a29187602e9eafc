#pragma once
// A signed-in club against the in-process stand-in back-end, with a fresh local database,
// and switches for being online or offline.
#include "backend/stand_in_fixture.h"
#include "support/wait.h"

#include "core/constants/api_constants.h"
#include "core/network/api_client.h"
#include "core/session/session_manager.h"
#include "core/utils/log.h"
#include "database/database_helper.h"
#include "database/repositories/game_repository.h"
#include "database/repositories/record_repositories.h"
#include "database/sql.h"

#include <QDir>
#include <QStandardPaths>

namespace dk::test {

class RecordsFixture
{
public:
    void start()
    {
        DatabaseHelper::instance().resetForTests();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        SessionManager::resetForTests();
        MemberRepository::instance().forgetPaymentsForTests();
        standIn = std::make_unique<StandIn>();
        account = standIn->club(QStringLiteral("owner@club.test"));
        ApiConstants::setServerRootForTests(standIn->server->rootUrl());
        ApiClient::instance().setTimeout(std::chrono::seconds(10));
        await(SessionManager::instance().init());
        signIn(account);
        setOnline(true);
        logged.clear();
        setLogSink([this](const QString &line) { logged << line; });
    }

    void stop()
    {
        setOnline(true);
        idle();
        setLogSink(nullptr);
        ApiConstants::setServerRootForTests(std::nullopt);
        ApiConstants::setConnectivityHostForTests(std::nullopt);
        ApiClient::instance().setTimeout(ApiClient::kDefaultTimeout);
        SessionManager::resetForTests();
        standIn.reset();
        DatabaseHelper::instance().resetForTests();
    }

    void signIn(const backend::Account &a)
    {
        await(SessionManager::instance().saveSession(a.email, QStringLiteral("owner"), a.token, a.userId, a.username));
    }

    // The connectivity test looks up a loopback address (online) or nothing (offline).
    static void setOnline(bool on)
    {
        ApiConstants::setConnectivityHostForTests(on ? QStringLiteral("127.0.0.1") : QString());
    }

    // Waits until every background push of every kind (games included) has finished.
    static void idle()
    {
        await(GameRepository::instance().whenIdle());
        await(TableRepository::instance().whenIdle());
        await(PricelistRepository::instance().whenIdle());
        await(ExpenseRepository::instance().whenIdle());
        await(MemberRepository::instance().whenIdle());
        await(ProductRepository::instance().whenIdle());
    }

    QList<backend::RecordedRequest> requestsTo(const QString &method, const QString &pathPrefix) const
    {
        QList<backend::RecordedRequest> found;
        for (const auto &r : standIn->server->requests())
            if (r.method == method && r.path.startsWith(pathPrefix)) found << r;
        return found;
    }

    QJsonArray serverList(const QString &path, const backend::Account *as = nullptr)
    {
        return standIn->get(path, (as ? *as : account).token).list();
    }

    // The local rows of a table (deleted ones included), by local id.
    static QList<QVariantMap> localRows(const QString &table)
    {
        return await(DatabaseHelper::instance().run([table](QSqlDatabase &db) {
            return sql::select(db, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
        }));
    }

    void overrideRoute(const QString &method, const QString &path, int status, const QByteArray &body = {},
                       int times = -1)
    {
        backend::Override o;
        o.status = status;
        o.body = body.isEmpty() ? QByteArray("{\"message\":\"Refused\"}") : body;
        o.times = times;
        standIn->server->setOverride(method, path, o);
    }

    // The route answers as usual, only late: the request is in flight meanwhile.
    void slowRoute(const QString &method, const QString &path, int delayMs)
    {
        backend::Override o;
        o.routeReply = true;
        o.delayMs = delayMs;
        standIn->server->setOverride(method, path, o);
    }

    // The route's connection closes before any answer, `times` times; the request is not
    // handled.
    void dropRoute(const QString &method, const QString &path, int times = 1)
    {
        backend::Override o;
        o.drop = true;
        o.times = times;
        standIn->server->setOverride(method, path, o);
    }

    std::unique_ptr<StandIn> standIn;
    backend::Account account;
    QStringList logged;
};

} // namespace dk::test
