// The synchronisation of all records.
#include "records_fixture.h"
#include "support/test_registry.h"

#include "core/sync/sync_service.h"
#include "core/utils/async_lock.h"

#include <QtTest>
#include <stdexcept>

using namespace dk;
using test::await;

// Tests of SyncService::syncAll on the shared singleton; each test installs its own steps, and
// cleanup puts the default six back because the instance outlives every test.
class SyncServiceTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;

    // Six steps that note their start and finish once `gate` is set; `failing` throws.
    std::vector<SyncService::Step> gatedSteps(AsyncEvent &gate, QList<int> &started, QList<int> &finished,
                                              int failing = -1)
    {
        std::vector<SyncService::Step> steps;
        for (int i = 0; i < 6; ++i) {
            // The lambda captures the gate and both lists by reference, so the steps must not
            // outlive the calling test's locals; each one records its start and then suspends on
            // the gate.
            steps.push_back([&gate, &started, &finished, failing, i]() -> QCoro::Task<int> {
                started << i;
                co_await gate.wait();
                finished << i;
                // The throw comes after the finish is recorded, so a failing step still counts as
                // finished.
                if (i == failing) throw std::runtime_error("step failed");
                co_return 0;
            });
        }
        return steps;
    }

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        SyncService::instance().setStepsForTests(SyncService::defaultSteps());
        f.stop();
    }

    void runsTheSixTogetherAndRefusesASecondRun()
    {
        QCOMPARE(SyncService::defaultSteps().size(), size_t(6));
        AsyncEvent gate;
        QList<int> started, finished;
        SyncService &sync = SyncService::instance();
        sync.setStepsForTests(gatedSteps(gate, started, finished));

        auto run = sync.syncAll();
        // All six have started before syncAll returned and none has finished, which shows the
        // steps run side by side rather than one after another.
        QCOMPARE(started, (QList<int>{0, 1, 2, 3, 4, 5}));
        QVERIFY(finished.isEmpty());
        QVERIFY(sync.isSyncing());
        // A call made while a run is active answers false and starts no step, so the start count
        // stays at six.
        QCOMPARE(await(sync.syncAll()), false);
        QCOMPARE(started.size(), 6);

        gate.set();
        QCOMPARE(await(run), true);
        QCOMPARE(finished.size(), 6);
        QVERIFY(!sync.isSyncing());
    }

    void aFailureIsPassedOnOnceAllHaveFinished()
    {
        AsyncEvent gate;
        QList<int> started, finished;
        SyncService &sync = SyncService::instance();
        sync.setStepsForTests(gatedSteps(gate, started, finished, 1));
        auto run = sync.syncAll();
        gate.set();
        // Only step 1 throws, yet the error reaches the caller with all six finished.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(run));
        QCOMPARE(finished.size(), 6);
        QVERIFY(!sync.isSyncing());

        // With no steps at all the run answers true, which also shows the failed run did not leave
        // the service marked as syncing.
        sync.setStepsForTests({});
        QCOMPARE(await(sync.syncAll()), true);
    }

    void offlineItAnswersTrueAndChangesNothing()
    {
        f.setOnline(false);
        await(TableRepository::instance().createTable("Table 1", 30));
        f.idle();
        const auto before = f.localRows("tables");
        // While offline, syncAll still answers true but leaves the local tables rows untouched and
        // sends nothing to the server.
        QCOMPARE(await(SyncService::instance().syncAll()), true);
        QCOMPARE(f.localRows("tables"), before);
        QVERIFY(f.standIn->server->requests().isEmpty());
    }
};

DK_REGISTER_TEST(SyncServiceTest)

#include "tst_sync_service.moc"
