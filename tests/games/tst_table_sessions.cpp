/*
 * Tests that GameProvider keeps one session per table in memory and in the preferences, under a
 * key per table, and how these sessions are written, restored after a restart, cleared, and
 * rejected as a whole when malformed. Each test starts from a reset SessionManager, an empty data
 * folder, a fixed clock and a log sink that gathers every line into a list. Cleanup undoes the
 * sink, the clock and the manager. Asynchronous calls (loadSession, saveSession, clearSession) are
 * waited on with await before the stored record is checked. Checks cover both the in-memory
 * session and the raw stored JSON text.
 */
#include "support/test_registry.h"
#include "support/wait.h"
#include "games_fixture.h"

#include "core/session/preferences.h"
#include "core/session/session_manager.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "provider/game_provider.h"

#include <QSignalSpy>
#include <QtTest>

using namespace dk;
using dk::test::await;

namespace {

// Every expected timestamp is this moment plus Clock::advance offsets: 25 * 60 * 1000 ms later
// reads 09:25:00.
const QDateTime kNine(QDate(2025, 3, 7), QTime(9, 0, 0));

Preferences &prefs() { return SessionManager::instance().preferences(); }

// Yields the raw stored text, or nullopt when the table has no record, so tests can assert removal
// with !record(id).
std::optional<QString> record(qint64 tableId) { return prefs().getString(TableSessions::recordKey(tableId)); }

} // namespace

class TableSessionsTest : public QObject
{
    Q_OBJECT

    QStringList lines;

    // A restart: the preferences are read again from the file by a new holder.
    std::unique_ptr<GameProvider> restart()
    {
        SessionManager::resetForTests();
        return std::make_unique<GameProvider>();
    }

private slots:
    void init()
    {
        SessionManager::resetForTests();
        dk::test::wipeDataFolder();
        // A fixed clock makes the written start and end times exact strings that can be compared.
        Clock::setFixed(kNine);
        lines.clear();
        // Lines are kept per test so restore banners and removal messages can be looked for; the
        // list is emptied just above.
        setLogSink([this](const QString &l) { lines << l; });
    }
    void cleanup()
    {
        // Detaching the sink first keeps later log lines out of this object's list.
        setLogSink(nullptr);
        Clock::reset();
        SessionManager::resetForTests();
    }

    void startWritesTheRecord()
    {
        GameProvider games;
        QSignalSpy changed(&games, &GameProvider::changed);
        // One start emits changed once; the record stores cost as a real, the count, and a null
        // end for the game still running.
        games.startSession(3, "Century", 150, "Double");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(record(3), QStringLiteral("{\"types\":[\"Century\"],\"cost\":150.0,\"count\":1,"
                                           "\"startTimes\":[\"2025-03-07 09:00:00\"],\"endTimes\":[null],"
                                           "\"modes\":[\"Double\"],\"gameCosts\":[150.0]}"));
        // Key is "table_session_" followed by the table id.
        QCOMPARE(TableSessions::recordKey(3), QStringLiteral("table_session_3"));
    }

    void addGameWithoutSessionStartsOne()
    {
        GameProvider games;
        // With no session open, addGame opens one, and the mode falls back to "Single" when none
        // is passed.
        games.addGame(4, "Frame", 200);
        const auto s = *games.sessions().session(4);
        QCOMPARE(s.gameCount, 1);
        QCOMPARE(s.totalCost, 200.0);
        QCOMPARE(s.startTimes, QStringList{"2025-03-07 09:00:00"});
        QCOMPARE(s.endTimes, (QList<std::optional<QString>>{std::nullopt}));
        QCOMPARE(s.modes, QStringList{"Single"});
    }

    void nextGameClosesTheRunningOneAtItsStart()
    {
        GameProvider games;
        games.startSession(1, "Century", 150, "Single");
        Clock::advance(25 * 60 * 1000);
        // Adding a game ends the running one at the current time and starts the new one at that
        // same time; total 150 + 80 = 230.
        games.addGame(1, "Frame", 80, "Double");
        const auto breakdown = games.getSessionBreakdown(1);
        QCOMPARE(breakdown.size(), 2);
        QCOMPARE(breakdown[0]["end"].toString(), QStringLiteral("2025-03-07 09:25:00"));
        QCOMPARE(breakdown[1]["start"].toString(), QStringLiteral("2025-03-07 09:25:00"));
        QVERIFY(breakdown[1]["end"].isNull());
        QCOMPARE(breakdown[1]["mode"].toString(), QStringLiteral("Double"));
        QCOMPARE(games.getTotalCost(1), 230.0);
        QCOMPARE(games.getGameCount(1), 2);
        QCOMPARE(games.getGameTypes(1), (QStringList{"Century", "Frame"}));

        Clock::advance(5 * 60 * 1000);
        QSignalSpy changed(&games, &GameProvider::changed);
        // Finalizing stamps the last open game with the current time (09:30) and writes the
        // record, but emits no changed signal.
        games.finalizeSession(1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(games.getSessionBreakdown(1)[1]["end"].toString(), QStringLiteral("2025-03-07 09:30:00"));
        QVERIFY(record(1)->contains("\"endTimes\":[\"2025-03-07 09:25:00\",\"2025-03-07 09:30:00\"]"));
    }

    // Finalizing a table that has no session must not leave a record behind: a restart
    // would otherwise find an empty "session" and not start the table's real one.
    void finalizeWithoutSessionWritesNothing()
    {
        GameProvider games;
        games.finalizeSession(8);
        QVERIFY(!record(8));
        QVERIFY(!games.sessions().hasSession(8));
        // A later save of the same table also leaves no record.
        await(games.saveSession(8));
        QVERIFY(!record(8));
    }

    void sessionsSurviveARestart()
    {
        {
            GameProvider games;
            games.startSession(2, "Century", 150, "Single");
            Clock::advance(60000);
            games.addGame(2, "Frame", 80);
            games.startSession(5, "Snooker", 300, "Double");
        }
        // The first provider is gone at the block's end, so everything now comes from the stored
        // records.
        auto games = restart();
        QSignalSpy changed(games.get(), &GameProvider::changed);
        await(games->loadSession(2));
        await(games->loadSession(5));
        await(games->loadSession(6)); // none stored: nothing happens
        // One changed signal per restored table; table 6 adds none.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(games->getGameTypes(2), (QStringList{"Century", "Frame"}));
        QCOMPARE(games->getTotalCost(2), 230.0);
        // The first game ended when the second was added one minute after the start.
        QCOMPARE(games->getSessionBreakdown(2)[0]["end"].toString(), QStringLiteral("2025-03-07 09:01:00"));
        QCOMPARE(games->getGameCount(5), 1);
        QVERIFY(!games->sessions().hasSession(6));

        // Separator that frames the restore banner, one line before the title and one after the
        // four field lines.
        const QString rule(28, QChar(0x2501));
        const int at = lines.indexOf(QStringLiteral("🔥 SESSION RESTORED"));
        QVERIFY(at > 0);
        // Banner order: rule, title, tableId, types, totalCost printed with one decimal,
        // gameCount.
        QCOMPARE(lines.mid(at - 1, 6), (QStringList{rule, "🔥 SESSION RESTORED", "👉 tableId: 2",
                                                    "👉 types: [Century, Frame]", "👉 totalCost: 230.0",
                                                    "👉 gameCount: 2"}));
        QCOMPARE(lines.at(at + 5), rule);
    }

    // A clear is written after every save made before it, so the stop of a table
    // (finalize, then clear) leaves nothing to bring back on restart.
    void clearedSessionStaysClearedAfterRestart()
    {
        {
            GameProvider games;
            games.startSession(7, "Century", 150, "Single");
            games.addGame(7, "Frame", 80);
            games.finalizeSession(7);
            QSignalSpy changed(&games, &GameProvider::changed);
            // Clearing emits changed once and drops both the memory and the record that finalize
            // had just written.
            await(games.clearSession(7));
            QCOMPARE(changed.count(), 1);
            QVERIFY(!games.sessions().hasSession(7));
        }
        auto games = restart();
        QVERIFY(!record(7));
        await(games->loadSession(7));
        QVERIFY(!games->sessions().hasSession(7));
    }

    void looseRecordValues()
    {
        // Loose values still load: integer cost read as a real, "80" text read as 80, a null game
        // cost read as 0, and a mode list shorter than the games filled with "Single".
        prefs().setString(TableSessions::recordKey(9),
                          "{\"types\":[\"Century\",\"Frame\"],\"cost\":150,\"count\":2,"
                          "\"startTimes\":[\"2025-03-07 09:00:00\",\"2025-03-07 09:10:00\"],"
                          "\"endTimes\":[\"2025-03-07 09:10:00\",null],\"modes\":[\"Double\"],"
                          "\"gameCosts\":[\"80\",null]}");
        // Null types and cost still give a session, holding zero games.
        prefs().setString(TableSessions::recordKey(10), "{\"types\":null,\"cost\":null}");
        GameProvider games;
        await(games.loadSession(9));
        await(games.loadSession(10));
        QCOMPARE(games.getTotalCost(9), 150.0);
        const auto breakdown = games.getSessionBreakdown(9);
        QCOMPARE(breakdown[0]["cost"].toDouble(), 80.0);
        QCOMPARE(breakdown[1]["cost"].toDouble(), 0.0);
        QCOMPARE(breakdown[1]["mode"].toString(), QStringLiteral("Single"));
        QVERIFY(games.sessions().hasSession(10));
        QCOMPARE(games.getGameCount(10), 0);
    }

    // A record that cannot be read is removed with a console line, and nothing of it is
    // taken into memory.
    void unreadableRecordIsRemovedWhole_data()
    {
        // Each row is text stored for table 11 that must fail to load: broken JSON, a non-object,
        // number types, text cost, a fractional count, or a bad value in a later key.
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << "{\"types\":[\"Century\"";
        QTest::newRow("not an object") << "[1,2]";
        QTest::newRow("types of numbers") << "{\"types\":[1],\"cost\":150}";
        QTest::newRow("cost as text") << "{\"types\":[\"Century\"],\"cost\":\"150\"}";
        QTest::newRow("count real") << "{\"types\":[\"Century\"],\"cost\":150,\"count\":1.5}";
        // Earlier keys here are valid, so passing this row shows the record is rejected whole
        // rather than taken in part.
        QTest::newRow("late bad key") << "{\"types\":[\"Century\"],\"cost\":150,\"count\":1,"
                                         "\"startTimes\":[\"2025-03-07 09:00:00\"],\"endTimes\":[5]}";
    }
    void unreadableRecordIsRemovedWhole()
    {
        QFETCH(QString, stored);
        prefs().setString(TableSessions::recordKey(11), stored);
        GameProvider games;
        QSignalSpy changed(&games, &GameProvider::changed);
        await(games.loadSession(11));
        QVERIFY(!games.sessions().hasSession(11));
        QCOMPARE(games.getGameTypes(11), QStringList());
        QCOMPARE(changed.count(), 0);
        // The stored record itself is deleted, not only skipped.
        QVERIFY(!record(11));
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
            // The message names the table, then gives the reason after the colon.
            return l.startsWith("[SESSION] Unreadable live session of table 11 removed: ");
        }));
        QVERIFY(!lines.contains(QStringLiteral("🔥 SESSION RESTORED")));
    }

    void sessionsOfTablesAreApart()
    {
        GameProvider games;
        games.startSession(1, "Century", 150, "Single");
        games.startSession(2, "Frame", 80, "Double");
        // Clearing table 1 leaves table 2's session and stored record in place.
        await(games.clearSession(1));
        QVERIFY(!record(1));
        QCOMPARE(games.getGameTypes(2), QStringList{"Frame"});
        QVERIFY(record(2));
    }
};

// Registers the class with the test registry; the moc include provides the Q_OBJECT code for a
// class declared in this source file.
DK_REGISTER_TEST(TableSessionsTest)
#include "tst_table_sessions.moc"
