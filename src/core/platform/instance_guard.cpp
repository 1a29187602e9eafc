#include "core/platform/instance_guard.h"

#include "core/platform/private_folder.h"

#include <QCoroLocalSocket>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace dk {

namespace {

using std::chrono::milliseconds;

// A socket's path must fit the system's address (104 bytes on some systems, 108 on Linux).
constexpr qsizetype kSocketPathLimit = 100;
// A caller that has not sent its line by then is dropped.
constexpr int kCallerPatienceMs = 2000;
// The longest line either side accepts.
constexpr qint64 kLineLimit = 64;
// Between two tries to reach a program that is still starting.
constexpr milliseconds kRetryPause{50};

milliseconds remainingOf(const QDeadlineTimer &deadline)
{
    return milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

// A lock file that names no owner (cut short, or emptied by a power cut) and was not written
// just now: no starting program is between creating it and writing it.
bool isUnreadableAndOld(const QLockFile &lock, const QString &path)
{
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app)) return false;
    const QFileInfo info(path);
    if (!info.exists()) return false;
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    return qAbs(age) > InstanceGuard::kUnreadableLockAge.count();
}

} // namespace

InstanceGuard::InstanceGuard(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder) {}

InstanceGuard::~InstanceGuard()
{
    // The server first, so that no later start is told this one still runs.
    delete m_server;
    m_server = nullptr;
    m_lock.reset();
}

QString InstanceGuard::lockFilePath() const { return QDir(m_folder).filePath(kLockFileName); }

bool InstanceGuard::isListening() const { return m_server && m_server->isListening(); }

InstanceGuard::Take InstanceGuard::take()
{
    if (m_lock && m_lock->isLocked()) return Take::Taken;
    m_failure.clear();
    m_tookOver = false;
    if (!private_folder::make(m_folder)) {
        m_failure = QStringLiteral("The data folder could not be created: ") + QDir::toNativeSeparators(m_folder);
        return Take::Failed;
    }
    const QString path = lockFilePath();
    auto lock = std::make_unique<QLockFile>(path);
    // Never broken for its age: only a lock whose process has ended is taken over.
    lock->setStaleLockTime(0);
    const bool wasThere = QFileInfo::exists(path);
    bool locked = lock->tryLock(0);
    if (!locked && lock->error() == QLockFile::LockFailedError && isUnreadableAndOld(*lock, path)) {
        // Removed only when no process holds the file open (the native lock of its owner).
        if (lock->removeStaleLockFile()) locked = lock->tryLock(0);
    }
    if (!locked) {
        if (lock->error() == QLockFile::LockFailedError) return Take::HeldElsewhere;
        m_failure = QStringLiteral("The lock file could not be made: ") + QDir::toNativeSeparators(path);
        return Take::Failed;
    }
    private_folder::restrict(path);
    m_lock = std::move(lock);
    m_tookOver = wasThere;
    listen();
    return Take::Taken;
}

QString InstanceGuard::serverName(const QString &folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString base = QStringLiteral("dorvel-kaspin-") + QString::fromLatin1(digest);
#ifdef Q_OS_WIN
    return base;
#else
    // The user's runtime folder is the user's alone (QStandardPaths checks its owner and modes).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    const QString path = QDir(runtime).filePath(base);
    if (QFile::encodeName(path).size() > kSocketPathLimit) return {};
    return path;
#endif
}

void InstanceGuard::listen()
{
    const QString name = serverName(m_folder);
    if (name.isEmpty()) return;
    auto *server = new QLocalServer(this);
#ifdef Q_OS_WIN
    server->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    // This process holds the lock: a socket under this name was left by one that ended.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        delete server;
        return;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) serve(socket);
    });
}

void InstanceGuard::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    QTimer::singleShot(kCallerPatienceMs, socket, drop);
    auto read = [this, socket, drop] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kLineLimit) drop();
            return;
        }
        if (socket->readLine(kLineLimit + 1) != kRequest) {
            drop();
            return;
        }
        socket->write(kAnswer);
        socket->disconnectFromServer(); // once the answer is written
        emit showRequested();
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    read();
}

QCoro::Task<bool> InstanceGuard::askToShow(QString folder, milliseconds budget)
{
    const QString name = serverName(folder);
    if (name.isEmpty()) co_return false;
    const QDeadlineTimer deadline(budget.count());
    QLocalSocket socket;
    auto io = qCoro(socket);
    // A program that has just taken the folder may not listen yet: try again until the budget.
    while (true) {
        socket.connectToServer(name);
        if (socket.state() == QLocalSocket::ConnectingState) co_await io.waitForConnected(remainingOf(deadline));
        if (socket.state() == QLocalSocket::ConnectedState) break;
        socket.abort();
        if (deadline.hasExpired()) co_return false;
        co_await QCoro::sleepFor(std::min(kRetryPause, remainingOf(deadline)));
    }
    socket.write(kRequest);
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (socket.bytesAvailable() == 0) {
            if (socket.state() != QLocalSocket::ConnectedState || deadline.hasExpired()) co_return false;
            co_await io.waitForReadyRead(remainingOf(deadline));
        }
        answer += socket.read(kLineLimit + 1 - answer.size());
        if (answer.size() > kLineLimit) co_return false;
    }
    co_return answer.left(answer.indexOf('\n') + 1) == kAnswer;
}

} // namespace dk
