// Reliability across kills: the counter, as a child process, plays games on several tables,
// merges and pays bills in cash and on members' khata, creates members and tables and takes
// cash, against a back-end that answers after random delays (holding replies after handling
// their requests), holds some requests before handling them and loses some replies; it is
// killed with SIGKILL at a random moment (20 to 600 ms after it is ready), again and again,
// and started again over the same files each time. At the end, once a synchronisation
// without faults has run over its files: one back-end record per game, member and table and
// one local row for each; every bill all paid or all unpaid, on both sides; each balance equal
// to the opening + the khata bills - the payments the back-end took, on the back-end and
// here; no payment taken twice, none left in doubt.
//
// What the child is about to do is reported before it starts, so a kill in the middle leaves
// it open, and the files say how it ended: a bill is paid (its debt with it) or not in one
// transaction; a cash payment is in the back-end's ledger or not (each one's amount is its
// own). A payment the child was never told was taken or not (killed while it ran, or not
// confirmed) is taken again by the next run, as an operator would who saw no confirmation: it
// must not be taken twice.
// The run is seeded: DK_SOAK_SEED=<n> replays a seed (it is printed at the start); CTest runs
// the default seed, seeds 1 to 5 are run by hand with DK_SOAK_SEED. DK_KILL_SOAK_TRACE=1 prints
// what the child reported.
#include "holders_fixture.h"
#include "support/child_process.h"
#include "support/soak.h"
#include "support/test_registry.h"

#include "core/sync/sync_service.h"
#include "core/utils/time_utils.h"
#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/table_provider.h"

#include <QJsonArray>
#include <QtTest>
#include <map>
#include <set>
#include <vector>

using namespace dk;
using test::await;

namespace {

constexpr int kRuns = 16;            // each ends with a kill
constexpr int kCounters = 2;         // operations in flight at once in the child
constexpr int kOpeningMembers = 3;
constexpr int kOpeningTables = 3;

const char *kChildVariable = "DK_KILL_SOAK_CHILD";
const QString kChildClass = QStringLiteral("KillSoakChild");

quint32 soakSeed() { return test::soakSeed(20261216u); }

enum class Op { Start, End, Merge, PayBill, Cash, AddMember, AddTable, PushGames, SyncMembers, SyncAll };

const std::vector<std::pair<Op, int>> kWeights = {
    {Op::Start, 14}, {Op::End, 12}, {Op::Merge, 8},   {Op::PayBill, 10},   {Op::Cash, 9},
    {Op::AddMember, 2}, {Op::AddTable, 2}, {Op::PushGames, 8}, {Op::SyncMembers, 5}, {Op::SyncAll, 5},
};

// One counter of the child: its holders and what it knows of its games (from its files).
class KilledCounter
{
public:
    // `retries`: the payments (member, amount) an earlier run posted without seeing the answer.
    KilledCounter(int run, quint32 seed, QList<std::pair<QString, double>> retries)
        : m_run(run), m_seed(seed), m_retries(std::move(retries))
    {
    }

    QCoro::Task<> load()
    {
        co_await tables.loadTables();
        co_await members.loadMembers({.force = true});
        for (const GameModel &g : co_await GameRepository::instance().getLocalGames()) {
            if (g.isRunning()) m_running.push_back(*g.id);
            else if (!g.ticketId) m_ended.push_back(*g.id);
            else if (g.status != QLatin1String("paid")) m_bills[*g.ticketId].push_back(*g.id);
        }
    }

    QCoro::Task<> work(int index)
    {
        QRandomGenerator rng(m_seed * 7919u + quint32(m_run * 100 + index));
        for (;;) co_await step(test::drawWeighted(rng, kWeights), rng); // until killed
    }

    TableProvider tables;
    MemberProvider members;
    GameProvider games;

private:
    static void report(const QStringList &fields) { test::reportToParent(fields.join(QLatin1Char('\t'))); }

    QString tag() { return QStringLiteral("K%1.%2").arg(m_run).arg(++m_made); }

    QCoro::Task<> step(Op op, QRandomGenerator &rng)
    {
        switch (op) {
        case Op::Start: co_await start(rng); break;
        case Op::End: co_await end(rng); break;
        case Op::Merge: co_await merge(rng); break;
        case Op::PayBill: co_await payBill(rng); break;
        case Op::Cash: co_await cash(rng); break;
        case Op::AddMember: {
            const QString name = QStringLiteral("Walk-in ") + tag();
            const NewMember added{.name = name, .number = std::nullopt};
            co_await members.addMember(added);
            break;
        }
        case Op::AddTable: {
            const QString name = tag();
            const NewTable added{.tableName = name, .defaultMinutes = std::nullopt};
            co_await tables.addTable(added);
            break;
        }
        case Op::PushGames: co_await games.syncPending(); break;
        case Op::SyncMembers: co_await members.syncNow(); break;
        case Op::SyncAll:
            if (co_await SyncService::instance().syncAll()) co_await tables.loadTables();
            break;
        }
    }

    QCoro::Task<> start(QRandomGenerator &rng)
    {
        const QList<TableModel> list = tables.tables();
        if (list.isEmpty()) co_return;
        GameModel g;
        g.tableId = *list[rng.bounded(int(list.size()))].id;
        g.snookerClubId = RecordRepository<TableModel>::clubId();
        g.gameType = tag();
        g.playerMode = QStringLiteral("Single");
        // A game is known by its table and start (to the second): every start is its own.
        g.startTime = formatGameTime(QDateTime(QDate(2025, 3, 7), QTime(8, 0)).addSecs(m_run * 1000 + m_made));
        g.pricePerMinute = 10;
        g.status = QStringLiteral("unpaid");
        const std::optional<GameModel> stored = co_await games.createGame(g);
        if (stored) m_running.push_back(*stored->id);
    }

    QCoro::Task<> end(QRandomGenerator &rng)
    {
        if (m_running.empty()) co_return;
        const qint64 id = take(m_running, rng);
        const double total = 10.0 * (1 + rng.bounded(40));
        const QString end = formatGameTime(QDateTime::currentDateTime());
        const QString none = QStringLiteral("[]");
        if (co_await games.endGame(end, id, none, none, total)) m_ended.push_back(id);
    }

    QCoro::Task<> merge(QRandomGenerator &rng)
    {
        if (m_ended.empty()) co_return;
        QList<qint64> ids{take(m_ended, rng)};
        if (!m_ended.empty() && rng.bounded(2)) ids << take(m_ended, rng);
        qint64 ticket = 0;
        try {
            ticket = co_await games.mergeGames(ids);
        } catch (const std::exception &) {
        }
        if (ticket) m_bills[ticket] = std::vector<qint64>(ids.begin(), ids.end());
    }

    QCoro::Task<> payBill(QRandomGenerator &rng)
    {
        if (m_bills.empty()) co_return;
        auto bill = m_bills.begin();
        std::advance(bill, rng.bounded(int(m_bills.size())));
        const qint64 ticket = bill->first;
        const QList<qint64> ids(bill->second.begin(), bill->second.end());
        m_bills.erase(bill);
        double sum = 0;
        for (const GameModel &g : co_await GameRepository::instance().getLocalGames())
            if (ids.contains(*g.id)) sum += g.totalPrice.value_or(0);
        const QList<MemberModel> list = members.members();
        const bool khata = !list.isEmpty() && rng.bounded(2);
        std::optional<MemberModel> debtor;
        if (khata) debtor = list[rng.bounded(int(list.size()))];
        report({QStringLiteral("bill"), QString::number(ticket), khata ? debtor->name : QString(), QString::number(sum)});
        try {
            const LocalPaymentMode mode = khata ? LocalPaymentMode::khata : LocalPaymentMode::cash;
            const std::optional<MemberModel> after = co_await games.payBill(ids, ticket, mode, debtor, sum);
            if (after) members.takeStored(*after);
        } catch (const std::exception &) {
        }
    }

    QCoro::Task<> cash(QRandomGenerator &rng)
    {
        const QList<MemberModel> list = members.members();
        if (list.isEmpty()) co_return;
        std::optional<MemberModel> m = list[rng.bounded(int(list.size()))];
        // Whole rupees, none alike: the back-end's ledger tells which were taken.
        double amount = 1000.0 * (m_run * 100 + ++m_paid) + 10.0 * (1 + rng.bounded(50));
        if (!m_retries.isEmpty()) {
            const auto [name, again] = m_retries.takeFirst();
            m.reset();
            for (const MemberModel &listed : list)
                if (listed.name == name) m = listed;
            if (!m) co_return;
            amount = again;
            // The operator looks at the member's ledger first: a payment it shows is not taken
            // again (one still on file is found out by RECEIVE CASH).
            if (!members.paymentToReport(*m) && inLedger(*m, amount)) {
                report({QStringLiteral("cashed"), m->name, QString::number(amount, 'f', 0), QStringLiteral("1")});
                co_return;
            }
        }
        const QString text = QString::number(amount, 'f', 0);
        report({QStringLiteral("cash"), m->name, text});
        const PaymentOutcome outcome = co_await members.receivePayment(*m, amount);
        // Done with when taken, or when refused or not sent (nothing taken); an earlier one
        // found missing is taken again, as one not confirmed.
        using State = PaymentOutcome::State;
        const bool done = outcome.state == State::Taken || outcome.state == State::NotSent
                          || (outcome.state == State::Refused && !outcome.earlier);
        const QString told = QString::number(outcome.amount, 'f', 0);
        report({QStringLiteral("cashed"), m->name, told, done ? QStringLiteral("1") : QStringLiteral("0")});
        // An answer about an earlier payment: this one posted nothing.
        if (told != text) report({QStringLiteral("cashed"), m->name, text, QStringLiteral("1")});
    }

    static bool inLedger(const MemberModel &m, double amount)
    {
        const QList<HistoryEntry> &lines = m.history.entries();
        return std::any_of(lines.begin(), lines.end(), [amount](const HistoryEntry &e) {
            return e.type == QLatin1String("payment") && std::fabs(e.amount) == amount;
        });
    }

    static qint64 take(std::vector<qint64> &from, QRandomGenerator &rng)
    {
        const auto at = from.begin() + rng.bounded(int(from.size()));
        const qint64 id = *at;
        from.erase(at);
        return id;
    }

    int m_run;
    quint32 m_seed;
    QList<std::pair<QString, double>> m_retries;
    int m_made = 0;
    int m_paid = 0;
    std::vector<qint64> m_running, m_ended;
    std::map<qint64, std::vector<qint64>> m_bills; // unpaid ticket → its games
};

} // namespace

// The child: run as `tst_holders KillSoakChild` with DK_KILL_SOAK_CHILD naming its data
// folder and DK_KILL_SOAK_* its back-end, club, seed and run. It signs in, loads what its files
// hold and works until it is killed.
class KillSoakChild : public QObject
{
    Q_OBJECT
private slots:
    void run()
    {
        const QString folder = qEnvironmentVariable(kChildVariable);
        if (folder.isEmpty()) QSKIP("runs only as the child of the kill soak");
        QCoreApplication::setApplicationName(folder);
        DatabaseHelper::instance().resetForTests();
        ApiConstants::setServerRootForTests(qEnvironmentVariable("DK_KILL_SOAK_ROOT"));
        test::RecordsFixture::setOnline(true);
        setLogSink([](const QString &) {});
        await(SessionManager::instance().init());
        await(SessionManager::instance().saveSession(qEnvironmentVariable("DK_KILL_SOAK_EMAIL"), QStringLiteral("owner"),
                                                     qEnvironmentVariable("DK_KILL_SOAK_TOKEN"),
                                                     qEnvironmentVariable("DK_KILL_SOAK_USER").toLongLong(),
                                                     QStringLiteral("Owner")));
        QList<std::pair<QString, double>> retries;
        for (const QString &payment : qEnvironmentVariable("DK_KILL_SOAK_RETRY").split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            retries.append({payment.section(QLatin1Char('\t'), 0, 0), payment.section(QLatin1Char('\t'), 1).toDouble()});
        KilledCounter counter(qEnvironmentVariableIntValue("DK_KILL_SOAK_RUN"),
                              qEnvironmentVariable("DK_KILL_SOAK_SEED").toUInt(), std::move(retries));
        await(counter.load(), 60000);
        test::reportToParent(QStringLiteral("ready"));
        std::vector<QCoro::Task<>> working;
        for (int i = 0; i < kCounters; ++i) working.push_back(counter.work(i));
        QEventLoop killedMeanwhile;
        QTimer::singleShot(30000, &killedMeanwhile, &QEventLoop::quit);
        killedMeanwhile.exec();
        QFAIL("not killed");
    }
};

class KillSoakTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    QString m_ownName;
    QString m_childFolder;

    // What the child set out to do, over all its runs.
    std::map<QString, double> m_openings;                 // member → opening balance
    std::map<qint64, std::pair<QString, double>> m_bills; // ticket → debtor (empty: cash), sum
    std::map<QString, std::set<double>> m_asked;          // member → cash payments tried
    std::set<std::pair<QString, double>> m_open;          // tried and not done with (not confirmed)

    void read(const QByteArray &output)
    {
        for (const QByteArray &raw : output.split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (!line.startsWith(QLatin1String("@@ "))) continue;
            const QStringList f = line.mid(3).split(QLatin1Char('\t'));
            if (qEnvironmentVariableIsSet("DK_KILL_SOAK_TRACE")) qInfo().noquote() << line;
            if (f[0] == QLatin1String("bill")) m_bills[f.value(1).toLongLong()] = {f.value(2), f.value(3).toDouble()};
            else if (f[0] == QLatin1String("cash")) {
                m_asked[f.value(1)].insert(f.value(2).toDouble());
                m_open.insert({f.value(1), f.value(2).toDouble()});
            } else if (f[0] == QLatin1String("cashed") && f.value(3) == QLatin1String("1")) {
                m_open.erase({f.value(1), f.value(2).toDouble()});
            }
        }
    }

    // The payments the child was never told were taken or not ("member<TAB>amount" lines): the
    // operator takes each again, not knowing whether the back-end has it.
    QString unconfirmedPayments() const
    {
        QStringList open;
        for (const auto &[name, amount] : m_open) open << name + QLatin1Char('\t') + QString::number(amount, 'f', 0);
        return open.join(QLatin1Char('\n'));
    }

    std::map<QString, QList<QJsonObject>> serverRecords(const QString &path, const char *key)
    {
        std::map<QString, QList<QJsonObject>> byKey;
        for (const QJsonValue &v : f.serverList(path)) byKey[v.toObject().value(QLatin1String(key)).toString()] << v.toObject();
        return byKey;
    }

    static std::map<QString, QList<QVariantMap>> localRecords(const QString &table, const char *key)
    {
        std::map<QString, QList<QVariantMap>> byKey;
        for (const QVariantMap &r : test::RecordsFixture::localRows(table))
            if (r.value("is_deleted", 0).toInt() == 0) byKey[r.value(QLatin1String(key)).toString()] << r;
        return byKey;
    }

    static QList<double> paymentsTaken(const QJsonObject &member)
    {
        QList<double> taken;
        for (const QJsonValue &line : member.value("history_log").toArray())
            if (line.toObject().value("type").toString() == QLatin1String("payment"))
                taken << std::fabs(line.toObject().value("amount").toDouble());
        return taken;
    }

    // The back-end and these files hold one record and one row per name, the same.
    void oneEach(const QString &what, const std::map<QString, QList<QJsonObject>> &remote,
                 const std::map<QString, QList<QVariantMap>> &local)
    {
        QCOMPARE(remote.size(), local.size());
        for (const auto &[name, rows] : local) {
            const auto there = remote.find(name);
            QVERIFY2(rows.size() == 1 && there != remote.end() && there->second.size() == 1,
                     qPrintable(QStringLiteral("%1 %2: %3 here, %4 on the back-end").arg(what, name).arg(rows.size())
                                    .arg(there == remote.end() ? 0 : there->second.size())));
            QVERIFY2(rows.first().value("server_id").toLongLong() == there->second.first().value("id").toInteger()
                         && rows.first().value("is_synced").toInt() == 1 && rows.first().value("maybe_stored").isNull(),
                     qPrintable(QStringLiteral("%1 %2 is not synced as that record").arg(what, name)));
        }
    }

    // The operator's part at the end: a payment the ledger cannot tell is decided by whether
    // its amount (each one's own) is in the back-end's ledger.
    void decideUnclearPayments()
    {
        MemberProvider holder;
        await(holder.loadMembers({.force = true}));
        const auto remote = serverRecords(QStringLiteral("/api/allmembers"), "name");
        for (const MemberModel &m : holder.members()) {
            const std::optional<PaymentInDoubt> open = holder.paymentToReport(m);
            if (!open) continue;
            const auto there = remote.find(m.name);
            const bool inLedger = there != remote.end() && paymentsTaken(there->second.first()).contains(open->amount);
            await(holder.decidePayment(m, inLedger));
        }
    }

    void settleAndCheck()
    {
        // A start over the files, the back-end without faults.
        f.standIn->server->setRandomFaults(std::nullopt);
        f.standIn->server->clearOverrides();
        QCoreApplication::setApplicationName(m_childFolder);
        DatabaseHelper::instance().resetForTests();
        SessionManager::resetForTests();
        MemberRepository::instance().forgetPaymentsForTests();
        await(SessionManager::instance().init());
        for (int round = 0; round < 2; ++round) {
            await(SyncService::instance().syncAll(), 120000);
            await(GameRepository::instance().syncPending(), 120000);
            decideUnclearPayments();
        }
        await(SyncService::instance().syncAll(), 120000);

        const auto games = localRecords(QStringLiteral("games"), "game_type");
        const auto remoteGames = serverRecords(QStringLiteral("/api/all"), "game_type");
        oneEach(QStringLiteral("game"), remoteGames, games);
        oneEach(QStringLiteral("member"), serverRecords(QStringLiteral("/api/allmembers"), "name"),
                localRecords(QStringLiteral("members"), "name"));
        oneEach(QStringLiteral("table"), serverRecords(QStringLiteral("/api/tables"), "table_name"),
                localRecords(QStringLiteral("tables"), "table_name"));
        if (QTest::currentTestFailed()) return;

        // Every bill all paid or all unpaid, the same on both sides; a bill paid on the khata
        // is its debtor's.
        std::map<QString, double> khata;
        std::map<qint64, std::set<QString>> statusesOf;
        for (const auto &[tag, rows] : games) {
            const QVariantMap &g = rows.first();
            const QJsonObject remote = remoteGames.at(tag).first();
            QVERIFY2(g.value("status").toString() == remote.value("status").toString()
                         && g.value("payment_mode").toString() == remote.value("payment_mode").toString()
                         && g.value("ticket_id").toLongLong() == remote.value("ticket_id").toInteger()
                         && g.value("end_time").toString() == remote.value("end_time").toString(),
                     qPrintable(QStringLiteral("game %1 differs on the back-end").arg(tag)));
            if (g.value("ticket_id").isNull()) continue;
            statusesOf[g.value("ticket_id").toLongLong()].insert(g.value("status").toString() + g.value("payment_mode").toString());
        }
        for (const auto &[ticket, statuses] : statusesOf) {
            QVERIFY2(statuses.size() == 1, qPrintable(QStringLiteral("bill %1 is partly paid").arg(ticket)));
            if (*statuses.begin() != QLatin1String("paidkhata")) continue;
            const auto bill = m_bills.find(ticket);
            QVERIFY2(bill != m_bills.end() && !bill->second.first.isEmpty(),
                     qPrintable(QStringLiteral("bill %1 paid on the khata of no one").arg(ticket)));
            khata[bill->second.first] += bill->second.second;
        }

        // Each balance: the opening + its khata bills - the payments the back-end took, here
        // and there; no payment taken twice or unasked, none in doubt.
        const auto remoteMembers = serverRecords(QStringLiteral("/api/allmembers"), "name");
        for (const auto &[name, rows] : localRecords(QStringLiteral("members"), "name")) {
            const QJsonObject remote = remoteMembers.at(name).first();
            std::set<double> taken;
            double paid = 0;
            for (double a : paymentsTaken(remote)) {
                QVERIFY2(m_asked[name].count(a) && !taken.count(a),
                         qPrintable(QStringLiteral("%1's payment of %2 taken twice, or never asked").arg(name).arg(a)));
                taken.insert(a);
                paid += a;
            }
            const double expected = m_openings[name] + khata[name] - paid;
            const double here = rows.first().value("current_balance").toDouble();
            const double there = remote.value("current_balance").toDouble();
            QVERIFY2(here == expected && there == expected,
                     qPrintable(QStringLiteral("%1 (opening %2, khata %3, paid %4): here %5, back-end %6, expected %7")
                                    .arg(name).arg(m_openings[name]).arg(khata[name]).arg(paid).arg(here).arg(there)
                                    .arg(expected)));
        }
        QVERIFY(test::RecordsFixture::localRows(QStringLiteral("payment_intents")).isEmpty());
        int asked = 0, taken = 0;
        for (const auto &[name, amounts] : m_asked) asked += int(amounts.size());
        for (const auto &[name, records] : remoteMembers) taken += int(paymentsTaken(records.first()).size());
        qInfo().noquote() << QStringLiteral("kill soak: %1 games, %2 members, %3 tables, %4 bills, %5 tickets paid on the khata, "
                                            "%6 cash payments asked, %7 taken")
                                 .arg(games.size()).arg(remoteMembers.size()).arg(localRecords(QStringLiteral("tables"), "table_name").size())
                                 .arg(statusesOf.size()).arg(std::count_if(statusesOf.begin(), statusesOf.end(), [](const auto &t) {
                                     return *t.second.begin() == QLatin1String("paidkhata");
                                 })).arg(asked).arg(taken);
    }

private slots:
    void init()
    {
        f.start();
        m_ownName = QCoreApplication::applicationName();
        m_childFolder = m_ownName + QStringLiteral("-kill-soak");
        QDir(test::childDataFolder(m_childFolder)).removeRecursively();
    }
    void cleanup()
    {
        f.standIn->server->setRandomFaults(std::nullopt);
        QCoreApplication::setApplicationName(m_ownName);
        DatabaseHelper::instance().resetForTests();
        QDir(test::childDataFolder(m_childFolder)).removeRecursively();
        f.stop();
    }

    void moneyAndRecordsHoldAcrossKills()
    {
        const quint32 seed = soakSeed();
        qInfo().noquote() << QStringLiteral("kill soak seed %1 (replay with DK_SOAK_SEED=%1)").arg(seed);
        // The club as the counter first finds it.
        for (int i = 1; i <= kOpeningTables; ++i)
            f.standIn->post("/api/tables", test::jsonText({{"table_name", QStringLiteral("Table %1").arg(i)}}), f.account.token);
        for (int i = 1; i <= kOpeningMembers; ++i) {
            const QString name = QStringLiteral("Member %1").arg(i);
            m_openings[name] = 1000.0 * i;
            f.standIn->post("/api/memcreate", test::jsonText({{"name", name}, {"current_balance", 1000.0 * i}}), f.account.token);
        }

        QRandomGenerator rng(seed);
        backend::RandomFaults faults;
        faults.seed = seed;
        faults.maxDelayMs = 150;
        faults.dropPercent = 3;
        faults.dropAfterPercent = 4;
        faults.lateHandlingPercent = 10;
        f.standIn->server->setRandomFaults(faults);
        for (int run = 1; run <= kRuns; ++run) {
            QProcessEnvironment env;
            env.insert(kChildVariable, m_childFolder);
            env.insert("DK_KILL_SOAK_ROOT", f.standIn->server->rootUrl());
            env.insert("DK_KILL_SOAK_TOKEN", f.account.token);
            env.insert("DK_KILL_SOAK_USER", QString::number(f.account.userId));
            env.insert("DK_KILL_SOAK_EMAIL", f.account.email);
            env.insert("DK_KILL_SOAK_SEED", QString::number(seed));
            env.insert("DK_KILL_SOAK_RUN", QString::number(run));
            env.insert("DK_KILL_SOAK_RETRY", unconfirmedPayments());
            const int killAfterMs = int(rng.bounded(20, 600));
            QElapsedTimer sinceReady;
            auto killNow = [&](const QByteArray &) {
                if (!sinceReady.isValid()) sinceReady.start();
                return sinceReady.elapsed() >= killAfterMs;
            };
            const test::KilledChild child = test::runUntilKilled(env, kChildClass, killNow, 60000);
            // Killed while it worked: it neither ended nor crashed before.
            QVERIFY2(child.ready && child.killed, child.output.constData());
            read(child.output);
        }
        settleAndCheck();
        if (QTest::currentTestFailed()) qWarning().noquote() << "kill soak seed" << seed;
    }
};

DK_REGISTER_TEST(KillSoakChild)
DK_REGISTER_TEST(KillSoakTest)
#include "tst_kill_soak.moc"
