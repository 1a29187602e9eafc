/*
 * Drives TableRun objects through the life of a table's game and checks what each step leaves
 * behind: rows in the local games table, the session record kept in preferences, log lines,
 * operator notices, sound plays and what was sent to the server. Every test builds its own tables,
 * rules, products and members, then moves time with Clock (advance, setFixed, moveWall), so
 * elapsed seconds, end times and bills are fixed numbers the assertions can name. Many actions
 * finish later, so tests await coroutines, use settled or poll with qWaitFor and QTRY_VERIFY
 * before they read the state. Restart cases make a fresh run for the same table after restart and
 * expect the game, session, canteen lines and member to come back. Data-driven cases pair an _data
 * function, which supplies named rows, with a body that reads them through QFETCH.
 */
#include "support/test_registry.h"
#include "cards_fixture.h"
#include "support/local_zone.h"

#include "core/constants/api_constants.h"
#include "core/utils/operator_notices.h"
#include "database/repositories/game_repository.h"
#include "provider/table_session.h"
#include "shared/widgets/monitoring/card_parts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace dk;
using dk::test::await;
using dk::test::CardsFixture;

// The running state of a table, below the screens: its game from START to STOP, the
// alert, the restore after a restart, and the keyboard's requests.
class TableRunTest : public QObject
{
    Q_OBJECT

    CardsFixture f;

    // Returns a copy of the captured log lines, so tests can check for an exact line with contains
    // or search the joined text for a fragment.
    QStringList logged() const { return f.logged; }

private slots:
    void init() { f.begin(); }
    // A failing QVERIFY returns from the test at once, so a test that held the store may never
    // reach its own releaseDatabase; releasing it here, before end, keeps the next test from
    // starting against a held store.
    void cleanup()
    {
        f.releaseDatabase();
        f.end();
    }

    // --- prices ---

    void gameCost_data()
    {
        QTest::addColumn<QString>("rate");
        // The price is given as the game would store it, so a Double game passes twice the rule's
        // price and costAt applies no player mode of its own.
        QTest::addColumn<double>("price"); // already doubled for Double
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("cost");
        QTest::newRow("fixed single, any time") << "fixed" << 300.0 << 5000 << 300.0;
        QTest::newRow("fixed double") << "fixed" << 400.0 << 10 << 400.0;
        // Per minute is billed pro rata: 10 a minute for 90 s is 10 × 1.5 = 15.
        QTest::newRow("per minute, 90 s") << "per_minute" << 10.0 << 90 << 15.0;
        QTest::newRow("per minute double, 90 s") << "per_minute" << 20.0 << 90 << 30.0;
        // 1 a minute for 30 s comes to 0.5, which must be billed as 1.0.
        QTest::newRow("per minute, half rupee rounds up") << "per_minute" << 1.0 << 30 << 1.0;
        // No time played bills nothing, even at a per-minute rate.
        QTest::newRow("per minute, 0 s") << "per_minute" << 10.0 << 0 << 0.0;
        // A rate text other than the two known ones is priced like fixed: 250 whatever the 90 s
        // played.
        QTest::newRow("unknown rate bills as fixed") << "hourly" << 250.0 << 90 << 250.0;
    }
    void gameCost()
    {
        QFETCH(QString, rate);
        QFETCH(double, price);
        QFETCH(int, seconds);
        QFETCH(double, cost);
        // The session is built by hand as parallel lists with one entry per game, so index 0 of
        // each list describes the single game here; the start text must name the same moment as
        // test::kNine, because costAt is asked for kNine plus the row's seconds.
        TableSession s;
        s.gameTypes = {QStringLiteral("Century")};
        s.gameCosts = {price};
        s.startTimes = {QStringLiteral("2025-03-07 09:00:00")};
        // No end time means the game is still open, so its cost runs up to the moment handed to
        // costAt.
        s.endTimes = {std::nullopt};
        s.rateTypes = {rate};
        QCOMPARE(s.costAt(test::kNine.addSecs(seconds)), cost);
        // An ended game costs up to its end, whatever the time now.
        s.endTimes = {QStringLiteral("2025-03-07 09:00:00")};
        // The placeholder set on the line above gives the list its one entry; this line overwrites
        // it with the real end, start plus the row's seconds, in the text form the session stores.
        // Asking an hour after that end must still give the row's cost.
        s.endTimes[0] = GameProvider::formatTime(test::kNine.addSecs(seconds));
        QCOMPARE(s.costAt(test::kNine.addSecs(seconds + 3600)), cost);
    }

    // The session record lives in preferences under table_session_<table id>; rateTypes is written
    // only when a per-minute game is present and is read back per game, with any index past the
    // list read as fixed.
    void sessionKeepsRateTypesInItsRecord()
    {
        // This game passes no rate, and the record shows it as "fixed" at the first position.
        f.games().startSession(3, SessionGame{QStringLiteral("8 Ball"), 300, QStringLiteral("Single")});
        f.games().addGame(3, SessionGame{QStringLiteral("Century"), 10, QStringLiteral("Single"), kPerMinuteRate});
        const QString record = *SessionManager::instance().preferences().getString(QStringLiteral("table_session_3"));
        // The check is made on the record's ending, so rateTypes has to be the last key written
        // and the closing brace must follow it.
        QVERIFY(record.endsWith(QStringLiteral(",\"rateTypes\":[\"fixed\",\"per_minute\"]}")));
        // A session of fixed games keeps the record as it always was.
        f.games().startSession(4, SessionGame{QStringLiteral("8 Ball"), 300, QStringLiteral("Single")});
        QVERIFY(!SessionManager::instance().preferences().getString(QStringLiteral("table_session_4"))->contains(QStringLiteral("rateTypes")));
        // Parses the record kept from table 3; table 4's record was only checked for the missing
        // key.
        const TableSession back = TableSession::fromRecord(record.toUtf8());
        QCOMPARE(back.rateTypeAt(0), kFixedRate);
        QCOMPARE(back.rateTypeAt(1), kPerMinuteRate);
        QCOMPARE(back.rateTypeAt(7), kFixedRate); // absent: fixed
    }

    // --- START, "+ Game", STOP ---

    void startStoresOneRowAndStopBillsSessionAndCanteen()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        const PriceListModel rule = f.addRule(QStringLiteral("8 Ball"), 200);
        const PriceListModel other = f.addRule(QStringLiteral("Century"), 150);
        const ProductModel chips = f.addProduct(QStringLiteral("Chips"), 50, 10);
        TableRun *run = f.readyRun(t);
        // Double doubles the rule's price, so the 200 of "8 Ball" is held as 400 both on the run
        // and in the row's price_per_minute column.
        run->setPlayerMode(PlayerMode::Double);
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        // The id is the local row's id; the log line below shows serverId=null because the row has
        // not been pushed yet.
        QVERIFY(run->currentGameId());
        const qint64 id = *run->currentGameId();
        QVERIFY(logged().contains(QStringLiteral("[GAME START] Table=%1 localId=%2 serverId=null time=2025-03-07 09:00:00")
                                      .arg(*t.id)
                                      .arg(id)));
        QCOMPARE(run->price(), 400.0);
        QCOMPARE(CardsFixture::gameRow(id).value("price_per_minute").toDouble(), 400.0);
        QCOMPARE(CardsFixture::gameRow(id).value("player_mode").toString(), QStringLiteral("Double"));

        // A minute passes before "+ Game", so the end time below is 09:00:00 + 60 s + 30 s =
        // 09:01:30.
        Clock::advance(60'000);
        // The added game uses the other rule in Single mode and is billed its plain 150.
        QVERIFY(run->addGame(other, PlayerMode::Single));
        QCOMPARE(run->gameCount(), 2);
        QCOMPARE(CardsFixture::localRows(QStringLiteral("games")).size(), 1); // "+ Game" stores no row
        // Two Chips at 50 each add 100 to the bill.
        QVERIFY(run->addCanteenItems({SelectedCanteenItem{chips, 2}}));
        Clock::advance(30'000);
        // STOP writes the whole session to the single row: 400 (first game, Double) + 150
        // (Century, Single) + 2 × 50 (Chips) = 650.
        QVERIFY(await(run->stop()));
        const QVariantMap row = CardsFixture::gameRow(id);
        QCOMPARE(row.value("total_price").toDouble(), 400.0 + 150.0 + 100.0);
        QCOMPARE(row.value("end_time").toString(), QStringLiteral("2025-03-07 09:01:30"));
        // No member was assigned, so the row keeps an empty JSON list.
        QCOMPARE(row.value("member_ids").toString(), QStringLiteral("[]"));
        QVERIFY(row.value("products").toString().contains(QStringLiteral("\"name\":\"Chips\",\"quantity\":2")));
        QVERIFY(!run->isRunning());
        // After STOP the table's session record is gone as well as the running state.
        QVERIFY(!f.games().sessions().hasSession(*t.id));
        QVERIFY(logged().contains(QStringLiteral("[GAME STOP] COMPLETE FLOW DONE ✅")));
        QVERIFY(logged().contains(QStringLiteral("🔥 END GAME FINAL")));
        // The idle choice stays.
        QCOMPARE(run->playerMode(), PlayerMode::Double);
        // The rule chosen for the next START is still the first one, even though the last game
        // played used "Century".
        QCOMPARE(run->selectedRule()->id, rule.id);
    }

    void perMinuteGameIsBilledForTheTimePlayed()
    {
        // A std::nullopt limit is the same value the "no limit" row of alertTicks passes, so no
        // alert can sound during this test.
        const TableModel t = f.addTable(QStringLiteral("T1"), std::nullopt);
        f.addRule(QStringLiteral("Century"), 10, kPerMinuteRate);
        TableRun *run = f.readyRun(t);
        // Double doubles the per-minute rate too: 10 becomes 20 a minute.
        run->setPlayerMode(PlayerMode::Double);
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        // 20 a minute for 1.5 minutes is 30, shown live before any STOP.
        Clock::advance(90'000); // 1.5 minutes at 20 a minute
        QCOMPARE(run->sessionCost(), 30.0);
        // The breakdown's first entry is the one game, priced the same as the session total.
        QCOMPARE(run->breakdown().first().value("cost").toDouble(), 30.0);
        const qint64 id = *run->currentGameId();
        QVERIFY(await(run->stop()));
        // The clock has not moved since the live check, so the stored total equals the live cost.
        QCOMPARE(CardsFixture::gameRow(id).value("total_price").toDouble(), 30.0);
    }

    // A per-minute game of 10 a minute played 50 minutes, the computer's clock moved by
    // `shift` minutes after 30 of them: billed for the 50 minutes played.
    void perMinuteBillCountsTheMinutesPlayedWhateverTheClockDoes_data()
    {
        // An empty zone keeps the time zone the tests run in; only the daylight-saving row sets
        // one.
        QTest::addColumn<QByteArray>("zone");    // empty: the zone the tests run in
        QTest::addColumn<QDateTime>("start");    // in that zone
        QTest::addColumn<int>("shift");          // minutes, after 30 played
        QTest::addColumn<QString>("endText");
        // Every end time is the start plus 50 minutes played, whatever shift is applied: the row's
        // end follows play, not the moved wall clock.
        QTest::newRow("same clock (control)") << QByteArray() << test::kNine << 0 << "2025-03-07 09:50:00";
        QTest::newRow("clock set back an hour") << QByteArray() << test::kNine << -60 << "2025-03-07 09:50:00";
        QTest::newRow("clock set forward an hour") << QByteArray() << test::kNine << 60 << "2025-03-07 09:50:00";
        // Summer time begins at 02:00 on 30 March 2025 in central Europe: 50 minutes from 01:40
        // end at 03:30 on the wall.
        QTest::newRow("daylight-saving change (control)")
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << QDateTime() << 0 << "2025-03-30 03:30:00";
    }
    void perMinuteBillCountsTheMinutesPlayedWhateverTheClockDoes()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, start);
        QFETCH(int, shift);
        QFETCH(QString, endText);
        // The zone is held in an optional so it is applied only for rows that name one, and it
        // stays in force until the end of the test body.
        std::optional<test::LocalZone> inZone;
        if (!zone.isEmpty()) {
            inZone.emplace(zone.constData());
            // 01:40 on 30 March: 20 minutes later the wall clock jumps from 02:00 to 03:00, so 50
            // minutes played end at 03:30 on the wall.
            start = QDateTime(QDate(2025, 3, 30), QTime(1, 40));
        }
        Clock::setFixed(start);
        const TableModel t = f.addTable(QStringLiteral("T1"), std::nullopt);
        f.addRule(QStringLiteral("Century"), 10, kPerMinuteRate);
        TableRun *run = f.readyRun(t);
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        // The runs are ticked once before and once after the wall clock moves, so they see the
        // wall time both before and after the change.
        run->runs().tickAll();
        Clock::advance(30 * 60'000);
        // moveWall shifts only the wall time; the elapsed check below stays at 30 minutes whether
        // the shift is -60, 0 or +60.
        Clock::moveWall(qint64(shift) * 60'000);
        run->runs().tickAll();
        QCOMPARE(run->elapsedSeconds(), 30 * 60);
        // 30 minutes at 10 a minute is 300.
        QCOMPARE(run->sessionCost(), 300.0);
        Clock::advance(20 * 60'000);
        QCOMPARE(run->elapsedSeconds(), 50 * 60);
        // 50 minutes at 10 a minute is 500, and the same 500 is stored on STOP.
        QCOMPARE(run->sessionCost(), 500.0);
        const qint64 id = *run->currentGameId();
        QVERIFY(await(run->stop()));
        const QVariantMap row = CardsFixture::gameRow(id);
        QCOMPARE(row.value("total_price").toDouble(), 500.0);
        // The end as played from the start, so that the row's times agree with its bill.
        QCOMPARE(row.value("end_time").toString(), endText);
        // A line starting with "[CLOCK] " is logged only when the wall clock was moved; the
        // daylight-saving row moves nothing (shift 0), so its jump in wall time must not produce
        // one.
        const bool told = std::any_of(f.logged.cbegin(), f.logged.cend(),
                                      [](const QString &l) { return l.startsWith(QStringLiteral("[CLOCK] ")); });
        QCOMPARE(told, shift != 0);
    }

    void startPricesFromTheCurrentRule()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        PriceListModel rule = f.addRule(QStringLiteral("8 Ball"), 200);
        TableRun *run = f.readyRun(t);
        // The choice is made while the rule still costs 200; START has to read the rule again, so
        // its price is the 260 saved afterwards.
        run->selectRule(rule);
        rule.cost = 260; // the owner changes the price after the choice was made
        QVERIFY(await(f.providers->pricelists().editPricelist(rule)));
        QVERIFY(run->start());
        QCOMPARE(run->price(), 260.0);
    }

    void withoutRulesNothingStarts()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        TableRun *run = f.readyRun(t);
        // With no rule added, the run has nothing selected and START returns false without
        // running.
        QVERIFY(!run->selectedRule());
        QVERIFY(!run->start());
        QVERIFY(!run->isRunning());
    }

    // --- faults ---

    void stopGivenWhileTheRowIsStoredEndsThatRow()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        f.addRule(QStringLiteral("8 Ball"), 300);
        TableRun *run = f.readyRun(t);
        // While the store is held, START returns with the row's creation still pending, as the
        // next line checks.
        f.holdDatabase();
        QVERIFY(run->start());
        QVERIFY(run->isCreatePending());
        bool stopped = false;
        bool done = false;
        // The lambda is a coroutine that captures the flags by reference; calling it runs up to
        // its first suspension, so isStopping is already true on the next line.
        auto stopping = [&]() -> QCoro::Task<> {
            stopped = co_await run->stop();
            done = true;
        };
        stopping();
        QVERIFY(run->isStopping());
        QVERIFY(!run->addGame(*run->selectedRule(), PlayerMode::Single)); // a "+ Game" now would go unbilled
        f.releaseDatabase();
        // The stop can finish only once the store is released and the pending row exists, so the
        // wait allows up to 5 s.
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        QVERIFY(stopped);
        const QList<QVariantMap> rows = CardsFixture::localRows(QStringLiteral("games"));
        // STOP ends the one row that was being stored rather than creating another.
        QCOMPARE(rows.size(), 1);
        // The clock never moved, so the end equals the start and the fixed 300 is the whole bill.
        QCOMPARE(rows.first().value("end_time").toString(), QStringLiteral("2025-03-07 09:00:00"));
        QCOMPARE(rows.first().value("total_price").toDouble(), 300.0);
        QVERIFY(!logged().join('\n').contains(QStringLiteral("endGame skipped")));
    }

    void failedStoreLeavesTheTableIdle()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        f.addRule(QStringLiteral("8 Ball"), 300);
        TableRun *run = f.readyRun(t);
        QSignalSpy failed(run, &TableRun::failed);
        // Every INSERT into games is refused from here on; START still returns true because it
        // does not wait for the store's answer.
        test::refuse(QStringLiteral("games"), QStringLiteral("INSERT"));
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        QVERIFY(!run->isRunning());
        QVERIFY(!run->currentGameId());
        // The session record is removed after the failed store is reported, so this polls for up
        // to 2 s.
        QVERIFY(QTest::qWaitFor([&] { return !f.games().sessions().hasSession(*t.id); }, 2000));
        QCOMPARE(failed.size(), 1);
        // One failed signal carries the message shown to the operator as its first argument.
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Game could not be saved. Please start again."));
        QVERIFY(logged().contains(QStringLiteral("[GAME START] FAILED to save game locally")));
    }

    void failedEndKeepsTheGameRunning()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        f.addRule(QStringLiteral("8 Ball"), 300);
        TableRun *run = f.readyRun(t);
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        QSignalSpy failed(run, &TableRun::failed);
        // UPDATE is refused, so STOP cannot end the row: it returns false and the game, its id and
        // its session all stay in place.
        test::refuse(QStringLiteral("games"), QStringLiteral("UPDATE"));
        QVERIFY(!await(run->stop()));
        QVERIFY(run->isRunning());
        QVERIFY(!run->isStopping());
        QVERIFY(run->currentGameId());
        QVERIFY(f.games().sessions().hasSession(*t.id));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Game could not be stopped. Please try again."));
        // Once the store works again, STOP ends it.
        test::allow(QStringLiteral("games"), QStringLiteral("UPDATE"));
        QVERIFY(await(run->stop()));
        QVERIFY(!run->isRunning());
    }

    void rowEndedElsewhereCountsAsStopped()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        f.addRule(QStringLiteral("8 Ball"), 300);
        TableRun *run = f.readyRun(t);
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        const qint64 id = *run->currentGameId();
        // The row is ended directly through the repository, so when STOP finds it already ended it
        // counts as success and emits no failed.
        QVERIFY(await(GameRepository::instance().endGame(id, QStringLiteral("2025-03-07 09:00:00"), "[]", "[]", 300)));
        QSignalSpy failed(run, &TableRun::failed);
        QVERIFY(await(run->stop()));
        QVERIFY(!run->isRunning());
        QCOMPARE(failed.size(), 0);
    }

    // A run shows only an open game: one stopped or deleted on another counter (its row
    // pulled ended, or removed) leaves the run idle without a bill of its own; one moved to
    // another table goes on, with its session, on that table's run.
    void runFollowsItsRow_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("stopped on another counter") << "stopped";
        QTest::newRow("deleted on another counter") << "deleted";
        QTest::newRow("moved to another table") << "moved";
    }
    // Both tables get runs before anything changes, so the moved case can check that the second
    // run picks up the game.
    void runFollowsItsRow()
    {
        QFETCH(QString, what);
        const TableModel t1 = f.addTable(QStringLiteral("T1"));
        const TableModel t2 = f.addTable(QStringLiteral("T2"));
        const PriceListModel rule = f.addRule(QStringLiteral("8 Ball"), 300);
        // Games are loaded before the runs are made, so the reloads below are changes the runs
        // must follow.
        await(f.games().loadGames());
        TableRun *run = f.readyRun(t1);
        TableRun *other = f.readyRun(t2);
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        // A second game makes the session hold two games, which the moved case later bills as 2 ×
        // 300 = 600.
        QVERIFY(run->addGame(rule, PlayerMode::Single));
        const qint64 id = *run->currentGameId();
        OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs());

        if (what == QLatin1String("stopped")) {
            // The row is ended with a total of 123; the run must leave that total alone rather
            // than bill its own.
            QVERIFY(await(f.games().endGame(QStringLiteral("2025-03-07 09:00:00"), id, "[]", "[]", 123)));
        } else if (what == QLatin1String("deleted")) {
            // The row is removed with plain SQL and then games are reloaded, so the run learns of
            // the deletion only through the reload.
            await(DatabaseHelper::instance().run([id](QSqlDatabase &db) { sql::exec(db, "DELETE FROM games WHERE id = ?", {id}); }));
            await(f.games().loadGames());
        } else {
            // Every game of the first table is moved to the second before games are reloaded.
            await(GameRepository::instance().migrateGames(*t1.id, *t2.id));
            await(f.games().loadGames());
        }
        // The run reacts after the reload, so QTRY_VERIFY polls until it is idle.
        QTRY_VERIFY(!run->isRunning());
        QVERIFY(!f.games().sessions().hasSession(*t1.id));
        QVERIFY(run->start()); // the table takes a new game
        QVERIFY(CardsFixture::settled(run));
        if (what == QLatin1String("moved")) {
            // The game keeps its id and its two-game session on the second table's run.
            QTRY_VERIFY(other->isRunning());
            QCOMPARE(other->currentGameId(), std::optional<qint64>(id));
            QCOMPARE(other->gameCount(), 2); // its session came with it
            QVERIFY(await(other->stop()));
            // STOP on the other table bills both games: 300 + 300 = 600.
            QCOMPARE(CardsFixture::gameRow(id).value("total_price").toDouble(), 600.0);
            return;
        }
        const QStringList notices = OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs());
        QCOMPARE(notices.size(), 1);
        // The notice names how the game left: stopped or deleted on another counter.
        QVERIFY(notices.first().contains(what == QLatin1String("stopped") ? "was stopped on another counter" : "was deleted on another counter"));
        QVERIFY(!other->isRunning());
        // The 123 written on the other counter stays, so the run did not bill the game again.
        if (what == QLatin1String("stopped")) QCOMPARE(CardsFixture::gameRow(id).value("total_price").toDouble(), 123.0);
    }

    void staleKeyboardRequestsAreConsumed()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        f.addRule(QStringLiteral("8 Ball"), 300);
        TableRun *run = f.readyRun(t);
        // A stop for an idle table does nothing and does not linger.
        f.games().triggerStopFromShortcut(*t.id);
        // The stop request is cleared even though nothing was running.
        QVERIFY(QTest::qWaitFor([&] { return !f.games().stopTrigger(); }, 2000));
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        // The short wait gives a lingering stop request time to act; the game must still be
        // running after it.
        QTest::qWait(50);
        QVERIFY(run->isRunning());
        // A start for a running table does nothing and does not linger either.
        f.games().triggerStartFromShortcut(*t.id);
        // The start request is cleared as well, without starting a second game.
        QVERIFY(QTest::qWaitFor([&] { return !f.games().startTrigger(); }, 2000));
        QVERIFY(await(run->stop()));
        QTest::qWait(50);
        QVERIFY(!run->isRunning());
        // The keyboard's stop and start act on the right state.
        f.games().triggerStartFromShortcut(*t.id);
        // From here the requests match the state: START runs the idle table, and STOP then ends
        // the game, waiting until stopping is over too.
        QVERIFY(QTest::qWaitFor([&] { return run->isRunning(); }, 2000));
        QVERIFY(CardsFixture::settled(run));
        f.games().triggerStopFromShortcut(*t.id);
        QVERIFY(QTest::qWaitFor([&] { return !run->isRunning() && !run->isStopping(); }, 5000));
    }

    void restartRestoresRowSessionItemsAndMember()
    {
        // The 30 passed here is the table's time limit.
        const TableModel t = f.addTable(QStringLiteral("T1"), 30);
        f.addRule(QStringLiteral("8 Ball"), 300);
        const ProductModel chips = f.addProduct(QStringLiteral("Chips"), 50, 10);
        const MemberModel ali = f.addMember(QStringLiteral("Ali Khan"));
        TableRun *run = f.readyRun(t);
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        const qint64 id = *run->currentGameId();
        Clock::advance(60'000);
        // The second game is the same 300 rule in Single mode, so the restored session bills 300 +
        // 300 = 600.
        QVERIFY(run->addGame(*run->selectedRule(), PlayerMode::Single));
        QVERIFY(run->addCanteenItems({SelectedCanteenItem{chips, 3}}));
        QVERIFY(run->assignMember(ali));
        await(f.games().loadUnpaidGames()); // the worker has written the lines by now
        // The row has not been pushed, so everything that comes back after the restart comes from
        // local storage.
        QCOMPARE(CardsFixture::gameRow(id).value("is_synced").toInt(), 0);

        // A minute passes before the restart; the restored run must still be timed from the row's
        // start.
        Clock::advance(60'000);
        f.restart();
        // Members and rules are reloaded before the run is made again, so the restored member and
        // rule can be matched by id.
        await(f.providers->members().loadMembers());
        await(f.providers->pricelists().loadPricelists());
        TableRun *back = f.readyRun(t);
        QVERIFY(back->isRunning());
        QCOMPARE(back->currentGameId(), std::optional<qint64>(id));
        // The start is the row's 09:00, not the moment of the restart two minutes later.
        QCOMPARE(*back->startedAt(), test::kNine);
        QCOMPARE(back->gameCount(), 2);
        QCOMPARE(back->canteenItems().size(), 1);
        QCOMPARE(back->canteenItems().first().product.name, QStringLiteral("Chips"));
        QCOMPARE(back->canteenItems().first().quantity, 3);
        // The member comes back after the run is restored, so this polls for up to 2 s.
        QVERIFY(QTest::qWaitFor([&] { return back->assignedMember().has_value(); }, 2000));
        QCOMPARE(back->assignedMember()->name, QStringLiteral("Ali Khan"));
        QVERIFY(await(back->stop()));
        const QVariantMap row = CardsFixture::gameRow(id);
        // Two 300 games and three Chips at 50: 600 + 150.
        QCOMPARE(row.value("total_price").toDouble(), 600.0 + 150.0);
        QCOMPARE(row.value("member_ids").toString(), QStringLiteral("[%1]").arg(*ali.id));
    }

    // Several tables running through a restart: each comes back on its own run with its
    // start, games, member and canteen lines, whether the runs are made one after the other
    // or all before any restore has ended; each STOP then bills its own game in full.
    void everyRunningTableComesBack_data()
    {
        // Each count is run twice: once with runs made and restored one at a time, once with every
        // run made before any restore ends.
        QTest::addColumn<int>("tables");
        QTest::addColumn<bool>("allAtOnce");
        for (int n : {2, 3, 4}) {
            QTest::addRow("%d tables, one by one", n) << n << false;
            QTest::addRow("%d tables, all at once", n) << n << true;
        }
    }
    void everyRunningTableComesBack()
    {
        QFETCH(int, tables);
        QFETCH(bool, allAtOnce);
        f.addRule(QStringLiteral("8 Ball"), 300);
        const ProductModel chips = f.addProduct(QStringLiteral("Chips"), 50, 100);
        const MemberModel ali = f.addMember(QStringLiteral("Ali Khan"));
        QList<TableModel> list;
        QList<qint64> ids;
        for (int i = 0; i < tables; ++i) {
            list << f.addTable(QStringLiteral("T%1").arg(i + 1));
            TableRun *run = f.readyRun(list.last());
            QVERIFY(run->start());
            QVERIFY(CardsFixture::settled(run));
            ids << *run->currentGameId();
            QVERIFY(run->addCanteenItems({SelectedCanteenItem{chips, i + 1}}));
            // Only the last table gets a member, so a member restored on the wrong run would show
            // up in the checks below.
            if (i == tables - 1) QVERIFY(run->assignMember(ali));
            Clock::advance(60'000);
        }
        await(f.games().loadUnpaidGames()); // the worker has written the lines by now

        f.restart();
        await(f.providers->members().loadMembers());
        await(f.providers->pricelists().loadPricelists());
        QList<TableRun *> back;
        if (allAtOnce) {
            // Every run is created first and only then attached, so all restores overlap; the wait
            // ends when each one reports isRestored.
            for (const TableModel &t : list) back << f.runs().run(t);
            for (const TableModel &t : list) f.runs().attach(*t.id);
            QVERIFY(QTest::qWaitFor([&] { return std::all_of(back.begin(), back.end(), [](TableRun *r) { return r->isRestored(); }); }, 5000));
        } else {
            // Each run is made and restored before the next one is made.
            for (const TableModel &t : list) back << f.readyRun(t);
        }
        for (int i = 0; i < tables; ++i) {
            TableRun *run = back[i];
            QVERIFY2(run->isRunning(), qPrintable(list[i].tableName));
            QCOMPARE(run->currentGameId(), std::optional<qint64>(ids[i]));
            QCOMPARE(*run->startedAt(), test::kNine.addSecs(60 * i));
            QCOMPARE(run->gameCount(), 1);
            QCOMPARE(run->canteenItems().size(), 1);
            // Table i had i + 1 Chips, so a line restored onto the wrong table changes this
            // quantity.
            QCOMPARE(run->canteenItems().first().quantity, i + 1);
            QCOMPARE(run->assignedMember().has_value(), i == tables - 1);
        }
        for (int i = 0; i < tables; ++i) {
            QVERIFY(await(back[i]->stop()));
            const QVariantMap row = CardsFixture::gameRow(ids[i]);
            // Each bill is the 300 game plus its own Chips: for the third table, 300 + 50 × 3 =
            // 450.
            QCOMPARE(row.value("total_price").toDouble(), 300.0 + 50.0 * (i + 1));
            QCOMPARE(row.value("member_ids").toString(),
                     i == tables - 1 ? QStringLiteral("[%1]").arg(*ali.id) : QStringLiteral("[]"));
        }
        // The restores create no new rows: one row per table.
        QCOMPARE(CardsFixture::localRows(QStringLiteral("games")).size(), qsizetype(tables));
    }

    // A running game that has reached the back-end gets canteen items and a member; no later
    // pull (all games or a table's history, also one overlapping the push or dropped) takes
    // them off its row, so a restart brings them back and STOP bills them.
    void pullsKeepARunningGamesLinesAndMember_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("push, then items, then a pull") << "pull";
        QTest::newRow("push, then items, then a table's history") << "history";
        QTest::newRow("items while the push's reply is delayed, then a pull") << "slow push";
        QTest::newRow("a pull whose reply is delayed while items are added") << "slow pull";
        QTest::newRow("a pull dropped, then a pull") << "dropped pull";
    }
    void pullsKeepARunningGamesLinesAndMember()
    {
        QFETCH(QString, road);
        // This test runs online, so pushes and pulls reach the test server and its routes can be
        // slowed or dropped.
        f.setOnline(true);
        const TableModel t = f.addTable(QStringLiteral("T1"));
        f.addRule(QStringLiteral("8 Ball"), 300);
        const ProductModel chips = f.addProduct(QStringLiteral("Chips"), 50, 10);
        const MemberModel ali = f.addMember(QStringLiteral("Ali Khan"));
        test::RecordsFixture::idle();
        TableRun *run = f.readyRun(t);
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        const qint64 id = *run->currentGameId();
        // The push for this game is a POST to this path; the slow-push case uses it to know the
        // push has gone out.
        const QString push = QStringLiteral("/api/gameend/%1").arg(*t.id);
        auto addItemsAndMember = [&] {
            QVERIFY(run->addCanteenItems({SelectedCanteenItem{chips, 2}}));
            QVERIFY(run->assignMember(ali));
        };

        if (road == QLatin1String("slow push")) {
            // The push's reply is delayed, so the items and member are added while the push is
            // still in flight.
            f.slowRoute(QStringLiteral("POST"), push, 600);
            bool pushed = false;
            auto pushing = [&]() -> QCoro::Task<> {
                co_await f.games().syncPending();
                pushed = true;
            };
            pushing();
            // Waits until the POST has actually been sent before adding, so the additions fall
            // inside the push.
            QVERIFY(QTest::qWaitFor([&] { return !f.requestsTo(QStringLiteral("POST"), push).isEmpty(); }, 5000));
            addItemsAndMember();
            QVERIFY(QTest::qWaitFor([&] { return pushed; }, 10000));
            // The delay is removed before the pull, so only the push was slow.
            f.standIn->server->clearOverrides();
            await(f.games().loadGames());
        } else {
            await(f.games().syncPending());
            // The push has landed before anything is added, so the additions must set the row back
            // to not synced.
            QCOMPARE(CardsFixture::gameRow(id).value("is_synced").toInt(), 1);
            if (road == QLatin1String("slow pull")) {
                // The pull's reply is delayed, and the items are added after its request has gone
                // out but before its answer arrives.
                f.slowRoute(QStringLiteral("GET"), ApiConstants::allGames, 600);
                bool pulled = false;
                auto pulling = [&]() -> QCoro::Task<> {
                    co_await f.games().loadGames();
                    pulled = true;
                };
                pulling();
                QVERIFY(QTest::qWaitFor([&] { return !f.requestsTo(QStringLiteral("GET"), ApiConstants::allGames).isEmpty(); }, 5000));
                addItemsAndMember();
                QVERIFY(QTest::qWaitFor([&] { return pulled; }, 10000));
                f.standIn->server->clearOverrides();
            } else {
                addItemsAndMember();
                if (road == QLatin1String("dropped pull")) {
                    // The first pull's request is dropped; the second pull below must still leave
                    // the row's lines intact.
                    f.dropRoute(QStringLiteral("GET"), ApiConstants::allGames);
                    await(f.games().loadGames());
                }
                // The history case pulls only this table's games instead of all games.
                if (road == QLatin1String("history")) await(f.games().loadTableHistory(*t.id));
                else await(f.games().loadGames());
            }
        }
        const QVariantMap row = CardsFixture::gameRow(id);
        QVERIFY(row.value("products").toString().contains(QStringLiteral("\"name\":\"Chips\",\"quantity\":2")));
        // Whatever the road, the row keeps the member and the two Chips that the server does not
        // have yet.
        QCOMPARE(row.value("member_ids").toString(), QStringLiteral("[%1]").arg(*ali.id));
        QCOMPARE(row.value("is_synced").toInt(), 0); // the back-end has not seen them yet

        Clock::advance(60'000);
        f.restart();
        // Members are loaded again so the restored member can be found after the restart.
        await(f.providers->members().loadMembers());
        TableRun *back = f.readyRun(t);
        QVERIFY(back->isRunning());
        QCOMPARE(back->canteenItems().size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return back->assignedMember().has_value(); }, 2000));
        QVERIFY(await(back->stop()));
        // The restored session bills the 300 game and two Chips: 300 + 2 × 50 = 400.
        QCOMPARE(CardsFixture::gameRow(id).value("total_price").toDouble(), 300.0 + 100.0);
        QCOMPARE(CardsFixture::gameRow(id).value("member_ids").toString(), QStringLiteral("[%1]").arg(*ali.id));
        // The next push carries the whole bill.
        await(f.games().syncPending());
        // The server's list holds the one game with the full 400 and its one product line.
        const QJsonArray games = f.serverList(ApiConstants::allGames);
        QCOMPARE(games.size(), 1);
        QCOMPARE(games.first().toObject().value("total_price").toDouble(), 400.0);
        QCOMPARE(games.first().toObject().value("products").toArray().size(), 1);
    }

    void restoreWithoutStoredSessionStartsAtTheRowsStart()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        f.addRule(QStringLiteral("Century"), 10, kPerMinuteRate);
        TableRun *run = f.readyRun(t);
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        // The session record is cleared while the row stays open.
        await(f.games().clearSession(*t.id)); // the record is lost
        Clock::advance(120'000);
        f.restart();
        // Rules are loaded again before the run is made, and the restored run reports the
        // per-minute rate of the game.
        await(f.providers->pricelists().loadPricelists());
        TableRun *back = f.readyRun(t);
        QVERIFY(back->isRunning());
        QCOMPARE(back->rateType(), kPerMinuteRate);
        // The bill runs from the row's start: two minutes at 10 is 20.
        QCOMPARE(back->sessionCost(), 20.0); // two minutes, not zero
    }

    void leftoverSessionWithoutRowIsCleared()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        f.addRule(QStringLiteral("8 Ball"), 300);
        // A session for a table with no open row, priced 999, is left over before the restart.
        f.games().startSession(*t.id, SessionGame{QStringLiteral("Old"), 999, QStringLiteral("Single")});
        f.restart();
        await(f.providers->pricelists().loadPricelists());
        // The run is made but not attached, so its restore has not begun.
        TableRun *run = f.runs().run(t);
        QVERIFY(!run->start()); // before the restore ended, START does nothing
        // Attaching begins the restore, which clears the leftover session because no row backs it.
        f.runs().attach(*t.id);
        QVERIFY(QTest::qWaitFor([&] { return run->isRestored(); }, 5000));
        QVERIFY(!f.games().sessions().hasSession(*t.id));
        QVERIFY(run->start());
        QCOMPARE(run->gameCount(), 1);
        // The new game is priced from the 8 Ball rule at 300, not from the leftover 999.
        QCOMPARE(run->sessionCost(), 300.0);
    }

    // Two open rows of one table: the older comes back first and the operator is told of the
    // newer, which comes onto the table after the first STOP; each is billed on its own.
    void twoOpenRowsComeBackOneAfterTheOther()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"));
        f.addRule(QStringLiteral("8 Ball"), 300);
        // Two open rows for one table are written directly through the repository, bypassing any
        // run.
        GameModel older;
        older.tableId = *t.id;
        older.gameType = QStringLiteral("Old");
        older.playerMode = QStringLiteral("Single");
        older.startTime = QStringLiteral("2025-03-07 08:00:00");
        // Both rows have a fixed rate, so this price is the whole game bill: the older row is
        // later billed 100.
        older.pricePerMinute = 100;
        older.status = QStringLiteral("unpaid");
        GameModel newer = older;
        newer.gameType = QStringLiteral("New");
        newer.startTime = QStringLiteral("2025-03-07 08:30:00");
        newer.pricePerMinute = 250;
        // The newer row carries a canteen line of two Tea at 40, worth 80.
        newer.productsRaw = QStringLiteral(R"([{"productId":4,"name":"Tea","quantity":2,"unit_cost":40.0,"total_cost":80.0}])");
        const GameModel a = await(GameRepository::instance().createGame(older));
        const GameModel b = await(GameRepository::instance().createGame(newer));
        f.restart();
        await(f.providers->pricelists().loadPricelists());
        TableRun *run = f.readyRun(t);
        QVERIFY(run->isRunning());
        // The older row, started at 08:00, is the one put on the table first.
        QCOMPARE(run->currentGameId(), a.id);
        QCOMPARE(run->gameType(), QStringLiteral("Old"));
        // The newer row waits, and the operator's notice names the table and that row's start.
        QCOMPARE(run->waitingRows(), 1);
        const QStringList notices = OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs());
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().contains(QStringLiteral("T1")));
        QVERIFY(notices.first().contains(QStringLiteral("2025-03-07 08:30:00")));
        // The restore logs the waiting row's local id.
        QVERIFY(logged().join('\n').contains(QStringLiteral("[GAME RESTORE] localId=%1 ").arg(*b.id)));

        QVERIFY(await(run->stop()));
        // STOP bills only the older row's own 100.
        QCOMPARE(CardsFixture::gameRow(*a.id).value("total_price").toDouble(), 100.0);
        // The newer row is on the table now, with its own start, price and lines.
        QVERIFY(run->isRunning());
        QCOMPARE(run->currentGameId(), b.id);
        // The newer row runs from its own 08:30 start, not from the first STOP.
        QCOMPARE(*run->startedAt(), QDateTime(QDate(2025, 3, 7), QTime(8, 30)));
        QCOMPARE(run->waitingRows(), 0);
        QCOMPARE(run->canteenItems().size(), 1);
        QVERIFY(!run->start()); // no fresh START over an open row
        QVERIFY(await(run->stop()));
        // The newer row is billed its own 250 plus its 80 of Tea.
        QCOMPARE(CardsFixture::gameRow(*b.id).value("total_price").toDouble(), 250.0 + 80.0);
        QVERIFY(!run->isRunning());
        // With both rows ended, a fresh START works again.
        QVERIFY(run->start());
    }

    // A row whose start cannot be read still comes back, timed from its live session's start
    // when one is stored, else from the restore; the operator is told which game it is.
    void unreadableStartIsTimedFromWhatIsKnown_data()
    {
        QTest::addColumn<bool>("sessionStored");
        QTest::addColumn<QDateTime>("timedFrom");
        // With a stored session the game is timed from that session's start, 30 minutes before
        // kNine; without one it is timed from the restore at kNine.
        QTest::newRow("session stored") << true << test::kNine.addSecs(-1800);
        QTest::newRow("no session") << false << test::kNine;
    }
    void unreadableStartIsTimedFromWhatIsKnown()
    {
        QFETCH(bool, sessionStored);
        QFETCH(QDateTime, timedFrom);
        const TableModel t = f.addTable(QStringLiteral("T1"));
        f.addRule(QStringLiteral("Century"), 10, kPerMinuteRate);
        GameModel g;
        g.tableId = *t.id;
        g.gameType = QStringLiteral("Century");
        g.playerMode = QStringLiteral("Single");
        // A start text that cannot be read as a time.
        g.startTime = QStringLiteral("yesterday");
        g.pricePerMinute = 10;
        g.status = QStringLiteral("unpaid");
        await(GameRepository::instance().createGame(g));
        if (sessionStored)
            f.games().startSession(*t.id, SessionGame{QStringLiteral("Century"), 10, QStringLiteral("Single"),
                                                      kPerMinuteRate, test::kNine.addSecs(-1800)});
        f.restart();
        await(f.providers->pricelists().loadPricelists());
        TableRun *run = f.readyRun(t);
        QVERIFY(run->isRunning());
        QCOMPARE(*run->startedAt(), timedFrom);
        const QStringList notices = OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs());
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().contains(QStringLiteral("T1")));
        // The notice quotes the unreadable start text so the operator can tell which game it is.
        QVERIFY(notices.first().contains(QStringLiteral("yesterday")));
        Clock::advance(120'000);
        const qint64 id = *run->currentGameId();
        QVERIFY(await(run->stop()));
        // With a session: 30 + 2 minutes at 10 a minute = 320; without one: 2 minutes = 20.
        QCOMPARE(CardsFixture::gameRow(id).value("total_price").toDouble(), sessionStored ? 320.0 : 20.0);
    }

    // --- time limit ---

    void alertTicks_data()
    {
        // The limit is in minutes: a limit of 30 is reached at 1800 s.
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("plays");
        QTest::addColumn<bool>("timeUp");
        QTest::newRow("1799 s") << std::optional<qint64>(30) << 1799 << 0 << false;
        // At exactly 1800 s the tick both reaches the limit and lands on a tenth second, so the
        // sound plays twice.
        QTest::newRow("1800 s: reached and a multiple of 10") << std::optional<qint64>(30) << 1800 << 2 << true;
        // One tick from the start to 1805 s sees the limit reached but no tenth second, so the
        // sound plays once.
        QTest::newRow("1805 s") << std::optional<qint64>(30) << 1805 << 1 << true; // the first tick past the limit
        // One tick straight to 1810 s is again the tick that first reaches the limit and is a
        // multiple of 10, hence two plays.
        QTest::newRow("1810 s: reached and a multiple of 10") << std::optional<qint64>(30) << 1810 << 2 << true;
        QTest::newRow("no limit") << std::optional<qint64>() << 7200 << 0 << false;
        // A limit of 0 behaves like no limit: no sound and no alert even after two hours.
        QTest::newRow("limit 0") << std::optional<qint64>(0) << 7200 << 0 << false;
    }
    void alertTicks()
    {
        QFETCH(std::optional<qint64>, limit);
        QFETCH(int, elapsed);
        QFETCH(int, plays);
        QFETCH(bool, timeUp);
        const TableModel t = f.addTable(QStringLiteral("T1"), limit);
        f.addRule(QStringLiteral("8 Ball"), 300);
        TableRun *run = f.readyRun(t, false); // ticked by hand
        QVERIFY(run->start());
        Clock::advance(qint64(elapsed) * 1000);
        // A single tick after the clock has jumped, so each row checks what one tick decides.
        run->tick();
        QCOMPARE(f.sound.plays.size(), plays);
        QCOMPARE(run->timeUp(), timeUp);
        QCOMPARE(run->blink(), timeUp);
    }

    void alertSoundsOnEveryTenthSecondAfterTheLimit()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"), 30);
        f.addRule(QStringLiteral("8 Ball"), 300);
        TableRun *run = f.readyRun(t, false); // ticked by hand
        QVERIFY(run->start());
        Clock::advance(1799'000);
        QList<int> soundedAt;
        // One tick per second from 1799 s to 1811 s, counting the seconds at which a sound played.
        for (int s = 1799; s <= 1811; ++s) {
            const qsizetype before = f.sound.plays.size();
            run->tick();
            if (f.sound.plays.size() > before) soundedAt << s;
            Clock::advance(1000);
        }
        // Sounds happen only at 1800 s and 1810 s; the seconds between stay quiet.
        QCOMPARE(soundedAt, (QList<int>{1800, 1810}));
        QCOMPARE(f.sound.plays.count(*t.id), 3); // twice at 1800, once at 1810
        // "+ Game" leaves the alert on; STOP clears it.
        QVERIFY(run->addGame(*run->selectedRule(), PlayerMode::Single));
        QVERIFY(run->timeUp());
        QVERIFY(CardsFixture::settled(run));
        QVERIFY(await(run->stop()));
        // STOP clears the alert.
        QVERIFY(!run->timeUp());
    }

    void twoViewsSoundOnce()
    {
        const TableModel t = f.addTable(QStringLiteral("T1"), 30);
        f.addRule(QStringLiteral("8 Ball"), 300);
        TableRun *run = f.readyRun(t, false);
        f.runs().attach(*t.id);
        f.runs().attach(*t.id); // two views of the same table
        QVERIFY(run->start());
        Clock::advance(1810'000);
        // One tickAll over a table attached twice must sound as if it had one view.
        f.runs().tickAll();
        QCOMPARE(f.sound.plays.size(), 2); // reaching the limit and the tenth second, once each
    }

    void clockText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Under an hour the text is minutes and seconds.
        QTest::newRow("0") << qint64(0) << "00:00";
        QTest::newRow("59:59") << qint64(3599) << "59:59";
        // From one hour it adds hours: 3600 s gives 01:00:00.
        QTest::newRow("one hour") << qint64(3600) << "01:00:00";
        // Hours do not wrap at 24 or 99: 360000 s is 100 hours.
        QTest::newRow("100 hours") << qint64(360000) << "100:00:00";
    }
    void clockText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(cards::TimerDisplay::format(seconds), text);
    }
};

// A Q_OBJECT class declared in a .cpp file needs moc's file for that source included in the same
// file, hence the include below.
DK_REGISTER_TEST(TableRunTest)
#include "tst_table_run.moc"
