/*
 * Drives the whole application root in a real shown window and checks start-up, the PIN gate, the
 * single main shell, expired sessions and the dashboard frame. Each test gets a new FrameFixture
 * from init() and loses it in cleanup(), so the root, the window and the fixture's auth recordings
 * never carry over between tests. Most checks read the Navigator's page stack (depth, route of the
 * top page) and the requests the fixture's auth side recorded. Those counts stand in for what the
 * screens must have loaded.
 */
#include "support/test_registry.h"

#include "frame_fixture.h"
#include "shared/widgets/calendar_picker.h"
#include "shared/widgets/checkbox_custom.h"
#include "shared/widgets/modal_host.h"
#include "screens/shell/app_update_dialog.h"

#include "core/routes/app_routes.h"
#include "provider/auth_provider.h"
#include "provider/table_provider.h"
#include "screens/auth/login_screen.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/buttons/filled_button.h"
#include "core/sync/sync_service.h"
#include "screens/dashboard/tab_place.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/table_tiles.h"
#include "shared/widgets/monitoring/table_card.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace dk;
using namespace dk::test;

// The root's first page, the start-up PIN gate, the one main shell and the redirect on an
// expired session.
class AppRootTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<FrameFixture> fx;

    // Counts recorded requests to /api/user-data, which shows whether a shell has fetched the
    // club's data. The cast to int lets QCOMPARE match it against int literals, since QCOMPARE
    // needs both sides of the same type.
    int userDataRequests() const { return int(fx->auth.requestsTo(QStringLiteral("/api/user-data")).size()); }

private slots:
    // Runs before each test function and before each data row, so the fixture's constructor resets
    // the update check and sets connectivity offline every time.
    void init() { fx = std::make_unique<FrameFixture>(); }
    // Destroying the fixture closes the window and flushes deferred deletes before the next test
    // starts.
    void cleanup() { fx.reset(); }

    void withoutSessionTheWelcomeScreenComesFirst()
    {
        QVERIFY(fx->startRoot());
        QCOMPARE(fx->nav()->depth(), 1);
        QCOMPARE(fx->nav()->routeOf(fx->top()), AppRoutes::kWelcome);
        // The wait gives any queued redirect or fetch time to run, so the repeated checks show
        // that none happens without a session.
        QTest::qWait(100);
        QCOMPARE(fx->nav()->depth(), 1);
        QCOMPARE(userDataRequests(), 0);
        QVERIFY(!fx->shell());
        QCOMPARE(fx->window->windowTitle(), QStringLiteral("Dorvel Kaspin"));
    }

    // The date fields open the calendar of the controls while the root lives.
    void theRootInstallsTheCalendar()
    {
        QVERIFY(fx->startRoot());
        // instance() yields a reference; taking its address and casting gives null unless the root
        // installed a CalendarPicker.
        QVERIFY(dynamic_cast<CalendarPicker *>(&DatePicker::instance()));
    }

    // Both rows leave the gate open: a stored PIN with the lock off, or the lock on with nothing
    // stored to check against.
    void noPinScreenWhenTheGateIsOpen_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<bool>("withPin");
        QTest::newRow("lock off, PIN stored") << false << true;
        QTest::newRow("lock on, no PIN") << true << false;
    }
    void noPinScreenWhenTheGateIsOpen()
    {
        QFETCH(bool, lock);
        QFETCH(bool, withPin);
        fx->signedIn(withPin ? std::optional<QString>(QStringLiteral("1234")) : std::nullopt, lock);
        QVERIFY(fx->startRoot());
        MainShell *shell = fx->waitForShell();
        // An open gate goes straight to the dashboard page of the shell, with the shell as the
        // only page.
        QCOMPARE(shell->index(), MainShell::kDashboardIndex);
        QCOMPARE(fx->nav()->depth(), 1);
        // The root's fetch once a shell is shown, and the first loads of the Overview and
        // Club Settings tabs.
        QTRY_COMPARE(userDataRequests(), 3);
    }

    void theLockedDashboardWaitsForTheRightPin()
    {
        fx->signedIn(QStringLiteral("4821"), true);
        QVERIFY(fx->startRoot());
        QTRY_VERIFY(fx->pinScreen());
        // Nothing of the dashboard exists behind the PIN screen.
        QCOMPARE(fx->nav()->depth(), 2);
        QVERIFY(fx->root->findChildren<DashboardScreen *>().isEmpty());
        QVERIFY(fx->root->findChildren<MainShell *>().isEmpty());
        QCOMPARE(userDataRequests(), 0);

        // enterPin clicks one key per digit; a wrong four-digit PIN must set the error text and
        // still build nothing behind the screen.
        fx->enterPin(QStringLiteral("1111"));
        QTRY_COMPARE(fx->pinScreen()->errorText(), std::optional<QString>(PinVerificationScreen::kIncorrectPin));
        QVERIFY(fx->root->findChildren<DashboardScreen *>().isEmpty());

        // With the right PIN the shell replaces every page, so the depth drops back to 1.
        fx->enterPin(QStringLiteral("4821"));
        MainShell *shell = fx->waitForShell();
        QCOMPARE(shell->index(), MainShell::kDashboardIndex);
        QCOMPARE(fx->nav()->depth(), 1);
        QVERIFY(shell->dashboard()->isVisible());
        // The root's fetch once a shell is shown, and the first loads of the Overview and
        // Club Settings tabs.
        QTRY_COMPARE(userDataRequests(), 3);
    }

    void backToMonitoringShowsTheMonitoringScreen()
    {
        fx->signedIn(QStringLiteral("4821"), true);
        QVERIFY(fx->startRoot());
        QTRY_VERIFY(fx->pinScreen());
        // Back skips the PIN check and opens the shell on its monitoring page instead.
        QTest::mouseClick(fx->pinScreen()->backButton(), Qt::LeftButton);
        MainShell *shell = fx->waitForShell();
        QCOMPARE(shell->index(), MainShell::kMonitoringIndex);
        QCOMPARE(fx->nav()->depth(), 1);
        QVERIFY(shell->monitoring()->isVisible());
        // Built underneath, but hidden.
        QVERIFY(shell->dashboard());
        QVERIFY(!shell->dashboard()->isVisible());
    }

    // A shell opened on the monitoring screen shows the operator's cards first; the dashboard
    // is built behind them once they have settled (or at once when it is asked for).
    void theDashboardFollowsTheMonitoringScreen_data()
    {
        // Rows: nothing to show, one running game on a table, and an early switch to the dashboard
        // while the cards are still settling.
        QTest::addColumn<bool>("runningGame");
        QTest::addColumn<bool>("askedAtOnce");
        QTest::newRow("no tables") << false << false;
        QTest::newRow("a game left running") << true << false;
        QTest::newRow("the dashboard asked for at once") << true << true;
    }

    void theDashboardFollowsTheMonitoringScreen()
    {
        QFETCH(bool, runningGame);
        QFETCH(bool, askedAtOnce);
        QVERIFY(fx->startRoot());
        if (runningGame) {
            // The table must get id 1 because startGame() hard-codes tableId 1.
            const auto table = await(AppProviders::current()->tables().addTable(NewTable{QStringLiteral("Table 1"), std::nullopt}));
            QVERIFY(table && table->id == 1);
            fx->startGame(); // on table 1
        }
        // Pushed onto whatever page is on top, without signing in; right after opening, the
        // dashboard must not exist yet.
        MainShell *shell = MainShell::open(fx->top(), MainShell::kMonitoringIndex, {}, MainShell::Placement::Push);
        QVERIFY(shell && shell->isVisible());
        QVERIFY(!shell->findChild<DashboardScreen *>());
        MonitoringScreen *monitoring = shell->monitoring();
        bool dashboardAtSettling = false;
        // Records, at the moment settled fires, whether the dashboard had already been built. The
        // lambda captures locals by reference, which holds because the test waits for settling
        // below.
        connect(monitoring, &MonitoringScreen::settled, this,
                [&] { dashboardAtSettling = shell->findChild<DashboardScreen *>() != nullptr; });
        if (askedAtOnce) {
            // Switching builds the dashboard synchronously, so it exists before the monitoring
            // screen settles.
            shell->switchTo(MainShell::kDashboardIndex);
            QVERIFY(shell->findChild<DashboardScreen *>());
        }
        QTRY_VERIFY(monitoring->isSettled());
        // The dashboard exists at settling only in the row that asked for it; otherwise it is
        // built afterwards.
        QCOMPARE(dashboardAtSettling, askedAtOnce);
        QTRY_VERIFY(shell->findChild<DashboardScreen *>());
        // cards().value(0) is table 1's card, which must show the game started above.
        if (runningGame) QVERIFY(monitoring->tiles()->cards().value(0)->showsRunningFace());
        // Both screens in their places, the one asked for shown.
        auto *stack = shell->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
        // Direct children only, so a stack nested inside either screen is not picked up.
        QVERIFY(stack);
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->indexOf(shell->dashboard()), int(MainShell::kDashboardIndex));
        QCOMPARE(stack->indexOf(monitoring), int(MainShell::kMonitoringIndex));
        const int shown = askedAtOnce ? MainShell::kDashboardIndex : MainShell::kMonitoringIndex;
        QCOMPARE(shell->index(), shown);
        QCOMPARE(stack->currentIndex(), shown);
        // Exactly one DashboardScreen shows that the early switch did not lead to a second one
        // being built after settling.
        QCOMPARE(shell->findChildren<DashboardScreen *>().size(), 1);
    }

    void aPinThatCannotBeReadKeepsTheGateShut()
    {
        fx->signedIn(QStringLiteral("4821"), true);
        // Dropping the users table after the PIN is saved leaves the PIN unreadable at start-up.
        // The root must then keep showing the PIN screen and open no shell.
        auto drop = [](QSqlDatabase &db) { sql::exec(db, QStringLiteral("DROP TABLE users")); };
        await(DatabaseHelper::instance().run(drop));
        QVERIFY(fx->startRoot());
        QTRY_VERIFY(fx->pinScreen());
        QVERIFY(!fx->shell());
    }

    void oneShellAtATime()
    {
        fx->signedIn();
        QVERIFY(fx->startRoot());
        MainShell *shell = fx->waitForShell();
        QVERIFY(shell->dashboard()->isDesktopLayout());

        // "Monitoring Grid" shows the same shell's monitoring screen.
        QAbstractButton *monitoringGrid = nullptr;
        // The button is found by its visible text; if several match, the last one wins.
        for (auto *b : shell->dashboard()->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("Monitoring Grid")) monitoringGrid = b;
        QVERIFY(monitoringGrid);
        QTest::mouseClick(monitoringGrid, Qt::LeftButton);
        // The switch happens inside the existing shell, with no page pushed.
        QCOMPARE(shell->index(), MainShell::kMonitoringIndex);
        QCOMPARE(fx->nav()->depth(), 1);

        // The monitoring screen's way back goes through the gate to the same shell.
        QTest::mouseClick(shell->monitoring()->dashboardButton(), Qt::LeftButton);
        // QTRY because the way back passes through the gate, which finishes after the click
        // returns; with the lock off it leads straight back.
        QTRY_COMPARE(shell->index(), MainShell::kDashboardIndex);
        QCOMPARE(fx->nav()->depth(), 1);

        // Asking for "/dashboard" again hands the existing shell its arguments.
        shell->switchTo(MainShell::kMonitoringIndex);
        // pushNamed returns null when a shell already exists; the existing shell takes the
        // initialTab argument and shows dashboard tab 5.
        QCOMPARE(fx->nav()->pushNamed(AppRoutes::kDashboard, QVariantMap{{"initialTab", 5}}), nullptr);
        QCOMPARE(MainShell::existing(fx->nav()), shell);
        QCOMPARE(shell->index(), MainShell::kDashboardIndex);
        QCOMPARE(shell->dashboard()->currentIndex(), 5);
        QCOMPARE(fx->nav()->depth(), 1);
        // One listener on the window manager confirms that only one shell registered itself.
        QCOMPARE(fx->wm.listenerCount(), 1);
    }

    void anExpiredSessionLeavesOneLoginPage()
    {
        fx->signedIn();
        QVERIFY(fx->startRoot());
        fx->waitForShell();
        // While a shell is shown, closing the window is prevented.
        QVERIFY(fx->wm.isPreventClose());
        fx->auth.answer(QStringLiteral("GET"), QStringLiteral("/api/tables"), 401,
                        QByteArrayLiteral("{\"message\":\"Unauthenticated.\"}"));
        // The 401 reaches the caller as an ApiException. By then the root has already replaced
        // every page with a single login page.
        QVERIFY_THROWS_EXCEPTION(ApiException, await(ApiClient::instance().get(QStringLiteral("/api/tables"))));
        QCOMPARE(fx->nav()->depth(), 1);
        QCOMPARE(fx->nav()->routeOf(fx->top()), AppRoutes::kLogin);
        QVERIFY(!fx->shell());
        // With no shell left the window closes normally again.
        QCOMPARE(fx->wm.listenerCount(), 0);
        QVERIFY(!fx->wm.isPreventClose());
        QVERIFY(!SessionManager::instance().isLoggedIn());
    }

    // Dialogs and message bars live on the window: an expired session takes them with the
    // pages, every dialog's callback told "dismissed", no queued bar shown over the login.
    void anExpiredSessionClosesDialogsAndMessageBars()
    {
        fx->signedIn();
        QVERIFY(fx->startRoot());
        MainShell *shell = fx->waitForShell();
        AppUpdateInfo forced;
        forced.hasUpdate = true;
        forced.latestVersion = QStringLiteral("9.0.0");
        forced.forceUpdate = true;
        int updateClosed = 0;
        AppUpdateDialog::show(shell, forced, [&updateClosed] { ++updateClosed; });
        QList<QVariant> answers;
        auto *inner = new QWidget;
        inner->setFixedSize(200, 100);
        ModalHost::show(shell, inner, [&answers](const QVariant &v) { answers << v; });
        // Two routes: the forced-update dialog and the plain modal.
        QCOMPARE(ModalHost::routes(fx->root).size(), 2);
        MessageBarHost::show(shell, QStringLiteral("first"));
        MessageBarHost::show(shell, QStringLiteral("second"));
        QVERIFY(MessageBarHost::of(fx->root)->isShowing());
        // The second bar waits in the queue behind the first.
        QCOMPARE(MessageBarHost::of(fx->root)->queuedCount(), 1);

        fx->auth.answer(QStringLiteral("GET"), QStringLiteral("/api/tables"), 401,
                        QByteArrayLiteral("{\"message\":\"Unauthenticated.\"}"));
        QVERIFY_THROWS_EXCEPTION(ApiException, await(ApiClient::instance().get(QStringLiteral("/api/tables"))));
        QCOMPARE(fx->nav()->routeOf(fx->top()), AppRoutes::kLogin);
        QVERIFY(ModalHost::routes(fx->root).isEmpty());
        // Each callback runs exactly once; the modal's answer is an invalid QVariant, meaning
        // dismissed.
        QCOMPARE(updateClosed, 1);
        QCOMPARE(answers.size(), 1);
        QVERIFY(!answers.first().isValid());
        // Waiting past the fade lets the closing ModalRoute widgets finish and be deleted before
        // their absence is checked.
        QTest::qWait(ModalRoute::kFadeMs + 50);
        QVERIFY(fx->root->window()->findChildren<ModalRoute *>().isEmpty());
        QVERIFY(!MessageBarHost::of(fx->root)->isShowing());
        QCOMPARE(MessageBarHost::of(fx->root)->queuedCount(), 0);
    }

    void aLoginSynchronisesTheRecords()
    {
        // A connectivity host switches the fixture from offline to online, so the login can
        // synchronise.
        ApiConstants::setConnectivityHostForTests(QStringLiteral("127.0.0.1"));
        QVERIFY(fx->startRoot());
        backend::Account account = fx->auth.owner();
        QVERIFY(await(fx->root->providers().auth().login({account.email, AuthFixture::kPassword})));
        // Requests to both /api/tables and /api/all are recorded by the time the login's future
        // completes.
        QVERIFY(!fx->auth.requestsTo(QStringLiteral("/api/tables")).isEmpty());
        QVERIFY(!fx->auth.requestsTo(QStringLiteral("/api/all")).isEmpty());
    }

    void afterLoginTheGateLeadsToTheShell_data()
    {
        QTest::addColumn<bool>("back");
        QTest::newRow("right PIN") << false;
        QTest::newRow("Back to Monitoring") << true;
    }
    void afterLoginTheGateLeadsToTheShell()
    {
        QFETCH(bool, back);
        backend::Account account = fx->signedIn(QStringLiteral("2468"), true);
        // Clearing the session signs out but keeps the stored PIN and the lock flag, so the login
        // must lead through the gate.
        await(SessionManager::instance().clearSession()); // signed out; the PIN and lock stay
        QVERIFY(fx->startRoot());
        auto *login = qobject_cast<LoginScreen *>(fx->nav()->pushNamed(AppRoutes::kLogin));
        QVERIFY(login);
        login->emailController()->setText(account.email);
        login->passwordController()->setText(AuthFixture::kPassword);
        FilledButton *go = nullptr;
        for (FilledButton *b : login->findChildren<FilledButton *>())
            if (b->label() == QStringLiteral("CONTINUE TO DASHBOARD")) go = b;
        QVERIFY(go);
        QTest::mouseClick(go, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(fx->pinScreen(), 10000);
        if (back) QTest::mouseClick(fx->pinScreen()->backButton(), Qt::LeftButton);
        else fx->enterPin(QStringLiteral("2468"));
        MainShell *shell = fx->waitForShell();
        QVERIFY(shell);
        QCOMPARE(shell->index(), back ? MainShell::kMonitoringIndex : MainShell::kDashboardIndex);
        // The login page was replaced; the welcome page beneath stays.
        QCOMPARE(fx->nav()->depth(), 2);
        QCOMPARE(fx->nav()->routeOf(fx->nav()->pages().first()), AppRoutes::kWelcome);
    }
};

// The dashboard frame: its tabs, the route argument and Sign Out.
class DashboardFrameTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<FrameFixture> fx;

    // Pushes the dashboard route straight onto a new root at the given width and a height of 800,
    // with no sign-in. The short wait lets queued layout work run. It returns null on any failure,
    // so callers' QVERIFY fails.
    DashboardScreen *openDashboard(int width, const QVariant &arguments)
    {
        if (!fx->startRoot(width, 800)) return nullptr;
        auto *shell = qobject_cast<MainShell *>(fx->nav()->pushNamed(AppRoutes::kDashboard, arguments));
        if (!shell) return nullptr;
        QTest::qWait(20);
        return shell->dashboard();
    }

private slots:
    void init() { fx = std::make_unique<FrameFixture>(); }
    void cleanup() { fx.reset(); }

    void initialTab_data()
    {
        // A width of 1200 or more gives the desktop layout. Rows cover a missing argument, an
        // argument in range, too large, negative, given as text, and not a map.
        QTest::addColumn<int>("width");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<int>("tab");
        QTest::newRow("desktop, none") << 1400 << QVariant() << 0;
        QTest::newRow("narrow, none") << 900 << QVariant() << 0;
        QTest::newRow("desktop, 5") << 1400 << QVariant(QVariantMap{{"initialTab", 5}}) << 5;
        QTest::newRow("narrow, 5") << 900 << QVariant(QVariantMap{{"initialTab", 5}}) << 5;
        // In the narrow layout a tab past the end becomes 7, while on the desktop 12 falls back to
        // 0.
        QTest::newRow("narrow, 12") << 900 << QVariant(QVariantMap{{"initialTab", 12}}) << 7;
        QTest::newRow("narrow, -3") << 900 << QVariant(QVariantMap{{"initialTab", -3}}) << 0;
        QTest::newRow("desktop, 12") << 1400 << QVariant(QVariantMap{{"initialTab", 12}}) << 0;
        // The text "5" is not converted; it falls back to tab 0.
        QTest::newRow("text") << 1400 << QVariant(QVariantMap{{"initialTab", "5"}}) << 0;
        QTest::newRow("not a map") << 1400 << QVariant(5) << 0;
    }
    void initialTab()
    {
        QFETCH(int, width);
        QFETCH(QVariant, arguments);
        QFETCH(int, tab);
        DashboardScreen *dashboard = openDashboard(width, arguments);
        QVERIFY(dashboard);
        QCOMPARE(dashboard->isDesktopLayout(), width >= 1200);
        QCOMPARE(dashboard->currentIndex(), tab);
        QVERIFY(dashboard->currentTab());
        // A tab whose screen is not built yet shows its title in its place.
        if (auto *place = qobject_cast<TabPlace *>(dashboard->currentTab()))
            QCOMPARE(place->title(), DashboardScreen::tabTitle(tab));
        if (width >= 1200) QCOMPARE(dashboard->topBarTitle(), DashboardScreen::tabTitle(tab));
    }

    void crossingTheWidthBuildsTheOtherLayout()
    {
        DashboardScreen *dashboard = openDashboard(900, QVariant());
        QVERIFY(dashboard && !dashboard->isDesktopLayout());
        // Tab 6 exists only in the narrow layout's range.
        dashboard->setCurrentIndex(6);
        QPointer<QWidget> narrowTab = dashboard->currentTab();
        // Resizing from 900 to 1300 crosses the 1200 threshold. The desktop layout is built, the
        // index resets to 0, and the narrow tab widget is deleted, which nulls the QPointer.
        fx->window->resize(1300, 800);
        QTRY_VERIFY(dashboard->isDesktopLayout());
        QCOMPARE(dashboard->currentIndex(), 0);
        QTRY_VERIFY(!narrowTab);
    }

    // Controls used from the keyboard draw where the focus is.
    void keyboardFocusIsVisible_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        // Sidebar rows use the desktop width; the drawer row uses a narrow window; the check box
        // stands alone.
        QTest::newRow("sidebar entry") << "sidebar" << "Members & Khata";
        QTest::newRow("sidebar sign out") << "sidebar" << "Sign Out";
        QTest::newRow("Monitoring Grid") << "sidebar" << "Monitoring Grid";
        QTest::newRow("drawer entry") << "drawer" << "Members & Khata";
        QTest::newRow("check box") << "checkbox" << "";
    }
    void keyboardFocusIsVisible()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QWidget *target = nullptr;
        std::unique_ptr<QWidget> own;
        if (where == QStringLiteral("checkbox")) {
            own = std::make_unique<QWidget>();
            auto *l = new QVBoxLayout(own.get());
            // A standalone check box in its own window, with a callback that does nothing.
            target = new CheckboxCustom(false, [](bool) {});
            l->addWidget(target);
            own->show();
            QVERIFY(QTest::qWaitForWindowExposed(own.get()));
        } else {
            // At 800 wide the layout is narrow, so the drawer has to be opened through the visible
            // Menu button.
            DashboardScreen *dashboard = openDashboard(where == QStringLiteral("sidebar") ? 1400 : 800, {});
            QVERIFY(dashboard);
            if (where == QStringLiteral("drawer")) {
                QAbstractButton *menu = nullptr;
                for (auto *b : dashboard->findChildren<QAbstractButton *>())
                    if (b->accessibleName() == QStringLiteral("Menu") && b->isVisible()) menu = b;
                QVERIFY(menu);
                QTest::mouseClick(menu, Qt::LeftButton);
            }
            // The drawer is looked up by its object name, so only buttons inside it are searched.
            QWidget *within = where == QStringLiteral("drawer")
                                  ? dashboard->findChild<QWidget *>(QStringLiteral("dashboardDrawer"))
                                  : dashboard;
            QVERIFY(within);
            for (auto *b : within->findChildren<QAbstractButton *>())
                if (b->accessibleName() == name && b->isVisible()) target = b;
        }
        QVERIFY(target);
        // The control must accept Tab focus, or setFocus with TabFocusReason would not represent
        // keyboard use.
        QVERIFY(target->focusPolicy() & Qt::TabFocus);
        target->window()->activateWindow();
        QTest::qWait(10);
        // A window's only focusable control takes the focus when it opens.
        target->clearFocus();
        QTRY_VERIFY(!target->hasFocus());
        // The snapshot without focus is taken only after the focus has been cleared.
        const QImage before = target->grab().toImage();
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        const QImage focused = target->grab().toImage();
        // Focus must change the pixels, and removing it must restore exactly the unfocused image.
        QVERIFY2(focused != before, "no focus drawn");
        target->clearFocus();
        QTRY_VERIFY(!target->hasFocus());
        QCOMPARE(target->grab().toImage(), before);
    }

    void signOutIsRefusedWhileAGameRuns()
    {
        fx->signedIn();
        QVERIFY(fx->startRoot());
        MainShell *shell = fx->waitForShell();
        fx->startGame();
        // With a game running, signOut only shows kSignOutRefused: the session and the shell stay,
        // and no logout request is sent.
        await(shell->dashboard()->signOut());
        QCOMPARE(fx->messageText(), DashboardScreen::kSignOutRefused);
        QVERIFY(SessionManager::instance().isLoggedIn());
        QCOMPARE(fx->shell(), shell);
        QVERIFY(fx->auth.requestsTo(QStringLiteral("/api/logout")).isEmpty());
    }

    void signOutLeavesOnlyTheWelcomeScreen()
    {
        fx->signedIn(QStringLiteral("1357"), false);
        QVERIFY(fx->startRoot());
        MainShell *shell = fx->waitForShell();
        shell->switchTo(MainShell::kMonitoringIndex);
        // The back-end cannot be reached: the sign-out goes on.
        fx->auth.answer(QStringLiteral("POST"), QStringLiteral("/api/logout"), 500, QByteArrayLiteral("{}"));
        await(shell->dashboard()->signOut());
        // Only the welcome page is left; closing is no longer prevented, and no window-manager
        // listener remains.
        QCOMPARE(fx->nav()->depth(), 1);
        QCOMPARE(fx->nav()->routeOf(fx->top()), AppRoutes::kWelcome);
        QVERIFY(!SessionManager::instance().isLoggedIn());
        QVERIFY(!fx->wm.isPreventClose());
        QCOMPARE(fx->wm.listenerCount(), 0);
        // The PIN stays stored.
        QCOMPARE(userRows().size(), 1);
    }
};

// Registers both classes; because they declare Q_OBJECT in this .cpp, the generated moc file is
// included at the end.
DK_REGISTER_TEST(AppRootTest)
DK_REGISTER_TEST(DashboardFrameTest)
#include "tst_app_root.moc"
