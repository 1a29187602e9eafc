#include "support/test_registry.h"

#include "frame_fixture.h"

#include "app/app_startup.h"
#include "core/routes/app_routes.h"
#include "core/session/preferences.h"
#include "core/utils/log.h"

#include <QFileInfo>

using namespace dk;
using namespace dk::test;

// The start in its order: database factory, session, database (created on a first run,
// with the preferences), window, root; and a start that stops when the database fails.
class StartupTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<FrameFixture> fx;
    QStringList logged;

    QStringList mainLines() const
    {
        QStringList out;
        for (const QString &l : logged)
            if (l.startsWith(QStringLiteral("[MAIN]"))) out << l;
        return out;
    }
    StartupOutcome start()
    {
        fx->window = std::make_unique<QWidget>();
        fx->window->resize(1300, 800);
        SessionManager::resetForTests();
        return await(AppStartup::run(fx->window.get()));
    }

private slots:
    void init()
    {
        fx = std::make_unique<FrameFixture>();
        DatabaseHelper::instance().resetForTests();
        QDir(appDataPath()).removeRecursively();
        logged.clear();
        setLogSink([this](const QString &line) { logged << line; });
    }
    void cleanup()
    {
        setLogSink(nullptr);
        fx.reset();
    }

    void aFirstRunCreatesTheDatabaseAndThePreferences()
    {
        QVERIFY(!QFileInfo::exists(DatabaseHelper::databasePath()));
        const StartupOutcome outcome = start();
        QVERIFY(outcome.root);
        QCOMPARE(outcome.failure, std::nullopt);
        QVERIFY(QFileInfo::exists(DatabaseHelper::databasePath()));
        QVERIFY(QFileInfo::exists(Preferences::defaultFilePath()));
        QCOMPARE(mainLines(), (QStringList{"[MAIN] Starting DB init...", "[MAIN] DB initialized successfully",
                                           "[MAIN] Window ready and shown"}));
        QCOMPARE(fx->wm.calls, (QStringList{"ensureInitialized", "waitUntilReadyToShow", "setMinimumSize 800x600",
                                            "center", "maximize", "show", "focus"}));
        QCOMPARE(fx->wm.lastOptions.background, QColor(Qt::black));
        QVERIFY(fx->wm.lastOptions.normalTitleBar && fx->wm.lastOptions.centreOnPointerScreen);
        QCOMPARE(outcome.root->parentWidget(), fx->window.get());
        QCOMPARE(outcome.root->navigator()->routeOf(outcome.root->navigator()->top()), AppRoutes::kWelcome);
    }

    // Maximised once started (the minimum size must not undo it), and a restore gives the
    // minimum size centred, not the toolkit's default size.
    void theWindowStartsMaximisedAndRestoresCentred()
    {
        QVERIFY(start().root);
        QVERIFY(fx->wm.visible);
        QVERIFY(fx->wm.maximized);
        QCOMPARE(fx->wm.minimumSize, QSize(800, 600));
        QCOMPARE(fx->wm.normalSize, QSize(800, 600));
        QCOMPARE(fx->wm.centredSize, QSize(800, 600));
        QVERIFY(fx->wm.lastOptions.centreOnPointerScreen);
    }

    void aDatabaseThatCannotBeOpenedStopsTheStart()
    {
        // A folder where the database file belongs.
        QVERIFY(QDir().mkpath(DatabaseHelper::databasePath()));
        const StartupOutcome outcome = start();
        QVERIFY(!outcome.root);
        QVERIFY(outcome.failure && !outcome.failure->isEmpty());
        const QStringList lines = mainLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("[MAIN] Starting DB init..."));
        QVERIFY(lines[1].startsWith(QStringLiteral("[MAIN] DB init ERROR: ")));
        // The stack trace follows on the next line.
        const qsizetype at = logged.indexOf(lines[1]);
        QVERIFY(at + 1 < logged.size() && logged[at + 1].startsWith(QStringLiteral("#0 ")));
        QVERIFY(fx->wm.calls.isEmpty());
        QVERIFY(fx->window->findChildren<AppRoot *>().isEmpty());
        QVERIFY(!fx->window->isVisible());
    }

    void aWindowManagerFailureIsLoggedAndTheStartGoesOn()
    {
        fx->wm.failReady = true;
        const StartupOutcome outcome = start();
        QVERIFY(outcome.root);
        QVERIFY(mainLines().contains(QStringLiteral("[MAIN] Window manager ERROR: the window could not be prepared")));
        QVERIFY(!mainLines().contains(QStringLiteral("[MAIN] Window ready and shown")));
    }
};

DK_REGISTER_TEST(StartupTest)
#include "tst_startup.moc"
