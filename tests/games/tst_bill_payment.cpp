/*
 * Tests paying bills of ended games through GameProvider, on a fresh database per test with the
 * connectivity host set empty and unset again afterwards. The cases check four things: a payment
 * marks exactly the bill's games, a khata payment raises the member's balance once, a stale bill
 * changes nothing, and a failing write leaves no partial state. A crash test runs BillCrashChild
 * again and again through runAndKill on one data folder. The child reports each payment before and
 * after it; after each kill the parent opens the database file itself and checks its integrity,
 * that every bill is paid wholly or not at all, and the balances.
 */
#include "support/child_process.h"
#include "support/test_registry.h"
#include "support/wait.h"
#include "games_fixture.h"

#include "core/constants/api_constants.h"
#include "database/safeguards/game_payments.h"
#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>


using namespace dk;
using dk::test::await;
using dk::test::rows;

namespace {

// Inserts a member straight into the table, marked synced, with the id dropped so the database
// assigns it, and returns what the insert yields as that id.
qint64 addMember(const QString &name, double balance = 0, bool deleted = false)
{
    MemberModel m;
    m.name = name;
    m.currentBalance = balance;
    m.isSynced = 1;
    m.isDeleted = deleted ? 1 : 0;
    OrderedMap row = m.toJson();
    row.remove(QStringLiteral("id"));
    return await(DatabaseHelper::instance().run([row](QSqlDatabase &db) { return sql::insert(db, "members", row); }));
}

MemberModel memberRow(qint64 id)
{
    // Reads the stored row back; `first()` needs the id to exist.
    return MemberModel::fromJson(rows("SELECT * FROM members WHERE id = ?", {id}).first());
}

void exec(const QString &statement)
{
    await(DatabaseHelper::instance().run([statement](QSqlDatabase &db) { sql::exec(db, statement); }));
}

// An ended game of the table, stored.
qint64 endedGame(GameProvider &games, qint64 table, double total = 450)
{
    // Creates a game on the table and ends it with `total`. It returns 0 when either step fails,
    // an id that no row has.
    const auto g = await(games.createGame(dk::test::newGame(table)));
    if (!g || !await(games.endGame("2025-03-07 10:00:00", *g->id, "[]", "[]", total))) return 0;
    return *g->id;
}

// Empty when the row is missing, since row() then gives an empty map.
QString status(qint64 id) { return dk::test::row(id).value("status").toString(); }

} // namespace

class BillPaymentTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        dk::test::wipeDataFolder();
        // Set to an empty host for every test and back to unset (nullopt) in cleanup.
        ApiConstants::setConnectivityHostForTests(QString());
    }
    void cleanup() { ApiConstants::setConnectivityHostForTests(std::nullopt); }

    void cashMarksExactlyTheBillsGames()
    {
        GameProvider games;
        // Three ended games, but only a and b go under one ticket. c stays out to show that the
        // payment marks nothing beyond the bill.
        const qint64 a = endedGame(games, 1), b = endedGame(games, 2), c = endedGame(games, 3);
        const qint64 ticket = await(games.mergeGames({a, b}));
        // A cash payment with no debtor, where 900 is two games at the default 450. The marked
        // rows are left unsynced, and c remains the one unpaid game.
        await(games.payBill({a, b}, ticket, LocalPaymentMode::cash, std::nullopt, 900));
        QCOMPARE(status(a), QString("paid"));
        QCOMPARE(status(b), QString("paid"));
        QCOMPARE(dk::test::row(a).value("payment_mode").toString(), QString("cash"));
        QCOMPARE(dk::test::row(a).value("is_synced").toInt(), 0);
        QCOMPARE(status(c), QString("unpaid"));
        QCOMPARE(games.unpaidGames().size(), 1);
    }

    // The bill as shown no longer matches the store: nothing at all is changed.
    void staleBill_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("paid already") << 0;
        QTest::newRow("a game moved to another ticket") << 1;
        QTest::newRow("a game is gone") << 2;
    }
    void staleBill()
    {
        // Each change makes the bill stale in its own way: 0 pays it first, 1 moves b to a new
        // ticket by merging it alone, and 2 deletes b locally.
        QFETCH(int, change);
        GameProvider games;
        const qint64 member = addMember("Ali", 100);
        const qint64 a = endedGame(games, 1), b = endedGame(games, 2);
        const qint64 ticket = await(games.mergeGames({a, b}));
        if (change == 0) await(games.payBill({a, b}, ticket, LocalPaymentMode::cash, std::nullopt, 900));
        if (change == 1) await(games.mergeGames({b}));
        if (change == 2) await(games.deleteLocalOnly(GameModel::fromJson(dk::test::row(b))));
        // Snapshot taken after the change and before the payment, so the comparison checks only
        // what the refused payment did, row for row.
        const auto before = rows("SELECT * FROM games ORDER BY id");
        MemberModel payer = memberRow(member);
        QVERIFY_THROWS_EXCEPTION(BillNotPaid, await(games.payBill({a, b}, ticket, LocalPaymentMode::khata, payer, 900)));
        QCOMPARE(rows("SELECT * FROM games ORDER BY id"), before);
        QCOMPARE(memberRow(member).currentBalance, 100.0);
    }

    void khataRaisesTheBalanceOnceWithThePaidMark()
    {
        GameProvider games;
        const qint64 member = addMember("Ali", 100);
        const qint64 a = endedGame(games, 1);
        const qint64 ticket = await(games.mergeGames({a}));
        // A balance of 100 plus a bill of 400 gives 500, both in the returned member and in the
        // stored row, which is left unsynced.
        const auto stored = await(games.payBill({a}, ticket, LocalPaymentMode::khata, memberRow(member), 400));
        QVERIFY(stored);
        QCOMPARE(stored->currentBalance, 500.0);
        QCOMPARE(memberRow(member).currentBalance, 500.0);
        QCOMPARE(memberRow(member).isSynced, 0);
        QCOMPARE(status(a), QString("paid"));
        QCOMPARE(dk::test::row(a).value("payment_mode").toString(), QString("khata"));
        // Paying the same bill again changes nothing.
        QVERIFY_THROWS_EXCEPTION(BillNotPaid, await(games.payBill({a}, ticket, LocalPaymentMode::khata, memberRow(member), 400)));
        QCOMPARE(memberRow(member).currentBalance, 500.0);
    }

    // A debt that cannot be stored leaves the games unpaid.
    void khataWithoutAStoredDebtor_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("no member") << 0;
        QTest::newRow("no such row") << 1;
        QTest::newRow("pending deletion") << 2;
    }
    // Kind 0 passes no debtor, kind 1 a member with id 999 and no row, and kind 2 a stored member
    // flagged deleted. Each payment must throw and leave the game unpaid, and the deleted member's
    // balance must stay 10.
    void khataWithoutAStoredDebtor()
    {
        QFETCH(int, kind);
        GameProvider games;
        const qint64 a = endedGame(games, 1);
        const qint64 ticket = await(games.mergeGames({a}));
        std::optional<MemberModel> debtor;
        if (kind == 1) {
            MemberModel ghost;
            ghost.id = 999;
            debtor = ghost;
        }
        if (kind == 2) debtor = memberRow(addMember("Gone", 10, true));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(games.payBill({a}, ticket, LocalPaymentMode::khata, debtor, 400)));
        QCOMPARE(status(a), QString("unpaid"));
        if (kind == 2) QCOMPARE(memberRow(*debtor->id).currentBalance, 10.0);
    }

    // A failing write inside the payment (injected by a trigger) leaves neither debt nor mark.
    void failureInjection_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("member update fails")
            << "CREATE TRIGGER fail_pay BEFORE UPDATE ON members BEGIN SELECT RAISE(ABORT, 'injected'); END";
        QTest::newRow("games update fails after the debt")
            << "CREATE TRIGGER fail_pay BEFORE UPDATE OF status ON games BEGIN SELECT RAISE(ABORT, 'injected'); END";
    }
    void failureInjection()
    {
        QFETCH(QString, trigger);
        GameProvider games;
        const qint64 member = addMember("Ali", 100);
        const qint64 a = endedGame(games, 1), b = endedGame(games, 2);
        const qint64 ticket = await(games.mergeGames({a, b}));
        // Either trigger aborts one of the payment's writes. Both cases must leave the balance at
        // 100, the sync flag at 1 and both games unpaid, so the debt and the paid marks stand or
        // fall together.
        exec(trigger);
        QVERIFY_THROWS_EXCEPTION(std::exception, await(games.payBill({a, b}, ticket, LocalPaymentMode::khata, memberRow(member), 900)));
        // Dropped before the checks, so the retried payment can succeed: 100 + 900 gives 1000.
        exec("DROP TRIGGER fail_pay");
        QCOMPARE(memberRow(member).currentBalance, 100.0);
        QCOMPARE(memberRow(member).isSynced, 1);
        QCOMPARE(status(a), QString("unpaid"));
        QCOMPARE(status(b), QString("unpaid"));
        // The bill can still be paid afterwards.
        await(games.payBill({a, b}, ticket, LocalPaymentMode::khata, memberRow(member), 900));
        QCOMPARE(memberRow(member).currentBalance, 1000.0);
    }

    void noTicketOrPaidMarkTouchesAPaidGame()
    {
        GameProvider games;
        const qint64 a = endedGame(games, 1), b = endedGame(games, 2);
        const qint64 paidTicket = await(games.mergeGames({a}));
        await(games.payBill({a}, paidTicket, LocalPaymentMode::cash, std::nullopt, 450));
        const QVariantMap paidRow = dk::test::row(a);
        // Merging the paid game a with b must leave a's row unchanged and put only b on the new
        // ticket. Finalizing the paid ticket afterwards must not touch a either.
        const qint64 merged = await(games.mergeGames({a, b}));
        QCOMPARE(dk::test::row(a), paidRow);
        QCOMPARE(dk::test::row(b).value("ticket_id").toLongLong(), merged);
        await(games.finalizePayment("khata", paidTicket));
        QCOMPARE(dk::test::row(a), paidRow);
    }
};
DK_REGISTER_TEST(BillPaymentTest)

namespace {

// Carries the child's folder name; without it the child skips. kPayKills is the number of child
// runs, each one killed.
const char *kPayChildVariable = "DK_BILL_CRASH_CHILD";
constexpr int kPayKills = 20;

void report(const QString &line) { dk::test::reportToParent(line); }

} // namespace

// The child of the payment crash test: makes bills of 1 to 3 games and pays them in cash or
// on the khata of one of two members, reporting each payment before it starts ("pay") and
// once it returned ("paid"); the parent kills it at a random moment.
class BillCrashChild : public QObject
{
    Q_OBJECT
private slots:
    void run()
    {
        const QString folder = qEnvironmentVariable(kPayChildVariable);
        if (folder.isEmpty()) QSKIP("runs only as the child of the payment crash test");
        // The application name decides the data location, so the child's database is kept apart
        // from the parent's. Resetting closes any open database, so the next access opens the one
        // at the new location.
        QCoreApplication::setApplicationName(folder);
        DatabaseHelper::instance().resetForTests();
        ApiConstants::setConnectivityHostForTests(QString());
        // Members are added only on the first run; later runs reuse the folder and so the same two
        // members, which the parent counts as ids 1 and 2.
        if (rows("SELECT id FROM members").isEmpty()) {
            addMember("First");
            addMember("Second");
        }
        GameProvider games;
        // The ready line carries the database path, which the parent opens after the kill.
        report(QStringLiteral("ready ") + DatabaseHelper::databasePath());
        auto *random = QRandomGenerator::global();
        QElapsedTimer alive;
        alive.start();
        while (alive.elapsed() < 30000) {
            QList<qint64> ids;
            const int n = 1 + random->bounded(3);
            for (int i = 0; i < n; ++i) ids << endedGame(games, 1 + random->bounded(4));
            const qint64 ticket = await(games.mergeGames(ids));
            const bool khata = random->bounded(2);
            const qint64 member = 1 + random->bounded(2);
            const int amount = 100 + random->bounded(900);
            QStringList idTexts;
            for (qint64 id : ids) idTexts << QString::number(id);
            // The pay line holds the ticket, the comma-joined game ids, the member (0 for cash),
            // the amount and the count. It is written before paying, so the parent knows every
            // bill that may be paid when the kill lands.
            report(QStringLiteral("pay %1 %2 %3 %4 %5").arg(ticket).arg(idTexts.join(',')).arg(khata ? member : 0).arg(amount).arg(n));
            std::optional<MemberModel> debtor;
            if (khata) debtor = memberRow(member);
            await(games.payBill(ids, ticket, khata ? LocalPaymentMode::khata : LocalPaymentMode::cash, debtor, amount));
            // Printed only once payBill returned, so a bill reported here must be fully paid in
            // the store.
            report(QStringLiteral("paid %1").arg(ticket));
        }
    }
};

class BillCrashTest : public QObject
{
    Q_OBJECT

    struct Bill
    {
        QList<qint64> games;
        qint64 member = 0;
        double amount = 0;
    };

private slots:
    void killedWhilePaying()
    {
        // One folder serves every run; it is emptied first and removed again only after all checks
        // pass.
        const QString folder = QCoreApplication::applicationName() + QStringLiteral("-bill-crash-child");
        const QString dataDir = dk::test::childDataFolder(folder);
        QDir(dataDir).removeRecursively();

        // Bills pile up across runs, because each child goes on with the same database; the
        // expected balances therefore sum the bills of all runs.
        QHash<qint64, Bill> bills; // ticket → bill
        QSet<qint64> reportedPaid;
        QString path;
        for (int run = 0; run < kPayKills; ++run) {
            const QByteArray output = dk::test::runAndKill(kPayChildVariable, folder, QStringLiteral("BillCrashChild"));
            // runAndKill has already failed the test when it returns nothing.
            if (output.isEmpty()) return;
            for (const QByteArray &raw : output.split('\n')) {
                const QStringList f = QString::fromUtf8(raw).split(' ');
                if (f.size() < 2 || f[0] != "@@") continue;
                // Joining the rest keeps a path that contains spaces whole.
                if (f[1] == "ready") path = f.mid(2).join(' ');
                if (f[1] == "pay") {
                    Bill b;
                    for (const QString &id : f[3].split(',')) b.games << id.toLongLong();
                    b.member = f[4].toLongLong();
                    b.amount = f[5].toDouble();
                    bills.insert(f[2].toLongLong(), b);
                }
                if (f[1] == "paid") reportedPaid << f[2].toLongLong();
            }

            const QString name = QStringLiteral("bill_crash_check");
            {
                // A separate named connection reads the file outside DatabaseHelper. The inner
                // block ends the database handle and query before removeDatabase, so the
                // connection is no longer in use when it is removed.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
                QCOMPARE(q.value(0).toString(), QString("ok"));
                QHash<qint64, QString> statusOf;
                QVERIFY(q.exec("SELECT id, status FROM games"));
                while (q.next()) statusOf.insert(q.value(0).toLongLong(), q.value(1).toString());
                QHash<qint64, double> balances;
                QVERIFY(q.exec("SELECT id, current_balance FROM members"));
                while (q.next()) balances.insert(q.value(0).toLongLong(), q.value(1).toDouble());

                // Both members start at 0 and each fully paid khata bill adds its amount. For
                // example, paid bills of 300 and 500 on member 2 give 800.
                QHash<qint64, double> expected{{1, 0}, {2, 0}};
                for (auto it = bills.cbegin(); it != bills.cend(); ++it) {
                    int paid = 0;
                    for (qint64 id : it->games) paid += statusOf.value(id) == "paid";
                    // `paid` counts the bill's games marked paid. Either none or all is allowed;
                    // any count between means the kill tore a payment apart.
                    QVERIFY2(paid == 0 || paid == it->games.size(), "a bill was half paid");
                    if (reportedPaid.contains(it.key())) QVERIFY2(paid == it->games.size(), "a reported payment is missing");
                    if (paid && it->member) expected[it->member] += it->amount;
                }
                // Compared exactly, since the amounts are whole numbers and their sums stay exact.
                for (qint64 m : {1, 2}) QCOMPARE(balances.value(m), expected.value(m));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            if (QTest::currentTestFailed()) return;
        }
        qInfo("%lld payments reported by %d killed children", qint64(reportedPaid.size()), kPayKills);
        // At least one payment must have completed over all runs; otherwise every kill came before
        // any payment and nothing was tested.
        QVERIFY(!reportedPaid.isEmpty());
        QDir(dataDir).removeRecursively();
    }
};

DK_REGISTER_TEST(BillCrashChild)
DK_REGISTER_TEST(BillCrashTest)
#include "tst_bill_payment.moc"
