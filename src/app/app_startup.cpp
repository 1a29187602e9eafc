#include "app/app_startup.h"

#include "app/app_root.h"
#include "core/constants/api_constants.h"
#include "core/platform/instance_guard.h"
#include "core/platform/private_folder.h"
#include "core/session/preferences.h"
#include "core/session/session_manager.h"
#include "core/utils/log.h"
#include "core/utils/stack_trace.h"
#include "core/window/window_manager.h"
#include "database/database_helper.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>
#include <exception>

namespace dk {

namespace {

QString describe(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

// The first run leaves the (still empty) preferences file in the data folder.
void ensurePreferencesFile()
{
    const QString path = Preferences::defaultFilePath();
    if (QFileInfo::exists(path)) return;
    private_folder::make(QFileInfo(path).absolutePath());
    if (!private_folder::createFile(path)) logLine(QStringLiteral("[MAIN] The preferences file could not be created: ") + path);
}

// A folder and files left open to other users by an earlier version are closed first.
void tightenDataFolder(const QString &folder)
{
    for (const QString &path : private_folder::tighten(folder))
        logLine(QStringLiteral("[MAIN] Could not make private to this user: ") + path);
}

} // namespace

void AppStartup::prepareWindow()
{
    WindowManager &wm = WindowManager::instance();
    wm.ensureInitialized();
    WindowOptions options; // title bar, centred on the pointer's display, black, in the taskbar
    wm.waitUntilReadyToShow(options, [] {
        WindowManager &m = WindowManager::instance();
        // The minimum first: growing a maximised window to it would undo the maximised state
        // under a window manager. Then centred at that size, which is where a restore puts
        // it, and shown maximised on that display.
        m.setMinimumSize(kMinimumWindowSize);
        m.center();
        m.maximize();
        m.show();
        m.focus();
    });
    logLine(QStringLiteral("[MAIN] Window ready and shown"));
}

QString StartupOutcome::databaseAdvice(const QString &path)
{
    return QStringLiteral("The database is the file %1.\n\n"
                          "Close any other window of Dorvel Kaspin, make sure the disk has free space and that this "
                          "folder may be written to, then start the program again.\n\n"
                          "If it still does not open, keep a copy of that file before anything else is tried: it "
                          "holds the changes of this computer that may not have reached the server yet.")
        .arg(QDir::toNativeSeparators(path));
}

QCoro::Task<StartupOutcome> AppStartup::run(QWidget *window)
{
    QPointer<QWidget> target(window);
    StartupOutcome outcome;
    // Before anything could be sent: a back-end address the token may not travel to.
    if (const std::optional<QString> refusal = ApiConstants::serverRootRefusal()) {
        logLine(QStringLiteral("[MAIN] Back-end address refused: ") + *refusal);
        outcome.failure = *refusal;
        outcome.headline = StartupOutcome::kServerRootHeadline;
        co_return outcome;
    }

    // The data folder before anything in it is opened: one program per folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    auto guard = std::make_shared<InstanceGuard>(folder);
    switch (guard->take()) {
    case InstanceGuard::Take::Failed:
        logLine(QStringLiteral("[MAIN] Data folder lock ERROR: ") + guard->failure());
        outcome.failure = guard->failure();
        outcome.headline = StartupOutcome::kDataFolderHeadline;
        co_return outcome;
    case InstanceGuard::Take::HeldElsewhere: {
        const bool shown = co_await InstanceGuard::askToShow(folder);
        logLine(shown ? QStringLiteral("[MAIN] Already running on this data folder: its window was brought to the front")
                      : QStringLiteral("[MAIN] Already running on this data folder, and it did not answer: this start ends"));
        outcome.alreadyRunning = shown ? StartupOutcome::AlreadyRunning::WindowShown
                                       : StartupOutcome::AlreadyRunning::NoAnswer;
        co_return outcome;
    }
    case InstanceGuard::Take::Taken:
        break;
    }
    outcome.dataFolder = guard;
    if (guard->tookOverLeftLock())
        logLine(QStringLiteral("[MAIN] The data folder's lock was left by a program that ended: taken over"));
    if (!guard->isListening())
        logLine(QStringLiteral("[MAIN] A later start cannot reach this window: it will only be told one runs"));
    // A later start's request, once the window is there to bring forward.
    auto windowReady = std::make_shared<bool>(false);
    auto bringForward = [windowReady] {
        if (!*windowReady) {
            logLine(QStringLiteral("[MAIN] A later start asked for the window, which is still being prepared"));
            return;
        }
        WindowManager::instance().bringToFront();
        logLine(QStringLiteral("[MAIN] A later start asked for the window: brought to the front"));
    };
    QObject::connect(guard.get(), &InstanceGuard::showRequested, guard.get(), bringForward);
    tightenDataFolder(folder);

    // The database factory and the database: a failure of either stops the start.
    std::optional<QString> dbFailure;
    try {
        DatabaseHelper::initForPlatform();
    } catch (const std::exception &e) {
        dbFailure = describe(e);
    }

    if (!dbFailure) {
        try {
            co_await SessionManager::instance().init();
        } catch (const std::exception &e) {
            // Without a readable session the program starts signed out.
            logLine(QStringLiteral("[MAIN] Session init ERROR: ") + describe(e));
        }
        ensurePreferencesFile();

        logLine(QStringLiteral("[MAIN] Starting DB init..."));
        try {
            co_await DatabaseHelper::instance().database();
            logLine(QStringLiteral("[MAIN] DB initialized successfully"));
        } catch (const std::exception &e) {
            dbFailure = describe(e);
        }
    }
    if (dbFailure) {
        logLine(QStringLiteral("[MAIN] DB init ERROR: ") + *dbFailure);
        logLine(currentStackTrace());
        outcome.failure = *dbFailure;
        outcome.advice = StartupOutcome::databaseAdvice(DatabaseHelper::databasePath());
        co_return outcome;
    }

    try {
        prepareWindow();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[MAIN] Window manager ERROR: ") + describe(e));
        logLine(currentStackTrace());
    }
    *windowReady = true;

    if (!target) {
        outcome.failure = QStringLiteral("The window has gone");
        co_return outcome;
    }
    if (!target->layout()) {
        auto *l = new QVBoxLayout(target);
        l->setContentsMargins(0, 0, 0, 0);
    }
    auto *root = new AppRoot(target);
    target->layout()->addWidget(root);
    root->show();
    outcome.root = root;
    co_return outcome;
}

} // namespace dk
