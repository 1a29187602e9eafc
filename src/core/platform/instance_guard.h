#pragma once
// One program per data folder. The first start takes the folder before anything in it is
// opened: a lock file in it (QLockFile, held for the life of the process), then a local
// server named from the folder, on which later starts ask for the window. A later start on
// the same folder finds the lock held, asks the running program to bring its window forward
// and ends without touching the folder.
//
// After a crash: a lock whose process has ended (killed, a power cut, the computer started
// again) is taken over by the next start: QLockFile finds its process id running no program
// of this name, or another boot of the computer; a lock file with nothing readable in it
// (cut short by a power cut) is taken over once it is a few seconds old and no process holds
// it open. A lock whose process runs is never broken, however old it is or however long that
// process does not answer. The socket a killed program left is replaced by the start that
// takes the lock.
//
// The server's name comes from the folder's path: on Unix a socket in the user's runtime
// folder (the user's alone, so another user can neither reach it nor put one in its place),
// on Windows a named pipe open to this user only. Other data folders (another user's, the
// tests') have other locks and other names, and run side by side.
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace dk {

class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    static inline const QString kLockFileName = QStringLiteral("dorvel_kaspin.lock");
    // How long a later start waits for the running one's answer.
    static constexpr std::chrono::milliseconds kAnswerBudget{1000};
    // How old a lock file with nothing readable in it must be before it counts as left over.
    static constexpr std::chrono::milliseconds kUnreadableLockAge{5000};

    enum class Take {
        Taken,         // this process holds the folder
        HeldElsewhere, // a running process holds it
        Failed,        // the lock file could not be made (see failure())
    };

    explicit InstanceGuard(const QString &folder, QObject *parent = nullptr);
    // Releases the lock (the file goes).
    ~InstanceGuard() override;

    // Creates the folder when missing (the user's alone), takes its lock and starts the server.
    // Taking a folder this guard holds answers Taken again.
    Take take();
    QString folder() const { return m_folder; }
    QString lockFilePath() const;
    // Why take() failed, in a few words.
    QString failure() const { return m_failure; }
    // Whether take() found a lock left by an ended process and took it over.
    bool tookOverLeftLock() const { return m_tookOver; }
    // Whether later starts can reach this one (the server listens).
    bool isListening() const;

    // The local server's name for `folder` (an existing folder); empty when the platform gives
    // no private place for it.
    static QString serverName(const QString &folder);

    // For a start that found `folder` held: asks the running program to bring its window
    // forward. True once it has answered, false when it did not within `budget` (it is still
    // starting, or hangs).
    static QCoro::Task<bool> askToShow(QString folder, std::chrono::milliseconds budget = kAnswerBudget);

    // The one line each side sends.
    static inline const QByteArray kRequest = QByteArrayLiteral("show\n");
    static inline const QByteArray kAnswer = QByteArrayLiteral("shown\n");

signals:
    // A later start asked for the window (it has been answered already).
    void showRequested();

private:
    void listen();
    void serve(QLocalSocket *socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QString m_failure;
    bool m_tookOver = false;
};

} // namespace dk
