// Reliability under a flaky back-end: for a few hundred rounds, several counters at once
// start and end games, merge them into tickets, pay them in cash or on khata, put khata bills
// on members and take cash payments, edit members (their background push), push the games,
// synchronise the members and everything, while the stand-in answers every request after a
// random delay or drops its connection. Once the faults stop and a last synchronisation has
// run, no game is lost or doubled and no rupee is lost or counted twice, on either side.
//
// The run is seeded: DK_SOAK_SEED=<n> replays a seed (it is printed at the start). The draws
// of the counters are fixed by the seed; which request meets which fault depends on their
// timing as well, so a replay takes the same road, not always the same step for step.
#include "holders_fixture.h"
#include "support/soak.h"
#include "support/test_registry.h"

#include "core/sync/sync_service.h"
#include "core/utils/time_utils.h"
#include "database/dao/bill_payment.h"
#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>
#include <map>
#include <set>
#include <vector>

using namespace dk;
using test::await;

namespace {

constexpr int kRounds = 300;
constexpr int kCounters = 6;         // operations in flight at once
constexpr int kTables = 6;
constexpr int kMembers = 5;
constexpr int kMaxAddedMembers = 3;
constexpr int kMaxDelayMs = 800;     // the back-end's slowest answer...
constexpr int kDelayDivisor = 4;     // ...divided by this, to keep the run short
constexpr int kDropPercent = 8;

quint32 soakSeed() { return test::soakSeed(20261215u); }

// One game as the counters know it.
struct SoakGame {
    qint64 id = 0;
    qint64 table = 0;
    bool ended = false;
    double total = 0;
    std::optional<qint64> ticket;
    QString paidMode;      // empty while unpaid
    bool busy = false;     // a counter is working on it
};

// One member's money as the counters know it.
struct SoakMember {
    qint64 id = 0;
    double opening = 0;
    double khata = 0;      // bills put on the khata (from the counter and from paid tickets)
    double paid = 0;       // cash payments the back-end confirmed
    double expected() const { return opening + khata - paid; }
};

enum class Op {
    StartGame, EndGame, Merge, PayBill, KhataBill, CashPayment, EditMember, AddMember,
    PushGames, PullGames, TableHistory, SyncMembers, SyncAll,
};

const std::vector<std::pair<Op, int>> kWeights = {
    {Op::StartGame, 14}, {Op::EndGame, 12}, {Op::Merge, 7}, {Op::PayBill, 9}, {Op::KhataBill, 10},
    {Op::CashPayment, 9}, {Op::EditMember, 5}, {Op::AddMember, 1}, {Op::PushGames, 9}, {Op::PullGames, 5},
    {Op::TableHistory, 3}, {Op::SyncMembers, 6}, {Op::SyncAll, 5},
};

const char *nameOf(Op op)
{
    switch (op) {
    case Op::StartGame: return "start game";
    case Op::EndGame: return "end game";
    case Op::Merge: return "merge";
    case Op::PayBill: return "pay bill";
    case Op::KhataBill: return "khata bill";
    case Op::CashPayment: return "cash payment";
    case Op::EditMember: return "edit member";
    case Op::AddMember: return "add member";
    case Op::PushGames: return "push games";
    case Op::PullGames: return "pull games";
    case Op::TableHistory: return "table history";
    case Op::SyncMembers: return "sync members";
    case Op::SyncAll: return "sync all";
    }
    return "?";
}

Op draw(QRandomGenerator &rng) { return test::drawWeighted(rng, kWeights); }

// Whole rupees, so that sums compare exactly.
double amount(QRandomGenerator &rng, int lowTens, int highTens) { return 10.0 * (lowTens + rng.bounded(highTens - lowTens + 1)); }

} // namespace

class SoakTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    std::unique_ptr<GameProvider> games;
    std::unique_ptr<MemberProvider> members;
    std::vector<SoakGame> soakGames;       // by position; ids are unique
    std::vector<SoakMember> soakMembers;
    int roundsLeft = 0;
    std::map<QString, int> done, refused;  // per operation: carried out / refused or failed
    QStringList unexpected;                // local steps that must never fail, but did
    quint32 seed = 0;

    SoakGame *gameById(qint64 id)
    {
        for (SoakGame &g : soakGames)
            if (g.id == id) return &g;
        return nullptr;
    }

    template <typename Pred>
    std::vector<qint64> pickGames(QRandomGenerator &rng, Pred &&fits, int most)
    {
        std::vector<qint64> candidates;
        for (const SoakGame &g : soakGames)
            if (!g.busy && fits(g)) candidates.push_back(g.id);
        std::vector<qint64> picked;
        while (!candidates.empty() && int(picked.size()) < most) {
            const auto at = candidates.begin() + rng.bounded(int(candidates.size()));
            picked.push_back(*at);
            candidates.erase(at);
        }
        return picked;
    }

    void setBusy(const std::vector<qint64> &ids, bool busy)
    {
        for (qint64 id : ids)
            if (SoakGame *g = gameById(id)) g->busy = busy;
    }

    SoakMember *memberById(qint64 id)
    {
        for (SoakMember &m : soakMembers)
            if (m.id == id) return &m;
        return nullptr;
    }

    SoakMember &pickMember(QRandomGenerator &rng) { return soakMembers[rng.bounded(int(soakMembers.size()))]; }

    // The member as the holder shows it now (what a picker or the members tab hands on).
    // A member the holder no longer lists is a fault of its own (noted; the step is skipped).
    std::optional<MemberModel> shown(const SoakMember &m)
    {
        const std::optional<MemberModel> listed = members->getById(m.id);
        if (!listed) unexpected << QStringLiteral("member %1 is not listed").arg(m.id);
        return listed;
    }

    QCoro::Task<> startGame(QRandomGenerator &rng)
    {
        GameModel g;
        g.tableId = 1 + rng.bounded(kTables);
        g.snookerClubId = f.account.userId;
        g.gameType = QStringLiteral("Century");
        g.playerMode = QStringLiteral("Single");
        g.startTime = formatGameTime(QDateTime::currentDateTime());
        g.pricePerMinute = 10;
        g.status = QStringLiteral("unpaid");
        const std::optional<GameModel> stored = co_await games->createGame(g);
        if (!stored) {
            unexpected << QStringLiteral("a game could not be stored");
            co_return;
        }
        SoakGame s;
        s.id = *stored->id;
        s.table = g.tableId;
        soakGames.push_back(s);
    }

    QCoro::Task<bool> endGame(QRandomGenerator &rng)
    {
        const auto running = [](const SoakGame &g) { return !g.ended; };
        const std::vector<qint64> picked = pickGames(rng, running, 1);
        if (picked.empty()) co_return false;
        const qint64 id = picked.front();
        const double total = amount(rng, 10, 90);
        setBusy(picked, true);
        const QString end = formatGameTime(QDateTime::currentDateTime());
        const bool ended = co_await games->endGame(end, id, QStringLiteral("[]"), QStringLiteral("[]"), total);
        setBusy(picked, false);
        if (!ended) {
            unexpected << QStringLiteral("game %1 could not be ended").arg(id);
            co_return false;
        }
        SoakGame *g = gameById(id);
        g->ended = true;
        g->total = total;
        co_return true;
    }

    QCoro::Task<bool> merge(QRandomGenerator &rng)
    {
        const auto billable = [](const SoakGame &g) { return g.ended && g.paidMode.isEmpty(); };
        const std::vector<qint64> picked = pickGames(rng, billable, 1 + rng.bounded(3));
        if (picked.empty()) co_return false;
        setBusy(picked, true);
        const QList<qint64> ids(picked.begin(), picked.end());
        qint64 ticket = 0;
        try {
            ticket = co_await games->mergeGames(ids);
        } catch (const std::exception &e) {
            unexpected << QStringLiteral("merge failed: ") + QString::fromUtf8(e.what());
        }
        setBusy(picked, false);
        if (!ticket) co_return false;
        for (qint64 id : picked) gameById(id)->ticket = ticket;
        co_return true;
    }

    QCoro::Task<bool> payBill(QRandomGenerator &rng)
    {
        // A ticket none of whose games is being worked on, as the unpaid panel shows it.
        std::map<qint64, std::vector<qint64>> bills;
        std::set<qint64> blocked;
        for (const SoakGame &g : soakGames) {
            if (!g.ticket || !g.paidMode.isEmpty()) continue;
            if (g.busy) blocked.insert(*g.ticket);
            bills[*g.ticket].push_back(g.id);
        }
        for (qint64 t : blocked) bills.erase(t);
        if (bills.empty()) co_return false;
        auto bill = bills.begin();
        std::advance(bill, rng.bounded(int(bills.size())));
        const qint64 ticket = bill->first;
        const std::vector<qint64> ids = bill->second;
        double sum = 0;
        for (qint64 id : ids) sum += gameById(id)->total;
        const bool khata = rng.bounded(2) == 1;
        SoakMember *debtor = khata ? &pickMember(rng) : nullptr;
        const qint64 debtorId = debtor ? debtor->id : 0;
        std::optional<MemberModel> payer;
        if (debtor) {
            payer = shown(*debtor);
            if (!payer) co_return false;
        }

        setBusy(ids, true);
        bool paid = false;
        try {
            const QList<qint64> gameIds(ids.begin(), ids.end());
            const LocalPaymentMode mode = khata ? LocalPaymentMode::khata : LocalPaymentMode::cash;
            const std::optional<MemberModel> after = co_await games->payBill(gameIds, ticket, mode, payer, sum);
            if (after) members->takeStored(*after);
            paid = true;
        } catch (const std::exception &e) {
            unexpected << QStringLiteral("ticket %1 could not be paid: %2").arg(ticket).arg(QString::fromUtf8(e.what()));
        }
        setBusy(ids, false);
        if (!paid) co_return false;
        for (qint64 id : ids) gameById(id)->paidMode = khata ? QStringLiteral("khata") : QStringLiteral("cash");
        if (debtorId) memberById(debtorId)->khata += sum;
        co_return true;
    }

    QCoro::Task<bool> khataBill(QRandomGenerator &rng)
    {
        SoakMember &m = pickMember(rng);
        const qint64 id = m.id;
        const double debt = amount(rng, 5, 50);
        const std::optional<MemberModel> copy = shown(m);
        if (!copy) co_return false;
        const bool stored = co_await members->addKhataDebt(*copy, debt);
        if (!stored) {
            unexpected << QStringLiteral("a khata bill on member %1 was not stored").arg(id);
            co_return false;
        }
        memberById(id)->khata += debt;
        co_return true;
    }

    QCoro::Task<bool> cashPayment(QRandomGenerator &rng)
    {
        SoakMember &m = pickMember(rng);
        const qint64 id = m.id;
        const double cash = amount(rng, 1, 30);
        // Nothing back: offline, dropped or refused, and nothing was taken.
        const std::optional<MemberModel> copy = shown(m);
        if (!copy) co_return false;
        const std::optional<MemberModel> after = co_await members->receivePayment(*copy, cash);
        if (!after) co_return false;
        memberById(id)->paid += cash;
        co_return true;
    }

    // As the members tab edits a member: the holder's copy with a new number; its background
    // push carries the balance the row holds.
    QCoro::Task<bool> editMember(QRandomGenerator &rng)
    {
        const SoakMember &m = pickMember(rng);
        const qint64 id = m.id; // the list may grow while this waits
        MemberModel::Changes change;
        change.number = QStringLiteral("+9230012%1").arg(rng.bounded(100000), 5, 10, QLatin1Char('0'));
        change.isSynced = 0;
        const std::optional<MemberModel> copy = shown(m);
        if (!copy) co_return false;
        const std::optional<MemberModel> stored = co_await members->editMember(copy->copyWith(change));
        if (!stored) unexpected << QStringLiteral("member %1 could not be edited").arg(id);
        co_return stored.has_value();
    }

    QCoro::Task<bool> addMember(QRandomGenerator &rng)
    {
        if (int(soakMembers.size()) >= kMembers + kMaxAddedMembers) co_return false;
        const NewMember added{.name = QStringLiteral("Walk-in %1").arg(rng.bounded(1000)), .number = std::nullopt};
        const std::optional<MemberModel> stored = co_await members->addMember(added);
        if (!stored) {
            unexpected << QStringLiteral("a member could not be added");
            co_return false;
        }
        SoakMember m;
        m.id = *stored->id;
        soakMembers.push_back(m);
        co_return true;
    }

    QCoro::Task<bool> run(Op op, QRandomGenerator &rng)
    {
        switch (op) {
        case Op::StartGame: co_await startGame(rng); co_return true;
        case Op::EndGame: co_return co_await endGame(rng);
        case Op::Merge: co_return co_await merge(rng);
        case Op::PayBill: co_return co_await payBill(rng);
        case Op::KhataBill: co_return co_await khataBill(rng);
        case Op::CashPayment: co_return co_await cashPayment(rng);
        case Op::EditMember: co_return co_await editMember(rng);
        case Op::AddMember: co_return co_await addMember(rng);
        case Op::PushGames: co_await games->syncPending(); co_return true;
        case Op::PullGames: co_await games->loadGames(); co_return true;
        case Op::TableHistory: co_await games->loadTableHistory(1 + rng.bounded(kTables)); co_return true;
        case Op::SyncMembers: co_await members->syncNow(); co_return true;
        case Op::SyncAll: co_return co_await SyncService::instance().syncAll();
        }
        co_return false;
    }

    // One counter: takes rounds until none is left, each an operation drawn from its own
    // generator.
    QCoro::Task<> counter(int number)
    {
        QRandomGenerator rng(seed * 7919u + quint32(number));
        while (roundsLeft > 0) {
            --roundsLeft;
            const Op op = draw(rng);
            const bool carried = co_await run(op, rng);
            ++(carried ? done : refused)[QString::fromLatin1(nameOf(op))];
        }
    }

    // Members with opening balances, known to the back-end before the faults start.
    void openAccounts()
    {
        for (int i = 0; i < kMembers; ++i) {
            const NewMember added{.name = QStringLiteral("Member %1").arg(i + 1), .number = std::nullopt};
            const auto m = await(members->addMember(added));
            QVERIFY(m);
            MemberModel::Changes opening;
            opening.currentBalance = 1000.0 * (i + 1);
            QVERIFY(await(members->editMember(m->copyWith(opening))));
            soakMembers.push_back({.id = *m->id, .opening = *opening.currentBalance});
        }
        f.idle();
        await(members->syncNow());
        for (const SoakMember &m : soakMembers) QCOMPARE(members->getById(m.id).value_or(MemberModel()).isSynced, 1);
    }

    // The back-end's records by id; `listed` counts them as listed (a repeated id counts twice).
    QMap<qint64, QJsonObject> serverRecords(const QString &path, const char *idKey, qsizetype &listed)
    {
        QMap<qint64, QJsonObject> byId;
        const QJsonArray list = f.serverList(path);
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            byId.insert(o.value(QLatin1String(idKey)).toInteger(), o);
        }
        listed = list.size();
        return byId;
    }

    void checkGames()
    {
        const QList<QVariantMap> local = f.localRows(QStringLiteral("games"));
        QCOMPARE(local.size(), qsizetype(soakGames.size()));
        qsizetype listed = 0;
        const QMap<qint64, QJsonObject> server = serverRecords(QStringLiteral("/api/all"), "server_id", listed);
        QCOMPARE(listed, local.size());
        QCOMPARE(server.size(), local.size());
        QSet<qint64> serverIds;
        for (const QVariantMap &row : local) {
            const qint64 id = row.value("id").toLongLong();
            const SoakGame *g = gameById(id);
            QVERIFY2(g, qPrintable(QStringLiteral("local game %1 was never started").arg(id)));
            QCOMPARE(row.value("is_synced").toInt(), 1);
            const qint64 serverId = row.value("server_id").toLongLong();
            QVERIFY2(serverId > 0 && !serverIds.contains(serverId), qPrintable(QStringLiteral("game %1").arg(id)));
            serverIds.insert(serverId);
            QVERIFY2(server.contains(serverId), qPrintable(QStringLiteral("game %1 is not on the back-end").arg(id)));
            const QJsonObject remote = server.value(serverId);

            const QString status = g->paidMode.isEmpty() ? QStringLiteral("unpaid") : QStringLiteral("paid");
            QCOMPARE(row.value("status").toString(), status);
            QCOMPARE(remote.value("status").toString(), status);
            QCOMPARE(row.value("payment_mode").toString(), g->paidMode);
            QCOMPARE(remote.value("payment_mode").toString(), g->paidMode);
            QCOMPARE(row.value("end_time").isNull(), !g->ended);
            QCOMPARE(remote.value("end_time").isNull(), !g->ended);
            QCOMPARE(remote.value("end_time").toString(), row.value("end_time").toString());
            if (g->ended) {
                QCOMPARE(row.value("total_price").toDouble(), g->total);
                QCOMPARE(remote.value("total_price").toDouble(), g->total);
            }
            QCOMPARE(row.value("ticket_id").isNull(), !g->ticket);
            if (g->ticket) {
                QCOMPARE(row.value("ticket_id").toLongLong(), *g->ticket);
                QCOMPARE(remote.value("ticket_id").toInteger(), *g->ticket);
            }
        }
        QCOMPARE(games->pendingSyncCount(), 0);
    }

    void checkMembers()
    {
        qsizetype listed = 0;
        const QMap<qint64, QJsonObject> server = serverRecords(QStringLiteral("/api/allmembers"), "id", listed);
        QCOMPARE(listed, qsizetype(soakMembers.size()));
        QCOMPARE(server.size(), listed);
        QCOMPARE(f.localRows(QStringLiteral("members")).size(), qsizetype(soakMembers.size()));
        for (const SoakMember &m : soakMembers) {
            const QVariantMap row = test::localRow(QStringLiteral("members"), m.id);
            const QString who = QStringLiteral("member %1 (opening %2, khata %3, paid %4)")
                                    .arg(m.id).arg(m.opening).arg(m.khata).arg(m.paid);
            QVERIFY2(row.value("is_synced").toInt() == 1, qPrintable(who));
            const qint64 serverId = row.value("server_id").toLongLong();
            QVERIFY2(server.contains(serverId), qPrintable(who));
            const double localBalance = row.value("current_balance").toDouble();
            const double serverBalance = server.value(serverId).value("current_balance").toDouble();
            QVERIFY2(localBalance == m.expected(),
                     qPrintable(who + QStringLiteral(": local %1, expected %2").arg(localBalance).arg(m.expected())));
            QVERIFY2(serverBalance == m.expected(),
                     qPrintable(who + QStringLiteral(": back-end %1, expected %2").arg(serverBalance).arg(m.expected())));
            QCOMPARE(members->getById(m.id).value_or(MemberModel()).currentBalance, m.expected());
        }
    }

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        f.standIn->server->setRandomFaults(std::nullopt);
        games.reset();
        members.reset();
        soakGames.clear();
        soakMembers.clear();
        done.clear();
        refused.clear();
        unexpected.clear();
        f.stop();
    }

    void moneyHoldsUnderRandomDelaysAndDrops()
    {
        seed = soakSeed();
        qInfo().noquote() << QStringLiteral("soak seed %1 (replay with DK_SOAK_SEED=%1)").arg(seed);
        games = std::make_unique<GameProvider>();
        members = std::make_unique<MemberProvider>();
        openAccounts();
        if (QTest::currentTestFailed()) return;

        QElapsedTimer clock;
        clock.start();
        backend::RandomFaults faults;
        faults.seed = seed;
        faults.maxDelayMs = kMaxDelayMs / kDelayDivisor;
        faults.dropPercent = kDropPercent;
        f.standIn->server->setRandomFaults(faults);
        roundsLeft = kRounds;
        std::vector<QCoro::Task<>> counters;
        for (int i = 0; i < kCounters; ++i) counters.push_back(counter(i));
        for (QCoro::Task<> &c : counters) await(std::move(c), 120000);
        const qint64 soakMs = clock.elapsed();

        // Faults off; whatever is still on its way lands, then one last synchronisation.
        f.standIn->server->setRandomFaults(std::nullopt);
        f.idle();
        await(games->syncPending());
        QVERIFY(await(SyncService::instance().syncAll()));
        await(games->loadGames());
        await(members->loadMembers({.force = true}));
        f.idle();

        QStringList summary;
        for (const auto &[op, n] : done) summary << QStringLiteral("%1 %2/%3").arg(op).arg(n).arg(n + refused[op]);
        qInfo().noquote() << QStringLiteral("soak: %1 rounds in %2 ms, %3 games; %4")
                                 .arg(kRounds).arg(soakMs).arg(soakGames.size()).arg(summary.join(QStringLiteral(", ")));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral("; "))));
        checkGames();
        if (QTest::currentTestFailed()) qWarning().noquote() << "soak seed" << seed;
        checkMembers();
        if (QTest::currentTestFailed()) qWarning().noquote() << "soak seed" << seed;
    }
};

DK_REGISTER_TEST(SoakTest)
#include "tst_soak.moc"
