#include "support/known_records.h"
#include "support/test_registry.h"
#include "support/wait.h"
#include "games_fixture.h"

#include "core/constants/api_constants.h"
#include "core/network/api_client.h"
#include "core/network/operator_look.h"
#include "core/session/session_manager.h"
#include "core/utils/log.h"
#include "database/repositories/game_repository.h"
#include "database/repositories/record_repositories.h"
#include "provider/game_provider.h"
#include "services/game_service.h"
#include "backend/stand_in_fixture.h"
#include "stand_in_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace dk;
using dk::test::await;
using dk::test::newGame;
using dk::test::row;
using dk::test::rows;

// Games between the store and the stand-in back-end on loopback.
class GameSyncTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> serverDir;
    std::unique_ptr<backend::StandInServer> server;
    backend::Account account;
    QStringList lines;
    GameRepository &repo = GameRepository::instance();

    qint64 store(GameModel g) { return *await(repo.createGame(std::move(g))).id; }

    QJsonArray serverGames()
    {
        // Read through the service, as the application does, but as raw objects.
        const QVariantMap reply = await(ApiClient::instance().get(ApiConstants::allGames));
        return QJsonArray::fromVariantList(reply.value("data").toList());
    }

    QList<backend::RecordedRequest> pushes() const
    {
        QList<backend::RecordedRequest> out;
        for (const auto &r : server->requests())
            if (r.method == "POST" && r.path.startsWith("/api/gameend/")) out << r;
        return out;
    }

    // The route answers as usual, only after `delayMs`: the request is in flight meanwhile.
    void slowRoute(const QString &method, const QString &path, int delayMs)
    {
        backend::Override slow;
        slow.routeReply = true;
        slow.delayMs = delayMs;
        server->setOverride(method, path, slow);
    }

    // The route's connection closes before any answer, `times` times.
    void dropRoute(const QString &method, const QString &path, int times)
    {
        backend::Override drop;
        drop.drop = true;
        drop.times = times;
        server->setOverride(method, path, drop);
    }

    int requestCount(const QString &method, const QString &path) const
    {
        int n = 0;
        for (const auto &r : server->requests())
            if (r.method == method && r.path == path) ++n;
        return n;
    }

    void setOverride(const QString &method, const QString &path, int status, const QByteArray &body, int times = -1)
    {
        backend::Override o;
        o.status = status;
        o.body = body;
        o.times = times;
        server->setOverride(method, path, o);
    }

    // How a record a game names goes.
    enum Road { DeletedHere, DeletedAfterThePushThenPaid, RemovedByAPull, MadeOfflineAndDeleted };

private slots:
    void init()
    {
        SessionManager::resetForTests();
        dk::test::wipeDataFolder();
        serverDir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<backend::StandInServer>(serverDir->path());
        QVERIFY(server->listen(0));
        ApiConstants::setServerRootForTests(server->rootUrl());
        ApiConstants::setConnectivityHostForTests(QStringLiteral("127.0.0.1"));
        account = server->createClub("owner@club.test", "secret-pass", "Owner");
        await(SessionManager::instance().saveSession(account.email, "owner", account.token, account.userId,
                                                     account.username));
        // The tables, members and products the games name, under the same ids as on the back-end.
        dk::test::knownOnTheBackEnd(account.userId, dk::test::idsUpTo(10), dk::test::idsUpTo(10), dk::test::idsUpTo(10));
        lines.clear();
        setLogSink([this](const QString &l) { lines << l; });
        OperatorLook::resetForTests(); // nothing known of the line
    }
    void cleanup()
    {
        setLogSink(nullptr);
        ApiClient::instance().setTimeout(ApiClient::kDefaultTimeout); // also after a failed check
        ApiConstants::setServerRootForTests(std::nullopt);
        ApiConstants::setConnectivityHostForTests(std::nullopt);
        server.reset();
        serverDir.reset();
        SessionManager::resetForTests();
    }

    // The push carries the seven keys, then the end, status, payment and ticket; a game
    // pushed again names its server id, so the back-end keeps one record of it.
    void pushBodyAndOneServerRecord()
    {
        GameModel g = newGame(3);
        g.memberIdsRaw = QStringLiteral("[4]");
        const qint64 id = store(g);
        QCOMPARE(await(repo.syncPending()), 1);
        const qint64 serverId = row(id)["server_id"].toLongLong();
        QVERIFY(serverId > 0);
        QCOMPARE(row(id)["is_synced"].toInt(), 1);

        await(repo.endGame(id, "2025-03-07 10:00:00", "[4]",
                           "[{\"productId\":2,\"name\":\"Tea\",\"quantity\":2,\"unit_cost\":50.0,\"total_cost\":100.0}]",
                           400));
        QCOMPARE(await(repo.syncPending()), 1);
        QCOMPARE(row(id)["server_id"].toLongLong(), serverId);

        const auto bodies = pushes();
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(bodies[0].path, QStringLiteral("/api/gameend/3"));
        QCOMPARE(bodies[0].body, QByteArray("{\"start_time\":\"2025-03-07 09:00:00\",\"game_total\":0.0,\"products\":[],"
                                            "\"member_ids\":[4],\"game_type\":\"Century\",\"player_mode\":\"Single\","
                                            "\"price_per_minute\":300.0,\"end_time\":null,\"status\":\"unpaid\","
                                            "\"payment_mode\":null,\"ticket_id\":null}"));
        QCOMPARE(bodies[1].body,
                 QByteArray("{\"start_time\":\"2025-03-07 09:00:00\",\"game_total\":400.0,\"products\":[{\"productId\":2,"
                            "\"name\":\"Tea\",\"quantity\":2,\"unit_cost\":50.0,\"total_cost\":100.0}],\"member_ids\":[4],"
                            "\"game_type\":\"Century\",\"player_mode\":\"Single\",\"price_per_minute\":300.0,"
                            "\"server_id\":")
                     + QByteArray::number(serverId)
                     + "," "\"end_time\":\"2025-03-07 10:00:00\",\"status\":\"unpaid\",\"payment_mode\":null,"
                       "\"ticket_id\":null}");

        const QJsonArray onServer = serverGames();
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer[0].toObject()["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
    }

    // A push whose reply is slow while a pull or a table's history comes in: the game keeps
    // one row, and after its end, push and pull there is still one row and one server record.
    void pushOverlappingAPullKeepsOneGame_data()
    {
        QTest::addColumn<bool>("history");
        QTest::newRow("pull of all games") << false;
        QTest::newRow("table history") << true;
    }
    void pushOverlappingAPullKeepsOneGame()
    {
        QFETCH(bool, history);
        const qint64 id = store(newGame(3));
        slowRoute("POST", "/api/gameend/3", 600);
        auto push = repo.syncPending();
        QTRY_COMPARE(pushes().size(), 1); // stored on the back-end, its reply still on the way
        if (history) await(repo.getTableHistory(3));
        else await(repo.syncWithServer());
        QCOMPARE(await(push), 1);
        server->clearOverrides();
        QCOMPARE(rows("SELECT id FROM games").size(), 1);

        QVERIFY(await(repo.endGame(id, "2025-03-07 10:00:00", "[]", "[]", 400)));
        QCOMPARE(await(repo.syncPending()), 1);
        await(repo.syncWithServer());
        const auto local = rows("SELECT * FROM games");
        QCOMPARE(local.size(), 1);
        QCOMPARE(local[0]["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(serverGames().size(), 1);
        QCOMPARE(local[0]["server_id"].toLongLong(), qint64(serverGames()[0].toObject()["id"].toInteger()));
    }

    // The connection closes before the push's reply: sent once, the game stays pending, and
    // the next push creates one server record.
    void pushDroppedMidRequestStaysPending()
    {
        const qint64 id = store(newGame(3));
        dropRoute("POST", "/api/gameend/3", 1);
        QCOMPARE(await(repo.syncPending()), 0);
        QTest::qWait(200);
        QCOMPARE(pushes().size(), 1);
        QCOMPARE(row(id)["is_synced"].toInt(), 0);
        QCOMPARE(lines.filter("[SYNC ERROR] Game ").value(0),
                 QStringLiteral("[SYNC ERROR] Game %1: No internet connection").arg(id));
        QCOMPARE(await(repo.syncPending()), 1);
        QCOMPARE(serverGames().size(), 1);
    }

    // A slow pull while a push is asked for: the push waits for the pull's end, and the game
    // keeps one row and one server record.
    void pullSlowWhileAPushIsAskedForKeepsOneGame()
    {
        const qint64 id = store(newGame(3));
        slowRoute("GET", "/api/all", 600);
        auto pull = repo.syncWithServer();
        QTRY_COMPARE(requestCount("GET", "/api/all"), 1);
        auto push = repo.syncPending();
        await(pull);
        QCOMPARE(await(push), 1);
        server->clearOverrides();
        await(repo.syncWithServer());
        QCOMPARE(rows("SELECT id FROM games").size(), 1);
        QCOMPARE(row(id)["is_synced"].toInt(), 1);
        QCOMPARE(serverGames().size(), 1);
        QCOMPARE(pushes().size(), 1);
    }

    // Pulls asked for while one waits for its turn on the lane are that one (each STOP, payment
    // and Sync asks for one: a slow line takes one list per pull that runs); a pull asked for
    // once the waiting one has begun is its own.
    void pullsAskedForWhileOneWaitsAreOne()
    {
        store(newGame(3));
        slowRoute("GET", "/api/all", 400);
        auto first = repo.syncWithServer();
        QTRY_COMPARE(requestCount("GET", "/api/all"), 1);
        auto second = repo.syncWithServer();
        auto third = repo.syncWithServer();
        auto fourth = repo.syncWithServer();
        QTRY_COMPARE(requestCount("GET", "/api/all"), 2);
        auto fifth = repo.syncWithServer();
        for (auto *pull : {&first, &second, &third, &fourth, &fifth}) QCOMPARE(await(*pull), 0);
        QCOMPARE(requestCount("GET", "/api/all"), 3);
        QCOMPARE(rows("SELECT id FROM games").size(), 1);
    }

    // The connection closes before the pull's reply (and again when Qt's HTTP layer sends the
    // read once more): nothing changes here (no synced game is removed, a pending one stays
    // pending), and the next pull is whole.
    void pullDroppedMidRequestChangesNothing()
    {
        const qint64 synced = store(newGame(1));
        QCOMPARE(await(repo.syncPending()), 1);
        const qint64 pending = store(newGame(2));
        dropRoute("GET", "/api/all", 2);
        await(repo.syncWithServer());
        QTest::qWait(100);
        QCOMPARE(requestCount("GET", "/api/all"), 2);
        QCOMPARE(rows("SELECT id FROM games").size(), 2);
        QCOMPARE(row(synced)["is_synced"].toInt(), 1);
        QCOMPARE(row(pending)["is_synced"].toInt(), 0);

        QCOMPARE(await(repo.syncPending()), 1);
        await(repo.syncWithServer());
        QCOMPARE(rows("SELECT id FROM games").size(), 2);
        QCOMPARE(serverGames().size(), 2);
    }

    void pushWithARefusedSecondGame()
    {
        const qint64 a = store(newGame(1));
        const qint64 b = store(newGame(2));
        const qint64 c = store(newGame(3));
        setOverride("POST", "/api/gameend/2", 422, "{\"message\":\"The table is unknown.\"}");
        QCOMPARE(await(repo.syncPending()), 2);
        QCOMPARE(row(a)["is_synced"].toInt(), 1);
        QCOMPARE(row(b)["is_synced"].toInt(), 0);
        QVERIFY(row(b)["server_id"].isNull());
        QCOMPARE(row(c)["is_synced"].toInt(), 1);
        const QStringList errors = lines.filter("[SYNC ERROR] Game ");
        QCOMPARE(errors, QStringList{QStringLiteral("[SYNC ERROR] Game %1: The table is unknown.").arg(b)});
    }

    void pushOfflineSendsNothing()
    {
        store(newGame(1));
        ApiConstants::setConnectivityHostForTests(QString());
        QCOMPARE(await(repo.syncPending()), 0);
        QVERIFY(pushes().isEmpty());
    }

    // A reply without a stored game (or without its id) is no success: the game stays
    // pending instead of being marked synced without a server id.
    void pushReplyWithoutGameIdKeepsThePending_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no data") << QByteArray("{\"status\":true}");
        QTest::newRow("data a list") << QByteArray("{\"data\":[]}");
        QTest::newRow("data without id") << QByteArray("{\"data\":{\"table_id\":1}}");
    }
    void pushReplyWithoutGameIdKeepsThePending()
    {
        QFETCH(QByteArray, reply);
        const qint64 id = store(newGame(1));
        setOverride("POST", "/api/gameend/1", 200, reply);
        QCOMPARE(await(repo.syncPending()), 0);
        QCOMPARE(row(id)["is_synced"].toInt(), 0);
        QCOMPARE(lines.filter("[SYNC ERROR] Game ").size(), 1);
    }

    // The whole road: a paid bill stays paid through every later push and pull, and the
    // back-end holds one record of it, paid.
    void createEndPushPayPushPullStaysPaid()
    {
        GameProvider games;
        const GameModel g = *await(games.createGame(newGame(2)));
        await(games.syncPending());                       // pushed while running
        QVERIFY(await(games.endGame("2025-03-07 10:00:00", *g.id, "[]", "[]", 450)));
        await(repo.whenIdle());                           // pushed again after its end, at once
        QCOMPARE(serverGames()[0].toObject()["total_price"].toDouble(), 450.0);
        await(games.loadUnpaidGames());
        QCOMPARE(games.unpaidGames().size(), 1);

        const qint64 ticket = await(games.mergeGames({*g.id}));
        await(games.finalizePayment("cash", ticket));     // reloads, pulls the back-end's copy
        QCOMPARE(games.games().first().status, QStringLiteral("paid"));
        // The payment goes to the back-end as soon as it is stored, without a Sync.
        await(repo.whenIdle());
        QTRY_VERIFY(!games.hasPendingSync());
        QCOMPARE(serverGames()[0].toObject()["status"].toString(), QStringLiteral("paid"));
        await(games.syncPending());
        await(games.loadGames());
        await(games.loadUnpaidGames());

        QVERIFY(games.unpaidGames().isEmpty());
        const QVariantMap local = row(*g.id);
        QCOMPARE(local["status"].toString(), QStringLiteral("paid"));
        QCOMPARE(local["payment_mode"].toString(), QStringLiteral("cash"));
        QCOMPARE(local["ticket_id"].toLongLong(), ticket);
        QCOMPARE(local["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(rows("SELECT id FROM games").size(), 1);

        const QJsonArray onServer = serverGames();
        QCOMPARE(onServer.size(), 1);
        const QJsonObject stored = onServer[0].toObject();
        QCOMPARE(stored["server_id"].toInteger(), local["server_id"].toLongLong());
        QCOMPARE(stored["status"].toString(), QStringLiteral("paid"));
        QCOMPARE(stored["payment_mode"].toString(), QStringLiteral("cash"));
        QCOMPARE(stored["ticket_id"].toInteger(), ticket);
        QCOMPARE(stored["total_price"].toDouble(), 450.0);
    }

    // A STOP's bill and a payment start their own push, nobody pressing Sync. Whatever becomes
    // of the bill's request (dropped before the back-end handled it, its reply lost after, or
    // answered late while a Sync runs beside it), each change goes out once, the back-end ends
    // up with one record of the game as billed and paid here, and nothing is left waiting.
    void aBillsOwnPushIsSentOnce_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("dropped before it was handled") << "drop";
        QTest::newRow("its reply lost after it was handled") << "lost";
        QTest::newRow("answered late while a Sync runs") << "late";
    }
    void aBillsOwnPushIsSentOnce()
    {
        QFETCH(QString, fault);
        GameProvider games;
        const GameModel g = *await(games.createGame(newGame(2)));
        await(games.syncPending()); // pushed while running
        const qsizetype before = pushes().size();
        if (fault == QLatin1String("drop")) dropRoute("POST", "/api/gameend/2", 1);
        if (fault == QLatin1String("lost")) server->setOverride("POST", "/api/gameend/2", dk::test::lostReply());
        if (fault == QLatin1String("late")) slowRoute("POST", "/api/gameend/2", 800);
        QVERIFY(await(games.endGame("2025-03-07 10:00:00", *g.id, "[]", "[]", 450)));
        if (fault == QLatin1String("late")) {
            QTRY_COMPARE(pushes().size(), before + 1); // the bill is on its way
            await(games.syncPending());                // Sync waits its turn and sends nothing again
        }
        await(repo.whenIdle());
        server->clearOverrides();
        QCOMPARE(pushes().size(), before + 1);
        const qint64 ticket = await(games.mergeGames({*g.id}));
        await(games.payBill({*g.id}, ticket, LocalPaymentMode::cash, std::nullopt, 450));
        await(repo.whenIdle());
        QCOMPARE(pushes().size(), before + 2);

        QTRY_VERIFY(!games.hasPendingSync());
        const QJsonArray onServer = serverGames();
        QCOMPARE(onServer.size(), 1);
        const QJsonObject stored = onServer[0].toObject();
        QCOMPARE(stored["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(stored["total_price"].toDouble(), 450.0);
        QCOMPARE(stored["status"].toString(), QStringLiteral("paid"));
        QCOMPARE(stored["ticket_id"].toInteger(), ticket);
        const QVariantMap local = row(*g.id);
        QCOMPARE(local["server_id"].toLongLong(), stored["server_id"].toInteger());
        QCOMPARE(local["is_synced"].toInt(), 1);
        QVERIFY(local["maybe_stored"].isNull());
        await(games.syncPending());
        QCOMPARE(pushes().size(), before + 2);
    }

    // Bills' own pushes that waited their turn behind a request that went the whole time-out
    // unanswered send nothing: the line is known to be bad, and each would hold the games'
    // lane (and whatever waits on it) a time-out more. What they left goes with the next
    // bill's push once the line answers again, each game once: the one whose request timed
    // out may have been stored, and is looked for first.
    void billPushesQueuedOnABadLineWaitForTheLine_data()
    {
        QTest::addColumn<bool>("handled");
        QTest::newRow("held, never handled") << false;
        QTest::newRow("handled, answered after the time-out") << true;
    }
    void billPushesQueuedOnABadLineWaitForTheLine()
    {
        QFETCH(bool, handled);
        QList<qint64> bills;
        for (qint64 table = 1; table <= 4; ++table) {
            const qint64 id = store(newGame(table));
            QVERIFY(await(repo.endGame(id, "2025-03-07 10:00:00", "[]", "[]", 300)));
            bills << id;
        }
        constexpr int kTimeOutMs = 1000;
        ApiClient::instance().setTimeout(std::chrono::milliseconds(kTimeOutMs));
        backend::Override bad;
        if (handled) {
            bad.routeReply = true;
            bad.delayMs = 3 * kTimeOutMs;
        } else {
            bad.handleLate = true;
            bad.delayMs = 600000;
        }
        server->setOverride("POST", "*", bad);
        QElapsedTimer waited;
        waited.start();
        std::vector<QCoro::Task<int>> queued;
        for (qsizetype i = 0; i < 3; ++i) queued.push_back(repo.pushGames({bills[i]}));
        for (QCoro::Task<int> &push : queued) QCOMPARE(await(std::move(push)), 0);
        QVERIFY2(waited.elapsed() < 2 * kTimeOutMs + 500, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(pushes().size(), 1);
        QVERIFY(!row(bills[0])["maybe_stored"].isNull());

        // The line answers again: the next bill's push takes them along.
        server->clearOverrides();
        ApiClient::instance().setTimeout(ApiClient::kDefaultTimeout);
        // (The one stored is found there, not pushed again.)
        QCOMPARE(await(repo.pushGames({bills[3]})), handled ? 3 : 4);
        await(repo.whenIdle());
        const QJsonArray onServer = serverGames();
        QCOMPARE(onServer.size(), 4);
        for (qsizetype i = 0; i < bills.size(); ++i) {
            const QVariantMap local = row(bills[i]);
            QCOMPARE(local["is_synced"].toInt(), 1);
            QVERIFY(local["maybe_stored"].isNull());
            int copies = 0;
            for (const QJsonValue &v : onServer) {
                const QJsonObject o = v.toObject();
                if (o["server_id"].toInteger() != local["server_id"].toLongLong()) continue;
                ++copies;
                QCOMPARE(o["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
            }
            QCOMPARE(copies, 1);
        }
        QCOMPARE(pushes().size(), handled ? 4 : 5);
    }

    // A back-end that makes a new record for every push: each push's record replaces the
    // one before, which is deleted there (in turn, after the push) and never pulled back as a
    // game of its own, also while its deletion cannot go through (until a restart). The
    // whole road of two tables: pushed while running, after the end and after the payment, a
    // synchronisation, a restart, and a second computer pulling: one record per game on the
    // back-end, no phantom running or unpaid game, the same figures everywhere.
    void replacedRecordsAreDeletedNotPulledBack_data()
    {
        QTest::addColumn<bool>("deletionsFail"); // until the restart
        QTest::newRow("deleted at once") << false;
        QTest::newRow("deletions fail until a restart") << true;
    }
    void replacedRecordsAreDeletedNotPulledBack()
    {
        QFETCH(bool, deletionsFail);
        server->setRecordPerPush(true);
        if (deletionsFail) dropRoute("DELETE", "*", -1);
        const QList<double> totals{450, 300};
        auto games = std::make_unique<GameProvider>();
        QList<qint64> ids;
        for (qint64 table : {1, 2})
            ids << *await(games->createGame(newGame(table, QStringLiteral("2025-03-07 09:0%1:00").arg(table))))->id;
        await(games->syncPending());                       // Ctrl+S while they run
        for (int i = 0; i < 2; ++i) QVERIFY(await(games->endGame("2025-03-07 10:00:00", ids[i], "[]", "[]", totals[i])));
        await(games->syncPending());                       // after their end
        for (const qint64 id : ids) await(games->finalizePayment("cash", await(games->mergeGames({id}))));
        await(games->syncPending());                       // after their payment
        await(repo.syncWithServer());                      // a synchronisation

        auto checkStore = [&](const char *computer) {
            const QList<QVariantMap> local = rows("SELECT * FROM games ORDER BY table_id");
            QVERIFY2(local.size() == 2, computer);
            for (int i = 0; i < 2; ++i) {
                QVERIFY2(!local[i]["end_time"].isNull(), computer);
                QCOMPARE(local[i]["status"].toString(), QStringLiteral("paid"));
                QCOMPARE(local[i]["total_price"].toDouble(), totals[i]);
            }
            QVERIFY2(await(repo.getUnpaidGames()).isEmpty(), computer);
        };
        checkStore("before the restart");
        if (QTest::currentTestFailed()) return;
        // (Each game's record of every push but the last stays while deletions fail.)
        QCOMPARE(serverGames().size(), deletionsFail ? 6 : 2);

        games.reset();
        DatabaseHelper::instance().resetForTests();        // a restart
        server->clearOverrides();
        games = std::make_unique<GameProvider>();
        await(games->loadGames());
        await(repo.syncWithServer());
        checkStore("after the restart");
        if (QTest::currentTestFailed()) return;
        const QJsonArray onServer = serverGames();
        QCOMPARE(onServer.size(), 2);
        QSet<qint64> serverIds;
        for (const QJsonValue &v : onServer) {
            serverIds.insert(v.toObject()["server_id"].toInteger());
            QCOMPARE(v.toObject()["status"].toString(), QStringLiteral("paid"));
        }
        QSet<qint64> localIds;
        for (const QVariantMap &r : rows("SELECT server_id FROM games")) localIds.insert(r["server_id"].toLongLong());
        QCOMPARE(localIds, serverIds);
        QVERIFY(rows("SELECT * FROM replaced_games").isEmpty());

        // The second computer: a fresh store pulls.
        games.reset();
        DatabaseHelper::instance().resetForTests();
        for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(DatabaseHelper::databasePath() + suffix);
        dk::test::knownOnTheBackEnd(account.userId, dk::test::idsUpTo(10));
        await(repo.syncWithServer());
        checkStore("on the second computer");
    }

    // A back-end that makes a new record for every push: the push after a game's end, whose
    // answer is lost (after the back-end made its record, also across a restart), leaves a
    // record unknown here. A pull or the next push finds it: the row takes it and the record
    // it held is deleted as replaced; one record and one row, with the end.
    void lostAnswerToAnUpdateLeavesOneRecord_data()
    {
        QTest::addColumn<bool>("pullFirst");
        QTest::newRow("pull, push") << true;
        QTest::newRow("restart, push") << false;
    }
    void lostAnswerToAnUpdateLeavesOneRecord()
    {
        QFETCH(bool, pullFirst);
        server->setRecordPerPush(true);
        const qint64 id = store(newGame(3));
        QCOMPARE(await(repo.syncPending()), 1);
        QVERIFY(await(repo.endGame(id, "2025-03-07 10:00:00", "[]", "[]", 400)));
        server->setOverride("POST", "/api/gameend/3", dk::test::lostReply());
        QCOMPARE(await(repo.syncPending()), 0);
        server->clearOverrides();
        QCOMPARE(serverGames().size(), 2);

        if (pullFirst) await(repo.syncWithServer());
        else DatabaseHelper::instance().resetForTests();
        await(repo.syncPending());
        await(repo.syncWithServer());

        const QJsonArray onServer = serverGames();
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer[0].toObject()["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        const QList<QVariantMap> local = rows("SELECT * FROM games");
        QCOMPARE(local.size(), 1);
        QCOMPARE(local[0]["server_id"].toLongLong(), onServer[0].toObject()["server_id"].toInteger());
        QCOMPARE(local[0]["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(local[0]["is_synced"].toInt(), 1);
        QVERIFY(local[0]["maybe_stored"].isNull());
    }

    void pullOfAnEmptyListDeletesNothing()
    {
        GameModel synced = newGame(1);
        const qint64 id = store(synced);
        QCOMPARE(await(repo.syncPending()), 1);
        await(ApiClient::instance().del(ApiConstants::deleteGame(row(id)["server_id"].toLongLong())));
        QCOMPARE(serverGames().size(), 0);
        await(repo.syncWithServer());
        QVERIFY(!row(id).isEmpty());
    }

    // The back-end dropped two pushed games: the synced one goes, the one pending again
    // after its end stays until its push.
    void pullRemovesWhatTheBackEndDropped()
    {
        const qint64 dropped = store(newGame(1));
        const qint64 endedSince = store(newGame(1));
        const qint64 kept = store(newGame(2));
        QCOMPARE(await(repo.syncPending()), 3);
        await(repo.endGame(endedSince, "2025-03-07 10:00:00", "[]", "[]", 300));
        for (qint64 id : {dropped, endedSince})
            await(ApiClient::instance().del(ApiConstants::deleteGame(row(id)["server_id"].toLongLong())));
        const qint64 unpushed = store(newGame(3));

        await(repo.syncWithServer());
        QVERIFY(row(dropped).isEmpty());
        QVERIFY(!row(endedSince).isEmpty());
        QVERIFY(!row(kept).isEmpty());
        QVERIFY(!row(unpushed).isEmpty());
    }

    // The pull and the table history leave a game with a pending change alone; a synced
    // game takes the back-end's values.
    void pendingGamesAreNeverOverwritten()
    {
        const qint64 pending = store(newGame(4));
        const qint64 synced = store(newGame(4));
        QCOMPARE(await(repo.syncPending()), 2);
        await(repo.endGame(pending, "2025-03-07 10:00:00", "[]", "[]", 300)); // not pushed yet
        // Another device changes both games on the back-end.
        for (qint64 id : {pending, synced}) {
            await(ApiClient::instance().post(ApiConstants::endGame(4),
                                             OrderedMap{{"server_id", row(id)["server_id"].toLongLong()},
                                                        {"game_type", "Frame"},
                                                        {"player_mode", "Double"},
                                                        {"start_time", "2025-03-07 09:00:00"}}));
        }
        await(repo.syncWithServer());
        QCOMPARE(row(pending)["game_type"].toString(), QStringLiteral("Century"));
        QCOMPARE(row(synced)["game_type"].toString(), QStringLiteral("Frame"));

        const auto history = await(repo.getTableHistory(4)).games;
        QCOMPARE(history.size(), 2);
        const QVariantMap p = row(pending);
        QCOMPARE(p["game_type"].toString(), QStringLiteral("Century"));
        QCOMPARE(p["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(p["is_synced"].toInt(), 0);
    }

    // A game ended and put on a bill here; then an older copy of it (still running, without a
    // ticket, as another counter that had not pulled its end pushes it) reaches the back-end.
    // The pull keeps the end and the bill's ticket here and they go out again: the bill keeps
    // its game.
    void endedGameKeepsItsTicketOverAnOlderRunningCopy()
    {
        GameProvider games;
        const GameModel running = *await(games.createGame(newGame(4)));
        await(games.syncPending());
        QVERIFY(await(games.endGame("2025-03-07 10:00:00", *running.id, "[]", "[]", 450)));
        const qint64 ticket = await(games.mergeGames({*running.id}));
        await(games.syncPending());
        QCOMPARE(serverGames()[0].toObject()["ticket_id"].toInteger(), ticket);

        GameModel older = running;
        older.serverId = row(*running.id)["server_id"].toLongLong();
        const OrderedMap stale = GameService::pushBody(older);
        await(ApiClient::instance().post(ApiConstants::endGame(4), stale));
        QVERIFY(serverGames()[0].toObject()["end_time"].isNull());

        await(repo.syncWithServer());
        QVariantMap local = row(*running.id);
        QCOMPARE(local["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(local["ticket_id"].toLongLong(), ticket);
        QCOMPARE(local["is_synced"].toInt(), 0);
        await(repo.syncPending());
        const QJsonObject onServer = serverGames()[0].toObject();
        QCOMPARE(onServer["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(onServer["total_price"].toDouble(), 450.0);
        QCOMPARE(onServer["ticket_id"].toInteger(), ticket);
        await(repo.syncWithServer());
        local = row(*running.id);
        QCOMPARE(local["ticket_id"].toLongLong(), ticket);
        QCOMPARE(local["is_synced"].toInt(), 1);
    }

    void tableHistoryBringsInUnknownGamesAndWorksOffline()
    {
        const qint64 local = store(newGame(6));
        await(ApiClient::instance().post(ApiConstants::endGame(6),
                                         OrderedMap{{"start_time", "2025-03-07 08:00:00"}, {"game_type", "Frame"},
                                                    {"player_mode", "Single"}, {"price_per_minute", 100.0}}));
        GameProvider games;
        await(games.loadTableHistory(6));
        QCOMPARE(games.tableHistory().size(), 2);
        QCOMPARE(games.tableHistory().first().gameType, QStringLiteral("Frame")); // newest row first
        QCOMPARE(games.tableHistory().last().id, local);
        QVERIFY(!games.isLoading());

        ApiConstants::setConnectivityHostForTests(QString());
        await(games.loadTableHistory(6));
        QCOMPARE(games.tableHistory().size(), 2);
    }

    // A long list is read in slices side by side: every item in its place, the first of a
    // repeated server id standing, unreadable items counted once; from the reply's text
    // item by item as from a reply parsed whole.
    void longListIsReadWholeAndInOrder_data()
    {
        QTest::addColumn<bool>("asText");
        QTest::newRow("parsed whole") << false;
        QTest::newRow("as received") << true;
    }
    void longListIsReadWholeAndInOrder()
    {
        QFETCH(bool, asText);
        constexpr int kItems = 2500;
        QJsonArray items;
        for (int i = 1; i <= kItems; ++i)
            items << QJsonObject{{"server_id", i}, {"table_id", 1 + i % 4}, {"start_time", "2025-03-07 09:00:00"},
                                 {"end_time", "2025-03-07 10:00:00"}, {"price_per_minute", 15.0},
                                 {"total_price", 100.0 + i}, {"status", "unpaid"}};
        items[1499] = QJsonObject{{"server_id", 1500}, {"price_per_minute", "abc"}};
        QJsonObject repeated = items[4].toObject();
        repeated.insert("total_price", 1.0);
        items[2299] = repeated; // server id 5 again, in another slice

        const QJsonObject reply{{"data", items}};
        const std::optional<JsonList> text = JsonList::split(QJsonDocument(reply).toJson(QJsonDocument::Indented));
        QVERIFY(text);
        const GameService::ServerGames read = GameService::gamesOf(asText ? *text : JsonList(reply));
        QCOMPARE(read.unreadable, 2);
        QCOMPARE(read.games.size(), kItems - 2);
        qint64 previous = 0;
        for (const GameModel &g : read.games) {
            QVERIFY(*g.serverId > previous);
            previous = *g.serverId;
            QCOMPARE(*g.totalPrice, 100.0 + double(*g.serverId));
        }
        QVERIFY(std::none_of(read.games.begin(), read.games.end(), [](const GameModel &g) {
            return *g.serverId == 1500 || *g.serverId == 2300;
        }));
        QCOMPARE(lines.filter("[SYNC] 2 games from the server could not be read and were skipped").size(), 1);
    }

    // A list with an item that is not JSON is a reply that is not JSON: the pull changes
    // nothing and says so once, as for any such reply.
    void pullOfAListNotJsonChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QByteArray good = R"({"server_id":900,"table_id":1,"start_time":"2025-03-07 09:00:00",)"
                                R"("end_time":null,"price_per_minute":15.0,"total_price":null,"status":"unpaid"})";
        QTest::newRow("an item not JSON") << "{\"data\":[" + good + R"(,{"server_id":901,"table_id":}]})";
        QTest::newRow("a word not JSON") << "{\"data\":[" + good + ",unpaid]}";
        QTest::newRow("cut short") << "{\"data\":[" + good + ",";
    }
    void pullOfAListNotJsonChangesNothing()
    {
        QFETCH(QByteArray, body);
        setOverride("GET", "/api/all", 200, body);
        await(repo.syncWithServer());
        QVERIFY(rows("SELECT id FROM games").isEmpty());
        QCOMPARE(lines.filter("UNKNOWN ERROR: FormatException: reply is not JSON").size(), 1);
    }

    // List items that carry only "id" cannot be matched: the pull ends at the first one
    // and changes nothing.
    void pullOfItemsWithoutServerIdChangesNothing()
    {
        const qint64 id = store(newGame(1));
        QCOMPARE(await(repo.syncPending()), 1);
        setOverride("GET", "/api/all", 200, "{\"data\":[{\"id\":900,\"table_id\":1},{\"id\":901}]}");
        await(repo.syncWithServer());
        QCOMPARE(rows("SELECT id FROM games").size(), 1);
        QVERIFY(!row(id).isEmpty());
    }

    void deleteOnlyWhatReachedTheBackEnd()
    {
        GameProvider games;
        const GameModel unpushed = *await(games.createGame(newGame(1)));
        QVERIFY(!await(repo.deleteGame(unpushed)));
        QVERIFY(!row(*unpushed.id).isEmpty());

        await(games.syncPending());
        await(games.loadGames());
        const GameModel pushed = games.games().first();
        QVERIFY(pushed.serverId);
        QVERIFY(await(games.deleteGame(pushed)));
        QVERIFY(row(*pushed.id).isEmpty());
        QVERIFY(games.games().isEmpty());
        QCOMPARE(serverGames().size(), 0);

        // Refused by the back-end: the local row stays.
        const GameModel other = *await(games.createGame(newGame(1)));
        await(games.syncPending());
        await(games.loadGames());
        setOverride("DELETE", "*", 500, "{\"message\":\"Server error\"}");
        QVERIFY(!await(games.deleteGame(games.games().first())));
        QCOMPARE(games.error(), GameProvider::kDeleteFailed);
        QVERIFY(!row(*other.id).isEmpty());
    }

    // A push the back-end stored whose reply never came (lost after it was handled, or later
    // than the time-out) is "maybe stored": the next push or pull finds the game on the
    // back-end by its table and start time, the row takes its server id, and the end made
    // meanwhile goes out as an update: one game, one row, one server record. The mark survives
    // a restart.
    // A gateway's 5xx after the back-end stored it is such an unknown outcome too.
    void lostPushReplyMakesNoSecondGame_data()
    {
        QTest::addColumn<bool>("timeOut");
        QTest::addColumn<bool>("pullFirst");
        QTest::addColumn<int>("gateway"); // the status a gateway answers in place of the reply
        QTest::newRow("reply lost, restart, push") << false << false << 0;
        QTest::newRow("reply late, pull, push") << true << true << 0;
        QTest::newRow("503 after it was stored, restart, push") << false << false << 503;
        QTest::newRow("502 after it was stored, pull, push") << true << true << 502;
    }
    void lostPushReplyMakesNoSecondGame()
    {
        QFETCH(bool, timeOut);
        QFETCH(bool, pullFirst);
        QFETCH(int, gateway);
        const qint64 id = store(newGame(3));
        store(newGame(3, "2025-03-07 09:30:00")); // another game of the table, pushed as usual
        if (timeOut && !gateway) ApiClient::instance().setTimeout(std::chrono::milliseconds(400));
        server->setOverride("POST", "/api/gameend/3",
                            gateway ? dk::test::gatewayError(gateway) : dk::test::lostReply(1, timeOut ? 1500 : 0));
        QCOMPARE(await(repo.syncPending()), 1);
        ApiClient::instance().setTimeout(ApiClient::kDefaultTimeout);
        QCOMPARE(serverGames().size(), 2);
        QVERIFY(row(id)["server_id"].isNull());

        QVERIFY(await(repo.endGame(id, "2025-03-07 10:00:00", "[]", "[]", 400)));
        if (!timeOut) DatabaseHelper::instance().resetForTests(); // a restart: the mark is stored
        if (pullFirst) {
            await(repo.syncWithServer());
            QCOMPARE(rows("SELECT id FROM games").size(), 2);
            QVERIFY(!row(id)["server_id"].isNull());
            QCOMPARE(row(id)["is_synced"].toInt(), 0);
        }
        QCOMPARE(await(repo.syncPending()), 1);
        await(repo.syncWithServer());

        QCOMPARE(rows("SELECT id FROM games").size(), 2);
        QCOMPARE(serverGames().size(), 2);
        const qint64 serverId = row(id)["server_id"].toLongLong();
        bool found = false;
        for (const QJsonValue &v : serverGames()) {
            const QJsonObject o = v.toObject();
            if (o["server_id"].toInteger() != serverId) continue;
            found = true;
            QCOMPARE(o["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
            QCOMPARE(o["total_price"].toDouble(), 400.0);
        }
        QVERIFY(found);
        QCOMPARE(row(id)["is_synced"].toInt(), 1);
        QVERIFY(row(id)["maybe_stored"].isNull());
    }

    // A push whose reply was lost; before this computer looks, another counter (which pulled
    // the game) ends it on the back-end. The row that finds its game there takes the
    // back-end's copy with that end, by a pull or by the next push alike: its running copy
    // never goes out over the other counter's end.
    void lostPushReplyTakesAnotherCountersEnd_data()
    {
        QTest::addColumn<bool>("pullFirst");
        QTest::newRow("pull, push") << true;
        QTest::newRow("push") << false;
    }
    void lostPushReplyTakesAnotherCountersEnd()
    {
        QFETCH(bool, pullFirst);
        const qint64 id = store(newGame(3));
        server->setOverride("POST", "/api/gameend/3", dk::test::lostReply());
        QCOMPARE(await(repo.syncPending()), 0);
        server->clearOverrides();
        QCOMPARE(serverGames().size(), 1);
        GameModel endedThere = newGame(3);
        endedThere.serverId = serverGames()[0].toObject()["server_id"].toInteger();
        endedThere.endTime = QStringLiteral("2025-03-07 10:00:00");
        endedThere.totalPrice = 400;
        const OrderedMap otherCounters = GameService::pushBody(endedThere);
        await(ApiClient::instance().post(ApiConstants::endGame(3), otherCounters));

        if (pullFirst) {
            await(repo.syncWithServer());
            QCOMPARE(row(id)["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
            QCOMPARE(row(id)["is_synced"].toInt(), 1);
        }
        await(repo.syncPending());
        await(repo.syncWithServer());
        QCOMPARE(serverGames().size(), 1);
        const QJsonObject onServer = serverGames()[0].toObject();
        QCOMPARE(onServer["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(onServer["total_price"].toDouble(), 400.0);
        const QVariantMap local = row(id);
        QCOMPARE(local["server_id"].toLongLong(), *endedThere.serverId);
        QCOMPARE(local["end_time"].toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(local["total_price"].toDouble(), 400.0);
        QCOMPARE(local["is_synced"].toInt(), 1);
    }

    // A deletion takes its turn after the game's push and deletes by the server id stored by
    // then: a game deleted while its first push is on its way, or after its reply was lost,
    // is deleted on the back-end too and never comes back with a pull.
    void deletedWhileItsPushRunsNeverComesBack_data()
    {
        QTest::addColumn<bool>("replyLost");
        QTest::newRow("push in flight") << false;
        QTest::newRow("push reply lost") << true;
    }
    void deletedWhileItsPushRunsNeverComesBack()
    {
        QFETCH(bool, replyLost);
        GameProvider games;
        const GameModel shown = *await(games.createGame(newGame(3)));
        backend::Override late;
        late.routeReply = true; // stored at once, answered late
        late.delayMs = 600;
        server->setOverride("POST", "/api/gameend/3", replyLost ? dk::test::lostReply() : late);
        auto push = games.syncPending();
        QTRY_COMPARE(pushes().size(), 1); // the back-end holds it now
        QVERIFY(await(games.deleteLocalOnly(shown)));  // the copy shown has no server id
        await(std::move(push));
        QCOMPARE(serverGames().size(), 0);
        QVERIFY(row(*shown.id).isEmpty());
        await(games.loadGames());
        QCOMPARE(rows("SELECT id FROM games").size(), 0);
        QVERIFY(games.games().isEmpty());
    }

    // On the wire a game names its table, members and canteen products by the back-end's
    // ids, here by local ones: a second computer (or this one after a reinstall), whose local
    // ids differ, shows every game on its own table with its own member and product. A game
    // on a table the back-end has but this computer does not know is kept, shown as an
    // unknown table, and named as the back-end named it when pushed again.
    void gamesNameTheBackEndsIds()
    {
        auto sqlRun = [](const QString &statement, const QVariantList &values = {}) {
            await(DatabaseHelper::instance().run([=](QSqlDatabase &db) { sql::exec(db, statement, values); }));
        };
        for (const char *t : {"tables", "members", "products"}) sqlRun(QStringLiteral("DELETE FROM %1").arg(t));
        auto created = [&](const QString &path, const OrderedMap &body) {
            return await(ApiClient::instance().post(path, body)).value("data").toMap().value("id").toLongLong();
        };
        const qint64 tableA = created(ApiConstants::tables, {{"table_name", "Table A"}});
        const qint64 tableB = created(ApiConstants::tables, {{"table_name", "Table B"}});
        const qint64 zain = created(ApiConstants::memberCreate, {{"name", "Zain"}});
        const qint64 tea = created(ApiConstants::products, {{"name", "Tea"}, {"cost", 50.0}, {"category", "Drinks"}, {"quantity", 9}});
        // This computer met them in another order: its local ids are not the back-end's.
        const qint64 club = account.userId;
        sqlRun("INSERT INTO tables (id, server_id, snooker_club_id, table_name, is_synced) VALUES (1, ?, ?, 'Table B', 1)", {tableB, club});
        sqlRun("INSERT INTO tables (id, server_id, snooker_club_id, table_name, is_synced) VALUES (2, ?, ?, 'Table A', 1)", {tableA, club});
        sqlRun("INSERT INTO members (id, server_id, snooker_club_id, name, history_log, is_synced) VALUES (5, ?, ?, 'Zain', '[]', 1)", {zain, club});
        sqlRun("INSERT INTO products (id, server_id, snooker_club_id, name, cost, category, quantity, is_synced) "
               "VALUES (6, ?, ?, 'Tea', 50, 'Drinks', 9, 1)", {tea, club});
        QVERIFY(tableB != 1 && zain != 5 && tea != 6);

        GameModel g = newGame(1);
        g.memberIdsRaw = QStringLiteral("[5]");
        g.productsRaw = QStringLiteral("[{\"productId\":6,\"name\":\"Tea\",\"quantity\":1,\"unit_cost\":50.0,\"total_cost\":50.0}]");
        store(g);
        QCOMPARE(await(repo.syncPending()), 1);
        const auto pushed = pushes();
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0].path, QStringLiteral("/api/gameend/%1").arg(tableB));
        const QJsonObject body = QJsonDocument::fromJson(pushed[0].body).object();
        QCOMPARE(body["member_ids"].toArray(), QJsonArray{zain});
        QCOMPARE(body["products"].toArray()[0].toObject()["productId"].toInteger(), tea);
        // A game another computer pushed on a table this one never knew.
        const qint64 unknownTable = created(ApiConstants::tables, {{"table_name", "Table C"}});
        await(ApiClient::instance().post(ApiConstants::endGame(unknownTable),
                                         OrderedMap{{"start_time", "2025-03-07 08:00:00"}, {"game_type", "Frame"},
                                                    {"player_mode", "Single"}, {"price_per_minute", 100.0}}));

        // The second computer: a fresh store, the records pulled in the back-end's order.
        DatabaseHelper::instance().resetForTests();
        for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(DatabaseHelper::databasePath() + suffix);
        await(TableRepository::instance().syncWithServer());
        await(MemberRepository::instance().syncWithServer());
        await(ProductRepository::instance().syncWithServer());
        // Deleted since on the back-end: the pull of the tables the games name cannot bring it.
        await(ApiClient::instance().del(ApiConstants::tableById(unknownTable)));
        sqlRun("DELETE FROM tables WHERE table_name = 'Table C'");
        await(repo.syncWithServer());
        auto localIdOf = [](const QString &table, const QString &name) {
            return rows(QStringLiteral("SELECT id FROM %1 WHERE %2 = ?").arg(table, table == "tables" ? "table_name" : "name"),
                        {name}).value(0).value("id").toLongLong();
        };
        const auto century = rows("SELECT * FROM games WHERE game_type = 'Century'");
        QCOMPARE(century.size(), 1);
        QCOMPARE(century[0]["table_id"].toLongLong(), localIdOf("tables", "Table B"));
        const GameModel pulled = GameModel::fromJson(century[0]);
        QCOMPARE(pulled.memberIdsList(), QList<qint64>{localIdOf("members", "Zain")});
        QCOMPARE(pulled.productsList().value(0).productId, localIdOf("products", "Tea"));
        const auto frame = rows("SELECT * FROM games WHERE game_type = 'Frame'");
        QCOMPARE(frame.size(), 1);
        QVERIFY(rows("SELECT id FROM tables WHERE id = ?", {frame[0]["table_id"]}).isEmpty()); // an unknown table
        server->clearRequests();
        QVERIFY(await(repo.endGame(frame[0]["id"].toLongLong(), "2025-03-07 09:00:00", "[]", "[]", 100)));
        QCOMPARE(await(repo.syncPending()), 1);
        QCOMPARE(pushes().value(0).path, QStringLiteral("/api/gameend/%1").arg(unknownTable));
    }

    // A game is pushed only once its table is on the back-end: a table made offline is
    // created first, and the game names the id the back-end gave it.
    void gameWaitsForItsTable()
    {
        ApiConstants::setConnectivityHostForTests(QString());
        const TableModel fresh = await(TableRepository::instance().createTable("Table 11", std::nullopt));
        await(TableRepository::instance().whenIdle()); // its background push found no connection
        ApiConstants::setConnectivityHostForTests(QStringLiteral("127.0.0.1"));
        store(newGame(*fresh.id));
        server->clearRequests();
        QCOMPARE(await(repo.syncPending()), 1);
        const qint64 serverTable = rows("SELECT server_id FROM tables WHERE id = ?", {*fresh.id}).value(0).value("server_id").toLongLong();
        QVERIFY(serverTable > 0);
        QStringList writes;
        for (const auto &r : server->requests())
            if (r.method == "POST") writes << r.path;
        QCOMPARE(writes, QStringList({"/api/tables", QStringLiteral("/api/gameend/%1").arg(serverTable)}));
    }

    // A game never waits for a record that is gone. A product or member deleted here (before
    // or after the game's first push) or removed by a pull goes out under the back-end's id
    // it last had; one that went before it ever reached the back-end is left out (a member)
    // or named by nothing (a canteen line keeps its name, quantity and cost), with a console
    // line. The bill stays as it was.
    void goneRecordNeverHoldsAGameBack_data()
    {
        QTest::addColumn<bool>("member");
        QTest::addColumn<int>("road");
        QTest::newRow("product deleted") << false << int(DeletedHere);
        QTest::newRow("product deleted after the push, then paid") << false << int(DeletedAfterThePushThenPaid);
        QTest::newRow("product removed by a pull") << false << int(RemovedByAPull);
        QTest::newRow("product made offline and deleted") << false << int(MadeOfflineAndDeleted);
        QTest::newRow("member deleted") << true << int(DeletedHere);
        QTest::newRow("member deleted after the push, then paid") << true << int(DeletedAfterThePushThenPaid);
        QTest::newRow("member made offline and deleted") << true << int(MadeOfflineAndDeleted);
    }
    void goneRecordNeverHoldsAGameBack()
    {
        QFETCH(bool, member);
        QFETCH(int, road);
        ProductRepository &products = ProductRepository::instance();
        MemberRepository &members = MemberRepository::instance();
        const bool offline = road == MadeOfflineAndDeleted;
        await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
            for (const char *t : {"members", "products"}) sql::exec(db, QStringLiteral("DELETE FROM %1").arg(t));
        }));
        // Another product, so that the back-end's list is not empty once Tea is gone.
        await(products.createProduct("Cake", 80, "Food", 4));
        if (offline) ApiConstants::setConnectivityHostForTests(QString());
        const ProductModel tea = await(products.createProduct("Tea", 50, "Drinks", 9));
        const MemberModel zain = await(members.createMember("Zain", std::nullopt));
        await(products.whenIdle());
        await(members.whenIdle());
        const QString kind = member ? "members" : "products";
        const qint64 localId = member ? *zain.id : *tea.id;
        const QVariant serverId =
            rows(QStringLiteral("SELECT server_id FROM %1 WHERE id = ?").arg(kind), {localId}).value(0).value("server_id");
        QCOMPARE(serverId.isNull(), offline);

        const QString memberIds = member ? QStringLiteral("[%1]").arg(localId) : QStringLiteral("[]");
        const QString canteen = member ? QStringLiteral("[]")
                                     : QStringLiteral("[{\"productId\":%1,\"name\":\"Tea\",\"quantity\":2,"
                                                      "\"unit_cost\":50.0,\"total_cost\":100.0}]").arg(localId);
        const qint64 id = store(newGame(3));
        QVERIFY(await(repo.endGame(id, "2025-03-07 10:00:00", memberIds, canteen, 400)));
        if (road == DeletedAfterThePushThenPaid) QCOMPARE(await(repo.syncPending()), 1);

        if (road == RemovedByAPull) {
            await(ApiClient::instance().del(ApiConstants::productById(serverId.toLongLong())));
            await(products.syncWithServer());
        } else if (member) {
            await(members.deleteMember(zain));
            await(members.whenIdle());
        } else {
            await(products.deleteProduct(tea));
            await(products.whenIdle());
        }
        QVERIFY(rows(QStringLiteral("SELECT id FROM %1 WHERE id = ?").arg(kind), {localId}).isEmpty());
        if (road == DeletedAfterThePushThenPaid) {
            await(repo.assignTicket({id}, 7));
            BillPayment paid;
            paid.gameIds = {id};
            paid.ticketId = 7;
            paid.paymentMode = QStringLiteral("cash");
            await(repo.payBill(paid));
        }
        if (offline) ApiConstants::setConnectivityHostForTests(QStringLiteral("127.0.0.1"));

        lines.clear();
        QCOMPARE(await(repo.syncPending()), 1);
        QCOMPARE(row(id)["is_synced"].toInt(), 1);
        const QJsonArray onServer = serverGames();
        QCOMPARE(onServer.size(), 1);
        const QJsonObject game = onServer[0].toObject();
        QCOMPARE(game["status"].toString(), QString(road == DeletedAfterThePushThenPaid ? "paid" : "unpaid"));
        QCOMPARE(game["total_price"].toDouble(), 400.0);
        const QString gone = member ? QStringLiteral("member %1").arg(localId)
                                    : QStringLiteral("canteen item %1 (Tea)").arg(localId);
        const QString leftOut = QStringLiteral("[SYNC] Game %1: %2 was deleted before it reached the back-end and is left out")
                                    .arg(id)
                                    .arg(gone);
        QCOMPARE(lines.contains(leftOut), offline);
        if (member) {
            QCOMPARE(game["member_ids"].toArray(), offline ? QJsonArray() : QJsonArray{serverId.toLongLong()});
        } else {
            const QJsonObject line = game["products"].toArray().first().toObject();
            QCOMPARE(line["productId"].toInteger(), offline ? 0 : serverId.toLongLong());
            QCOMPARE(line["name"].toString(), QStringLiteral("Tea"));
            QCOMPARE(line["quantity"].toInteger(), 2);
            QCOMPARE(line["total_cost"].toDouble(), 100.0);
        }
        // The bill here is as it was.
        QCOMPARE(row(id)["total_price"].toDouble(), 400.0);
        QCOMPARE(row(id)["products"].toString(), canteen);
    }

    // An item of the games list that cannot be read holds back only what it could be: a push
    // whose reply was lost waits for it only when the item could be that push (its id held
    // by no game here, its table and start those of the push), and a game the back-end no
    // longer lists stays only when the item could be it (its id unreadable, or that game's).
    // An item that comes back unreadable on three pulls in a row holds nothing back any more.
    void unreadableItemHoldsBackOnlyWhatItCouldBe_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("lostPushWaits");
        QTest::addColumn<bool>("vanishedStays");
        QTest::newRow("no id, another table") << "another table" << false << true;
        QTest::newRow("the vanished game's id") << "vanished id" << false << true;
        QTest::newRow("an id not held here, the lost push's table and start") << "new id" << true << false;
        QTest::newRow("no id, the lost push's table and start") << "either" << true << true;
    }
    void unreadableItemHoldsBackOnlyWhatItCouldBe()
    {
        QFETCH(QString, item);
        QFETCH(bool, lostPushWaits);
        QFETCH(bool, vanishedStays);
        // A game on the back-end since deleted there by another counter, and one still listed
        // (a list without one readable game removes nothing).
        const qint64 vanished = store(newGame(4, "2025-03-07 08:00:00"));
        store(newGame(6, "2025-03-07 07:00:00"));
        QCOMPARE(await(repo.syncPending()), 2);
        const qint64 vanishedServerId = row(vanished)["server_id"].toLongLong();
        await(ApiClient::instance().del(ApiConstants::deleteGame(vanishedServerId)));
        const QJsonArray listed = serverGames();
        QCOMPARE(listed.size(), 1);
        // A push that never reached the back-end, its outcome unknown here.
        const qint64 lost = store(newGame(3));
        dropRoute("POST", "/api/gameend/3", 1);
        QCOMPARE(await(repo.syncPending()), 0);
        QVERIFY(await(GameDao().maybeStoredIds()).contains(lost));

        QJsonObject bad{{"game_type", "Century"}, {"player_mode", "Single"}}; // no price: unreadable
        bad.insert("table_id", item == "another table" ? 5 : 3);
        bad.insert("start_time", "2025-03-07 09:00:00");
        if (item == "vanished id") bad.insert("server_id", vanishedServerId);
        if (item == "new id") bad.insert("server_id", 99);
        const QJsonObject reply{{"status", true}, {"data", QJsonArray{listed[0], bad}}};
        setOverride("GET", ApiConstants::allGames, 200, QJsonDocument(reply).toJson(QJsonDocument::Compact));

        const QString pushedAsOwn =
            QStringLiteral("[SYNC] Game %1: no game on the server can be shown to be its lost push; pushed as its own").arg(lost);
        for (int pull = 1; pull <= 3; ++pull) {
            await(repo.syncWithServer());
            await(repo.syncPending());
            const bool settled = pull == 3; // the same item three pulls in a row
            QCOMPARE(row(vanished).isEmpty(), !vanishedStays || settled);
            QCOMPARE(lines.contains(pushedAsOwn), !lostPushWaits || settled);
        }
        QVERIFY(lines.contains("[SYNC] games from the server: " + QString(bad.contains("server_id")
                                   ? QStringLiteral("the item with id %1").arg(bad["server_id"].toInteger())
                                   : QStringLiteral("an item without a readable id"))
                               + " could not be read on 3 pulls in a row; settled without it"));
        QCOMPARE(pushes().size(), 4); // the vanished game, the lost push, the listed game, the push as its own
    }

    void loadGamesShowsLocalThenPulled()
    {
        await(ApiClient::instance().post(ApiConstants::endGame(5),
                                         OrderedMap{{"start_time", "2025-03-07 08:00:00"}, {"game_type", "Frame"},
                                                    {"player_mode", "Single"}, {"price_per_minute", 100.0}}));
        GameProvider games;
        await(games.createGame(newGame(1)));
        QList<int> sizes;
        connect(&games, &GameProvider::changed, this, [&] { sizes << games.games().size(); });
        await(games.loadGames());
        QCOMPARE(sizes.first(), 1);  // loading starts with what was shown
        QCOMPARE(sizes.last(), 2);   // the pulled game has come in
        QCOMPARE(games.pendingSyncCount(), 1);
        QVERIFY(!games.isLoading());
    }
};

DK_REGISTER_TEST(GameSyncTest)
#include "tst_game_sync.moc"
