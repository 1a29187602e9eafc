#include "support/child_process.h"
#include "support/left_suspended.h"
#include "support/test_registry.h"
#include "support/wait.h"

#include "database/database_helper.h"
#include "database/db_worker.h"
#include "database/sql.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>
#include <optional>

using namespace dk;
using dk::test::await;

namespace {

const char *kChildVariable = "DK_DATABASE_EXIT_CHILD";
const QString kChildClass = QStringLiteral("DatabaseExitChild");
constexpr int kHoldMs = 600;

void report(const QString &line) { dk::test::reportToParent(line); }

std::atomic<bool> g_holding{false};

// Writes rows one by one inside one transaction for a while, so that the process ends with
// the job half way through.
int holdTheConnection(QSqlDatabase &db)
{
    g_holding = true;
    QElapsedTimer held;
    held.start();
    int rows = 0;
    sql::transaction(db, [&] {
        while (held.elapsed() < kHoldMs) {
            sql::exec(db, QStringLiteral("INSERT INTO held (n) VALUES (?)"), {++rows});
            QThread::msleep(2);
        }
    });
    report(QStringLiteral("wrote %1").arg(rows));
    return rows;
}

QCoro::Task<> awaitHeldJob()
{
    auto job = [](QSqlDatabase &db) { return holdTheConnection(db); };
    const int rows = co_await DatabaseHelper::instance().run(job);
    report(QStringLiteral("delivered %1").arg(rows));
}

QCoro::Task<> awaitQueuedJob()
{
    auto job = [](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("INSERT INTO held (n) VALUES (-1)"));
        report(QStringLiteral("queued job ran"));
    };
    co_await DatabaseHelper::instance().run(job);
    report(QStringLiteral("delivered queued"));
}

} // namespace

// The child of the exit test: run as `tst_database DatabaseExitChild` with
// DK_DATABASE_EXIT_CHILD naming its data folder. It leaves a job running on the database
// worker and one queued behind it, and returns from main.
class DatabaseExitChild : public QObject
{
    Q_OBJECT
private slots:
    void run()
    {
        const QString folder = qEnvironmentVariable(kChildVariable);
        if (folder.isEmpty()) QSKIP("runs only as the child of the exit test");
        QCoreApplication::setApplicationName(folder);
        DatabaseHelper::instance().resetForTests();
        auto make = [](QSqlDatabase &db) { sql::exec(db, QStringLiteral("CREATE TABLE held (n INTEGER)")); };
        await(DatabaseHelper::instance().run(make));
        report(QStringLiteral("ready ") + DatabaseHelper::databasePath());

        {
            const test::LeftSuspended unanswered; // the process ends while both wait
            awaitHeldJob();
            awaitQueuedJob();
        }
        QElapsedTimer waited;
        waited.start();
        while (!g_holding && waited.elapsed() < 5000) QThread::msleep(1);
        QVERIFY(g_holding);
        report(QStringLiteral("leaving"));
    }
};

class DatabaseExitTest : public QObject
{
    Q_OBJECT
private slots:
    // The process ends while a job runs: the job finishes on the worker, the one queued
    // behind it runs too, the worker closes its own connection, nothing is answered, and
    // the process exits normally with every row of the job stored.
    void exitWhileAJobRuns()
    {
        const QString folder = QStringLiteral("%1-exit-child").arg(QCoreApplication::applicationName());
        const QString dataDir = dk::test::childDataFolder(folder);
        QDir(dataDir).removeRecursively();

        QProcess child;
        QProcessEnvironment env;
        env.insert(kChildVariable, folder);
        dk::test::startSelf(child, env, kChildClass, dk::test::ChildErrors::Kept);
        QVERIFY(child.waitForStarted(10000));
        QVERIFY(child.waitForFinished(20000));
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        const QByteArray both = out + "\n--- stderr ---\n" + err;
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, both.constData());
        QVERIFY2(child.exitCode() == 0, both.constData());
        QVERIFY2(out.contains("@@ leaving"), both.constData());
        QVERIFY2(!err.contains("still in use"), both.constData());
        QVERIFY2(!out.contains("@@ delivered"), both.constData());
        QVERIFY2(out.contains("@@ queued job ran"), both.constData());

        QString path;
        int written = -1;
        for (const QByteArray &raw : out.split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (line.startsWith(QLatin1String("@@ ready "))) path = line.mid(9);
            if (line.startsWith(QLatin1String("@@ wrote "))) written = line.mid(9).toInt();
        }
        QVERIFY2(written > 0, both.constData());

        const QString name = QStringLiteral("exit_check");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            QVERIFY(q.exec(QStringLiteral("SELECT count(*), max(n) FROM held WHERE n > 0")) && q.next());
            QCOMPARE(q.value(0).toInt(), written);
            QCOMPARE(q.value(1).toInt(), written);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM held WHERE n = -1")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        QDir(dataDir).removeRecursively();
    }
};

// Closing the worker on its own.
class DbWorkerCloseTest : public QObject
{
    Q_OBJECT

    static QCoro::Task<> runAndMark(DbWorker &worker, std::function<void()> job, bool &answered)
    {
        co_await worker.run(std::move(job));
        answered = true;
    }

private slots:
    // Closed while a job runs: that job and the one queued behind it run to their end, then
    // the last step on the worker; nobody is answered; a job sent afterwards is refused.
    void closeFinishesTheJobsAndAnswersNobody()
    {
        auto worker = std::make_unique<DbWorker>();
        std::atomic<bool> running{false};
        QStringList order; // written on the worker, read once it has ended
        QThread *ranOn = nullptr;
        bool firstAnswered = false;
        bool secondAnswered = false;
        auto first = [&] {
            running = true;
            QThread::msleep(200);
            order << QStringLiteral("first");
        };
        auto second = [&] { order << QStringLiteral("second"); };
        std::optional<test::LeftSuspended> unanswered(std::in_place); // the worker closes while both wait
        auto t1 = runAndMark(*worker, first, firstAnswered);
        auto t2 = runAndMark(*worker, second, secondAnswered);
        unanswered.reset();
        QTRY_VERIFY(running);
        QThread *workerThread = worker->thread();
        worker->close([&] {
            order << QStringLiteral("last");
            ranOn = QThread::currentThread();
        });
        QCOMPARE(order, QStringList({"first", "second", "last"}));
        QCOMPARE(ranOn, workerThread);
        QVERIFY(workerThread->isFinished());
        QTest::qWait(50);
        QVERIFY(!firstAnswered);
        QVERIFY(!secondAnswered);

        bool refused = false;
        bool ran = false;
        try {
            await(worker->run([&ran] { ran = true; }));
        } catch (const DbError &e) {
            refused = e.message() == QStringLiteral("The database is closed");
        }
        QVERIFY(refused);
        QVERIFY(!ran);
        QVERIFY(!worker->post([&ran] { ran = true; }));
        worker->close(); // a second close does nothing
        worker.reset();
        QVERIFY(!ran);
    }

    // A job answered before the close resumes its awaiter as usual.
    void answersBeforeTheCloseArrive()
    {
        DbWorker worker;
        bool answered = false;
        auto job = [] {};
        await(runAndMark(worker, job, answered));
        QVERIFY(answered);
        worker.close();
    }
};

DK_REGISTER_TEST(DbWorkerCloseTest)
DK_REGISTER_TEST(DatabaseExitChild)
DK_REGISTER_TEST(DatabaseExitTest)
#include "tst_database_exit.moc"
