/*
 * Drives one GameProvider at a time against the local store with the network check failing at
 * once, so every network path takes its offline branch. Before each case, init resets the session,
 * wipes the data folder, fixes the clock at kNoon and captures every log line; cleanup undoes each
 * of these overrides. The cases cover the order of the lists, ending, paying, member assignment,
 * ticket numbers, pending counts, the sync guard, the errors of deletions, today's sales and the
 * shortcut triggers. Most cases create games through the provider and then compare its cached
 * lists with the stored row read by row().
 */
#include "support/test_registry.h"
#include "support/wait.h"
#include "games_fixture.h"

#include "core/constants/api_constants.h"
#include "core/session/session_manager.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"

#include <QSignalSpy>
#include <QtTest>

using namespace dk;
using dk::test::await;
using dk::test::newGame;
using dk::test::row;

namespace {

// Every "today" check and ticket lower bound below rests on this instant: ends dated 2025-03-07
// count as today, and a ticket taken at noon is at least its milliseconds since epoch.
const QDateTime kNoon(QDate(2025, 3, 7), QTime(12, 0, 0));

} // namespace

// The holder on its own (offline: the connectivity test fails at once).
class GameProviderTest : public QObject
{
    Q_OBJECT

    QStringList lines;

    // Returns the stored copy, whose id was set by the store, so cases can look up the row and
    // pass the id on.
    GameModel created(GameProvider &games, GameModel g) { return *await(games.createGame(std::move(g))); }

private slots:
    // Runs before each case, so every case starts with an empty store, no session and the same
    // clock.
    void init()
    {
        SessionManager::resetForTests();
        dk::test::wipeDataFolder();
        // An empty host makes the connectivity check fail, which is the offline mode the class
        // comment speaks of.
        ApiConstants::setConnectivityHostForTests(QString());
        Clock::setFixed(kNoon);
        lines.clear();
        // The lambda captures this, so cleanup must detach the sink before the object can go.
        setLogSink([this](const QString &l) { lines << l; });
    }
    void cleanup()
    {
        // The repository is a singleton: a failure armed by one case would otherwise reach the
        // next.
        GameRepository::instance().setSyncFailureForTests(std::nullopt);
        setLogSink(nullptr);
        Clock::reset();
        // nullopt, unlike the empty string in init, gives back the default host.
        ApiConstants::setConnectivityHostForTests(std::nullopt);
    }

    void createdGameComesFirst()
    {
        GameProvider games;
        created(games, newGame(1));
        QSignalSpy changed(&games, &GameProvider::changed);
        GameModel g = newGame(2);
        // The earlier creation times are kept as given, yet this game still heads both lists: the
        // newest creation goes first whatever its timestamps say.
        g.createdAt = QStringLiteral("2025-01-01T08:00:00.000");
        g.updatedAt = QStringLiteral("2025-01-01T08:30:00.000");
        const GameModel stored = created(games, g);
        QVERIFY(stored.id);
        QCOMPARE(stored.createdAt, g.createdAt);
        QCOMPARE(stored.updatedAt, g.updatedAt);
        QCOMPARE(games.games().first().id, stored.id);
        QCOMPARE(games.unpaidGames().first().id, stored.id);
        // Offline nothing is pushed, so both games stay pending.
        QCOMPARE(games.pendingSyncCount(), 2);
        QVERIFY(games.hasPendingSync());
        // One create notifies exactly once.
        QCOMPARE(changed.count(), 1);
        QVERIFY(games.hasActiveGames());
        // Only tables 1 and 2 have running games, so table 3 is free.
        QVERIFY(games.isTableActive(2));
        QVERIFY(!games.isTableActive(3));
    }

    void endedGameIsUpdatedInPlace()
    {
        GameProvider games;
        const GameModel g = created(games, newGame(1));
        // The arguments are the end time, the game id, the members as JSON, the canteen lines as
        // JSON and the total; the cached row is replaced, not reloaded.
        QVERIFY(await(games.endGame("2025-03-07 12:30:00", *g.id, "[4]", "[]", 450)));
        const GameModel ended = games.games().first();
        QCOMPARE(ended.endTime, QStringLiteral("2025-03-07 12:30:00"));
        QCOMPARE(ended.totalPrice, 450.0);
        QCOMPARE(ended.memberIdsList(), QList<qint64>{4});
        QVERIFY(!games.hasActiveGames());
        // The end falls on the clock's day, so its 450 is today's sales.
        QCOMPARE(games.todaySales(), 450.0);
    }

    // A second stop of a paid game must not put it back among the unpaid bills.
    void endOfAPaidGameChangesNothing()
    {
        GameProvider games;
        const GameModel g = created(games, newGame(1));
        QVERIFY(await(games.endGame("2025-03-07 12:30:00", *g.id, "[]", "[]", 450)));
        const qint64 ticket = await(games.mergeGames({*g.id}));
        await(games.finalizePayment("cash", ticket));
        // A second end of a paid game reports false and leaves status, total and ticket as the
        // payment left them.
        QVERIFY(!await(games.endGame("2025-03-07 12:45:00", *g.id, "[]", "[]", 900)));
        const QVariantMap r = row(*g.id);
        QCOMPARE(r["status"].toString(), QStringLiteral("paid"));
        QCOMPARE(r["total_price"].toDouble(), 450.0);
        QCOMPARE(r["ticket_id"].toLongLong(), ticket);
        QCOMPARE(games.games().first().status, QStringLiteral("paid"));
        QVERIFY(games.unpaidGames().isEmpty());
    }

    void memberAssignment()
    {
        GameProvider games;
        await(games.assignMemberToGame(5, 9));
        // No running game on table 5 sets kNoActiveGame instead of failing the await.
        QCOMPARE(games.error(), GameProvider::kNoActiveGame);

        const GameModel g = created(games, newGame(5));
        await(games.assignMemberToGame(5, 9));
        await(games.assignMemberToGame(5, 9));
        QVERIFY(!games.error());
        // Assigning the same member twice stores it twice: the list is appended to, not
        // deduplicated.
        QCOMPARE(row(*g.id)["member_ids"].toString(), QStringLiteral("[9,9]"));
        QCOMPARE(games.games().first().memberIdsRaw, QStringLiteral("[9,9]"));
    }

    // One ticket per merge, carried by all its games, and each ticket above the last: also
    // within one millisecond, after the clock was set back, and after a restart.
    void ticketsStrictlyIncrease()
    {
        QList<qint64> ids;
        qint64 first = 0, second = 0, third = 0;
        {
            GameProvider games;
            for (int i = 0; i < 4; ++i) ids << *created(games, newGame(i + 1)).id;
            first = await(games.mergeGames({ids[0], ids[1]}));
            // The ticket is taken from the time of the merge in milliseconds.
            QVERIFY(first >= kNoon.toMSecsSinceEpoch()); // the time of the merge in ms
            QCOMPARE(row(ids[0])["ticket_id"].toLongLong(), first);
            QCOMPARE(row(ids[1])["ticket_id"].toLongLong(), first);
            QCOMPARE(games.unpaidGames().size(), 4);
            // The clock is fixed, so this merge falls in the same millisecond as the first, and
            // the ticket must still rise.
            second = await(games.mergeGames({ids[2]})); // same millisecond
            QVERIFY(second > first);
            Clock::setFixed(kNoon.addSecs(-3600));       // clock set back
            third = await(games.mergeGames({ids[3]}));
            QVERIFY(third > second);
        }
        // A new run whose clock is still behind starts above every stored ticket.
        GameProvider games;
        const qint64 fourth = await(games.mergeGames({ids[0], ids[1]}));
        QVERIFY(fourth > third);
    }


    // Merging marks the games pending: the count shown follows at once, not at the next load.
    void mergeRefreshesThePendingCount()
    {
        GameProvider games;
        const qint64 a = *created(games, newGame(1)).id;
        const qint64 b = *created(games, newGame(2)).id;
        // Giving both games server ids marks them synced, so the reload shows no pending games
        // before the merge.
        await(GameDao().markSynced(a, 71));
        await(GameDao().markSynced(b, 72));
        await(games.loadGames());
        QCOMPARE(games.pendingSyncCount(), 0);

        QSignalSpy changed(&games, &GameProvider::changed);
        await(games.mergeGames({a, b}));
        QCOMPARE(games.pendingSyncCount(), 2);
        // The count the provider holds must equal the store's own count.
        QCOMPARE(games.pendingSyncCount(), await(GameRepository::instance().getPendingSyncCount()));
        QVERIFY(games.hasPendingSync());
        QVERIFY(changed.count() >= 1);
    }
    void syncWithNothingToPush()
    {
        GameProvider games;
        auto firstRun = games.syncPending();
        // The flag is set as soon as syncPending is called, before any await, which is what lets
        // the second call see it.
        QVERIFY(games.isSyncing());
        QSignalSpy changed(&games, &GameProvider::changed);
        auto secondRun = games.syncPending(); // while the first runs: ignored
        QVERIFY(secondRun.isReady());
        QCOMPARE(changed.count(), 0);
        await(firstRun);
        QVERIFY(!games.isSyncing());
        // Offline, a sync pushes nothing and reports kNothingSynced; clearError removes it.
        QCOMPARE(games.error(), GameProvider::kNothingSynced);
        games.clearError();
        QVERIFY(!games.error());
    }

    // A Sync or a loading whose pull failed leaves the holder reading the store again when it
    // changes later.
    void failedPullStillFollowsTheStore_data()
    {
        QTest::addColumn<bool>("sync");
        QTest::newRow("Sync") << true;
        QTest::newRow("loading") << false;
    }
    void failedPullStillFollowsTheStore()
    {
        QFETCH(bool, sync);
        GameProvider games;
        // Armed only around the call, so the later reread after storeChanged succeeds and can be
        // counted by reads().
        GameRepository::instance().setSyncFailureForTests(QStringLiteral("failed by the test"));
        if (sync) await(games.syncPending());
        else await(games.loadGames());
        GameRepository::instance().setSyncFailureForTests(std::nullopt);
        QCOMPARE(games.error(), QStringLiteral("failed by the test"));
        const qint64 before = games.reads();
        QSignalSpy changed(&games, &GameProvider::changed);
        emit GameRepository::instance().storeChanged();
        // The reread after storeChanged is asynchronous, hence the waiting check.
        QTRY_VERIFY(changed.count() >= 1);
        QVERIFY(games.reads() > before);
    }

    void deleteOfflineKeepsTheGame()
    {
        GameProvider games;
        GameModel pushed = newGame(1);
        // A server id means the game reached the back-end, so deleteGame needs the network and
        // fails offline with kDeleteFailed.
        pushed.serverId = 70;
        const GameModel g = created(games, pushed);
        QVERIFY(!await(games.deleteGame(g)));
        QCOMPARE(games.error(), GameProvider::kDeleteFailed);
        QCOMPARE(games.games().size(), 1);
        QVERIFY(!row(*g.id).isEmpty());
        QVERIFY(!games.isLoading());

        // It reached the back-end: deleted here only, a pull would bring it back.
        games.clearError();
        // deleteLocalOnly refuses a game with a server id, since a pull would bring it back.
        QVERIFY(!await(games.deleteLocalOnly(g)));
        QCOMPARE(games.error(), GameProvider::kDeleteFailed);
        QVERIFY(!row(*g.id).isEmpty());

        const GameModel local = created(games, newGame(1));
        // Two games are pending: the one with server id 70 is not marked synced, and the new one
        // was never pushed.
        QCOMPARE(games.pendingSyncCount(), 2);
        QVERIFY(await(games.deleteLocalOnly(local)));
        QVERIFY(row(*local.id).isEmpty());
        QCOMPARE(games.games().size(), 1);
        QCOMPARE(games.unpaidGames().size(), 1);
        // Deleting the unpushed game takes it out of the list, the unpaid list and the pending
        // count at once.
        QCOMPARE(games.pendingSyncCount(), 1);
    }

    // A deletion refused by this computer's database says what the database said, not "check
    // internet", and the game stays listed and stored.
    void deletionFailingInTheDatabaseSaysSo()
    {
        GameProvider games;
        const GameModel local = created(games, newGame(1));
        // The trigger aborts any delete on games, so the failure comes from the database with its
        // own message.
        auto refuse = [](QSqlDatabase &db) {
            sql::exec(db, QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON games "
                                         "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        };
        await(DatabaseHelper::instance().run(refuse));
        QVERIFY(!await(games.deleteLocalOnly(local)));
        QVERIFY(games.error());
        QVERIFY2(games.error()->contains(QLatin1String("refused by the test")), qPrintable(*games.error()));
        QVERIFY(!games.error()->contains(QLatin1String("internet")));
        QCOMPARE(games.games().size(), 1);
        QVERIFY(!row(*local.id).isEmpty());
    }

    // The error of an earlier operation is gone by the deletion's first notification (its
    // loading flag), so no old banner stays up while it runs.
    void deleteGameClearsTheErrorBeforeItNotifies()
    {
        GameProvider games;
        GameModel pushed = newGame(1);
        pushed.serverId = 70;
        const GameModel g = created(games, pushed);
        // The failed sync leaves an error for the deletion to clear first.
        await(games.syncPending());
        QCOMPARE(games.error(), GameProvider::kNothingSynced);
        QList<std::pair<bool, std::optional<QString>>> seen; // (loading, error) at each notification
        // Records the loading flag and the error each time changed fires during the deletion.
        connect(&games, &GameProvider::changed, this, [&] { seen << std::pair{games.isLoading(), games.error()}; });
        QVERIFY(!await(games.deleteGame(g))); // offline
        QVERIFY(!seen.isEmpty());
        QVERIFY(seen.first().first);
        QCOMPARE(seen.first().second, std::nullopt);
        // The last notification ends loading and carries kDeleteFailed.
        QCOMPARE(seen.last(), (std::pair<bool, std::optional<QString>>{false, GameProvider::kDeleteFailed}));
    }

    void todaySalesCountsTodaysEnds()
    {
        GameProvider games;
        // Creates a game on table 1 and ends it; with no total, the total is set to NULL in the
        // row.
        auto ended = [&](const QString &end, std::optional<double> total) {
            const GameModel g = created(games, newGame(1));
            await(games.endGame(end, *g.id, "[]", "[]", total.value_or(0)));
            if (!total) {
                // A bill without total: stored as the back-end would leave it.
                await(DatabaseHelper::instance().run([id = *g.id](QSqlDatabase &db) {
                    sql::exec(db, "UPDATE games SET total_price = NULL WHERE id = ?", {id});
                }));
            }
        };
        ended("2025-03-07 00:05:00", 300);
        ended("2025-03-06 23:55:00", 500);
        ended("not a time", 700);
        ended("2025-03-07 11:00:00", std::nullopt);
        created(games, newGame(2)); // running
        await(games.loadGames());
        // Only the 300 counts: 500 ended the day before, 700 has an end that cannot be read as a
        // time, and the bill ended at 11:00 has no total, so 300 + 0 = 300.
        QCOMPARE(games.todaySales(), 300.0);
        // The running game on table 2 is not a sale but keeps the tables active.
        QVERIFY(games.hasActiveGames());
    }

    void triggers()
    {
        GameProvider games;
        QSignalSpy changed(&games, &GameProvider::changed);
        games.triggerStartFromShortcut(3);
        games.triggerStopFromShortcut(4);
        games.triggerAssignMember(5, 12);
        games.setSelectedTable(6);
        QCOMPARE(games.startTrigger(), 3);
        QCOMPARE(games.stopTrigger(), 4);
        QCOMPARE(games.assignMemberTable(), 5);
        QCOMPARE(games.assignMemberId(), 12);
        QCOMPARE(games.selectedTable(), 6);
        // Each of the four setters notifies once.
        QCOMPARE(changed.count(), 4);
        games.clearAssignMemberTrigger();
        // Clearing the member trigger zeroes both of its values without notifying.
        QCOMPARE(changed.count(), 4);
        QVERIFY(!games.assignMemberTable() && !games.assignMemberId());
        games.clearStartTrigger();
        games.clearStopTrigger();
        games.clearSelectedTable();
        QVERIFY(!games.startTrigger() && !games.stopTrigger() && !games.selectedTable());
        // The three other clears notify once each, so 4 + 3 = 7.
        QCOMPARE(changed.count(), 7);
    }
};

DK_REGISTER_TEST(GameProviderTest)
#include "tst_game_provider.moc"
