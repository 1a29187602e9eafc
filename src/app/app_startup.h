#pragma once
// The start of the program after the UI bindings exist, in this order: the data folder is
// taken (its lock, see InstanceGuard); SQLite becomes the database factory; the session is
// loaded; the database is opened (created on a first run, like the preferences file); the
// window is prepared through the window manager and shown maximised; then the application
// root is placed in it.
//
// A start on a data folder another running program holds opens nothing: it asks that program
// to bring its window forward and ends (the caller ends the process; when the other did not
// answer, after a short notice). Once the window is prepared, such a request from a later
// start brings this program's window forward.
//
// A database that cannot be opened stops the start: the failure is logged, no root is built,
// and the caller is told (it shows a short message and ends with a non-zero exit code). So
// does, before anything else, a back-end address the bearer token may not travel to (plain
// http to another computer): nothing is sent.
#include <QCoroTask>
#include <QPointer>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace dk {

class AppRoot;
class InstanceGuard;

struct StartupOutcome
{
    static inline const QString kDatabaseHeadline =
        QStringLiteral("Dorvel Kaspin cannot start: its local database could not be opened.");
    static inline const QString kServerRootHeadline =
        QStringLiteral("Dorvel Kaspin cannot start: its back-end address is not secure.");
    static inline const QString kDataFolderHeadline =
        QStringLiteral("Dorvel Kaspin cannot start: its data folder could not be locked.");
    // Shown by a start that found the data folder held by a program that did not answer.
    static inline const QString kAlreadyRunningNotice = QStringLiteral("Dorvel Kaspin is already running on this computer.");

    // Whether another running program holds the data folder, and what became of the request
    // to show its window.
    enum class AlreadyRunning { No, WindowShown, NoAnswer };

    QPointer<AppRoot> root;          // null when the start stopped
    std::optional<QString> failure;  // why, in a few words
    QString headline = kDatabaseHeadline; // what stopped it, for the notice
    QString advice;                  // what to try, for the notice
    AlreadyRunning alreadyRunning = AlreadyRunning::No;
    // The data folder this start took; the caller keeps it for the life of the process (it is
    // held on a stopped start too, while its notice shows). Null when not taken.
    std::shared_ptr<InstanceGuard> dataFolder;

    // Where the database file is, and what to try when it cannot be opened.
    static QString databaseAdvice(const QString &path);
};

class AppStartup
{
public:
    static inline const QSize kMinimumWindowSize{800, 600};

    // `window` is the program's top-level widget, managed by WindowManager::instance().
    static QCoro::Task<StartupOutcome> run(QWidget *window);

    // The window step of the start: through WindowManager::instance(), the window opens
    // maximised on the display holding the pointer, at least 800 x 600, and a restore gives
    // the minimum size centred on that display. Throws what the window manager throws.
    static void prepareWindow();
};

} // namespace dk
