/*
 * Tests how the main shell guards the window through the fixture's fake window manager, and how
 * the Qt window manager turns a real widget's close attempts and state changes into events.
 * WindowGuardTest signs in, starts the root, waits for the shell and, for some rows, starts a
 * game. It then clears the recorded calls, emits one window event and compares the calls, the
 * window's state and the shell's message. QtWindowManagerTest registers itself as the listener and
 * collects the event names, cleared before each test, then waits for the expected name to appear.
 */
#include "support/test_registry.h"

#include "frame_fixture.h"

#include "core/routes/app_routes.h"
#include "core/window/qt_window_manager.h"

#include <QCloseEvent>

using namespace dk;
using namespace dk::test;

// The main shell's guard of the window, through the fake window manager.
class WindowGuardTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<FrameFixture> fx;

    MainShell *openShell(bool game)
    {
        fx->signedIn();
        if (!fx->startRoot()) return nullptr;
        MainShell *shell = fx->waitForShell();
        if (game) fx->startGame();
        // Cleared after start-up, so each comparison sees only the calls the emitted event caused.
        fx->wm.calls.clear();
        return shell;
    }

private slots:
    void init() { fx = std::make_unique<FrameFixture>(); }
    void cleanup() { fx.reset(); }

    void close_data()
    {
        QTest::addColumn<bool>("game");
        QTest::newRow("a game running") << true;
        QTest::newRow("no game") << false;
    }
    void close()
    {
        QFETCH(bool, game);
        QVERIFY(openShell(game));
        // Close prevention is on whether or not a game runs, and the close event decides. With no
        // game the window is destroyed and no message is shown. With a game it stays and the
        // blocked message appears.
        QVERIFY(fx->wm.isPreventClose());
        fx->wm.emitEvent(WindowManager::kClose);
        QCOMPARE(fx->wm.destroyed, !game);
        QCOMPARE(fx->messageText(), game ? MainShell::kCloseBlocked : QString());
    }

    void minimise_data()
    {
        QTest::addColumn<bool>("game");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        // By name first (show, restore, focus), then the minimise handler (restore, focus).
        QTest::newRow("a game running") << true
                                        << QStringList{"show", "restore", "focus", "restore", "focus"}
                                        << MainShell::kMinimizeBlocked;
        QTest::newRow("no game") << false << QStringList() << QString();
    }
    void minimise()
    {
        QFETCH(bool, game);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        QVERIFY(openShell(game));
        // Marked minimised before the event, so the check afterwards shows whether the shell
        // brought it back. With a game it ends not minimised; with none it stays minimised and no
        // calls are made.
        fx->wm.minimized = true;
        fx->wm.emitEvent(WindowManager::kMinimize);
        QCOMPARE(fx->wm.calls, calls);
        QCOMPARE(fx->wm.minimized, !game);
        QCOMPARE(fx->messageText(), message);
    }

    void hideAndBlurWhileAGameRuns()
    {
        QVERIFY(openShell(true));
        fx->wm.emitEvent(WindowManager::kHide);
        // While a game runs, a hide brings the window fully back (show, restore, focus), while a
        // blur only takes focus back. Neither shows a message.
        QCOMPARE(fx->wm.calls, (QStringList{"show", "restore", "focus"}));
        fx->wm.calls.clear();
        fx->wm.emitEvent(WindowManager::kBlur);
        QCOMPARE(fx->wm.calls, QStringList{"focus"});
        QVERIFY(fx->messageText().isEmpty());
    }

    void withoutAShellTheWindowIsNotGuarded()
    {
        // Starting the root without signing in gives no shell, so there is no close prevention and
        // no listener. A close event then makes no calls at all.
        QVERIFY(fx->startRoot());
        QVERIFY(!fx->wm.isPreventClose());
        QCOMPARE(fx->wm.listenerCount(), 0);
        fx->wm.emitEvent(WindowManager::kClose);
        QVERIFY(fx->wm.calls.isEmpty());
    }
};

// The Qt window manager over a real window.
class QtWindowManagerTest : public QObject, public WindowListener
{
    Q_OBJECT
    QStringList events;

public:
    void onWindowEvent(const QString &name) override { events << name; }

private slots:
    void init() { events.clear(); }

    void closePrevention()
    {
        QWidget window;
        window.resize(400, 300);
        QtWindowManager wm(&window);
        wm.ensureInitialized();
        wm.addListener(this);
        bool ready = false;
        wm.waitUntilReadyToShow({}, [&] {
            wm.show();
            wm.setMinimumSize({320, 240});
            ready = true;
        });
        // The callback must already have run when waitUntilReadyToShow returns, since the check
        // follows at once.
        QVERIFY(ready);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.minimumSize(), QSize(320, 240));

        // With prevention on, close() returns false and the window stays visible, yet listeners
        // still get the close event. With it off the window closes and the event is sent as well.
        wm.setPreventClose(true);
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QTRY_VERIFY(events.contains(WindowManager::kClose));

        events.clear();
        wm.setPreventClose(false);
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        QTRY_VERIFY(events.contains(WindowManager::kClose));
        wm.removeListener(this);
    }

    void stateChangesBecomeEvents()
    {
        QWidget window;
        QtWindowManager wm(&window);
        wm.ensureInitialized();
        wm.addListener(this);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Minimised through the widget's own state rather than the manager, so the event can only
        // come from the manager watching state changes. restore() then yields the restore event
        // and clears the minimised state.
        window.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(events.contains(WindowManager::kMinimize));
        wm.restore();
        QTRY_VERIFY(events.contains(WindowManager::kRestore));
        QVERIFY(!wm.isMinimized());
        wm.removeListener(this);
    }
};

DK_REGISTER_TEST(WindowGuardTest)
DK_REGISTER_TEST(QtWindowManagerTest)
#include "tst_window_guard.moc"
