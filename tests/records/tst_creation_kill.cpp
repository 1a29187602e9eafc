// A creation killed while it is out: the counter, as a child process, creates a record (or
// pushes a new game) and is killed with SIGKILL while the back-end holds the request, either
// after it handled it (the record is stored; only the reply waits) or before (it is never
// handled). The counter then starts again over the same files and synchronises without
// faults, perhaps after the record was changed here: one record on the back-end and one local
// row for it, holding the change.
//
// A stock push killed likewise: the counter sells from a canteen item and is killed while the
// back-end holds the item's update. The push was on file (push_sent) before it left; after the
// restart and a synchronisation, perhaps after another sale here, the sale counts once.
#include "record_kinds.h"
#include "records_fixture.h"
#include "support/child_process.h"
#include "support/test_registry.h"

#include "core/utils/time_utils.h"
#include "database/repositories/game_repository.h"
#include "database/safeguards/product_stock.h"
#include "provider/product_provider.h"

#include <QtTest>

using namespace dk;
using test::await;

namespace {

const char *kChildVariable = "DK_CREATION_KILL_CHILD";
const QString kChildClass = QStringLiteral("CreationKillChild");
const QString kGames = QStringLiteral("games");
const QString kStock = QStringLiteral("stock");
const QString kGameStart = QStringLiteral("2025-03-07 09:00:00");

QString env(const char *name) { return qEnvironmentVariable(name); }

// The game of the child: ended on the back-end's one table, unpaid.
QCoro::Task<qint64> playOneGame()
{
    const QList<TableModel> tables = (co_await TableRepository::instance().getTables()).rows;
    GameModel g;
    g.tableId = *tables.first().id;
    g.snookerClubId = RecordRepository<TableModel>::clubId();
    g.gameType = QStringLiteral("Century");
    g.playerMode = QStringLiteral("Single");
    g.startTime = kGameStart;
    g.pricePerMinute = 300;
    g.status = QStringLiteral("unpaid");
    const GameModel created = co_await GameRepository::instance().createGame(g);
    const QString end = QStringLiteral("2025-03-07 10:00:00");
    const QString none = QStringLiteral("[]");
    co_await GameRepository::instance().endGame(*created.id, end, none, none, 300);
    co_return *created.id;
}

QCoro::Task<int> syncGames()
{
    co_await GameRepository::instance().syncPending();
    co_return co_await GameRepository::instance().syncWithServer();
}

// The game paid in cash under a ticket of its own (a change that must reach the back-end).
QCoro::Task<> payGame(qint64 localId)
{
    // (Named outside the co_await expressions: GCC 12 mishandles literals inside one.)
    const QList<qint64> ids{localId};
    const QString cash = QStringLiteral("cash");
    co_await GameRepository::instance().assignTicket(ids, 1741338000000);
    co_await GameRepository::instance().markTicketPaid(cash, 1741338000000);
}

} // namespace

// The child: run as `tst_records CreationKillChild` with DK_CREATION_KILL_CHILD naming its data
// folder, DK_KILL_ROOT the back-end, DK_KILL_TOKEN/DK_KILL_USER/DK_KILL_EMAIL the signed-in club
// and DK_KILL_KIND what it creates. It signs in, creates, and waits to be killed. With the kind
// "stock" it pulls the canteen and sells 3 of its one item instead (the push leaves at once),
// and says "pushed" once that push has ended.
class CreationKillChild : public QObject
{
    Q_OBJECT
private slots:
    void run()
    {
        const QString folder = env(kChildVariable);
        if (folder.isEmpty()) QSKIP("runs only as the child of the creation kill test");
        QCoreApplication::setApplicationName(folder);
        DatabaseHelper::instance().resetForTests();
        ApiConstants::setServerRootForTests(env("DK_KILL_ROOT"));
        test::RecordsFixture::setOnline(true);
        await(SessionManager::instance().init());
        await(SessionManager::instance().saveSession(env("DK_KILL_EMAIL"), QStringLiteral("owner"), env("DK_KILL_TOKEN"),
                                                     env("DK_KILL_USER").toLongLong(), QStringLiteral("Owner")));
        const QString kind = env("DK_KILL_KIND");
        std::optional<QCoro::Task<>> pushing;
        std::optional<QCoro::Task<qint64>> creating;
        if (kind == kStock) {
            await(ProductRepository::instance().syncWithServer());
            ProductProvider holder;
            await(holder.loadProducts());
            QCOMPARE(holder.products().size(), 1);
            test::reportToParent(QStringLiteral("ready"));
            const StockChange sale{*holder.products().first().id, -3};
            QVERIFY(await(holder.adjustStock(sale)));
            pushing.emplace([]() -> QCoro::Task<> {
                co_await ProductRepository::instance().whenIdle();
                test::reportToParent(QStringLiteral("pushed"));
            }());
        } else if (kind == kGames) {
            await(TableRepository::instance().syncWithServer());
            await(playOneGame());
            test::reportToParent(QStringLiteral("ready"));
            pushing.emplace([]() -> QCoro::Task<> { co_await GameRepository::instance().syncPending(); }());
        } else {
            test::reportToParent(QStringLiteral("ready"));
            creating.emplace(test::kinds()[kind].createOne()); // its background creation leaves at once
        }
        QEventLoop killedMeanwhile;
        QTimer::singleShot(20000, &killedMeanwhile, &QEventLoop::quit);
        killedMeanwhile.exec();
        QFAIL("not killed");
    }
};

class CreationKillTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    QString m_ownName;
    QString m_childFolder;

    // The back-end's path of the creation of `kind`, its list, and the local table.
    struct Route {
        QString create, list, table;
    };
    Route routeOf(const QString &kind, qint64 serverTable) const
    {
        if (kind == kGames) return {QStringLiteral("/api/gameend/%1").arg(serverTable), QStringLiteral("/api/all"), kGames};
        const test::Kind &k = test::kinds()[kind];
        return {k.createPath, k.listPath, k.table};
    }

    QProcessEnvironment childEnvironment(const QString &kind) const
    {
        QProcessEnvironment childEnv;
        childEnv.insert(kChildVariable, m_childFolder);
        childEnv.insert("DK_KILL_ROOT", f.standIn->server->rootUrl());
        childEnv.insert("DK_KILL_TOKEN", f.account.token);
        childEnv.insert("DK_KILL_USER", QString::number(f.account.userId));
        childEnv.insert("DK_KILL_EMAIL", f.account.email);
        childEnv.insert("DK_KILL_KIND", kind);
        return childEnv;
    }

    // The counter starts again over its files; the back-end answers without faults.
    void startAgain()
    {
        QCoreApplication::setApplicationName(m_childFolder);
        DatabaseHelper::instance().resetForTests();
        SessionManager::resetForTests();
        MemberRepository::instance().forgetPaymentsForTests();
        await(SessionManager::instance().init());
        f.standIn->server->clearOverrides();
    }

private slots:
    void init()
    {
        f.start();
        m_ownName = QCoreApplication::applicationName();
        m_childFolder = m_ownName + QStringLiteral("-creation-kill");
        QDir(test::childDataFolder(m_childFolder)).removeRecursively();
    }
    void cleanup()
    {
        QCoreApplication::setApplicationName(m_ownName);
        DatabaseHelper::instance().resetForTests();
        QDir(test::childDataFolder(m_childFolder)).removeRecursively();
        f.stop();
    }

    void killedWhileItsCreationIsHeld_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("changedAfter");
        QStringList all = test::kinds().keys();
        all << kGames;
        for (const QString &k : all) {
            for (const bool handled : {true, false}) {
                for (const bool changed : {false, true}) {
                    QTest::addRow("%s, held %s handling%s", qPrintable(k), handled ? "after" : "before",
                                  changed ? ", changed after the restart" : "")
                        << k << handled << changed;
                }
            }
        }
    }
    void killedWhileItsCreationIsHeld()
    {
        QFETCH(QString, kind);
        QFETCH(bool, handled);
        QFETCH(bool, changedAfter);
        // A game is played on a table the back-end has.
        const qint64 serverTable = kind != kGames ? 0
                                                  : f.standIn->post("/api/tables", R"({"table_name":"Table 7"})", f.account.token)
                                                        .data().value("id").toInteger();
        const Route route = routeOf(kind, serverTable);
        const qsizetype listedBefore = f.serverList(route.list).size();

        // The request is held long past the kill: after handling it (only its reply waits), or
        // before (its client is gone when the hold ends: never handled).
        backend::Override held;
        held.times = 1;
        held.delayMs = 60000;
        held.routeReply = handled;
        held.handleLate = !handled;
        f.standIn->server->setOverride("POST", route.create, held);

        auto requestArrived = [&](const QByteArray &) { return !f.requestsTo("POST", route.create).isEmpty(); };
        const test::KilledChild child = test::runUntilKilled(childEnvironment(kind), kChildClass, requestArrived);
        QVERIFY2(child.ready, child.output.constData());
        QCOMPARE(f.requestsTo("POST", route.create).size(), 1);
        QCOMPARE(f.serverList(route.list).size(), listedBefore + (handled ? 1 : 0));

        startAgain();
        const QList<QVariantMap> rowsAfterKill = test::RecordsFixture::localRows(route.table);
        const qint64 localId = rowsAfterKill.last().value("id").toLongLong();
        QVERIFY(rowsAfterKill.last().value("server_id").isNull());

        if (changedAfter) {
            if (kind == kGames) await(payGame(localId));
            else await(test::kinds()[kind].changeOne(localId));
            f.idle();
        }
        if (kind == kGames) await(syncGames());
        else await(test::kinds()[kind].sync());

        const QJsonArray listed = f.serverList(route.list);
        QCOMPARE(listed.size(), listedBefore + 1);
        const QJsonObject record = listed.last().toObject();
        const QList<QVariantMap> rows = test::RecordsFixture::localRows(route.table);
        QCOMPARE(rows.size(), rowsAfterKill.size());
        const QVariantMap row = rows.last();
        QCOMPARE(row.value("id").toLongLong(), localId);
        QCOMPARE(row.value("server_id").toLongLong(), record.value("id").toInteger());
        QCOMPARE(row.value("is_synced").toInt(), 1);
        QVERIFY(row.value("maybe_stored").isNull());
        if (changedAfter) {
            if (kind == kGames) QCOMPARE(record.value("status").toString(), QStringLiteral("paid"));
            else QCOMPARE(record.value(test::kinds()[kind].changedKey).toVariant(), test::kinds()[kind].changedValue);
        }
    }

    void killedWhileItsStockPushIsHeld_data()
    {
        QTest::addColumn<QString>("held"); // "after" or "before" handling; "answered": not held
        QTest::addColumn<bool>("soldAfter");
        const std::pair<const char *, const char *> rows[] = {
            {"after", "held after handling"}, {"before", "held before handling"}, {"answered", "control: killed once answered"}};
        for (const auto &[held, name] : rows)
            for (const bool sold : {false, true})
                QTest::addRow("%s%s", name, sold ? ", sold again after the restart" : "") << QString::fromLatin1(held) << sold;
    }
    void killedWhileItsStockPushIsHeld()
    {
        QFETCH(QString, held);
        QFETCH(bool, soldAfter);
        const test::HttpResult created =
            f.standIn->post("/api/products", R"({"name":"Cola","cost":100,"category":"Drinks","quantity":10})", f.account.token);
        QCOMPARE(created.status, 201);
        const QString path = QStringLiteral("/api/products/%1").arg(created.data().value("id").toInteger());

        // The push is held long past the kill: after handling it (only its reply waits), or
        // before (its client is gone when the hold ends: never handled).
        if (held != QLatin1String("answered")) {
            backend::Override hold;
            hold.times = 1;
            hold.delayMs = 60000;
            hold.routeReply = held == QLatin1String("after");
            hold.handleLate = held == QLatin1String("before");
            f.standIn->server->setOverride("PUT", path, hold);
        }
        auto killNow = [&](const QByteArray &output) {
            return held == QLatin1String("answered") ? output.contains("@@ pushed") : !f.requestsTo("PUT", path).isEmpty();
        };
        const test::KilledChild child = test::runUntilKilled(childEnvironment(kStock), kChildClass, killNow);
        QVERIFY2(child.ready && child.killed, child.output.constData());
        QCOMPARE(f.requestsTo("PUT", path).size(), 1);
        QCOMPARE(f.serverList("/api/products").first().toObject().value("quantity").toInteger(), held == QLatin1String("before") ? 10 : 7);

        startAgain();
        const QVariantMap afterKill = test::RecordsFixture::localRows("products").first();
        QCOMPARE(afterKill.value("quantity").toLongLong(), 7);
        // On file before it left, unless its answer came.
        QCOMPARE(afterKill.value("push_sent").isNull(), held == QLatin1String("answered"));
        if (soldAfter) QVERIFY(await(product_stock::addToStock(afterKill.value("id").toLongLong(), -1, isoNow())));
        await(ProductRepository::instance().syncWithServer());

        const qint64 expected = soldAfter ? 6 : 7;
        QCOMPARE(f.serverList("/api/products").first().toObject().value("quantity").toInteger(), expected);
        const QVariantMap row = test::RecordsFixture::localRows("products").first();
        QCOMPARE(row.value("quantity").toLongLong(), expected);
        QCOMPARE(row.value("is_synced").toInt(), 1);
        QVERIFY(row.value("push_sent").isNull());
    }
};

DK_REGISTER_TEST(CreationKillChild)
DK_REGISTER_TEST(CreationKillTest)
#include "tst_creation_kill.moc"
