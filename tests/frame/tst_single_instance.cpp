#include "support/child_process.h"
#include "support/test_registry.h"
#include "support/x_display.h"

#include "core/platform/instance_guard.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace dk;

namespace {

constexpr int kStartLimitMs = 30000;
const QByteArray kReady = "[MAIN] Window ready and shown";
const QByteArray kDatabaseOpened = "DATABASE INIT SUCCESS";
const QByteArray kHandedOver = "[MAIN] Already running on this data folder: its window was brought to the front";
const QByteArray kNoAnswer = "[MAIN] Already running on this data folder, and it did not answer: this start ends";
const QByteArray kAsked = "[MAIN] A later start asked for the window: brought to the front";
const QByteArray kTakenOver = "[MAIN] The data folder's lock was left by a program that ended: taken over";

QString appExecutable()
{
    const QString given = qEnvironmentVariable("DK_APP_EXECUTABLE");
    return given.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../dorvel-kaspin")) : given;
}

// The program as the operator starts it, on the data folder under `dataHome`, offline.
QProcessEnvironment appEnvironment(const QString &dataHome, const QProcessEnvironment &base = QProcessEnvironment::systemEnvironment())
{
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome + QStringLiteral("/config"));
    env.insert(QStringLiteral("DORVEL_SERVER_ROOT"), QStringLiteral("http://127.0.0.1:9"));
    env.remove(QStringLiteral("DORVEL_QUIT_AFTER_FIRST_PAINT"));
    if (!env.contains(QStringLiteral("DISPLAY")) || env.value(QStringLiteral("QT_QPA_PLATFORM")) != QStringLiteral("xcb"))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QString dataFolderUnder(const QString &dataHome) { return QDir(dataHome).filePath(QStringLiteral("dorvel_kaspin")); }

// One run of the program, its console merged, ended (SIGKILL) when the object goes.
class AppRun
{
public:
    explicit AppRun(const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(appExecutable(), {});
        m_started.start();
    }
    ~AppRun() { kill(); }

    // Whether it printed `text` within the limit (it stops waiting when the program ends).
    bool waitFor(const QByteArray &text, int limitMs = kStartLimitMs)
    {
        (void)QTest::qWaitFor([&] { return output().contains(text) || ended(); }, limitMs);
        return output().contains(text);
    }
    bool waitForEnd(int limitMs = kStartLimitMs)
    {
        return QTest::qWaitFor([&] { return ended(); }, limitMs);
    }
    bool ended() { return m_process.state() == QProcess::NotRunning; }
    QByteArray output()
    {
        m_output += m_process.readAll();
        return m_output;
    }
    qint64 pid() const { return m_pid ? m_pid : m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    qint64 elapsedMs() const { return m_started.elapsed(); }
    void sendSignal(int sig) { ::kill(pid_t(m_process.processId()), sig); }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_pid = m_process.processId();
        m_process.kill();
        m_process.waitForFinished(10000);
        output();
    }

private:
    QProcess m_process;
    QByteArray m_output;
    QElapsedTimer m_started;
    qint64 m_pid = 0;
};

qint64 pidInLock(const QString &folder)
{
    QFile f(QDir(folder).filePath(InstanceGuard::kLockFileName));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readLine().trimmed().toLongLong();
}

// What the second start may have changed in the folder: each file's size and time (but the
// database's shared-memory index, which the first program's own reads touch).
QMap<QString, QString> folderState(const QString &folder)
{
    QMap<QString, QString> out;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (f.fileName().endsWith(QLatin1String("-shm"))) continue;
        out.insert(f.fileName(), QStringLiteral("%1 %2").arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch()));
    }
    return out;
}

// xprop's answers on a display.
QString xprop(const QProcessEnvironment &env, const QStringList &args)
{
    QProcess q;
    q.setProcessEnvironment(env);
    q.start(QStringLiteral("xprop"), args);
    q.waitForFinished(5000);
    return QString::fromUtf8(q.readAllStandardOutput());
}

QList<quint64> windowIds(const QString &line)
{
    QList<quint64> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(line); it.hasNext();) ids << it.next().captured().toULongLong(nullptr, 16);
    return ids;
}

quint64 activeWindow(const QProcessEnvironment &env)
{
    const QList<quint64> ids = windowIds(xprop(env, {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    return ids.isEmpty() ? 0 : ids.first();
}

// The managed window of the process `pid` (0 while it has none).
quint64 windowOfProcess(const QProcessEnvironment &env, qint64 pid)
{
    for (quint64 id : windowIds(xprop(env, {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")}))) {
        const QString p = xprop(env, {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_PID")});
        if (p.trimmed().endsWith(QStringLiteral("= ") + QString::number(pid))) return id;
    }
    return 0;
}

QString windowState(const QProcessEnvironment &env, quint64 id)
{
    return xprop(env, {QStringLiteral("-id"), QString::number(id), QStringLiteral("WM_STATE"), QStringLiteral("_NET_WM_STATE")}).simplified();
}

constexpr const char *kIconifyVariable = "DK_ICONIFY_WINDOW";

} // namespace

// The child of the window-manager test: run as `tst_frame IconifyWindowChild` on the X
// display, it minimises the window DK_ICONIFY_WINDOW names, as the operator's click would.
class IconifyWindowChild : public QObject
{
    Q_OBJECT
private slots:
    void run()
    {
        if (qEnvironmentVariableIsEmpty(kIconifyVariable)) QSKIP("runs only as the child of the window-manager test");
        QWindow *other = QWindow::fromWinId(WId(qEnvironmentVariable(kIconifyVariable).toULongLong()));
        QVERIFY(other);
        other->setWindowState(Qt::WindowMinimized);
        QTest::qWait(500);
        delete other;
    }
};

// One computer runs one counter: the real program, started twice on one data folder, opens
// the folder's database once; the second start brings the first window forward and ends.
class SingleInstanceTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> home;
    QString dataHome(const QString &name = QStringLiteral("club")) const { return home->filePath(name); }

private slots:
    void initTestCase() { QVERIFY2(QFileInfo(appExecutable()).isExecutable(), qPrintable(appExecutable())); }
    void init() { home = std::make_unique<QTemporaryDir>(); }
    void cleanup() { home.reset(); }

    // The second start opens nothing in the folder (so a second window can never push the
    // first one's games again): it asks the first for its window, which reports the request,
    // and ends at once.
    void aSecondStartNeverReachesTheDatabase()
    {
        AppRun first(appEnvironment(dataHome()));
        QVERIFY2(first.waitFor(kReady), first.output().constData());
        QTest::qWait(300); // the first start's own writes settled
        const QMap<QString, QString> before = folderState(dataFolderUnder(dataHome()));

        AppRun second(appEnvironment(dataHome()));
        QVERIFY2(second.waitForEnd(), second.output().constData());
        const QByteArray said = second.output();
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(said.contains(kHandedOver), said.constData());
        for (const char *never : {"[MAIN] Starting DB init", "[DB]", "DATABASE", "[MAIN] Window ready"})
            QVERIFY2(!said.contains(never), said.constData());
        // Well within the operator's budget (the answer itself takes milliseconds).
        QVERIFY2(second.elapsedMs() < 5000, qPrintable(QString::number(second.elapsedMs())));

        QVERIFY2(first.waitFor(kAsked, 5000), first.output().constData());
        QVERIFY(!first.ended());
        QCOMPARE(folderState(dataFolderUnder(dataHome())), before);
        QCOMPARE(pidInLock(dataFolderUnder(dataHome())), first.pid());
        QCOMPARE(first.output().count(kDatabaseOpened), 1);
    }

    // Another data folder (another user's, another club's test run) is another counter.
    void aStartOnAnotherFolderRuns()
    {
        AppRun first(appEnvironment(dataHome()));
        QVERIFY2(first.waitFor(kReady), first.output().constData());
        AppRun other(appEnvironment(dataHome(QStringLiteral("other"))));
        QVERIFY2(other.waitFor(kReady), other.output().constData());
        QVERIFY(other.output().contains(kDatabaseOpened));
        QVERIFY(!other.output().contains("Already running"));
        QVERIFY(!first.output().contains("A later start"));
        QVERIFY(!first.ended() && !other.ended());
    }

    // Killed (SIGKILL): its lock and its socket stay behind; the next start takes the lock
    // over, opens, and is itself reached by the start after it.
    void aStartAfterAKillTakesTheLock()
    {
        const QString folder = dataFolderUnder(dataHome());
        AppRun killed(appEnvironment(dataHome()));
        QVERIFY2(killed.waitFor(kReady), killed.output().constData());
        const qint64 killedPid = killed.pid();
        killed.kill();
        QCOMPARE(pidInLock(folder), killedPid);
        QVERIFY(QFileInfo::exists(InstanceGuard::serverName(folder)));

        AppRun next(appEnvironment(dataHome()));
        QVERIFY2(next.waitFor(kReady), next.output().constData());
        QVERIFY2(next.output().contains(kTakenOver), next.output().constData());
        QVERIFY(next.output().contains(kDatabaseOpened));
        QCOMPARE(pidInLock(folder), next.pid());

        AppRun third(appEnvironment(dataHome()));
        QVERIFY2(third.waitForEnd(), third.output().constData());
        QVERIFY2(third.output().contains(kHandedOver), third.output().constData());
        QVERIFY2(next.waitFor(kAsked, 5000), next.output().constData());
    }

    // A first start that does not answer (stopped, here) keeps its lock, however old: the
    // second opens nothing, says so after about a second, and shows its notice.
    void aStartOnAFolderWhoseProgramHangsOpensNothing()
    {
        const QString folder = dataFolderUnder(dataHome());
        AppRun first(appEnvironment(dataHome()));
        QVERIFY2(first.waitFor(kReady), first.output().constData());
        {
            QFile lock(QDir(folder).filePath(InstanceGuard::kLockFileName));
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        first.sendSignal(SIGSTOP);
        AppRun second(appEnvironment(dataHome()));
        const bool said = second.waitFor(kNoAnswer, 10000);
        const qint64 ms = second.elapsedMs();
        const QByteArray out = second.output();
        second.kill(); // its notice waits for the operator
        first.sendSignal(SIGCONT);
        QVERIFY2(said, out.constData());
        QVERIFY2(ms >= 900 && ms < 5000, qPrintable(QString::number(ms)));
        for (const char *never : {"[MAIN] Starting DB init", "[DB]", "DATABASE"}) QVERIFY2(!out.contains(never), out.constData());
        QCOMPARE(pidInLock(folder), first.pid());
        QVERIFY(!first.ended());
    }

    // Two starts at once on a fresh folder: exactly one opens the database, the other hands
    // over (or, when the first was too slow to answer, says it did not) and opens nothing.
    void twoStartsRacingOpenTheFolderOnce_data()
    {
        QTest::addColumn<int>("round");
        for (int i = 1; i <= 3; ++i) QTest::addRow("round %d", i) << i;
    }
    void twoStartsRacingOpenTheFolderOnce()
    {
        AppRun a(appEnvironment(dataHome()));
        AppRun b(appEnvironment(dataHome()));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QByteArray oa = a.output(), ob = b.output();
                const bool aDone = oa.contains(kReady) || oa.contains("Already running");
                const bool bDone = ob.contains(kReady) || ob.contains("Already running");
                return aDone && bDone;
            },
            kStartLimitMs));
        QTest::qWait(300);
        const QByteArray oa = a.output(), ob = b.output();
        QCOMPARE(oa.count(kDatabaseOpened) + ob.count(kDatabaseOpened), 1);
        AppRun &opened = oa.contains(kDatabaseOpened) ? a : b;
        AppRun &refused = oa.contains(kDatabaseOpened) ? b : a;
        const QByteArray said = refused.output();
        QVERIFY2(said.contains(kHandedOver) || said.contains(kNoAnswer), said.constData());
        QVERIFY2(!said.contains("[MAIN] Starting DB init"), said.constData());
        if (said.contains(kHandedOver)) QVERIFY(refused.waitForEnd());
        QVERIFY(!opened.ended());
        QCOMPARE(pidInLock(dataFolderUnder(dataHome())), opened.pid());
    }

    // Under a real window manager (Xvfb with openbox): the first window, minimised while
    // another program is in front, comes back restored and active when the program is
    // started again on its folder. Skips when Xvfb, openbox or xprop is absent.
    void aSecondStartRaisesTheFirstWindow()
    {
        if (!dk::test::XDisplay::available() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            QSKIP("needs Xvfb, openbox and xprop");
        dk::test::XDisplay display;
        QVERIFY2(display.start(), "Xvfb or openbox did not come up");
        QProcessEnvironment x = display.environment();
        x.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

        AppRun first(appEnvironment(dataHome(), x));
        QVERIFY2(first.waitFor(kReady), first.output().constData());
        quint64 window = 0;
        QVERIFY(QTest::qWaitFor([&] { return (window = windowOfProcess(x, first.pid())) != 0; }, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(x), window, 10000);

        // Another counter's window in front (another folder runs beside it).
        AppRun other(appEnvironment(dataHome(QStringLiteral("other")), x));
        QVERIFY2(other.waitFor(kReady), other.output().constData());
        quint64 otherWindow = 0;
        QVERIFY(QTest::qWaitFor([&] { return (otherWindow = windowOfProcess(x, other.pid())) != 0; }, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(x), otherWindow, 10000);

        // The first minimised.
        QProcess iconify;
        QProcessEnvironment iconifyEnv = x;
        iconifyEnv.insert(QString::fromLatin1(kIconifyVariable), QString::number(window));
        dk::test::startSelf(iconify, iconifyEnv, QStringLiteral("IconifyWindowChild"));
        QVERIFY(iconify.waitForFinished(15000));
        QTRY_VERIFY_WITH_TIMEOUT(windowState(x, window).contains(QStringLiteral("Iconic")), 10000);

        AppRun second(appEnvironment(dataHome(), x));
        QVERIFY2(second.waitForEnd(), second.output().constData());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.output().contains(kHandedOver), second.output().constData());
        QVERIFY(!second.output().contains(kDatabaseOpened));
        QVERIFY2(first.waitFor(kAsked, 5000), first.output().constData());
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(x), window, 10000);
        const QString state = windowState(x, window);
        QVERIFY2(state.contains(QStringLiteral("window state: Normal")), qPrintable(state));
        QVERIFY2(!state.contains(QStringLiteral("_NET_WM_STATE_HIDDEN")), qPrintable(state));
        QVERIFY2(state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")), qPrintable(state));
    }
};

DK_REGISTER_TEST(IconifyWindowChild)
DK_REGISTER_TEST(SingleInstanceTest)
#include "tst_single_instance.moc"
