// The offline-first repositories against the stand-in back-end.
#include "record_kinds.h"
#include "records_fixture.h"
#include "support/payments.h"
#include "support/test_registry.h"

#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/time_utils.h"
#include "database/safeguards/member_balance.h"
#include "database/dao/record_dao.h"

#include <QtTest>
#include <functional>

using namespace dk;
using test::await;

using Action = std::function<QCoro::Task<>()>;
Q_DECLARE_METATYPE(Action)

namespace {

using test::Kind;
using test::kinds;

void addKindRows()
{
    QTest::addColumn<QString>("kind");
    for (const QString &k : kinds().keys()) QTest::newRow(qPrintable(k)) << k;
}

QVariantMap onlyRow(const QString &table)
{
    const auto rows = test::RecordsFixture::localRows(table);
    if (rows.size() != 1) qWarning() << "rows of" << table << rows;
    return rows.size() == 1 ? rows.first() : QVariantMap();
}

} // namespace

class RepositoryTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        Clock::reset();
        f.stop();
    }

    // A record created offline reaches the back-end once at the next synchronisation.
    void createdOfflineIsCreatedOnceBySync_data() { addKindRows(); }
    void createdOfflineIsCreatedOnceBySync()
    {
        QFETCH(QString, kind);
        const Kind &k = kinds()[kind];
        f.setOnline(false);
        const qint64 localId = await(k.createOne());
        f.idle();
        QVERIFY(f.standIn->server->requests().isEmpty());
        QCOMPARE(onlyRow(k.table).value("is_synced").toInt(), 0);

        f.setOnline(true);
        await(k.sync());
        QCOMPARE(f.requestsTo("POST", k.createPath).size(), 1);
        const QJsonArray onServer = f.serverList(k.listPath);
        QCOMPARE(onServer.size(), 1);
        const QVariantMap row = onlyRow(k.table);
        QCOMPARE(row.value("id").toLongLong(), localId);
        QCOMPARE(row.value("server_id").toLongLong(), onServer.first().toObject().value("id").toInteger());
        QCOMPARE(row.value("is_synced").toInt(), 1);
    }

    // A slow back-end: the background creation is still in flight when a tab's
    // synchronisation and the full synchronisation start. The record is created once.
    void overlappingPushesCreateOnce_data() { addKindRows(); }
    void overlappingPushesCreateOnce()
    {
        QFETCH(QString, kind);
        const Kind &k = kinds()[kind];
        f.slowRoute("POST", k.createPath, 400);
        auto created = k.createOne();
        auto tabSync = k.sync();
        auto fullSync = SyncService::instance().syncAll();
        await(created);
        await(tabSync);
        QVERIFY(await(fullSync));
        f.idle();
        QCOMPARE(f.requestsTo("POST", k.createPath).size(), 1);
        QCOMPARE(f.serverList(k.listPath).size(), 1);
        QCOMPARE(onlyRow(k.table).value("is_synced").toInt(), 1);
    }

    // Request bodies as the back-end receives them, byte for byte.
    void requestBodiesAreExact_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("table") << Action([]() -> QCoro::Task<> { co_await TableRepository::instance().createTable("T1", 30); })
                               << "POST" << "/api/tables" << QByteArray("{\"table_name\":\"T1\",\"default_minutes\":30}");
        QTest::newRow("table without limit")
            << Action([]() -> QCoro::Task<> { co_await TableRepository::instance().createTable("T2", std::nullopt); })
            << "POST" << "/api/tables" << QByteArray("{\"table_name\":\"T2\"}");
        QTest::newRow("pricing rule")
            << Action([]() -> QCoro::Task<> { co_await PricelistRepository::instance().createPricelist("Century", 150, "per_minute"); })
            << "POST" << "/api/pricelists"
            << QByteArray("{\"game_type\":\"Century\",\"cost\":150.0,\"rate_type\":\"per_minute\"}");
        QTest::newRow("expense")
            << Action([]() -> QCoro::Task<> { co_await ExpenseRepository::instance().createExpense("Chalk", 200, "2025-03-01"); })
            << "POST" << "/api/expenses" << QByteArray("{\"name\":\"Chalk\",\"cost\":200.0,\"date\":\"2025-03-01\"}");
        QTest::newRow("product")
            << Action([]() -> QCoro::Task<> { co_await ProductRepository::instance().createProduct("Tea", 50.5, "Drinks", 12); })
            << "POST" << "/api/products"
            << QByteArray("{\"name\":\"Tea\",\"cost\":50.5,\"category\":\"Drinks\",\"quantity\":12}");
        QTest::newRow("member")
            << Action([]() -> QCoro::Task<> { co_await MemberRepository::instance().createMember("Ali", QString("+923001234567")); })
            << "POST" << "/api/memcreate" << QByteArray("{\"name\":\"Ali\",\"number\":\"+923001234567\"}");
        QTest::newRow("member without number")
            << Action([]() -> QCoro::Task<> { co_await MemberRepository::instance().createMember("Ali", QString()); })
            << "POST" << "/api/memcreate" << QByteArray("{\"name\":\"Ali\"}");
        QTest::newRow("member update")
            << Action([]() -> QCoro::Task<> {
                   MemberModel m = co_await MemberRepository::instance().createMember("Ali", QString());
                   co_await MemberRepository::instance().whenIdle();
                   MemberModel::Changes c;
                   c.currentBalance = 150;
                   co_await MemberRepository::instance().updateMember(m.copyWith(c));
               })
            << "PUT" << "/api/updatemem/" << QByteArray("{\"name\":\"Ali\",\"current_balance\":150.0}");
        QTest::newRow("expense update")
            << Action([]() -> QCoro::Task<> {
                   ExpenseModel e = co_await ExpenseRepository::instance().createExpense("Chalk", 200, "2025-03-01");
                   co_await ExpenseRepository::instance().whenIdle();
                   ExpenseModel::Changes c;
                   c.cost = 250;
                   co_await ExpenseRepository::instance().updateExpense(e.copyWith(c));
               })
            << "PUT" << "/api/updateexpenses/" << QByteArray("{\"name\":\"Chalk\",\"cost\":250.0,\"date\":\"2025-03-01\"}");
    }
    void requestBodiesAreExact()
    {
        QFETCH(Action, action);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        await(action());
        f.idle();
        const auto sent = f.requestsTo(method, path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
    }

    // A pull never overwrites a local change whose push failed; for members the skip is logged.
    void pendingChangeSurvivesPull_data()
    {
        QTest::addColumn<bool>("member");
        QTest::newRow("member balance") << true;
        QTest::newRow("table name") << false;
    }
    void pendingChangeSurvivesPull()
    {
        QFETCH(bool, member);
        qint64 localId = 0;
        if (member) {
            MemberModel m = await(MemberRepository::instance().createMember("Ali", QString()));
            f.idle();
            MemberModel::Changes c;
            c.currentBalance = 300;
            f.setOnline(false);
            localId = *await(MemberRepository::instance().updateMember(m.copyWith(c))).id;
            f.overrideRoute("PUT", "/api/updatemem/" + QString::number(*onlyServerId("members")), 500);
        } else {
            TableModel t = await(TableRepository::instance().createTable("Table 1", 30));
            f.idle();
            TableModel::Changes c;
            c.tableName = "Renamed";
            f.setOnline(false);
            localId = *await(TableRepository::instance().updateTable(t.copyWith(c))).id;
            f.overrideRoute("PUT", "/api/tables/" + QString::number(*onlyServerId("tables")), 500);
        }
        f.idle();
        f.setOnline(true);
        await(member ? MemberRepository::instance().syncWithServer() : TableRepository::instance().syncWithServer());

        const QVariantMap row = onlyRow(member ? "members" : "tables");
        QCOMPARE(row.value("is_synced").toInt(), 0);
        if (member) {
            QCOMPARE(row.value("current_balance").toDouble(), 300.0);
            QVERIFY(f.logged.contains(QString("[SYNC] SKIPPED overwrite for member %1 (unsynced local)").arg(localId)));
        } else {
            QCOMPARE(row.value("table_name").toString(), QStringLiteral("Renamed"));
        }
        // Once the back-end takes the change, the row is synced with it.
        f.standIn->server->clearOverrides();
        await(member ? MemberRepository::instance().syncWithServer() : TableRepository::instance().syncWithServer());
        QCOMPARE(onlyRow(member ? "members" : "tables").value("is_synced").toInt(), 1);
        const QJsonObject onServer = f.serverList(member ? "/api/allmembers" : "/api/tables").first().toObject();
        if (member) QCOMPARE(onServer.value("current_balance").toDouble(), 300.0);
        else QCOMPARE(onServer.value("table_name").toString(), QStringLiteral("Renamed"));
    }

    // The connection closes mid-request during a member synchronisation (its creation, its
    // update or its pull): a write went once (a read goes again once, by Qt's HTTP layer, and
    // is dropped again here), the balance given here stays in the row
    // (pending while the back-end has not received it), and the next synchronisation brings
    // both sides to it with one record on the back-end.
    void memberSyncDroppedMidRequestKeepsTheBalance_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("dropped"); // "create", "update" or "pull"
        QTest::addColumn<bool>("staysPending");
        QTest::addColumn<int>("sent");
        QTest::newRow("creation") << "POST" << "create" << true << 1;
        QTest::newRow("update") << "PUT" << "update" << true << 1;
        QTest::newRow("pull") << "GET" << "pull" << false << 2;
    }
    void memberSyncDroppedMidRequestKeepsTheBalance()
    {
        QFETCH(QString, method);
        QFETCH(QString, dropped);
        QFETCH(bool, staysPending);
        QFETCH(int, sent);
        MemberRepository &repo = MemberRepository::instance();
        if (dropped == "create") f.setOnline(false);
        const MemberModel created = await(repo.createMember("Ali", QString()));
        f.idle();
        MemberModel::Changes balance;
        balance.currentBalance = 700;
        balance.isSynced = 0;
        await(MemberDao().update(created.copyWith(balance)));
        f.setOnline(true);

        QString path = "/api/allmembers";
        if (dropped == "create") path = "/api/memcreate";
        if (dropped == "update") path = "/api/updatemem/" + QString::number(*onlyServerId("members"));
        f.dropRoute(method, path, sent);
        await(repo.syncWithServer());
        QTest::qWait(100); // nothing more is sent behind the failure
        QCOMPARE(f.requestsTo(method, path).size(), sent);
        QVariantMap row = onlyRow("members");
        QCOMPARE(row.value("current_balance").toDouble(), 700.0);
        QCOMPARE(row.value("is_synced").toInt(), staysPending ? 0 : 1);

        await(repo.syncWithServer());
        row = onlyRow("members");
        QCOMPARE(row.value("is_synced").toInt(), 1);
        QCOMPARE(row.value("current_balance").toDouble(), 700.0);
        const QJsonArray onServer = f.serverList("/api/allmembers");
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer.first().toObject().value("current_balance").toDouble(), 700.0);
        QCOMPARE(row.value("server_id").toLongLong(), onServer.first().toObject().value("id").toInteger());
    }

    // A pushed record deleted offline: DELETE at the next synchronisation, row gone. A refused
    // DELETE leaves the row pending deletion (not back as a new row); "not found" counts as done.
    void deletedOfflineIsDeletedBySync_data()
    {
        QTest::addColumn<int>("refusal");  // 0: the back-end takes it
        QTest::addColumn<bool>("staysPending");
        QTest::newRow("accepted") << 0 << false;
        QTest::newRow("refused") << 500 << true;
        QTest::newRow("already deleted elsewhere") << 404 << false;
    }
    void deletedOfflineIsDeletedBySync()
    {
        QFETCH(int, refusal);
        QFETCH(bool, staysPending);
        ExpenseRepository &repo = ExpenseRepository::instance();
        const ExpenseModel created = await(repo.createExpense("Chalk", 200, "2025-03-01"));
        f.idle();
        const qint64 serverId = *onlyServerId("expenses");
        f.setOnline(false);
        // The copy the holder kept has no server id; the row's is used.
        await(repo.deleteExpense(created));
        f.idle();
        QVERIFY(await(repo.getExpenses()).rows.isEmpty());
        QVERIFY(f.requestsTo("DELETE", "/api/deleteexpenses/").isEmpty());

        const QString path = "/api/deleteexpenses/" + QString::number(serverId);
        if (refusal == 404) QCOMPARE(f.standIn->del(path, f.account.token).status, 200);  // another device
        else if (refusal) f.overrideRoute("DELETE", path, refusal);
        f.standIn->server->clearRequests();
        f.setOnline(true);
        await(repo.syncWithServer());
        QCOMPARE(f.requestsTo("DELETE", path).size(), 1);
        QVERIFY(await(repo.getExpenses()).rows.isEmpty());
        const auto rows = f.localRows("expenses");
        QCOMPARE(rows.size(), staysPending ? 1 : 0);
        if (staysPending) {
            QCOMPARE(rows.first().value("is_deleted").toInt(), 1);
            QCOMPARE(f.serverList("/api/allexpenses").size(), 1);
        }
    }

    // A store whose rows all wait for their deletion is not refilled from the back-end.
    void pendingDeletionsAreNotAnEmptyStore()
    {
        TableRepository &repo = TableRepository::instance();
        const TableModel t = await(repo.createTable("Table 1", 30));
        f.idle();
        f.overrideRoute("DELETE", "*", 500);
        await(repo.deleteTable(t));
        f.idle();
        f.standIn->server->clearRequests();
        QVERIFY(await(repo.getTables()).rows.isEmpty());
        QVERIFY(f.requestsTo("GET", "/api/tables").isEmpty());
        QCOMPARE(f.localRows("tables").size(), 1);
    }

    // Edits and deletions made from the copy a create returned (before its push stored the
    // server id) keep the record known to the back-end.
    void staleCopyKeepsTheServerId()
    {
        TableRepository &repo = TableRepository::instance();
        const TableModel created = await(repo.createTable("Table 1", 30));
        f.idle();
        QVERIFY(!created.serverId);
        const qint64 serverId = *onlyServerId("tables");

        TableModel::Changes c;
        c.tableName = "Renamed";
        const TableModel stored = await(repo.updateTable(created.copyWith(c)));
        QCOMPARE(stored.serverId, std::optional<qint64>(serverId));
        f.idle();
        QCOMPARE(f.requestsTo("PUT", "/api/tables/" + QString::number(serverId)).size(), 1);
        await(repo.syncWithServer());
        QCOMPARE(f.requestsTo("POST", "/api/tables").size(), 1);

        await(repo.deleteTable(created));
        f.idle();
        QCOMPARE(f.requestsTo("DELETE", "/api/tables/" + QString::number(serverId)).size(), 1);
        QVERIFY(f.serverList("/api/tables").isEmpty());
        QVERIFY(f.localRows("tables").isEmpty());
    }

    // A change written while the record's push is in flight (as a khata debt is written at
    // the counter) keeps the row pending; the next synchronisation carries it.
    void changeDuringPushStaysPending()
    {
        f.slowRoute("POST", "/api/memcreate", 300);
        const MemberModel created = await(MemberRepository::instance().createMember("Ali", QString()));
        MemberModel::Changes c;
        c.currentBalance = 700;
        c.isSynced = 0;
        await(MemberDao().update(created.copyWith(c)));
        f.idle();
        QVariantMap row = onlyRow("members");
        QVERIFY(!row.value("server_id").isNull());
        QCOMPARE(row.value("is_synced").toInt(), 0);

        await(MemberRepository::instance().syncWithServer());
        row = onlyRow("members");
        QCOMPARE(row.value("is_synced").toInt(), 1);
        QCOMPARE(row.value("current_balance").toDouble(), 700.0);
        QCOMPARE(f.serverList("/api/allmembers").first().toObject().value("current_balance").toDouble(), 700.0);
    }

    // A creation the back-end refused in the background says so on the console under the
    // record's kind and id, and stays pending for the next synchronisation.
    void refusedBackgroundPushIsLogged_data() { addKindRows(); }
    void refusedBackgroundPushIsLogged()
    {
        QFETCH(QString, kind);
        const Kind &k = kinds()[kind];
        f.overrideRoute("POST", k.createPath, 400);
        const qint64 localId = await(k.createOne());
        f.idle();
        QCOMPARE(f.requestsTo("POST", k.createPath).size(), 1);
        const QString told = QStringLiteral(" %1: the push in the background failed: ").arg(localId);
        QTRY_COMPARE(f.logged.filter(QRegularExpression(QStringLiteral("^\\[SYNC\\] "))).filter(told).size(), 1);
        QCOMPARE(onlyRow(k.table).value("is_synced").toInt(), 0);
    }

    // A second club signing in on this computer sees and pushes none of the first club's rows.
    void anotherClubsRowsStayApart()
    {
        f.setOnline(false);
        await(MemberRepository::instance().createMember("First club's member", QString()));
        await(ExpenseRepository::instance().createExpense("First club's expense", 100, "2025-03-01"));
        f.idle();

        const backend::Account second = f.standIn->club(QStringLiteral("second@club.test"));
        f.signIn(second);
        f.setOnline(true);
        QVERIFY(await(MemberRepository::instance().getMembers()).rows.isEmpty());
        QVERIFY(await(ExpenseRepository::instance().getExpenses()).rows.isEmpty());
        await(MemberRepository::instance().syncWithServer());
        await(ExpenseRepository::instance().syncWithServer());
        QVERIFY(f.serverList("/api/allmembers", &second).isEmpty());
        QVERIFY(f.serverList("/api/allexpenses", &second).isEmpty());
        QVERIFY(f.requestsTo("POST", "/api/").isEmpty());

        // The first club's rows are still there for it.
        f.signIn(f.account);
        QCOMPARE(await(MemberRepository::instance().getMembers()).rows.size(), 1);
    }

    // Loads that find the store empty at the same time fill it once, from one fetch.
    void concurrentFirstLoadsFillOnce()
    {
        for (const char *name : {"Chalk", "Cue tips"})
            f.standIn->post("/api/expenses", QByteArray("{\"name\":\"") + name + "\",\"cost\":10,\"date\":\"2025-03-01\"}",
                            f.account.token);
        f.standIn->server->clearRequests();
        auto a = ExpenseRepository::instance().getExpenses();
        auto b = ExpenseRepository::instance().getExpenses();
        QCOMPARE(await(a).rows.size(), 2);
        QCOMPARE(await(b).rows.size(), 2);
        QCOMPARE(f.localRows("expenses").size(), 2);
        QCOMPARE(f.requestsTo("GET", "/api/allexpenses").size(), 1);
    }

    // The first fill reads a price written as text; a pull wants a JSON number and skips an
    // item without one, storing the others and removing only what that item cannot be (it
    // has its id). A stock that is not a whole number is never stored.
    void fillAndPullReadingRules()
    {
        const QByteArray list = "{\"status\":true,\"data\":["
                                "{\"id\":1,\"game_type\":\"Single\",\"cost\":100.0,\"rate_type\":\"fixed\"},"
                                "{\"id\":2,\"game_type\":\"Century\",\"cost\":\"150.00\"},"
                                "{\"id\":3,\"game_type\":\"Frame\",\"cost\":20.0,\"rate_type\":\"per_minute\"}]}";
        f.overrideRoute("GET", "/api/pricelists", 200, list);
        const auto filled = await(PricelistRepository::instance().getPricelists()).rows;
        QCOMPARE(filled.size(), 3);
        QCOMPARE(filled[1].cost, 150.0);
        QCOMPARE(filled[1].rateType, QStringLiteral("fixed"));

        const QByteArray changed = "{\"status\":true,\"data\":["
                                   "{\"id\":1,\"game_type\":\"Single\",\"cost\":120.0,\"rate_type\":\"fixed\"},"
                                   "{\"id\":2,\"game_type\":\"Century\",\"cost\":\"160.00\"}]}";
        f.overrideRoute("GET", "/api/pricelists", 200, changed);
        await(PricelistRepository::instance().syncWithServer());
        const auto pulled = await(PricelistRepository::instance().getPricelists()).rows;
        QCOMPARE(pulled.size(), 2);  // rule 3 is removed: the item that could not be read is rule 2
        QCOMPARE(pulled[0].cost, 120.0);
        QCOMPARE(pulled[1].cost, 150.0);

        const QByteArray products = "{\"status\":true,\"data\":["
                                    "{\"id\":4,\"name\":\"Tea\",\"cost\":\"50\",\"category\":\"Drinks\",\"quantity\":5},"
                                    "{\"id\":6,\"name\":\"Soup\",\"cost\":80,\"category\":\"Food\",\"quantity\":5.5},"
                                    "{\"id\":5,\"name\":\"Cola\",\"cost\":60,\"category\":\"Drinks\",\"quantity\":\"7\"}]}";
        f.overrideRoute("GET", "/api/products", 200, products);
        const auto items = await(ProductRepository::instance().getProducts()).rows;
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].quantity, qint64(5));
        QCOMPARE(items[1].quantity, qint64(7));
        QCOMPARE(items[0].cost, 50.0);
        QCOMPARE(items[0].snookerClubId, f.account.userId);
    }

    // A payment: nothing offline; online, a debt not pushed yet goes first, then the
    // back-end's copy replaces the row.
    void memberPayment()
    {
        MemberRepository &repo = MemberRepository::instance();
        const MemberModel created = await(repo.createMember("Ali", QString()));
        f.idle();
        f.setOnline(false);
        QVERIFY(!await(test::addPayment(repo, created, 100)));

        MemberModel::Changes debt;
        debt.currentBalance = 500;
        debt.isSynced = 0;
        await(MemberDao().update(created.copyWith(debt)));
        f.setOnline(true);
        const auto paid = await(test::addPayment(repo, created, 200));
        QVERIFY(paid);
        QCOMPARE(paid->currentBalance, 300.0);
        QCOMPARE(paid->history.size(), 2);
        QCOMPARE(paid->history.last().type, QStringLiteral("payment"));
        const QVariantMap row = onlyRow("members");
        QCOMPARE(row.value("current_balance").toDouble(), 300.0);
        QCOMPARE(row.value("is_synced").toInt(), 1);
        QCOMPARE(f.requestsTo("POST", "/api/paymentmem/").first().body, QByteArray("{\"amount\":200.0}"));
    }

    // A creation the back-end stored whose reply never came (lost after it was handled, or
    // later than the time-out) is "maybe stored": it is not sent again; the next
    // synchronisation finds it on the back-end by its identity, the row takes its server id
    // and a change made meanwhile goes out as an update. The mark survives a restart.
    // A gateway's 5xx after the back-end stored it is such an unknown outcome too.
    void lostCreationIsFoundNotSentAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("timeOut");
        QTest::addColumn<int>("gateway"); // the status a gateway answers in place of the reply
        for (const QString &k : kinds().keys()) {
            QTest::addRow("%s, reply lost, restart", qPrintable(k)) << k << false << 0;
            QTest::addRow("%s, reply late", qPrintable(k)) << k << true << 0;
            QTest::addRow("%s, 502 after it was stored, restart", qPrintable(k)) << k << false << 502;
            QTest::addRow("%s, 504 after it was stored", qPrintable(k)) << k << true << 504;
        }
    }
    void lostCreationIsFoundNotSentAgain()
    {
        QFETCH(QString, kind);
        QFETCH(bool, timeOut);
        QFETCH(int, gateway);
        const Kind &k = kinds()[kind];
        if (timeOut && !gateway) ApiClient::instance().setTimeout(std::chrono::milliseconds(400));
        f.standIn->server->setOverride("POST", k.createPath,
                                       gateway ? test::gatewayError(gateway) : test::lostReply(1, timeOut ? 1500 : 0));
        const qint64 id = await(k.createOne());
        f.idle();
        QCOMPARE(f.serverList(k.listPath).size(), 1);
        QVERIFY(onlyRow(k.table).value("server_id").isNull());

        await(k.changeOne(id));
        f.idle();
        if (!timeOut) DatabaseHelper::instance().resetForTests();
        ApiClient::instance().setTimeout(std::chrono::seconds(10));
        await(k.sync());

        const QJsonArray listed = f.serverList(k.listPath);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(f.requestsTo("POST", k.createPath).size(), 1);
        const QVariantMap row = onlyRow(k.table);
        QCOMPARE(row.value("server_id").toLongLong(), listed.first().toObject().value("id").toInteger());
        QCOMPARE(row.value("is_synced").toInt(), 1);
        QVERIFY(row.value("maybe_stored").isNull());
        QCOMPARE(listed.first().toObject().value(k.changedKey).toVariant(), k.changedValue);
    }

    // Only a creation whose outcome is unknown is taken for a listed record of its identity:
    // members of one name made on two computers stay two; a lost creation the back-end never
    // stored is sent again once its list shows it is not there.
    void onlyMaybeStoredCreationsAreFound()
    {
        auto &repo = MemberRepository::instance();
        QCOMPARE(f.standIn->post("/api/memcreate", R"({"name":"Zain"})", f.account.token).status, 201);
        f.setOnline(false);
        await(repo.createMember("Zain", std::nullopt)); // made here too, never sent
        f.idle();
        f.setOnline(true);
        f.dropRoute("POST", "/api/memcreate"); // closed before it was handled: the outcome is unknown all the same
        await(repo.createMember("Bilal", std::nullopt));
        f.idle();

        await(repo.syncWithServer());
        const QJsonArray listed = f.serverList("/api/allmembers");
        QCOMPARE(listed.size(), 3);
        QSet<qint64> serverIds;
        for (const QVariantMap &row : test::RecordsFixture::localRows("members")) {
            QCOMPARE(row.value("is_synced").toInt(), 1);
            serverIds.insert(row.value("server_id").toLongLong());
        }
        QCOMPARE(serverIds.size(), 3);
        QCOMPARE(f.requestsTo("POST", "/api/memcreate").size(), 4); // Zain there and here, Bilal twice
    }

    // When the list cannot be looked at before the creations go, a "maybe stored" one waits;
    // the pull of the same synchronisation finds it (the row, unchanged since, takes the
    // back-end's copy), and the next pushes its change.
    void pullFindsLostCreation()
    {
        auto &repo = MemberRepository::instance();
        f.standIn->server->setOverride("POST", "/api/memcreate", test::lostReply());
        const MemberModel zain = await(repo.createMember("Zain", QString("+923001112223")));
        f.idle();
        f.overrideRoute("GET", "/api/allmembers", 500, {}, 1);
        await(repo.syncWithServer());
        QCOMPARE(f.requestsTo("POST", "/api/memcreate").size(), 1);
        QCOMPARE(f.serverList("/api/allmembers").size(), 1);
        const QVariantMap row = onlyRow("members");
        QCOMPARE(row.value("server_id").toLongLong(), f.serverList("/api/allmembers").first().toObject().value("id").toInteger());
        QCOMPARE(row.value("is_synced").toInt(), 1);

        await(kinds()["members"].changeOne(*zain.id));
        await(repo.syncWithServer());
        QCOMPARE(f.serverList("/api/allmembers").first().toObject().value("current_balance").toDouble(), 500.0);
        QCOMPARE(onlyRow("members").value("is_synced").toInt(), 1);
    }

    // A "maybe stored" record deleted here is found on the back-end first, then deleted there.
    void deletedLostCreationIsDeletedThere()
    {
        auto &repo = MemberRepository::instance();
        f.standIn->server->setOverride("POST", "/api/memcreate", test::lostReply());
        const MemberModel zain = await(repo.createMember("Zain", std::nullopt));
        f.idle();
        await(repo.deleteMember(zain));
        f.idle();
        QCOMPARE(test::RecordsFixture::localRows("members").size(), 1);
        await(repo.syncWithServer());
        QCOMPARE(f.serverList("/api/allmembers").size(), 0);
        QCOMPARE(test::RecordsFixture::localRows("members").size(), 0);
    }

    // A creation whose outcome is unknown takes a listed record for its own only when nothing
    // else could be it: one created while its request was out, holding what it sent (but for
    // what an edit since may explain), and a member only with the balance and ledger it was
    // created with. Another counter's record is never taken over; when more than one record
    // could be it, it is created as its own and the console says so.
    void lostCreationNeverTakesAnotherCountersRecord_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("records");     // on the back-end at the end
        QTest::addColumn<QString>("logLine"); // that the console shows (%1: the local id)
        const QString own = "no record on the server can be shown to be its lost creation; created as its own";
        QTest::newRow("another counter's member who owes 1000, a khata bill here") << "owes" << 2 << "members %1: " + own;
        QTest::newRow("this member deleted, another counter's of the name stays") << "deleted" << 1 << QString();
        QTest::newRow("another counter's member of another name, made and billed meanwhile") << "another" << 2
            << "members %1: " + own;
        QTest::newRow("an equal expense another counter entered earlier") << "expense" << 2 << "expenses %1: " + own;
        QTest::newRow("the other counter renamed the product since") << "renamed" << 1 << QString();
        QTest::newRow("the other counter gave the member a number since") << "numbered" << 1 << QString();
        // A member without a number is its name: renamed, it cannot be told from another's.
        QTest::newRow("the other counter renamed the member since") << "memberRenamed" << 2 << "members %1: " + own;
        QTest::newRow("the other counter put a khata bill on the member since") << "billed" << 1 << QString();
        QTest::newRow("two equal expenses could be it") << "twice" << 3
            << "expenses %1: more than one record on the server could be its lost creation; created as its own";
    }
    void lostCreationNeverTakesAnotherCountersRecord()
    {
        QFETCH(QString, scenario);
        QFETCH(int, records);
        QFETCH(QString, logLine);
        Clock::setFixed(QDateTime(QDate(2025, 3, 7), QTime(10, 0)));
        const QString token = f.account.token;
        const bool member = scenario == "owes" || scenario == "deleted" || scenario == "numbered" || scenario == "billed"
                            || scenario == "another" || scenario == "memberRenamed";
        const bool expense = scenario == "expense" || scenario == "twice";
        const QString listPath = member ? "/api/allmembers" : expense ? "/api/allexpenses" : "/api/products";
        const QString createPath = member ? "/api/memcreate" : expense ? "/api/expenses" : "/api/products";
        const QByteArray chalk = R"({"name":"Chalk","cost":200.0,"date":"2025-03-01"})";

        // What the other counter made before this one's creation went out.
        qint64 theirs = 0;
        if (scenario == "owes" || scenario == "deleted") {
            theirs = f.standIn->post("/api/memcreate", R"({"name":"Zain"})", token).data().value("id").toInteger();
            if (scenario == "owes")
                QCOMPARE(f.standIn->put("/api/updatemem/" + QString::number(theirs),
                                        R"({"name":"Zain","current_balance":1000.0})", token).status, 200);
        }
        if (scenario == "expense") theirs = f.standIn->post("/api/expenses", chalk, token).data().value("id").toInteger();
        // A walk-in of the other counter's, made while this one's creation is out.
        if (scenario == "another") theirs = f.standIn->post("/api/memcreate", R"({"name":"Ali"})", token).data().value("id").toInteger();
        const bool stored = scenario == "renamed" || scenario == "numbered" || scenario == "billed" || scenario == "twice"
                            || scenario == "memberRenamed";
        if (!stored && scenario != "another") Clock::advance(10 * 60 * 1000);

        // Here: the creation is closed before the back-end handles it, or handled and its
        // answer lost.
        if (stored) f.standIn->server->setOverride("POST", createPath, test::lostReply());
        else f.dropRoute("POST", createPath);
        qint64 localId = 0;
        if (member) localId = *await(MemberRepository::instance().createMember("Zain", std::nullopt)).id;
        else if (expense) localId = *await(ExpenseRepository::instance().createExpense("Chalk", 200, "2025-03-01")).id;
        else localId = *await(ProductRepository::instance().createProduct("Tea", 50, "Drinks", 12)).id;
        f.idle();
        const qint64 ours = stored ? f.serverList(listPath).last().toObject().value("id").toInteger() : 0;

        // Meanwhile the other counter.
        Clock::advance(1000);
        if (scenario == "renamed")
            QCOMPARE(f.standIn->put("/api/products/" + QString::number(ours),
                                    R"json({"name":"Tea (large)","cost":50.0,"category":"Drinks","quantity":12})json", token).status, 200);
        if (scenario == "numbered")
            QCOMPARE(f.standIn->put("/api/updatemem/" + QString::number(ours),
                                    R"({"name":"Zain","number":"+923001234567","current_balance":0.0})", token).status, 200);
        if (scenario == "billed")
            QCOMPARE(f.standIn->put("/api/updatemem/" + QString::number(ours),
                                    R"({"name":"Zain","current_balance":330.0})", token).status, 200);
        if (scenario == "memberRenamed")
            QCOMPARE(f.standIn->put("/api/updatemem/" + QString::number(ours),
                                    R"({"name":"Zain Khan","current_balance":0.0})", token).status, 200);
        if (scenario == "another")
            QCOMPARE(f.standIn->put("/api/updatemem/" + QString::number(theirs),
                                    R"({"name":"Ali","current_balance":330.0})", token).status, 200);
        if (scenario == "twice") theirs = f.standIn->post("/api/expenses", chalk, token).data().value("id").toInteger();
        if (scenario == "owes" || scenario == "billed") QVERIFY(await(member_balance::addDebt(localId, 300, isoNow())));
        if (scenario == "deleted") await(MemberRepository::instance().deleteMember(*await(MemberRepository::instance().stored(localId))));
        f.idle();

        if (member) await(MemberRepository::instance().syncWithServer());
        else if (expense) await(ExpenseRepository::instance().syncWithServer());
        else await(ProductRepository::instance().syncWithServer());

        const QJsonArray listed = f.serverList(listPath);
        QCOMPARE(listed.size(), records);
        if (!logLine.isEmpty()) QVERIFY2(f.logged.contains("[SYNC] " + logLine.arg(localId)), qPrintable(f.logged.join("\n")));
        const auto onServer = [&](qint64 id) {
            for (const QJsonValue &v : listed)
                if (v.toObject().value("id").toInteger() == id) return v.toObject();
            return QJsonObject();
        };
        if (theirs) {
            // The other counter's record is as it made it.
            const QJsonObject other = onServer(theirs);
            QVERIFY(!other.isEmpty());
            if (scenario == "owes") {
                QCOMPARE(other.value("current_balance").toDouble(), 1000.0);
                QCOMPARE(other.value("history_log").toArray().size(), 1);
            }
            if (scenario == "another") {
                QCOMPARE(other.value("name").toString(), QStringLiteral("Ali"));
                QCOMPARE(other.value("current_balance").toDouble(), 330.0);
            }
        }
        const auto rows = test::RecordsFixture::localRows(member ? "members" : expense ? "expenses" : "products");
        if (scenario == "deleted") {
            // Only the other counter's, as pulled.
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value("server_id").toLongLong(), theirs);
            return;
        }
        const QVariantMap row = [&] {
            for (const QVariantMap &r : rows)
                if (r.value("id").toLongLong() == localId) return r;
            return QVariantMap();
        }();
        QCOMPARE(row.value("is_synced").toInt(), 1);
        QVERIFY(row.value("maybe_stored").isNull());
        const QJsonObject mine = onServer(row.value("server_id").toLongLong());
        QVERIFY(!mine.isEmpty());
        if (theirs) QVERIFY(mine.value("id").toInteger() != theirs);
        if (stored && scenario != "twice" && scenario != "memberRenamed") QCOMPARE(mine.value("id").toInteger(), ours);
        if (scenario == "memberRenamed") QVERIFY(mine.value("id").toInteger() != ours);
        if (scenario == "owes") QCOMPARE(mine.value("current_balance").toDouble(), 300.0);
        if (scenario == "billed") {
            // Both bills, here and there.
            QCOMPARE(mine.value("current_balance").toDouble(), 630.0);
            QCOMPARE(row.value("current_balance").toDouble(), 630.0);
        }
        // What the other counter changed since stays, here and there.
        if (scenario == "renamed") {
            QCOMPARE(mine.value("name").toString(), QStringLiteral("Tea (large)"));
            QCOMPARE(row.value("name").toString(), QStringLiteral("Tea (large)"));
        }
        if (scenario == "numbered") {
            QCOMPARE(mine.value("number").toString(), QStringLiteral("+923001234567"));
            QCOMPARE(row.value("number").toString(), QStringLiteral("+923001234567"));
        }
    }

private:
    std::optional<qint64> onlyServerId(const QString &table)
    {
        const QVariant id = onlyRow(table).value("server_id");
        return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
    }
};

DK_REGISTER_TEST(RepositoryTest)

#include "tst_repositories.moc"
