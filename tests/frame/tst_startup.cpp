#include "support/test_registry.h"

#include "frame_fixture.h"

#include "app/app_startup.h"
#include "core/platform/instance_guard.h"
#include "core/routes/app_routes.h"
#include "core/session/preferences.h"
#include "core/utils/log.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>

using namespace dk;
using namespace dk::test;

namespace {

// The permission bits of a file or folder, as the system keeps them.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

// Every path below the data folder with its mode, the folder itself first.
QMap<QString, int> modesInDataFolder()
{
    QMap<QString, int> out;
    out.insert(QStringLiteral("."), modeOf(appDataPath()));
    QDirIterator it(appDataPath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(appDataPath()).relativeFilePath(path), modeOf(path));
    }
    return out;
}

} // namespace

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
        // The notice says where the file is and what to try.
        QCOMPARE(outcome.advice, StartupOutcome::databaseAdvice(DatabaseHelper::databasePath()));
        QVERIFY(outcome.advice.contains(QDir::toNativeSeparators(DatabaseHelper::databasePath())));
        QVERIFY(outcome.advice.contains(QLatin1String("start the program again")));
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

    // The data folder is the user's alone: the folder 0700, the database with its WAL and SHM
    // files, the preferences, the secure store and every other file there 0600, on a fresh
    // folder and on one an earlier version left open (0755 and 0644).
    void theDataFolderIsTheUsersAlone_data()
    {
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("a fresh folder") << false;
        QTest::newRow("a folder left 0755 with files 0644") << true;
    }
    void theDataFolderIsTheUsersAlone()
    {
        QFETCH(bool, leftOpen);
        QVERIFY(start().root);
        fx->signedIn(); // the token goes to the secure store
        if (leftOpen) {
            // As an earlier version left it, with a note and a folder of its own besides.
            DatabaseHelper::instance().resetForTests();
            QVERIFY(QDir(appDataPath()).mkpath(QStringLiteral("exports")));
            for (const QString &name : {QStringLiteral("notes.txt"), QStringLiteral("exports/list.csv")}) {
                QFile note(appDataPath(name));
                QVERIFY(note.open(QIODevice::WriteOnly));
                note.write("kept\n");
            }
            QDirIterator it(appDataPath(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QVERIFY(::chmod(QFile::encodeName(path).constData(), it.fileInfo().isDir() ? 0755 : 0644) == 0);
            }
            QVERIFY(::chmod(QFile::encodeName(appDataPath()).constData(), 0755) == 0);
            QVERIFY(start().root);
            QCOMPARE(QFile(appDataPath(QStringLiteral("notes.txt"))).size(), 5); // tightened, not rewritten
        }
        // Written again after the start: still the user's alone.
        SessionManager::instance().preferences().setBool(QStringLiteral("probe"), true);
        fx->signedIn();

        const QMap<QString, int> modes = modesInDataFolder();
        const QString db = QFileInfo(DatabaseHelper::databasePath()).fileName();
        for (const QString &name : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"),
                                    QFileInfo(Preferences::defaultFilePath()).fileName()})
            QVERIFY2(modes.contains(name), qPrintable(name));
        QVERIFY(modes.size() >= 7); // the four above, the folder and the secure store's two files
        for (auto it = modes.cbegin(); it != modes.cend(); ++it) {
            const bool folder = QFileInfo(appDataPath(it.key())).isDir();
            QVERIFY2(it.value() == (folder ? 0700 : 0600),
                     qPrintable(QStringLiteral("%1 is %2").arg(it.key()).arg(it.value(), 0, 8)));
        }
        QVERIFY(mainLines().filter(QStringLiteral("Could not make private")).isEmpty());
    }

    // A back-end address the token may not travel to (plain http to another computer) stops
    // the start before anything is opened or sent; plain http to this computer starts.
    void aPlainHttpRootStopsTheStartUnlessLocal_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("starts");
        QTest::newRow("http to a LAN address") << "http://192.168.1.20:8000" << false;
        QTest::newRow("http to a host name") << "http://api.club.example" << false;
        QTest::newRow("the stand-in on 127.0.0.1") << QString() << true;
        QTest::newRow("the stand-in as localhost") << "localhost" << true;
    }
    void aPlainHttpRootStopsTheStartUnlessLocal()
    {
        QFETCH(QString, root);
        QFETCH(bool, starts);
        const QString standIn = ApiConstants::serverRoot();
        if (root == QLatin1String("localhost")) root = QString(standIn).replace(QStringLiteral("127.0.0.1"), root);
        if (!root.isEmpty()) ApiConstants::setServerRootForTests(root);
        fx->signedIn(); // a signed-in start fetches the user data at once
        fx->auth.standIn.server->clearRequests();
        const StartupOutcome outcome = start();
        ApiConstants::setServerRootForTests(standIn);
        if (starts) {
            QVERIFY(outcome.root);
            QTRY_VERIFY(!fx->auth.standIn.server->requests().isEmpty());
            return;
        }
        QVERIFY(!outcome.root);
        QCOMPARE(outcome.headline, StartupOutcome::kServerRootHeadline);
        QVERIFY(outcome.failure && outcome.failure->contains(root) && outcome.failure->contains(QLatin1String("https://")));
        QCOMPARE(mainLines(), QStringList{QStringLiteral("[MAIN] Back-end address refused: ") + *outcome.failure});
        QVERIFY(!QFileInfo::exists(DatabaseHelper::databasePath()));
        QVERIFY(fx->wm.calls.isEmpty());
        QVERIFY(fx->window->findChildren<AppRoot *>().isEmpty());
        QVERIFY(fx->auth.standIn.server->requests().isEmpty());
    }

    // A data folder another running program holds: the start opens nothing in it (no session,
    // no database, no window) and asks that program for its window; when it does not answer
    // within about a second, the start ends with the notice.
    void aStartOnAHeldFolderOpensNothing_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("the running program answers") << true;
        QTest::newRow("it does not answer") << false;
    }
    void aStartOnAHeldFolderOpensNothing()
    {
        QFETCH(bool, answers);
        std::unique_ptr<InstanceGuard> running;
        std::unique_ptr<QLockFile> mute;
        if (answers) {
            running = std::make_unique<InstanceGuard>(appDataPath());
            QCOMPARE(running->take(), InstanceGuard::Take::Taken);
        } else {
            QVERIFY(QDir().mkpath(appDataPath()));
            mute = std::make_unique<QLockFile>(appDataPath(InstanceGuard::kLockFileName));
            QVERIFY(mute->tryLock(0));
        }
        std::unique_ptr<QSignalSpy> asked;
        if (running) asked = std::make_unique<QSignalSpy>(running.get(), &InstanceGuard::showRequested);

        QElapsedTimer took;
        took.start();
        const StartupOutcome outcome = start();
        const qint64 ms = took.elapsed();
        QVERIFY(!outcome.root);
        QVERIFY(!outcome.dataFolder);
        QCOMPARE(outcome.alreadyRunning, answers ? StartupOutcome::AlreadyRunning::WindowShown
                                                 : StartupOutcome::AlreadyRunning::NoAnswer);
        QCOMPARE(StartupOutcome::kAlreadyRunningNotice, QStringLiteral("Dorvel Kaspin is already running on this computer."));
        QCOMPARE(mainLines(),
                 QStringList{answers ? QStringLiteral("[MAIN] Already running on this data folder: its window was brought to the front")
                                     : QStringLiteral("[MAIN] Already running on this data folder, and it did not answer: this start ends")});
        QVERIFY(!QFileInfo::exists(DatabaseHelper::databasePath()));
        QVERIFY(!QFileInfo::exists(Preferences::defaultFilePath()));
        QVERIFY(fx->wm.calls.isEmpty());
        QVERIFY(fx->window->findChildren<AppRoot *>().isEmpty());
        if (answers) QCOMPARE(asked->size(), 1);
        QVERIFY2(ms < 2500, qPrintable(QString::number(ms)));
    }

    // The started program holds its folder while the caller keeps it, and a later start's
    // request brings its window forward, restored when minimised.
    void aLaterStartBringsTheWindowForward()
    {
        StartupOutcome outcome = start();
        QVERIFY(outcome.root);
        QVERIFY(outcome.dataFolder);
        InstanceGuard later(appDataPath());
        QCOMPARE(later.take(), InstanceGuard::Take::HeldElsewhere);

        fx->wm.minimized = true;
        fx->wm.calls.clear();
        QVERIFY(await(InstanceGuard::askToShow(appDataPath())));
        QTRY_COMPARE(fx->wm.calls, (QStringList{"show", "restore", "focus"}));
        QVERIFY(!fx->wm.minimized && fx->wm.visible);
        QVERIFY(mainLines().contains(QStringLiteral("[MAIN] A later start asked for the window: brought to the front")));

        outcome.dataFolder.reset();
        QCOMPARE(later.take(), InstanceGuard::Take::Taken);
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
