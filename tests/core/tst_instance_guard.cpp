#include "support/test_registry.h"
#include "support/wait.h"

#include "core/platform/instance_guard.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

using namespace dk;
using dk::test::await;

namespace {

// The process name QLockFile writes and checks: this program's file name.
QString ownProcessName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

// A lock file as QLockFile writes it: process id, program, host, host id, boot id.
void writeLockFile(const QString &path, qint64 pid, const QString &program, const QByteArray &bootId)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
            + QSysInfo::machineUniqueId() + '\n' + bootId + '\n');
}

void age(const QString &path, qint64 seconds)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

qint64 pidInLock(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readLine().trimmed().toLongLong();
}

// The id of a process that has ended.
qint64 endedPid()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted(5000)) return 999999;
    const qint64 pid = p.processId();
    p.waitForFinished(5000);
    return pid;
}

} // namespace

// The data folder's lock and the hand-over between two starts on one folder, within one
// process (the folder's lock cannot tell two guards of one process from two programs).
class InstanceGuardTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    QString folder() const { return dir->filePath(QStringLiteral("data")); }
    QString lockPath() const { return QDir(folder()).filePath(InstanceGuard::kLockFileName); }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { dir.reset(); }

    // The first takes the folder (made the user's alone), a second is refused while the
    // first lives and takes it once the first has gone.
    void oneGuardHoldsTheFolder()
    {
        auto first = std::make_unique<InstanceGuard>(folder());
        QCOMPARE(first->take(), InstanceGuard::Take::Taken);
        QVERIFY(!first->tookOverLeftLock());
        QVERIFY(first->isListening());
        QCOMPARE(modeOf(folder()), 0700);
        QCOMPARE(modeOf(lockPath()), 0600);
        QCOMPARE(pidInLock(lockPath()), QCoreApplication::applicationPid());
        QCOMPARE(first->take(), InstanceGuard::Take::Taken); // again: still this one's

        InstanceGuard second(folder());
        QCOMPARE(second.take(), InstanceGuard::Take::HeldElsewhere);
        QVERIFY(QFileInfo::exists(lockPath()));
        first.reset();
        QVERIFY(!QFileInfo::exists(lockPath()));
        QCOMPARE(second.take(), InstanceGuard::Take::Taken);
        QVERIFY(second.isListening());
    }

    // A lock whose process has ended is taken over.
    void aLockLeftByAnEndedProcessIsTakenOver_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("its process has ended") << "ended";
        QTest::newRow("its process id now runs another program") << "reused";
        QTest::newRow("written before the computer last started") << "rebooted";
        QTest::newRow("nothing readable in it, a minute old") << "empty old";
        QTest::newRow("nothing readable in it, dated an hour ahead") << "empty ahead";
    }
    void aLockLeftByAnEndedProcessIsTakenOver()
    {
        QFETCH(QString, left);
        QVERIFY(QDir().mkpath(folder()));
        const QByteArray boot = QSysInfo::bootUniqueId();
        if (left == "ended") writeLockFile(lockPath(), endedPid(), ownProcessName(), boot);
        // This very process, under another program's name: its id has been given again.
        if (left == "reused") writeLockFile(lockPath(), QCoreApplication::applicationPid(), QStringLiteral("dorvel-kaspin"), boot);
        if (left == "rebooted") {
            if (boot.isEmpty()) QSKIP("the system gives no boot id");
            writeLockFile(lockPath(), QCoreApplication::applicationPid(), ownProcessName(), "another-boot");
        }
        if (left.startsWith("empty")) {
            QFile f(lockPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            age(lockPath(), left == "empty old" ? 60 : -3600);
        }

        InstanceGuard guard(folder());
        QCOMPARE(guard.take(), InstanceGuard::Take::Taken);
        QVERIFY(guard.tookOverLeftLock());
        QCOMPARE(pidInLock(lockPath()), QCoreApplication::applicationPid());
        QVERIFY(guard.isListening());
    }

    // A lock held by a running process is never broken: not for its age, and not while its
    // file is being written.
    void aLiveLockIsNeverBroken_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("held by a running guard") << "running";
        QTest::newRow("held by a running guard, an hour old") << "running old";
        QTest::newRow("nothing readable in it yet, written just now") << "empty new";
    }
    void aLiveLockIsNeverBroken()
    {
        QFETCH(QString, held);
        std::unique_ptr<InstanceGuard> holder;
        if (held.startsWith("running")) {
            holder = std::make_unique<InstanceGuard>(folder());
            QCOMPARE(holder->take(), InstanceGuard::Take::Taken);
            if (held == "running old") age(lockPath(), 3600);
        } else {
            QVERIFY(QDir().mkpath(folder()));
            QFile f(lockPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QByteArray before = [&] {
            QFile f(lockPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
        }();

        InstanceGuard later(folder());
        QCOMPARE(later.take(), InstanceGuard::Take::HeldElsewhere);
        QCOMPARE(later.take(), InstanceGuard::Take::HeldElsewhere);
        QFile f(lockPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // A later start asks the holder to show its window: answered at once when it listens,
    // after it starts listening when it is still starting, and given up after about a second
    // when it does not answer.
    void aLaterStartAsksForTheWindow_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("answered");
        QTest::newRow("a listening guard") << "guard" << true;
        QTest::newRow("a guard that starts listening 300 ms late") << "late" << true;
        QTest::newRow("nothing listens") << "none" << false;
        QTest::newRow("it takes the call and never answers") << "mute" << false;
        QTest::newRow("it answers something else") << "other" << false;
    }
    void aLaterStartAsksForTheWindow()
    {
        QFETCH(QString, holder);
        QFETCH(bool, answered);
        QVERIFY(QDir().mkpath(folder()));
        const QString name = InstanceGuard::serverName(folder());
        QVERIFY(!name.isEmpty());

        std::unique_ptr<InstanceGuard> guard;
        QLocalServer raw;
        QList<QLocalSocket *> callers;
        if (holder == "guard") {
            guard = std::make_unique<InstanceGuard>(folder());
            QCOMPARE(guard->take(), InstanceGuard::Take::Taken);
        }
        if (holder == "late") {
            guard = std::make_unique<InstanceGuard>(folder());
            QTimer::singleShot(300, guard.get(), [&guard] { guard->take(); });
        }
        if (holder == "mute" || holder == "other") {
            QVERIFY(raw.listen(name));
            connect(&raw, &QLocalServer::newConnection, &raw, [&] {
                QLocalSocket *s = raw.nextPendingConnection();
                callers << s;
                if (holder == "other") s->write("busy\n");
            });
        }
        std::unique_ptr<QSignalSpy> requests;
        if (guard) requests = std::make_unique<QSignalSpy>(guard.get(), &InstanceGuard::showRequested);

        QElapsedTimer took;
        took.start();
        const bool shown = await(InstanceGuard::askToShow(folder()));
        const qint64 ms = took.elapsed();
        QCOMPARE(shown, answered);
        if (guard) QTRY_COMPARE(requests->size(), 1);
        // Within the budget, with a generous margin for a loaded machine.
        QVERIFY2(ms < 2500, qPrintable(QString::number(ms)));
        if (holder == "none" || holder == "mute") QVERIFY2(ms >= 900, qPrintable(QString::number(ms)));
        if (holder == "other") QVERIFY(!callers.isEmpty());
    }

    // Each folder has its own name, the same however the folder is spelt, in the user's own
    // runtime folder; where that would be too long for a socket there is none, and the
    // folder is still taken.
    void theServerIsNamedFromTheFolder()
    {
        const QString other = dir->filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(folder()) && QDir().mkpath(other));
        const QString name = InstanceGuard::serverName(folder());
        QVERIFY(name.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/')));
        QVERIFY(name != InstanceGuard::serverName(other));
        QCOMPARE(InstanceGuard::serverName(other + QStringLiteral("/../data")), name);
        QVERIFY(QFile::link(folder(), dir->filePath(QStringLiteral("link"))));
        QCOMPARE(InstanceGuard::serverName(dir->filePath(QStringLiteral("link"))), name);

        // A folder taken here and one taken elsewhere do not hear each other.
        InstanceGuard a(folder()), b(other);
        QCOMPARE(a.take(), InstanceGuard::Take::Taken);
        QCOMPARE(b.take(), InstanceGuard::Take::Taken);

        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QString longRuntime = dir->filePath(QString(90, QLatin1Char('r')));
        QVERIFY(QDir().mkpath(longRuntime));
        QFile::setPermissions(longRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", longRuntime.toUtf8());
        const QString tooLong = InstanceGuard::serverName(folder());
        InstanceGuard c(dir->filePath(QStringLiteral("third")));
        const InstanceGuard::Take taken = c.take();
        const bool listening = c.isListening();
        qputenv("XDG_RUNTIME_DIR", runtime);
        QCOMPARE(tooLong, QString());
        QCOMPARE(taken, InstanceGuard::Take::Taken);
        QVERIFY(!listening);
    }

    // A socket left by a killed program is replaced by the one that takes the lock.
    void aLeftSocketIsReplaced()
    {
        QVERIFY(QDir().mkpath(folder()));
        const QString name = InstanceGuard::serverName(folder());
        QFile left(name);
        QVERIFY(left.open(QIODevice::WriteOnly)); // in its place, nobody listening
        left.close();
        InstanceGuard guard(folder());
        QCOMPARE(guard.take(), InstanceGuard::Take::Taken);
        QVERIFY(guard.isListening());
        QVERIFY(await(InstanceGuard::askToShow(folder())));
    }
};

DK_REGISTER_TEST(InstanceGuardTest)
#include "tst_instance_guard.moc"
