/*
 * Checks the monitoring screen's key actions without the screen itself. In init, each test gets a
 * fresh offline records fixture, new providers and a dialog window. actions() builds
 * MonitoringKeyActions whose screen hooks only record into screenCalls; the tests then inspect the
 * topmost modal, the message bar, the game provider's start, stop and member triggers and the
 * captured log. choices runs F1, F2 and Ctrl+H over varying numbers and states of tables; the
 * other tests click a chosen tile, cancel, call actions that need a running table, probe tile hit
 * areas and keyboard scrolling, select a price and walk the sync control's labels. cleanup
 * releases the window before the providers and the fixture.
 */
#include "billing_test_support.h"
#include "games/games_fixture.h"
#include "records/records_fixture.h"
#include "support/test_registry.h"
#include "support/wait.h"

#include "app/app_providers.h"
#include "provider/game_provider.h"
#include "provider/table_provider.h"
#include "screens/monitoring/monitoring_bars.h"
#include "screens/monitoring/monitoring_key_actions.h"
#include "screens/monitoring/select_table_dialog.h"
#include "shared/widgets/message_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace dk;
using namespace dk::test;

class MonitoringKeysTest : public QObject
{
    Q_OBJECT
    RecordsFixture fx;
    // Recreated in every init and destroyed in cleanup after the window, so each test row starts
    // from fresh providers.
    std::unique_ptr<AppProviders> providers;
    // Holds the modal routes and the message bar that the helpers and checks reach through
    // ModalHost::top and MessageBarHost::of.
    std::unique_ptr<QWidget> window;
    // Records the stubbed screen callbacks in call order and is cleared in init; tests compare it
    // with the exact expected list.
    QStringList screenCalls;

    GameProvider &games() { return providers->games(); }

    // Tables are added one at a time and each add is awaited, so they are created in order; the
    // checks rely on Table i getting id i, as in the expected "history Table 2 2".
    void addTables(int n)
    {
        for (int i = 1; i <= n; ++i) await(providers->tables().addTable({QStringLiteral("Table %1").arg(i), std::nullopt}));
    }
    // A created game on that table id makes the table count as running for the key actions.
    void run(qint64 table)
    {
        await(games().createGame(newGame(table)));
    }

    // The screen hooks only record their calls; pickMember also records and then yields member 42,
    // the id aChosenTableRunsTheAction expects on the game after a member is added.
    MonitoringKeyActions actions()
    {
        MonitoringKeyActions::Screen s;
        s.openDashboard = [this] { screenCalls << "dashboard"; };
        s.newTable = [this] { screenCalls << "new table"; };
        s.addProduct = [this](qint64 id) { screenCalls << QStringLiteral("product %1").arg(id); };
        s.pickMember = [this](qint64 id) -> QCoro::Task<std::optional<qint64>> {
            screenCalls << QStringLiteral("member picker %1").arg(id);
            co_return 42;
        };
        s.showHistory = [this](const QString &name, qint64 id) { screenCalls << QStringLiteral("history %1 %2").arg(name).arg(id); };
        return MonitoringKeyActions(window.get(), s);
    }

    // Names of the table tiles in the topmost modal, in findChildren order; the list is empty when
    // no modal is open, which is what rows expecting no choice compare against.
    QStringList offered()
    {
        ModalRoute *r = ModalHost::top(window.get());
        if (!r) return {};
        QStringList names;
        for (auto *t : r->content()->findChildren<TableSelectTile *>()) names << t->text();
        return names;
    }

    // The first label text of the topmost modal is taken as its title; it is an empty string both
    // with no modal and with no label, so "" in a data row means no choice was shown.
    QString titleShown()
    {
        ModalRoute *r = ModalHost::top(window.get());
        return r ? labelTexts(r->content()).value(0) : QString();
    }

private slots:
    // Each test runs offline, with new providers made current before the window is built; games
    // are loaded up front so the counts start from the loaded state.
    void init()
    {
        fx.start();
        fx.setOnline(false);
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
        window = dialogWindow();
        QVERIFY(window);
        screenCalls.clear();
        await(games().loadGames());
    }
    void cleanup()
    {
        // The window goes first and deferred deletes are flushed, so widgets queued with
        // deleteLater are destroyed while the providers still exist.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        providers.reset();
        fx.stop();
    }

    // F1, F2 and Ctrl+H with 0, 1 and 2 tables, some running.
    void choices_data()
    {
        QTest::addColumn<int>("tables");
        QTest::addColumn<QList<qint64>>("running");
        QTest::addColumn<int>("key"); // 0 F1, 1 F2, 2 Ctrl+H
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<qint64>>("startTrigger");
        using L = QList<qint64>;
        const std::optional<qint64> none;
        // With no tables, F1 gives the same message as when every table runs, since there is no
        // idle table to start.
        QTest::newRow("F1, no tables") << 0 << L{} << 0 << "" << QStringList{} << "All tables are already running." << none;
        // A single idle table is started directly with no choice shown, so startTrigger becomes
        // table 1.
        QTest::newRow("F1, one idle table starts it") << 1 << L{} << 0 << "" << QStringList{} << "" << std::optional<qint64>(1);
        QTest::newRow("F1, all running") << 2 << L{1, 2} << 0 << "" << QStringList{} << "All tables are already running." << none;
        QTest::newRow("F1, two idle asks") << 2 << L{} << 0 << "Start Game" << QStringList{"Table 1", "Table 2"} << "" << none;
        // Only idle tables are offered: with table 2 of three running, tables 1 and 3 remain.
        QTest::newRow("F1, idle ones only") << 3 << L{2} << 0 << "Start Game" << QStringList{"Table 1", "Table 3"} << "" << none;
        // F2 with nothing running shows no message; the row instead expects the log line "No
        // active games".
        QTest::newRow("F2, none running: no message") << 2 << L{} << 1 << "" << QStringList{} << "" << none;
        // Unlike F1, F2 still shows the choice for a single running table.
        QTest::newRow("F2, one running still asks") << 2 << L{2} << 1 << "End Game" << QStringList{"Table 2"} << "" << none;
        QTest::newRow("F2, two running") << 2 << L{1, 2} << 1 << "End Game" << QStringList{"Table 1", "Table 2"} << "" << none;
        // Ctrl+H offers every table, idle or running, and warns only when there are none.
        QTest::newRow("Ctrl+H, no tables") << 0 << L{} << 2 << "" << QStringList{} << "No tables available" << none;
        QTest::newRow("Ctrl+H, one table") << 1 << L{} << 2 << "Session History" << QStringList{"Table 1"} << "" << none;
        QTest::newRow("Ctrl+H, idle and running") << 2 << L{1} << 2 << "Session History" << QStringList{"Table 1", "Table 2"} << "" << none;
    }
    void choices()
    {
        QFETCH(int, tables);
        QFETCH(QList<qint64>, running);
        QFETCH(int, key);
        QFETCH(QString, title);
        QFETCH(QStringList, offered);
        QFETCH(QString, message);
        QFETCH(std::optional<qint64>, startTrigger);
        addTables(tables);
        for (qint64 t : running) run(t);
        // Capture starts before the action, so any line the action writes is recorded.
        LogCapture log;
        MonitoringKeyActions a = actions();
        if (key == 0) a.startGame();
        if (key == 1) a.endGame();
        if (key == 2) a.openHistory();
        QCOMPARE(titleShown(), title);
        QCOMPARE(this->offered(), offered);
        QCOMPARE(MessageBarHost::of(window.get())->currentText(), message);
        QCOMPARE(games().startTrigger(), startTrigger);
        if (key == 1 && running.isEmpty()) QCOMPARE(log.lines, QStringList{"No active games"});
        // Cleared so that a message left by this row cannot leak into a later check.
        MessageBarHost::of(window.get())->clear();
    }

    void aChosenTableRunsTheAction()
    {
        addTables(2);
        run(2);
        MonitoringKeyActions a = actions();
        a.endGame();
        // Only table 2 runs, so the single tile is table 2; clicking it stops that table and
        // closes the choice.
        QTest::mouseClick(ModalHost::top(window.get())->content()->findChildren<TableSelectTile *>().first(), Qt::LeftButton);
        QCOMPARE(games().stopTrigger(), std::optional<qint64>(2));
        QVERIFY(!ModalHost::top(window.get()));

        a.openHistory();
        // History offers both tables, and at(1) is Table 2, id 2.
        QTest::mouseClick(ModalHost::top(window.get())->content()->findChildren<TableSelectTile *>().at(1), Qt::LeftButton);
        QCOMPARE(screenCalls, QStringList{"history Table 2 2"});

        a.addMember();
        QTest::mouseClick(ModalHost::top(window.get())->content()->findChildren<TableSelectTile *>().first(), Qt::LeftButton);
        // The member picker hook is a coroutine, so the assignment is waited for with QTRY_COMPARE
        // before the member list is read.
        QTRY_COMPARE(games().assignMemberTable(), std::optional<qint64>(2));
        QCOMPARE(games().assignMemberId(), std::optional<qint64>(42));
        QCOMPARE(games().games().first().memberIdsList(), QList<qint64>{42});
    }

    void cancelRunsNothing()
    {
        addTables(2);
        MonitoringKeyActions a = actions();
        a.startGame();
        // The cancel button is found by its object name; the barrier tap below is the second way
        // out, and neither starts a game.
        QTest::mouseClick(ModalHost::top(window.get())->content()->findChild<QPushButton *>("selectTableCancel"), Qt::LeftButton);
        QVERIFY(!ModalHost::top(window.get()));
        a.startGame();
        ModalHost::top(window.get())->barrierTapped();
        // Deferred deletes are flushed so the closed route is gone before the trigger is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!games().startTrigger());
    }

    void productAndMemberNeedARunningTable()
    {
        // With one idle table, adding a product or a member shows a message and opens no choice.
        addTables(1);
        MonitoringKeyActions a = actions();
        a.addProduct();
        QCOMPARE(MessageBarHost::of(window.get())->currentText(), QString("No active games running"));
        MessageBarHost::of(window.get())->clear();
        a.addMember();
        QCOMPARE(MessageBarHost::of(window.get())->currentText(), QString("No active games running"));
        QVERIFY(!ModalHost::top(window.get()));
    }

    // Every tile of the table choice keeps its own height and hit area, however many tables
    // and however low the window: the list scrolls (wheel, arrows, Tab) and Enter picks the
    // focused tile, which shows the focus ring.
    void tableChoiceTilesKeepTheirHitArea_data()
    {
        QTest::addColumn<int>("tables");
        QTest::addColumn<QSize>("size");
        for (int n : {3, 40}) {
            QTest::addRow("%d tables, 1366 x 768", n) << n << QSize(1366, 768);
            QTest::addRow("%d tables, 800 x 600", n) << n << QSize(800, 600);
        }
    }
    void tableChoiceTilesKeepTheirHitArea()
    {
        QFETCH(int, tables);
        QFETCH(QSize, size);
        // The window is sized before the tables are added and the choice opens, so the choice lays
        // out for this size.
        window->resize(size);
        addTables(tables);
        MonitoringKeyActions a = actions();
        a.openHistory();
        ModalRoute *route = ModalHost::top(window.get());
        QVERIFY(route);
        // Lets the modal lay out before its geometry is read.
        QCoreApplication::processEvents();
        QVERIFY(window->rect().contains(route->content()->geometry()));
        const QList<TableSelectTile *> tiles = route->content()->findChildren<TableSelectTile *>();
        QCOMPARE(tiles.size(), qsizetype(tables));
        // May be null when the list needs no scrolling; the visibility check at the end then falls
        // back to the window.
        auto *area = route->content()->findChild<QScrollArea *>();
        for (TableSelectTile *tile : tiles) {
            QCOMPARE(tile->height(), 44);
            // Zero margins scroll just enough for the tile to be fully in view before it is
            // probed.
            if (area) area->ensureWidgetVisible(tile, 0, 0);
            QCoreApplication::processEvents();
            // Points near the top, the middle and the bottom of a 44-pixel tile must resolve to
            // the tile itself, so no other widget covers any part of its hit area.
            for (int y : {1, 22, 42}) {
                const QPoint at = tile->mapTo(window.get(), QPoint(tile->width() / 2, y));
                QVERIFY2(window->childAt(at) == tile, qPrintable(QStringLiteral("%1 at y %2").arg(tile->text()).arg(y)));
            }
        }
        // The keyboard: the first tile has the focus (and its ring), Down goes through the
        // list keeping the focused tile in view, Enter picks it.
        QCOMPARE(QApplication::focusWidget(), tiles.first());
        // The focused look is grabbed so the next check can show that the ring leaves the first
        // tile when focus moves.
        const QImage focused = tiles.first()->grab().toImage();
        QTest::keyClick(tiles.first(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), tiles[1]);
        QVERIFY(tiles.first()->grab().toImage() != focused);
        // With 3 tables this loop runs once and with 40 tables it runs 38 times, leaving focus on
        // the last tile.
        for (int i = 2; i < tables; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        TableSelectTile *last = tiles.last();
        QCOMPARE(QApplication::focusWidget(), last);
        // The last tile's rect is mapped into the viewport and must lie inside it, which shows the
        // scroll followed the focus.
        const QRect shown(last->mapTo(area ? area->viewport() : window.get(), QPoint(0, 0)), last->size());
        QVERIFY((area ? area->viewport()->rect() : window->rect()).contains(shown));
        QTest::keyClick(last, Qt::Key_Return);
        // Return on the last tile opens history for it, for example "history Table 40 40".
        QCOMPARE(screenCalls, QStringList{QStringLiteral("history Table %1 %1").arg(tables)});
        QVERIFY(!ModalHost::top(window.get()));
    }

    void selectPriceOnlyWritesALine()
    {
        LogCapture log;
        // A static call with no window: picking a price only writes the log line.
        MonitoringKeyActions::selectPrice(4);
        QCOMPARE(log.lines, QStringList{"Selected price: 4"});
    }

    void syncStates()
    {
        SyncControl desktop(games(), false);
        // The second argument selects the narrow variant, whose labels are shorter than the
        // desktop ones.
        SyncControl narrow(games(), true);
        QCOMPARE(desktop.label(), QString("Synced"));
        QCOMPARE(narrow.label(), QString("✓"));
        QVERIFY(!desktop.isAmber());
        addTables(1);
        // Five games on table 1 are waiting to sync, so both labels show the count 5 and both
        // controls turn amber.
        for (int i = 0; i < 5; ++i) await(games().createGame(newGame(1)));
        QCOMPARE(desktop.label(), QString("Sync (5)"));
        QCOMPARE(narrow.label(), QString("5"));
        QVERIFY(desktop.isAmber() && narrow.isAmber());
        // The end-game route is slowed and the fixture goes online, so the syncing state can still
        // be observed right after the click.
        fx.slowRoute("POST", "/api/gameend/1", 400);
        fx.setOnline(true);
        QTest::mouseClick(&desktop, Qt::LeftButton);
        QVERIFY(games().isSyncing());
        QCOMPARE(desktop.label(), QString("Syncing..."));
        QCOMPARE(narrow.label(), QString("Syncing"));
        QVERIFY(desktop.isAmber());
        QVERIFY(!desktop.isEnabled()); // no taps while it runs
        // Waits up to 15 seconds for the push to finish; the label then returns to Synced.
        QTRY_VERIFY_WITH_TIMEOUT(!games().isSyncing(), 15000);
        QCOMPARE(desktop.label(), QString("Synced"));
    }
};
DK_REGISTER_TEST(MonitoringKeysTest)

#include "tst_monitoring_keys.moc"
