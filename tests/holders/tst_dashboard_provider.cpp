// The dashboard holder: the Overview's counts, relayed notifications, synchronise-all.
#include "holders_fixture.h"
#include "support/test_registry.h"

#include "app/app_providers.h"
#include "core/sync/sync_service.h"
#include "core/utils/async_lock.h"
#include "provider/dashboard_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/settings_provider.h"
#include "provider/table_provider.h"

#include <QtTest>
#include <stdexcept>

using namespace dk;
using test::await;

// Each test builds fresh holders over the fixture's started club, and the dashboard is given
// references to the other three, which lets it relay their changes and read their lists.
class DashboardProviderTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    // The dashboard holds references to these three, so they are created before it in init and
    // reset after it in cleanup.
    std::unique_ptr<PricelistProvider> pricelists;
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<TableProvider> tables;
    std::unique_ptr<DashboardProvider> dashboard;

    // syncAll's steps: each notes its run and waits for `gate`; `failure` makes them throw.
    void gatedSync(AsyncEvent &gate, int &runs, QString failure = {})
    {
        // The single step replaces the real ones, so `runs` counts the synchronisations that
        // actually started; it captures `gate` and `runs` by reference, so each test keeps both
        // alive until it has awaited the sync.
        std::vector<SyncService::Step> steps;
        steps.push_back([&gate, &runs, failure]() -> QCoro::Task<int> {
            ++runs;
            co_await gate.wait();
            // The throw comes only after the gate opens, so the failure arises inside a sync
            // already running; the dashboard reports it as "Sync failed: " followed by this text.
            if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
            co_return 0;
        });
        SyncService::instance().setStepsForTests(std::move(steps));
    }

    // Awaiting the add means the new row and its notifications exist before the caller counts
    // anything.
    void addTable(const QString &name) { QVERIFY(await(tables->addTable({.tableName = name}))); }

private slots:
    void init()
    {
        f.start();
        pricelists = std::make_unique<PricelistProvider>();
        settings = std::make_unique<SettingsProvider>();
        tables = std::make_unique<TableProvider>();
        dashboard = std::make_unique<DashboardProvider>(*pricelists, *settings, *tables);
        await(settings->loadPinLockSetting());
    }
    void cleanup()
    {
        // SyncService is a single instance, so a gated or throwing step left in place would carry
        // into the next test.
        SyncService::instance().setStepsForTests(SyncService::defaultSteps());
        // The dashboard goes first, while the holders it refers to still exist.
        dashboard.reset();
        tables.reset();
        settings.reset();
        pricelists.reset();
        f.stop();
    }

    void rootBuildsItFromItsOwnHolders()
    {
        AppProviders root;
        DashboardProvider &d = root.dashboard();
        QCOMPARE(&d.pricelistProvider(), &root.pricelists());
        QCOMPARE(&d.settingsProvider(), &root.settings());
        QCOMPARE(&d.tableProvider(), &root.tables());
        // One change on the root's table holder yields exactly one relayed change, which shows the
        // dashboard is wired to that same holder.
        QSignalSpy spy(&d, &StateHolder::changed);
        root.tables().setLoading(true);
        QCOMPARE(spy.count(), 1);
    }

    void countsTablesAndRulesWithTheirPendingOnes()
    {
        addTable(QStringLiteral("Table 1"));
        addTable(QStringLiteral("Table 2"));
        await(pricelists->addPricelist({.gameType = QStringLiteral("Century"), .cost = 300, .rateType = QStringLiteral("fixed")}));
        await(pricelists->addPricelist({.gameType = QStringLiteral("Frame"), .cost = 10, .rateType = QStringLiteral("per_minute")}));
        // Idling lets the pushes finish, so the first two tables and both rules are synced; Table
        // 3, added offline, stays pending: 3 tables with 1 unsynced, 2 rules with 0 unsynced, 1
        // unsynced in all.
        f.idle();
        await(dashboard->initializeDashboard());
        f.setOnline(false);
        addTable(QStringLiteral("Table 3"));

        QCOMPARE(dashboard->totalTables(), 3);
        QCOMPARE(dashboard->totalPricelists(), 2);
        QCOMPARE(dashboard->unsyncedTables(), 1);
        QCOMPARE(dashboard->unsyncedPricelists(), 0);
        QCOMPARE(dashboard->totalUnsynced(), 1);
        QVERIFY(!dashboard->error());
        QVERIFY(settings->clubSettings()); // the user data came with the load
    }

    void relaysTheHoldersUntilDisposed()
    {
        f.setOnline(false);
        QSignalSpy spy(dashboard.get(), &StateHolder::changed);
        addTable(QStringLiteral("Table 1"));
        QCOMPARE(spy.count(), 2); // the table holder's two notifications
        // After dispose nothing more is relayed, so the count stays at 2.
        dashboard->dispose();
        addTable(QStringLiteral("Table 2"));
        QCOMPARE(spy.count(), 2);
    }

    void loadSetsAndClearsItsFlag()
    {
        QSignalSpy spy(dashboard.get(), &StateHolder::changed);
        auto load = dashboard->initializeDashboard();
        QVERIFY(dashboard->isLoading());
        await(load);
        QVERIFY(!dashboard->isLoading());
        // Setting the flag and clearing it each notify, and the relayed holders may add more,
        // hence at least two.
        QVERIFY(spy.count() >= 2);
        QVERIFY(!dashboard->isSyncing());
    }

    void secondSyncWhileOneRunsIsRefused()
    {
        AsyncEvent gate;
        int runs = 0;
        gatedSync(gate, runs);
        QSignalSpy spy(dashboard.get(), &StateHolder::changed);

        auto first = dashboard->syncAllData();
        QVERIFY(dashboard->isSyncing());
        const int afterStart = int(spy.count());
        // The second call returns already finished, with no notification and no second run, while
        // the first is still held.
        auto second = dashboard->syncAllData();
        QVERIFY(second.isReady());
        QCOMPARE(spy.count(), afterStart);
        QVERIFY(dashboard->isSyncing());
        QCOMPARE(runs, 1);

        // Opening the gate lets the one run finish, and `runs` staying at 1 shows the refused call
        // queued nothing.
        gate.set();
        await(first);
        QVERIFY(!dashboard->isSyncing());
        QVERIFY(!dashboard->error());
        QCOMPARE(runs, 1);
    }

    // A failed synchronisation is reported, and the reload after it is skipped.
    void failedSyncIsReported()
    {
        f.setOnline(false);
        // A separate holder adds the table offline, so it exists only in the local store until the
        // dashboard reloads.
        TableProvider other;
        QVERIFY(await(other.addTable({.tableName = QStringLiteral("Table 1")})));
        AsyncEvent gate;
        int runs = 0;
        gatedSync(gate, runs, QStringLiteral("the back-end went away"));
        gate.set();
        await(dashboard->syncAllData());
        QCOMPARE(dashboard->error(), QStringLiteral("Sync failed: the back-end went away"));
        QVERIFY(!dashboard->isSyncing());
        // A count of 0 shows the reload was skipped; the same setup without a failure yields 1, as
        // in the next test.
        QCOMPARE(dashboard->totalTables(), 0);
    }

    void offlineSyncReloadsTheLocalLists()
    {
        f.setOnline(false);
        TableProvider other;
        QVERIFY(await(other.addTable({.tableName = QStringLiteral("Table 1")})));
        // With the real steps, an offline sync does not fail, so the reload finds the other
        // holder's row, still unsynced.
        await(dashboard->syncAllData());
        QVERIFY(!dashboard->isSyncing());
        QCOMPARE(dashboard->totalTables(), 1);
        QCOMPARE(dashboard->unsyncedTables(), 1);
    }
};

DK_REGISTER_TEST(DashboardProviderTest)
#include "tst_dashboard_provider.moc"
