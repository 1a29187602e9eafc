// The table, pricing-rule and expense holders.
#include "holders_fixture.h"
#include "support/test_registry.h"

#include "provider/expense_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"

#include <QtTest>
#include <functional>

using namespace dk;
using test::await;

namespace {

// Returns a copy of the record with this local id, or a default-built one that has no ids when the
// list lacks it. Callers pass the result straight on to edit or remove either way.
template <typename M>
M byId(const QList<M> &records, qint64 localId)
{
    const auto found = record_list::findByLocalId(records, localId);
    return found ? *found : M{};
}

// Empty both when the call gave no record and when the returned record has no id, so the callers'
// checks on the result treat either case as a failed add.
template <typename M>
std::optional<qint64> idOf(const std::optional<M> &record)
{
    return record ? record->id : std::nullopt;
}

// One of the three holders behind one face, so that one table of cases covers all three.
struct ListHolder
{
    // Owns the holder. Every function below captures a raw pointer to it, so they are only usable
    // while this object lives.
    std::unique_ptr<StateHolder> object;
    QString table;      // its store table
    QString nameColumn; // the column add and rename write
    // Notifications expected for a stored add and a stored edit. Tables and expenses keep the
    // default of 2; pricing rules pass 3 for both.
    int addNotifications = 2;
    int editNotifications = 2;
    // Each function awaits the holder's call to its end, so a test reads the result and the
    // notifications in plain sequence.
    std::function<std::optional<qint64>(const QString &)> add{};
    std::function<bool(qint64, const QString &)> rename{};
    std::function<bool(qint64)> remove{};
    std::function<QStringList()> names{};
    std::function<bool()> loading{};
};

ListHolder tableHolder()
{
    // The raw pointer is taken before ownership moves into the ListHolder. The move hands over the
    // same object, so the pointer stays valid.
    auto holder = std::make_unique<TableProvider>();
    TableProvider *p = holder.get();
    // Only the first three fields are given; the notification counts keep their defaults of 2.
    ListHolder h{std::move(holder), QStringLiteral("tables"), QStringLiteral("table_name")};
    h.add = [p](const QString &name) { return idOf(await(p->addTable({.tableName = name, .defaultMinutes = 60}))); };
    h.rename = [p](qint64 id, const QString &name) {
        TableModel::Changes c;
        c.tableName = name;
        // The current record is looked up by local id and changed only in its name. True when the
        // edit answers with a record.
        return await(p->editTable(byId(p->tables(), id).copyWith(c))).has_value();
    };
    h.remove = [p](qint64 id) { return await(p->removeTable(byId(p->tables(), id))); };
    h.names = [p] {
        QStringList out;
        for (const TableModel &t : p->tables()) out << t.tableName;
        return out;
    };
    h.loading = [p] { return p->isLoading(); };
    return h;
}

ListHolder pricelistHolder()
{
    auto holder = std::make_unique<PricelistProvider>();
    PricelistProvider *p = holder.get();
    // The trailing 3, 3 set the add and edit notification counts for pricing rules.
    ListHolder h{std::move(holder), QStringLiteral("pricelists"), QStringLiteral("game_type"), 3, 3};
    h.add = [p](const QString &name) {
        return idOf(await(p->addPricelist({.gameType = name, .cost = 150, .rateType = QStringLiteral("fixed")})));
    };
    h.rename = [p](qint64 id, const QString &name) {
        PriceListModel::Changes c;
        c.gameType = name;
        return await(p->editPricelist(byId(p->pricelists(), id).copyWith(c))).has_value();
    };
    h.remove = [p](qint64 id) { return await(p->removePricelist(byId(p->pricelists(), id))); };
    h.names = [p] {
        QStringList out;
        for (const PriceListModel &r : p->pricelists()) out << r.gameType;
        return out;
    };
    h.loading = [p] { return p->isLoading(); };
    return h;
}

ListHolder expenseHolder()
{
    auto holder = std::make_unique<ExpenseProvider>();
    ExpenseProvider *p = holder.get();
    ListHolder h{std::move(holder), QStringLiteral("expenses"), QStringLiteral("name")};
    h.add = [p](const QString &name) {
        return idOf(await(p->addExpense({.name = name, .cost = 800, .date = QStringLiteral("2025-03-07")})));
    };
    h.rename = [p](qint64 id, const QString &name) {
        ExpenseModel::Changes c;
        c.name = name;
        return await(p->editExpense(byId(p->expenses(), id).copyWith(c))).has_value();
    };
    h.remove = [p](qint64 id) { return await(p->removeExpense(byId(p->expenses(), id))); };
    h.names = [p] {
        QStringList out;
        for (const ExpenseModel &e : p->expenses()) out << e.name;
        return out;
    };
    h.loading = [p] { return p->isLoading(); };
    return h;
}

// A holder's synchronisation, for the one test all five share.
struct SyncingHolder
{
    std::unique_ptr<StateHolder> object;
    std::function<QCoro::Task<int>()> sync;
    std::function<bool()> syncing;
};

// Works for any holder type whose syncNow returns a QCoro::Task<int> and which has isSyncing. The
// same pointer-before-move pattern applies as in the list holders.
template <typename H>
SyncingHolder syncingHolder()
{
    auto holder = std::make_unique<H>();
    H *p = holder.get();
    return {std::move(holder), [p] { return p->syncNow(); }, [p] { return p->isSyncing(); }};
}

// Any kind other than "tables" or "pricelists" falls through to the expense holder.
ListHolder holderOf(const QString &kind)
{
    if (kind == QLatin1String("tables")) return tableHolder();
    if (kind == QLatin1String("pricelists")) return pricelistHolder();
    return expenseHolder();
}

} // namespace

class RecordHoldersTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;

    // Shared rows for the data-driven tests, so one test body runs against each of the three
    // holders.
    static void kinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("tables") << QStringLiteral("tables");
        QTest::newRow("pricing rules") << QStringLiteral("pricelists");
        QTest::newRow("expenses") << QStringLiteral("expenses");
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void storedChangesAreAnsweredAndShown_data() { kinds(); }
    void storedChangesAreAnsweredAndShown()
    {
        QFETCH(QString, kind);
        // Offline, so no background push adds notifications to the counts checked below.
        f.setOnline(false);
        ListHolder h = holderOf(kind);
        QSignalSpy spy(h.object.get(), &StateHolder::changed);

        const auto id = h.add(QStringLiteral("First"));
        QVERIFY(id);
        QCOMPARE(spy.count(), h.addNotifications);
        QCOMPARE(h.names(), QStringList{QStringLiteral("First")});
        QVERIFY(!h.loading());

        spy.clear();
        QVERIFY(h.rename(*id, QStringLiteral("Renamed")));
        QCOMPARE(spy.count(), h.editNotifications);
        QCOMPARE(h.names(), QStringList{QStringLiteral("Renamed")});
        QCOMPARE(test::localRow(h.table, *id).value(h.nameColumn).toString(), QStringLiteral("Renamed"));

        spy.clear();
        QVERIFY(h.remove(*id));
        // A stored removal gives a single notification for every kind.
        QCOMPARE(spy.count(), 1);
        QVERIFY(h.names().isEmpty());
    }

    // A change the store refused is answered as such: no record, false; the list as it was,
    // the notifications as for a stored change.
    void refusedChangesAreAnsweredAsFailures_data() { kinds(); }
    void refusedChangesAreAnsweredAsFailures()
    {
        QFETCH(QString, kind);
        f.setOnline(false);
        ListHolder h = holderOf(kind);
        QSignalSpy spy(h.object.get(), &StateHolder::changed);

        test::refuse(h.table, QStringLiteral("INSERT"));
        QVERIFY(!h.add(QStringLiteral("Lost")));
        // Two notifications for every kind, even for pricing rules, whose stored add gives three.
        QCOMPARE(spy.count(), 2);
        QVERIFY(h.names().isEmpty());
        QVERIFY(!h.loading());
        test::allow(h.table, QStringLiteral("INSERT"));

        const auto id = h.add(QStringLiteral("Kept"));
        QVERIFY(id);
        test::refuse(h.table, QStringLiteral("UPDATE"));
        spy.clear();
        QVERIFY(!h.rename(*id, QStringLiteral("Lost")));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(h.names(), QStringList{QStringLiteral("Kept")});
        QVERIFY(!h.loading());

        spy.clear();
        // With UPDATE still refused, the removal fails as well: the row keeps is_deleted at 0 and
        // the list keeps "Kept".
        QVERIFY(!h.remove(*id));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(h.names(), QStringList{QStringLiteral("Kept")});
        QCOMPARE(test::localRow(h.table, *id).value(QStringLiteral("is_deleted")).toInt(), 0);
    }

    void newExpenseStandsFirstUntilTheNextLoad()
    {
        f.setOnline(false);
        ExpenseProvider p;
        await(p.addExpense({.name = QStringLiteral("Chalk"), .cost = 200, .date = QStringLiteral("2025-03-01")}));
        await(p.addExpense({.name = QStringLiteral("Cloth"), .cost = 9000, .date = QStringLiteral("2025-01-15")}));
        // Right after adding, the newest addition stands first, although its date of 2025-01-15 is
        // older than Chalk's 2025-03-01.
        QCOMPARE(p.expenses().first().name, QStringLiteral("Cloth"));

        QSignalSpy spy(&p, &StateHolder::changed);
        await(p.loadExpenses());
        QCOMPARE(spy.count(), 3); // the flag, the list, the flag
        // After the load the order follows the dates instead, so Chalk, dated 2025-03-01, comes
        // before Cloth, dated 2025-01-15.
        QCOMPARE(p.expenses().first().name, QStringLiteral("Chalk"));
    }

    void secondSyncWhileOneRunsDoesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("createPath");
        QTest::addColumn<QString>("listPath");
        QTest::addColumn<QByteArray>("record");
        // The create and list paths differ only for expenses and members.
        QTest::newRow("tables") << "tables" << "/api/tables" << "/api/tables" << QByteArray("{\"table_name\":\"Table 1\"}");
        QTest::newRow("pricing rules") << "pricelists" << "/api/pricelists" << "/api/pricelists"
                                       << QByteArray("{\"game_type\":\"Century\",\"cost\":300}");
        QTest::newRow("expenses") << "expenses" << "/api/expenses" << "/api/allexpenses"
                                  << QByteArray("{\"name\":\"Chalk\",\"cost\":200,\"date\":\"2025-03-01\"}");
        QTest::newRow("members") << "members" << "/api/memcreate" << "/api/allmembers" << QByteArray("{\"name\":\"Asad\"}");
        QTest::newRow("products") << "products" << "/api/products" << "/api/products"
                                  << QByteArray("{\"name\":\"Cola\",\"cost\":120}");
    }
    void secondSyncWhileOneRunsDoesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, createPath);
        QFETCH(QString, listPath);
        QFETCH(QByteArray, record);
        // One record on the back-end, so the store is not empty after the pull.
        QCOMPARE(f.standIn->server->seed(f.account.userId, createPath, {QJsonDocument::fromJson(record).object()}), 1);
        SyncingHolder h = kind == "tables"       ? syncingHolder<TableProvider>()
                          : kind == "pricelists" ? syncingHolder<PricelistProvider>()
                          : kind == "expenses"   ? syncingHolder<ExpenseProvider>()
                          : kind == "members"    ? syncingHolder<MemberProvider>()
                                                 : syncingHolder<ProductProvider>();
        // Delays the GET on the list path by 300, so the first sync is still running when the
        // second is asked for.
        f.slowRoute(QStringLiteral("GET"), listPath, 300);
        QSignalSpy spy(h.object.get(), &StateHolder::changed);
        auto first = h.sync();
        QVERIFY(h.syncing());
        // Starting the sync sets the syncing flag and sends one notification.
        QCOMPARE(spy.count(), 1);

        // A second request during the first finishes at once, with no extra notification and no
        // further request.
        auto second = h.sync();
        QVERIFY(second.isReady());
        QCOMPARE(spy.count(), 1);

        await(first);
        QVERIFY(!h.syncing());
        QCOMPARE(spy.count(), 2);
        // Only one GET reached the list path, so the second sync did not pull.
        QCOMPARE(f.requestsTo(QStringLiteral("GET"), listPath).size(), 1);
    }

    void removingAnUnpushedTableLeavesOtherUnpushedTables()
    {
        f.setOnline(false);
        // Both tables are added offline, so neither has been pushed when one of them is removed.
        TableProvider p;
        const auto a = await(p.addTable({.tableName = QStringLiteral("Table 1")}));
        await(p.addTable({.tableName = QStringLiteral("Table 2")}));
        QVERIFY(await(p.removeTable(*a)));
        QCOMPARE(p.tables().size(), 1);
        QCOMPARE(p.tables().first().tableName, QStringLiteral("Table 2"));
    }

    void editOfATableNotInTheListIsStoredButNotListed()
    {
        f.setOnline(false);
        // The second holder never loads, so its list stays empty. Its edit still reaches the row
        // that the first holder stored.
        TableProvider adder, other;
        const auto table = await(adder.addTable({.tableName = QStringLiteral("Table 1")}));
        TableModel::Changes c;
        c.tableName = QStringLiteral("Corner table");
        QVERIFY(await(other.editTable(table->copyWith(c))));
        QVERIFY(other.tables().isEmpty());
        QCOMPARE(test::localRow(QStringLiteral("tables"), *table->id).value("table_name").toString(),
                 QStringLiteral("Corner table"));
    }

    void offlineLoadOfAnEmptyStoreLeavesTheListEmpty()
    {
        f.setOnline(false);
        TableProvider p;
        QSignalSpy spy(&p, &StateHolder::changed);
        await(p.loadTables());
        QVERIFY(p.tables().isEmpty());
        QVERIFY(!p.isLoading());
        // Two notifications, one fewer than the expense load over stored rows.
        QCOMPARE(spy.count(), 2);
    }

    // When the background push has ended, the holder's copy is the stored row (server id,
    // synced): one notification, no load.
    void aPushedAddIsListedSyncedWithoutALoad()
    {
        // Left online, so the add's background push really runs against the back-end.
        TableProvider p;
        const auto table = await(p.addTable({.tableName = QStringLiteral("Table 1")}));
        QSignalSpy spy(&p, &StateHolder::changed);
        f.idle();
        QCOMPARE(test::localRow(QStringLiteral("tables"), *table->id).value("is_synced").toInt(), 1);
        // Polls until the holder counts no unsynced records, since the update follows the push
        // asynchronously.
        QTRY_COMPARE(p.unsyncedCount(), 0);
        QVERIFY(p.tables().first().serverId.has_value());
        QCOMPARE(spy.count(), 1);
        QVERIFY(!p.isLoading());
    }
};

// Registers the class with the shared test registry so the runner finds it.
DK_REGISTER_TEST(RecordHoldersTest)
#include "tst_record_holders.moc"
