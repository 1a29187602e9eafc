/*
 * Tests deleting games from GameHistoryTab through its widgets: tap a row's bin, answer the
 * dialog, then wait for deletionEnded. Each test starts from a fresh TabFixture with table 1 known
 * on the back-end and the clock fixed at kNoon. storeGames decides which games reach the standIn
 * back-end by going online only around syncPending. Results are checked on three sides: the games
 * table read with SQL, the games the standIn back-end lists, and the tab's message bar and error
 * banner. cleanup points the API root back at the standIn server, because
 * connectionDroppedMidRequest redirects it to DroppingServer.
 */
#include "support/known_records.h"
#include "support/test_registry.h"

#include "dashboard_fixture.h"

#include "core/constants/api_constants.h"
#include "screens/dashboard/tabs/game_history_tab/game_history_tab.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace dk;
using namespace dk::test;
using namespace dk::game_history;

namespace {

// init fixes Clock at this moment, so the stored games of 7 March are dated against a known now
// rather than the machine's clock.
const QDateTime kNoon(QDate(2025, 3, 7), QTime(12, 0), Qt::LocalTime);

// Accepts every connection and closes it as soon as the request arrives.
class DroppingServer : public QTcpServer
{
public:
    // Listening on port 0 lets the system pick a free port; root() reads it back through
    // serverPort().
    DroppingServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // The loop drains every pending socket, because one newConnection signal can stand for
            // several connections.
            while (QTcpSocket *s = nextPendingConnection()) {
                // Aborting on the first readyRead means the request is sent but never answered, so
                // the client sees the connection drop mid-request.
                connect(s, &QTcpSocket::readyRead, s, [s] { s->abort(); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // connectionDroppedMidRequest passes this URL to ApiConstants::setServerRootForTests.
    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

} // namespace

class HistoryDeletion : public QObject
{
    Q_OBJECT
    std::unique_ptr<TabFixture> f;
    // The tab is created in showTab and handed to the fixture's window. cleanup sets this back to
    // null when it resets the fixture.
    GameHistoryTab *tab = nullptr;

    GameHistoryTab *showTab()
    {
        tab = f->show(new GameHistoryTab, 1400, 900);
        // Returns null after 10 s if the games provider is still loading, so QVERIFY(showTab())
        // fails rather than testing an empty list.
        if (!QTest::qWaitFor([this] { return !f->games().isLoading(); }, 10000)) return nullptr;
        QTest::qWait(20);
        // refreshNow repaints the rows from the loaded games before a test reads rowCount or row
        // rectangles.
        tab->refreshNow();
        return tab;
    }

    // Games in the store; the first `pushed` of them pushed to the stand-in.
    QList<qint64> storeGames(const QList<GameModel> &games, int pushed)
    {
        QList<qint64> ids;
        for (int i = 0; i < games.size(); ++i) {
            // When the index reaches `pushed`, the games stored so far are synced, and the fixture
            // goes offline again so later games stay local. Example: four games with pushed 2 sync
            // games 0 and 1, then store games 2 and 3 unpushed.
            if (i == pushed) {
                f->online(true);
                await(f->games().syncPending());
                f->online(false);
            }
            ids << f->store(games[i]);
        }
        // With pushed equal to the list size, the loop never meets i == pushed, so the sync of
        // every game runs here instead.
        if (pushed == games.size()) {
            f->online(true);
            await(f->games().syncPending());
            f->online(false);
        }
        return ids;
    }

    QList<qint64> localIds()
    {
        QList<qint64> out;
        // Reads the ids straight from the games table in id order, bypassing the provider, so
        // assertions see what the database really holds.
        for (const QVariantMap &r : await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
                 return sql::select(db, QStringLiteral("SELECT id FROM games ORDER BY id"));
             })))
            out << r.value("id").toLongLong();
        return out;
    }

    // Counts the games the standIn back-end returns for the account's token at
    // ApiConstants::allGames.
    int gamesOnStandIn() { return int(f->auth.standIn.get(ApiConstants::allGames, f->account.token).list().size()); }

    std::optional<qint64> serverIdOf(qint64 localId)
    {
        // Empty when the provider's list has no game with this local id. The tests use a value as
        // proof that the game was pushed.
        for (const GameModel &g : f->games().games())
            if (g.id == localId) return g.serverId;
        return std::nullopt;
    }

    void tapBin(int shownRow)
    {
        // Column 1 of the row's action rectangles holds the bin. The click lands at its centre,
        // and QTRY_VERIFY waits for the dialog to open.
        QTest::mouseClick(tab->rowsView()->viewport(), Qt::LeftButton, {}, tab->actionRect(shownRow, 1).center());
        QTRY_VERIFY(f->dialog());
    }

    QString dialogText() const
    {
        QLabel *l = f->dialog()->content()->findChild<QLabel *>("noticeText");
        // An empty string when the dialog has no noticeText label, so a text comparison fails
        // instead of dereferencing null.
        return l ? l->text() : QString();
    }

    void press(const char *button)
    {
        auto *b = f->dialog()->content()->findChild<QPushButton *>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Confirms the open delete dialog and waits for the deletion to end.
    void confirmAndWait()
    {
        // The spy is armed before the click, so an emission that happens during the click is still
        // caught. isEmpty is checked first, because wait() only returns on a new emission.
        QSignalSpy ended(tab, &GameHistoryTab::deletionEnded);
        press("confirmDelete");
        QVERIFY(!ended.isEmpty() || ended.wait(20000));
    }

    static GameModel ended(const QString &start, std::optional<qint64> ticket = std::nullopt, double price = 100)
    {
        QString end = start;
        // Replaces the two hour characters at index 11 with the hour plus one. Example:
        // "2025-03-07 09:00:00" becomes the end "2025-03-07 10:00:00", a one-hour game on table 1.
        end.replace(11, 2, QString::number(start.mid(11, 2).toInt() + 1).rightJustified(2, '0'));
        return storedGame(1, start, end, price, ticket);
    }

private slots:
    void init()
    {
        f = std::make_unique<TabFixture>();
        knownOnTheBackEnd(f->account.userId, {1}); // the games' table, so that they can be pushed
        // Fixed for the whole test, so every game dated 2025-03-07 falls on the clock's day.
        Clock::setFixed(kNoon);
    }
    void cleanup()
    {
        // Runs before f.reset() because it reads the fixture. It undoes the redirect to
        // DroppingServer, so the next test talks to the standIn server again.
        ApiConstants::setServerRootForTests(f->auth.standIn.server->rootUrl());
        f.reset();
        tab = nullptr;
    }

    void runningGameIsRefused()
    {
        // No end and no price make this a running game, which gets the GameStillRunning dialog
        // instead of the delete confirmation.
        f->store(storedGame(1, "2025-03-07 09:00:00", std::nullopt, std::nullopt));
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 1);
        tapBin(0);
        QCOMPARE(f->dialog()->content()->objectName(), "GameStillRunning");
        QCOMPARE(dialogText(),
                 "This game is currently active on the table. Stop the game first, then you can delete it from history.");
        press("gotIt");
        QTRY_VERIFY(!f->dialog());
        QCOMPARE(localIds().size(), 1);
        QCOMPARE(tab->model().rowCount(), 1);
    }

    void cancelOrBarrierDeleteNothing_data()
    {
        QTest::addColumn<bool>("barrier");
        QTest::newRow("cancel") << false;
        QTest::newRow("tap outside") << true;
    }
    void cancelOrBarrierDeleteNothing()
    {
        QFETCH(bool, barrier);
        f->store(ended("2025-03-07 09:00:00"));
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 1);
        tapBin(0);
        QCOMPARE(dialogText(), "Delete \"Century\" session?\nThis action cannot be undone.");
        // A click at (5, 5) of the dialog widget lands on the barrier outside its content, which
        // closes it without deleting.
        if (barrier) QTest::mouseClick(f->dialog(), Qt::LeftButton, {}, QPoint(5, 5));
        else press("cancelDelete");
        QTRY_VERIFY(!f->dialog());
        // A short wait gives any late deletion time to happen before the database is counted.
        QTest::qWait(50);
        QCOMPARE(localIds().size(), 1);
        QCOMPARE(f->messageText(), QString());
    }

    // Never pushed: deleted here only, also offline, without a message.
    void localGameGoesOffline()
    {
        // Neither game is ever synced, and the fixture stays offline for the whole test.
        f->store(ended("2025-03-07 09:00:00"));
        f->store(ended("2025-03-07 10:00:00"));
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 2);
        tapBin(0);
        confirmAndWait();
        QTRY_COMPARE(tab->model().rowCount(), 1);
        QCOMPARE(localIds().size(), 1);
        QCOMPARE(f->messageText(), QString());
    }

    // Pushed, offline: the red bar and the banner; the game stays here and there.
    void pushedGameOfflineStays()
    {
        // pushed 1 of 1 means the single game is synced before the test goes back offline, so the
        // delete needs a back-end that cannot be reached.
        storeGames({ended("2025-03-07 09:00:00")}, 1);
        QCOMPARE(gamesOnStandIn(), 1);
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 1);
        QVERIFY(serverIdOf(localIds().first()));
        tapBin(0);
        confirmAndWait();
        QTRY_COMPARE(f->messageText(), "Delete failed (check internet)");
        QCOMPARE(localIds().size(), 1);
        QCOMPARE(gamesOnStandIn(), 1);
        // After the bar message, refreshNow must show the same text in a visible label of the tab;
        // the clearError button hides it.
        tab->refreshNow();
        QLabel *banner = nullptr;
        for (QLabel *l : tab->findChildren<QLabel *>())
            if (l->text() == "Delete failed (check internet)" && l->isVisibleTo(tab)) banner = l;
        QVERIFY(banner);
        QTest::mouseClick(tab->findChild<QAbstractButton *>("clearError"), Qt::LeftButton);
        QTRY_VERIFY(!banner->isVisibleTo(tab));
    }

    void pushedGameOnlineGoes()
    {
        storeGames({ended("2025-03-07 09:00:00"), ended("2025-03-07 10:00:00")}, 2);
        QCOMPARE(gamesOnStandIn(), 2);
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 2);
        // Going online only now means the back-end DELETE can succeed: the standIn count drops
        // from 2 to 1.
        f->online(true);
        tapBin(0);
        confirmAndWait();
        QTRY_COMPARE(tab->model().rowCount(), 1);
        QCOMPARE(gamesOnStandIn(), 1);
        QCOMPARE(f->messageText(), QString());
    }

    // A ticket row deletes its whole ticket: the pushed games first, then the local one.
    void ticketGoesWhole()
    {
        // Three games share ticket 42 and the first two are pushed. The list shows two rows: the
        // untagged 11:00 game and the grouped ticket, which is row 1.
        storeGames({ended("2025-03-07 08:00:00", 42), ended("2025-03-07 09:00:00", 42), ended("2025-03-07 10:00:00", 42),
                    ended("2025-03-07 11:00:00")},
                   2);
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 2);
        f->online(true);
        tapBin(1);
        // The dialog counts all three of the ticket's games, including the one that was never
        // pushed.
        QCOMPARE(dialogText(), "Delete ticket T#42 (3 sessions)?\nThis action cannot be undone.");
        confirmAndWait();
        QTRY_COMPARE(tab->model().rowCount(), 1);
        QCOMPARE(localIds().size(), 1);
        // Both pushed games are deleted on the back-end, and only the untagged game is left in the
        // database.
        QCOMPARE(gamesOnStandIn(), 0);
        QCOMPARE(f->messageText(), QString());
    }

    // Offline, a pushed ticket stays whole: its local game is not deleted either.
    void ticketOfflineStaysWhole()
    {
        // Offline, the pushed games cannot be deleted, so the ticket's unpushed third game is kept
        // too: 3 local games, 2 on the back-end.
        storeGames({ended("2025-03-07 08:00:00", 42), ended("2025-03-07 09:00:00", 42), ended("2025-03-07 10:00:00", 42)}, 2);
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 1);
        tapBin(0);
        confirmAndWait();
        QTRY_COMPARE(f->messageText(), "Delete failed (check internet)");
        QCOMPARE(localIds().size(), 3);
        QCOMPARE(gamesOnStandIn(), 2);
        QCOMPARE(tab->model().rowCount(), 1);
    }

    // The back-end refuses the second deletion: the first game is gone on both sides, the rest
    // stay, and the bar says what happened; the ticket's row and total show what is left.
    void ticketSecondDeletionRefused()
    {
        const QList<qint64> ids = storeGames(
            {ended("2025-03-07 08:00:00", 42), ended("2025-03-07 09:00:00", 42), ended("2025-03-07 10:00:00", 42)}, 2);
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 1);
        // List order is newest first: the second pushed game (ids[1]) is deleted first.
        const auto refused = serverIdOf(ids[0]);
        QVERIFY(refused);
        backend::Override o;
        o.status = 500;
        o.body = R"({"message":"refused"})";
        f->auth.standIn.server->setOverride("DELETE", QStringLiteral("/api/delete/%1").arg(*refused), o);
        f->online(true);
        tapBin(0);
        confirmAndWait();
        QTRY_COMPARE(f->messageText(),
                     "Deleted 1 of 3 sessions of T#42; the rest could not be deleted (check internet)");
        QCOMPARE(localIds(), QList<qint64>({ids[0], ids[2]}));
        QCOMPARE(gamesOnStandIn(), 1);
        QTRY_COMPARE(tab->model().rowCount(), 1);
        // The two remaining games of the ticket cost 100 each, so the row's total is 200.
        QCOMPARE(tab->total(), 200.0);
        tab->refreshNow();
        QVERIFY(!tab->findChild<QFrame *>("errorBanner")->isVisibleTo(tab)); // no "Delete failed" left
    }

    // This computer's database refuses the deletion: the text says what it said, never "check
    // internet". A game that never reached the back-end keeps the text in the banner with no
    // bar; a pushed one (gone on the back-end) shows it in the red bar too.
    void databaseFailureSaysSo_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::newRow("never pushed") << false;
        QTest::newRow("pushed") << true;
    }
    void databaseFailureSaysSo()
    {
        QFETCH(bool, pushed);
        storeGames({ended("2025-03-07 09:00:00")}, pushed ? 1 : 0);
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 1);
        if (pushed) f->online(true);
        auto refuse = [](QSqlDatabase &db) {
            // The trigger aborts every DELETE on games with its own message, so the provider's
            // local delete fails with that text.
            sql::exec(db, QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON games "
                                         "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        };
        await(DatabaseHelper::instance().run(refuse));
        tapBin(0);
        confirmAndWait();
        const std::optional<QString> error = f->games().error();
        QVERIFY(error && error->contains(QLatin1String("refused by the test")));
        QVERIFY(!error->contains(QLatin1String("internet")));
        QCOMPARE(localIds().size(), 1);
        QCOMPARE(tab->model().rowCount(), 1);
        tab->refreshNow();
        auto *banner = tab->findChild<QFrame *>("errorBanner");
        QVERIFY(banner && banner->isVisibleTo(tab));
        bool named = false;
        for (QLabel *l : banner->findChildren<QLabel *>()) named = named || l->text() == *error;
        QVERIFY(named);
        if (pushed) {
            // For a pushed game the back-end deletion has already succeeded, so the bar shows the
            // database error and the back-end lists no games.
            QTRY_COMPARE(f->messageText(), *error);
            QCOMPARE(gamesOnStandIn(), 0);
        } else {
            QCOMPARE(f->messageText(), QString());
        }
    }

    // The connection drops while the deletion is asked for: nothing goes.
    void connectionDroppedMidRequest()
    {
        storeGames({ended("2025-03-07 08:00:00", 42), ended("2025-03-07 09:00:00", 42)}, 2);
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 1);
        // DroppingServer lives only for this test. The root is redirected before going online, so
        // the DELETE reaches it.
        DroppingServer dropping;
        ApiConstants::setServerRootForTests(dropping.root());
        f->online(true);
        tapBin(0);
        confirmAndWait();
        QTRY_COMPARE(f->messageText(), "Delete failed (check internet)");
        QCOMPARE(localIds().size(), 2);
        // The root is switched back before the back-end is counted, so the count reflects what the
        // standIn server still holds.
        ApiConstants::setServerRootForTests(f->auth.standIn.server->rootUrl());
        QCOMPARE(gamesOnStandIn(), 2);
    }

    // A slow deletion while a pull of the games runs: the deleted game does not come back.
    void slowDeletionDuringPull()
    {
        const QList<qint64> ids = storeGames({ended("2025-03-07 08:00:00"), ended("2025-03-07 09:00:00")}, 2);
        QVERIFY(showTab());
        QTRY_COMPARE(tab->model().rowCount(), 2);
        const auto server = serverIdOf(ids[1]);
        QVERIFY(server);
        backend::Override slow;
        slow.routeReply = true;
        // The DELETE for ids[1] is answered only after 600 ms, leaving time for a pull to run
        // alongside it.
        slow.delayMs = 600;
        f->auth.standIn.server->setOverride("DELETE", QStringLiteral("/api/delete/%1").arg(*server), slow);
        f->online(true);
        tapBin(0);
        QSignalSpy ended(tab, &GameHistoryTab::deletionEnded);
        press("confirmDelete");
        // The 100 ms wait lets the slow DELETE start before loadGames begins.
        QTest::qWait(100);
        auto pull = f->games().loadGames();
        QVERIFY(!ended.isEmpty() || ended.wait(20000));
        // Waits for the pull that overlapped the deletion, then runs a second pull. The deleted
        // game must be absent after both.
        await(std::move(pull));
        await(f->games().loadGames());
        QCOMPARE(localIds(), QList<qint64>({ids[0]}));
        QCOMPARE(gamesOnStandIn(), 1);
        QTRY_COMPARE(tab->model().rowCount(), 1);
    }
};

// Registers the class with the test registry. The moc include is needed because the Q_OBJECT
// classes are declared in this .cpp file.
DK_REGISTER_TEST(HistoryDeletion)
#include "tst_history_delete.moc"
