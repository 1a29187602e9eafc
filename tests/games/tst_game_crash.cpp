/*
 * Runs this test binary again as a child that keeps creating, ending, merging and paying games and
 * pulling batches of back-end games on its own data folder, reporting each operation once it
 * returns; the parent kills it at random, reads the reported lines into Expected and opens the
 * database file itself to check it. The parent runs kKills children on one folder, so each child
 * resumes the games the last one left and the expectations grow across runs. Pulls use blocks of
 * 200 server ids, which the check relies on to find half-written pulls.
 */
#include "support/child_process.h"
#include "support/test_registry.h"
#include "support/wait.h"
#include "games_fixture.h"

#include "core/constants/api_constants.h"
#include "database/repositories/game_repository.h"
#include "database/safeguards/game_merge.h"
#include "provider/game_provider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>


using namespace dk;
using dk::test::await;

namespace {

// Set only in the child's environment; without it run() skips, so a normal test run never starts
// the endless loop.
const char *kChildVariable = "DK_GAME_CRASH_CHILD";
const QString kChildClass = QStringLiteral("GameCrashChild");
// How many children are started and killed, each followed by a full check.
constexpr int kKills = 20;

// One line to the parent, on its way before the next operation starts.
void report(const QString &line) { dk::test::reportToParent(line); }

// Joins ids with commas, e.g. {4, 7} gives "4,7", which parse() splits back into the merged game
// list.
QString idList(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids) parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

} // namespace

// The child of the crash test: run as `tst_games GameCrashChild` with DK_GAME_CRASH_CHILD
// naming its data folder. It starts, ends, merges and pays games, and pulls batches of
// back-end games, without end, reporting each operation once it has returned; the parent
// kills it at a random moment.
class GameCrashChild : public QObject
{
    Q_OBJECT
private slots:
    void run()
    {
        const QString folder = qEnvironmentVariable(kChildVariable);
        if (folder.isEmpty()) QSKIP("runs only as the child of the crash test");
        QCoreApplication::setApplicationName(folder);
        DatabaseHelper::instance().resetForTests();
        ApiConstants::setConnectivityHostForTests(QString()); // offline: reloads stay local

        GameRepository &repo = GameRepository::instance();
        GameProvider games;
        QList<qint64> running, ended;
        QList<qint64> unpaidTickets;
        // Rebuilds the work queues from what earlier children left: running games, unpaid ended
        // games without a ticket, and each unpaid ticket once.
        for (const GameModel &g : await(repo.getLocalGames())) {
            if (g.isRunning()) running.prepend(*g.id);
            else if (g.status != QLatin1String("paid") && !g.ticketId) ended.prepend(*g.id);
            else if (g.status != QLatin1String("paid") && !unpaidTickets.contains(*g.ticketId))
                unpaidTickets << *g.ticketId;
        }
        // Starts past the largest stored server id, 1 on an empty database, so pulls cover 1–200,
        // 201–400 and so on and never reuse an id.
        qint64 nextServerId = 1;
        for (qint64 id : await(GameDao().getAllServerIds())) nextServerId = std::max(nextServerId, id + 1);
        // parse() joins everything after "ready" with spaces, so a path containing spaces comes
        // back whole.
        report(QStringLiteral("ready ") + DatabaseHelper::databasePath());

        QElapsedTimer alive;
        alive.start();
        auto *random = QRandomGenerator::global();
        while (alive.elapsed() < 30000) { // the parent kills long before
            // Picks 0–1 pay, 2–3 merge, 4–6 end, 7–8 create, 9 pull; a pick whose queue is too
            // short falls through to the next branch, and a 9 with nothing running creates instead
            // of pulling.
            const int pick = random->bounded(10);
            if (pick < 2 && !unpaidTickets.isEmpty()) {
                const qint64 ticket = unpaidTickets.takeFirst();
                await(games.finalizePayment(random->bounded(2) ? "cash" : "khata", ticket));
                report(QStringLiteral("paid %1").arg(ticket));
            } else if (pick < 4 && ended.size() >= 2) {
                // The two oldest ended games share one new ticket, which later becomes payable.
                const QList<qint64> ids{ended.takeFirst(), ended.takeFirst()};
                const qint64 ticket = await(games.mergeGames(ids));
                unpaidTickets << ticket;
                report(QStringLiteral("merged %1 %2").arg(ticket).arg(idList(ids)));
            } else if (pick < 7 && !running.isEmpty()) {
                const qint64 id = running.takeFirst();
                QVERIFY(await(games.endGame("2025-03-07 10:00:00", id, "[]", "[]", 450)));
                ended << id;
                report(QStringLiteral("ended %1").arg(id));
            } else if (pick < 9 || running.isEmpty()) {
                const auto g = await(games.createGame(dk::test::newGame(1 + random->bounded(4))));
                QVERIFY(g);
                running << *g->id;
                report(QStringLiteral("created %1").arg(*g->id));
            } else {
                // 200 games with consecutive server ids; with the third argument false the merge
                // removes no stored games missing from the batch.
                QList<GameModel> batch;
                for (int i = 0; i < 200; ++i) {
                    GameModel g = dk::test::newGame(9);
                    g.serverId = nextServerId + i;
                    batch << g;
                }
                await(game_merge::mergeFromServer(1, batch, false));
                // Reported only after the merge returned; the range is inclusive, which check()
                // walks id by id.
                report(QStringLiteral("pulled %1 %2").arg(nextServerId).arg(nextServerId + 199));
                nextServerId += 200;
            }
        }
    }
};

// Kills the child with SIGKILL at random moments; after each kill the database must be
// sound and hold every operation the child reported done.
class GameCrashTest : public QObject
{
    Q_OBJECT

    struct Expected
    {
        // Filled from the output of every child so far; a later run's check still requires the
        // earlier runs' work.
        QSet<qint64> created, ended, paidTickets;
        QHash<qint64, QList<qint64>> tickets; // ticket → games merged into it
        QList<std::pair<qint64, qint64>> pulls;
    };

    // Reads only lines that start with "@@ " and splits them on single spaces.
    static void parse(const QByteArray &output, Expected &e, QString *dbPath)
    {
        for (const QByteArray &raw : output.split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (!line.startsWith(QLatin1String("@@ "))) continue;
            const QStringList f = line.mid(3).split(QLatin1Char(' '));
            if (f[0] == QLatin1String("ready")) *dbPath = f.mid(1).join(QLatin1Char(' '));
            else if (f[0] == QLatin1String("created")) e.created << f[1].toLongLong();
            else if (f[0] == QLatin1String("ended")) e.ended << f[1].toLongLong();
            else if (f[0] == QLatin1String("merged")) {
                QList<qint64> ids;
                for (const QString &id : f[2].split(QLatin1Char(','))) ids << id.toLongLong();
                e.tickets.insert(f[1].toLongLong(), ids);
            } else if (f[0] == QLatin1String("paid")) e.paidTickets << f[1].toLongLong();
            else if (f[0] == QLatin1String("pulled")) e.pulls.append({f[1].toLongLong(), f[2].toLongLong()});
        }
    }

    // Uses a separately named connection, and the inner block destroys it before removeDatabase so
    // the name can be released.
    static void check(const QString &path, const Expected &e)
    {
        const QString name = QStringLiteral("crash_check");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            auto one = [&](const QString &stmt) {
                QSqlQuery q(db);
                if (!q.exec(stmt) || !q.next()) return QVariant();
                return q.value(0);
            };
            QCOMPARE(one("PRAGMA integrity_check").toString(), QStringLiteral("ok"));

            // Indexes 0, 1 and 2 hold end_time, status and ticket_id; a missing id gives an empty
            // list, whose value(0) is null, so the ended check fails for it too.
            QHash<qint64, QVariantList> games; // id → end_time, status, ticket_id
            QSet<qint64> serverIds;
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT id, end_time, status, ticket_id, server_id FROM games"));
            while (q.next()) {
                games.insert(q.value(0).toLongLong(), {q.value(1), q.value(2), q.value(3)});
                if (!q.value(4).isNull()) serverIds << q.value(4).toLongLong();
            }
            for (qint64 id : e.created) QVERIFY2(games.contains(id), qPrintable(QString("created %1").arg(id)));
            for (qint64 id : e.ended) QVERIFY2(!games.value(id).value(0).isNull(), qPrintable(QString("ended %1").arg(id)));
            for (auto it = e.tickets.cbegin(); it != e.tickets.cend(); ++it) {
                for (qint64 id : it.value())
                    QCOMPARE(games.value(id).value(2).toLongLong(), it.key());
            }
            // Every game merged into a reported paid ticket must itself show paid.
            for (qint64 ticket : e.paidTickets) {
                for (qint64 id : e.tickets.value(ticket))
                    QVERIFY2(games.value(id).value(1).toString() == "paid", qPrintable(QString("paid %1").arg(id)));
            }
            // A pull is all or nothing, and a reported one is all there.
            QSet<qint64> reported;
            for (const auto &[from, to] : e.pulls) {
                for (qint64 s = from; s <= to; ++s) QVERIFY(serverIds.contains(s));
                reported << from;
            }
            for (qint64 s : serverIds) {
                // Finds the first id of the block holding s, e.g. s = 437 gives 437 − 36 = 401,
                // the block 401–600; an unreported pull must be either complete or absent.
                const qint64 from = s - (s - 1) % 200;
                if (reported.contains(from)) continue;
                for (qint64 t = from; t < from + 200; ++t) QVERIFY2(serverIds.contains(t), "a pull was half written");
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private slots:
    void killedAtRandomMoments()
    {
        const QString folder = QStringLiteral("%1-crash-child").arg(QCoreApplication::applicationName());
        // The folder is wiped first, so the first child starts with an empty database.
        const QString dataDir = dk::test::childDataFolder(folder);
        QDir(dataDir).removeRecursively();

        Expected expected;
        int reportedOps = 0;
        for (int run = 0; run < kKills; ++run) {
            const QByteArray output = dk::test::runAndKill(kChildVariable, folder, kChildClass);
            // With no output there is nothing to parse or check, so the test ends here.
            if (output.isEmpty()) return;

            QString path;
            // The sets ignore duplicates, so the change in their total sizes counts only
            // operations not seen in earlier runs.
            const int before = expected.created.size() + expected.ended.size() + expected.tickets.size()
                               + expected.paidTickets.size() + expected.pulls.size();
            parse(output, expected, &path);
            reportedOps += expected.created.size() + expected.ended.size() + expected.tickets.size()
                           + expected.paidTickets.size() + expected.pulls.size() - before;
            check(path, expected);
            // Stops at the first failure so later children do not build on a database already
            // found broken.
            if (QTest::currentTestFailed()) return;
        }
        qInfo("%d operations reported by %d killed children; %lld tickets paid", reportedOps, kKills,
              qint64(expected.paidTickets.size()));
        // Requires at least one paid ticket over all runs, proving the pay branch was reached and
        // checked.
        QVERIFY(!expected.paidTickets.isEmpty());
        QDir(dataDir).removeRecursively();
    }
};

// The child class is registered as well, so the binary can run it by name as a child.
DK_REGISTER_TEST(GameCrashChild)
DK_REGISTER_TEST(GameCrashTest)
#include "tst_game_crash.moc"
