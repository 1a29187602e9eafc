// Reliability under a flaky back-end, on two computers of one club: for a few hundred rounds,
// several counters on each computer at once start and end games (with a member and a canteen
// item), merge them into tickets, pay them in cash or on khata, put khata bills on members and
// take cash payments, edit and add members, add canteen products, push the games, pull them,
// synchronise the members and everything, while the stand-in answers every request after a
// random delay, drops its connection before handling it or after (a lost reply), and puts a
// few unreadable items into random lists. The second computer is this test program run again
// as a child process, with a database of its own; half way it is reinstalled (its data folder
// removed) and signs in afresh. Some games are ended and billed by the computer that did not
// start them, once a pull has brought them there running; each computer learns the games its
// holder shows, whoever started them. Once the faults stop and a last synchronisation of both
// has run: one back-end record per game, member and product; on both computers the same games
// on the same tables with the same members and products, each ended once, as the computer
// that ended it recorded; each holder showing every game still running and no other; every
// balance the same on both computers and the back-end, and equal to opening + khata bills -
// payments; no stored value ever written from an unreadable item.
//
// Both computers put khata bills on, take cash from and edit the same members, and bill games
// on their khata, each from the copy its holder shows: a member push reads the member back and
// sends the back-end's balance plus this computer's changes it has not seen. A payment whose
// outcome the back-end's ledger cannot tell is decided at the end, as the operator would, by
// whether its amount (each payment's own) is in that ledger.
//
// Both computers sell the same canteen items and take deliveries of them, each from the copy
// its holder shows: a product push reads the back-end's copy first and sends its stock plus
// this computer's sales and deliveries it has not seen. At the end each item's stock is the
// same on the back-end and on both computers, and it is opening + deliveries - sales, less
// two things the back-end's records cannot keep (see the README): what a push from an older
// copy wrote over (the other computer's push reached the back-end between its read and its
// write; the stand-in sees each product write by sign-in and counts the units the writer had
// not been given), and what a push whose answer was lost moved where the computer's look at
// the back-end's copy took it the wrong way: taken as received though the back-end never
// stored it (another counter's change of as many units landed meanwhile, or it was not clear),
// or sent again though it was stored. Each computer's console gives every such push with its
// figures and verdict, and the stand-in's record of requests says whether it stored it. Any
// other difference fails the run.
//
// Both computers also pay the bills they both hold, the other computer's as well as their own,
// each as its holder shows it: the back-end keeps the payment that reached it first, and the
// second computer is told (its red bar) and undoes a khata bill it took. Checked: no bill is
// told that was not paid on both, each game is paid as one of the computers that took it
// took it, and the balances hold (a bill both read unpaid at the same moment is paid twice
// untold: the back-end has no conditional write).
//
// Seeds 10 to 99 run against a back-end that makes a new game record for every push (the
// stand-in's record-per-push mode): each push's record replaces the one before, which must be
// deleted there and never pulled back as a game of its own, and the two computers' records of
// one game become one. CTest runs the default seed and seed 10; seeds 1 to 14 are run by hand
// with DK_SOAK_SEED (DK_SOAK_CHILD_LOG=<file> keeps what the second computer printed).
//
// The run is seeded: DK_SOAK_SEED=<n> replays a seed (it is printed at the start). The draws
// of the counters are fixed by the seed; which request meets which fault depends on their
// timing as well, so a replay takes the same road, not always the same step for step.
#include "holders_fixture.h"
#include "support/child_process.h"
#include "support/soak.h"
#include "support/test_registry.h"

#include "core/sync/sync_service.h"
#include "core/utils/operator_notices.h"
#include "core/utils/time_utils.h"
#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"
#include "services/auth_service.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>
#include <functional>
#include <map>
#include <set>
#include <vector>

using namespace dk;
using test::await;

namespace {

constexpr int kRoundsPerHalf = 150;      // of the first computer, in each half
constexpr int kSecondRounds = 110;       // of the second computer, in each of its installs
constexpr int kCounters = 6;             // operations in flight at once on the first computer
constexpr int kSecondCounters = 4;
constexpr int kTables = 6;
constexpr int kMembers = 6;
constexpr int kProducts = 3;
constexpr int kMaxAddedMembers = 3;      // per computer and install
constexpr int kMaxAddedProducts = 2;
constexpr qint64 kOpeningStock = 100;    // of every canteen item
constexpr int kCrossedPercent = 35;      // of the games, ended and billed by the other computer
constexpr int kMaxDelayMs = 800;         // the back-end's slowest answer...
constexpr int kDelayDivisor = 4;         // ...divided by this, to keep the run short
constexpr int kDropPercent = 5;          // before the request is handled
constexpr int kDropAfterPercent = 4;     // after: the reply is lost
constexpr int kMalformedPercent = 10;    // of the list replies
// Seeds in this range run against a back-end that makes a new game record for every push.
constexpr quint32 kFirstRecordPerPushSeed = 10;
constexpr quint32 kLastRecordPerPushSeed = 99;
bool recordPerPushSeed(quint32 seed) { return seed >= kFirstRecordPerPushSeed && seed <= kLastRecordPerPushSeed; }

const char *kChildVariable = "DK_SOAK_SECOND_COMPUTER";
const QString kChildClass = QStringLiteral("SoakSecondComputer");
const QString kPoison = QStringLiteral("POISON");

quint32 soakSeed() { return test::soakSeed(20261215u); }

// Whole rupees, so that sums compare exactly.
double amount(QRandomGenerator &rng, int lowTens, int highTens) { return 10.0 * (lowTens + rng.bounded(highTens - lowTens + 1)); }

// --- What both computers did, as the back-end must end up holding it ---

struct ExpectedGame {
    QString table;     // table name
    bool ended = false;
    double total = 0;
    QString member;    // member name, empty without
    QString product;   // name of the one canteen item, empty without
    std::optional<qint64> ticket;
    int endedBy = 0;   // the computer that ended it
    // Each computer that took its payment: the mode and ticket. Paid on both, the back-end
    // keeps the payment that reached it first and the second computer is told.
    std::map<int, std::pair<QString, qint64>> paidBy;
};

// A cash payment whose reply is lost may or may not have been taken: each payment has an
// amount of its own, so the back-end's ledger says which were taken, and that none was taken
// twice.
struct ExpectedMember {
    double opening = 0;
    double khata = 0;                  // bills put on the khata (from the counter and from paid tickets)
    QStringList bills;                 // each of them, and each undone (for a failure's message)
    std::multiset<double> confirmed;   // cash payments the back-end confirmed
    std::multiset<double> tried;       // and those without an answer (taken or not)
    double expected(const QList<double> &taken) const
    {
        double paid = 0;
        for (double a : taken) paid += a;
        return opening + khata - paid;
    }
};

// A stock push whose answer was lost, as the computer's console told it once it had looked at
// the back-end's copy: what it moved, and whether it was taken as received.
struct StockPushInDoubt {
    int computer = 0;
    QString product; // name
    qint64 before = 0; // the back-end's stock it was built on
    qint64 sent = 0;
    bool taken = false;
    QString sentAt; // the computer's time (ISO-8601)

    QStringList fields() const
    {
        return {QString::number(computer), product, QString::number(before), QString::number(sent),
                QString::number(int(taken)), sentAt};
    }
    static StockPushInDoubt of(const QStringList &f)
    {
        return {f.value(0).toInt(), f.value(1), f.value(2).toLongLong(), f.value(3).toLongLong(), f.value(4) == "1", f.value(5)};
    }
};

// The ledger both computers write into, by game type (each game's own tag), member name and
// product name. The second computer sends its entries as lines ("@@ <fields>" tab-separated),
// which the first computer reads into the same ledger.
struct Ledger {
    std::map<QString, ExpectedGame> games;
    std::map<QString, ExpectedMember> members;
    std::set<QString> products;
    std::map<QString, qint64> stockMoved; // by product: deliveries - sales, of both computers
    std::vector<StockPushInDoubt> stockPushesInDoubt; // of both computers
    QStringList unexpected;
    int poisoned = 0;
    int toldPaidElsewhere = 0;

    void apply(const QStringList &f)
    {
        const QString what = f.value(0);
        if (what == "game") games[f.value(1)].table = f.value(2);
        else if (what == "end") {
            ExpectedGame &g = games[f.value(1)];
            if (g.ended) unexpected << QStringLiteral("game %1 ended twice").arg(f.value(1));
            g.ended = true;
            g.total = f.value(2).toDouble();
            g.member = f.value(3);
            g.product = f.value(4);
            g.endedBy = f.value(5).toInt();
        } else if (what == "ticket") games[f.value(1)].ticket = f.value(2).toLongLong();
        else if (what == "paidgame") games[f.value(1)].paidBy[f.value(3).toInt()] = {f.value(2), f.value(4).toLongLong()};
        else if (what == "member") members[f.value(1)].opening = f.value(2).toDouble();
        else if (what == "khata") {
            members[f.value(1)].khata += f.value(2).toDouble();
            members[f.value(1)].bills << f.value(2);
        } else if (what == "elsewhere") {
            // A bill this computer took that another counter had taken: told, and a khata
            // share taken here is undone.
            ++toldPaidElsewhere;
            if (!f.value(2).isEmpty()) {
                members[f.value(2)].khata -= f.value(3).toDouble();
                members[f.value(2)].bills << QStringLiteral("-") + f.value(3);
            }
        }
        else if (what == "paid") members[f.value(1)].confirmed.insert(f.value(2).toDouble());
        else if (what == "tried") members[f.value(1)].tried.insert(f.value(2).toDouble());
        else if (what == "product") products.insert(f.value(1));
        else if (what == "stock") stockMoved[f.value(1)] += f.value(2).toLongLong();
        else if (what == "doubt") stockPushesInDoubt.push_back(StockPushInDoubt::of(f.mid(1)));
        else if (what == "unexpected") unexpected << f.value(1);
        else if (what == "poison") poisoned += f.value(1).toInt();
    }
};

// --- One computer: its holders, its counters and what it knows of its own work ---

enum class Op {
    StartGame, EndGame, Merge, PayBill, KhataBill, CashPayment, EditMember, AddMember, AddProduct,
    PushGames, PullGames, TableHistory, SyncMembers, SyncAll, SellStock, TakeDelivery,
};

const std::vector<std::pair<Op, int>> kWeights = {
    {Op::StartGame, 14}, {Op::EndGame, 12}, {Op::Merge, 7}, {Op::PayBill, 9}, {Op::KhataBill, 10},
    {Op::CashPayment, 9}, {Op::EditMember, 5}, {Op::AddMember, 1}, {Op::AddProduct, 1}, {Op::PushGames, 9},
    {Op::PullGames, 5}, {Op::TableHistory, 3}, {Op::SyncMembers, 6}, {Op::SyncAll, 5},
    {Op::SellStock, 6}, {Op::TakeDelivery, 2},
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
    case Op::AddProduct: return "add product";
    case Op::PushGames: return "push games";
    case Op::PullGames: return "pull games";
    case Op::TableHistory: return "table history";
    case Op::SyncMembers: return "sync members";
    case Op::SyncAll: return "sync all";
    case Op::SellStock: return "sell stock";
    case Op::TakeDelivery: return "take delivery";
    }
    return "?";
}

Op draw(QRandomGenerator &rng) { return test::drawWeighted(rng, kWeights); }

// A game's tag (its game type) names the computer that started it, the install and its
// number, and ends in "x" when the other computer is to end and bill it, once a pull has
// brought it there: a game is ended by one computer only.
QString gameTag(int computer, int install, int number, bool crossed)
{
    return QStringLiteral("C%1.%2-%3%4").arg(computer).arg(install).arg(number).arg(crossed ? "x" : "");
}

int starterOf(const QString &tag) { return tag.mid(1, 1).toInt(); }

int stopperOf(const QString &tag) { return tag.endsWith(QLatin1Char('x')) ? 3 - starterOf(tag) : starterOf(tag); }

// One game as its computer knows it.
struct SoakGame {
    QString tag;           // its game type: which game it is on every computer
    int stopper = 0;       // the computer that ends and bills it
    qint64 id = 0;         // local id
    bool ended = false;
    double total = 0;
    std::optional<qint64> ticket;
    bool paid = false;
    bool busy = false;     // a counter is working on it
};

constexpr MemberLoad kForced{.force = true};

class SoakComputer
{
public:
    // `number` 1 or 2; `install` counts the reinstalls of the second; `record` receives each
    // ledger entry.
    SoakComputer(int number, int install, quint32 seed, std::function<void(const QStringList &)> record)
        : m_number(number), m_install(install), m_seed(seed), m_record(std::move(record))
    {
    }

    GameProvider games;
    MemberProvider members;
    ProductProvider products;
    TableProvider tables;
    std::map<QString, int> done, refused; // per operation: carried out / refused or failed

    QCoro::Task<> load()
    {
        co_await tables.loadTables();
        co_await members.loadMembers(kForced);
        co_await products.loadProducts();
        co_await games.loadGames();
    }

    QCoro::Task<> runRounds(int rounds, int counters)
    {
        m_roundsLeft = rounds;
        std::vector<QCoro::Task<>> running;
        for (int i = 0; i < counters; ++i) running.push_back(counter(i));
        for (QCoro::Task<> &c : running) co_await std::move(c);
    }

    // Faults off: everything still pending goes out, then everything comes in.
    QCoro::Task<> settle()
    {
        co_await TableRepository::instance().whenIdle();
        co_await MemberRepository::instance().whenIdle();
        co_await ProductRepository::instance().whenIdle();
        co_await pushGames();
        co_await SyncService::instance().syncAll();
        co_await decideUnclearPayments();
        co_await pushGames();
        co_await SyncService::instance().syncAll();
        co_await pushGames(); // what the last pushes told
        co_await members.loadMembers(kForced);
        co_await games.loadGames();
    }

    // The operator's part: a payment the back-end's ledger cannot tell is decided by whether
    // its amount (each one's own) is in that ledger.
    QCoro::Task<> decideUnclearPayments()
    {
        QHash<QString, QList<double>> taken;
        try {
            const QVariantMap reply = co_await ApiClient::instance().get(ApiConstants::allMembers);
            for (const QVariant &member : reply.value(QStringLiteral("data")).toList())
                for (const QVariant &entry : member.toMap().value(QStringLiteral("history_log")).toList())
                    if (entry.toMap().value(QStringLiteral("type")).toString() == QLatin1String("payment"))
                        taken[member.toMap().value(QStringLiteral("name")).toString()]
                            << qAbs(entry.toMap().value(QStringLiteral("amount")).toDouble());
        } catch (const std::exception &e) {
            unexpected(QStringLiteral("the members could not be read: ") + QString::fromUtf8(e.what()));
            co_return;
        }
        const QList<MemberModel> list = members.members();
        for (const MemberModel &m : list) {
            const std::optional<PaymentInDoubt> open = members.paymentToReport(m);
            if (open) co_await members.decidePayment(m, taken.value(m.name).contains(qAbs(open->amount)));
        }
    }

    // The running games the holder shows, by tag.
    QStringList runningShown() const
    {
        QStringList running;
        for (const GameModel &g : games.games())
            if (g.isRunning()) running << g.gameType;
        running.sort();
        return running;
    }

    QString summary() const
    {
        QStringList parts;
        for (const auto &[op, n] : done) {
            const auto other = refused.find(op);
            parts << QStringLiteral("%1 %2/%3").arg(op).arg(n).arg(n + (other == refused.end() ? 0 : other->second));
        }
        return parts.join(QStringLiteral(", "));
    }

private:
    void note(const QStringList &fields) { m_record(fields); }
    void unexpected(const QString &what) { note({QStringLiteral("unexpected"), QStringLiteral("computer %1: %2").arg(m_number).arg(what)}); }

    SoakGame *gameById(qint64 id)
    {
        for (SoakGame &g : m_games)
            if (g.id == id) return &g;
        return nullptr;
    }

    SoakGame *gameByTag(const QString &tag)
    {
        for (SoakGame &g : m_games)
            if (g.tag == tag) return &g;
        return nullptr;
    }

    // What the holder shows now: the games another computer (or an earlier install) started
    // come in with a pull, and one the other computer ended shows ended. A game a counter here
    // is working on is left to that counter.
    void learn()
    {
        std::map<QString, QList<qint64>> shownIds;
        for (const GameModel &g : games.games())
            if (g.id && g.gameType.startsWith(QLatin1Char('C'))) shownIds[g.gameType] << *g.id;
        for (const GameModel &g : games.games()) {
            if (!g.id || !g.gameType.startsWith(QLatin1Char('C'))) continue;
            SoakGame *known = gameByTag(g.gameType);
            if (!known) {
                SoakGame seen;
                seen.tag = g.gameType;
                seen.stopper = stopperOf(seen.tag);
                seen.id = *g.id;
                seen.ended = g.endTime.has_value();
                seen.total = g.totalPrice.value_or(0);
                seen.ticket = g.ticketId;
                seen.paid = g.status == QLatin1String("paid");
                m_games.push_back(seen);
                continue;
            }
            if (known->busy) continue;
            // A pull may have stored the game under another row.
            if (!shownIds[g.gameType].contains(known->id)) known->id = *g.id;
            if (g.endTime && !known->ended) {
                if (known->stopper == m_number) unexpected(QStringLiteral("game %1 was ended elsewhere").arg(known->tag));
                known->ended = true;
            }
            // The other computer's bill as it shows here; a bill paid elsewhere shows paid.
            if (known->stopper != m_number) {
                known->total = g.totalPrice.value_or(0);
                known->ticket = g.ticketId;
            }
            if (g.status == QLatin1String("paid")) known->paid = true;
        }
    }

    template <typename Pred>
    std::vector<qint64> pickGames(QRandomGenerator &rng, Pred &&fits, int most)
    {
        std::vector<qint64> candidates;
        for (const SoakGame &g : m_games)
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

    // Whether the member is one of this computer's own: half the names each, by a hash.
    bool ownMember(const MemberModel &m) const { return qHash(m.name, 0) % 2 == size_t(m_number - 1); }

    // A member as the holder shows it now (what a picker or the members tab hands on): any
    // of the club's, whichever computer added it.
    std::optional<MemberModel> anyMember(QRandomGenerator &rng,
                                         const std::function<bool(const MemberModel &)> &among = nullptr)
    {
        QList<MemberModel> list = members.members();
        if (among) list.removeIf([&among](const MemberModel &m) { return !among(m); });
        if (list.isEmpty()) return std::nullopt;
        return list[rng.bounded(int(list.size()))];
    }

    QCoro::Task<> startGame(QRandomGenerator &rng)
    {
        const QList<TableModel> list = tables.tables();
        if (list.isEmpty()) co_return;
        const TableModel table = list[rng.bounded(int(list.size()))];
        GameModel g;
        g.tableId = *table.id;
        g.snookerClubId = table.snookerClubId;
        g.gameType = gameTag(m_number, m_install, ++m_started, int(rng.bounded(100)) < kCrossedPercent);
        g.playerMode = QStringLiteral("Single");
        // A game is known by its table and start (to the second): no table starts two games in
        // one second, on either computer.
        g.startTime = formatGameTime(QDateTime(QDate(2025, 3, 7), QTime(8, 0))
                                         .addSecs(m_number * 100000 + m_install * 10000 + m_started));
        g.pricePerMinute = 10;
        g.status = QStringLiteral("unpaid");
        const std::optional<GameModel> stored = co_await games.createGame(g);
        if (!stored) {
            unexpected(QStringLiteral("a game could not be stored"));
            co_return;
        }
        // (Another counter may have learned it from the holder meanwhile.)
        if (!gameByTag(g.gameType)) {
            SoakGame added;
            added.tag = g.gameType;
            added.stopper = stopperOf(added.tag);
            added.id = *stored->id;
            m_games.push_back(added);
        }
        note({QStringLiteral("game"), g.gameType, table.tableName});
    }

    QCoro::Task<bool> endGame(QRandomGenerator &rng)
    {
        const std::vector<qint64> picked = pickGames(rng, [this](const SoakGame &g) { return !g.ended && g.stopper == m_number; }, 1);
        if (picked.empty()) co_return false;
        const qint64 id = picked.front();
        double total = amount(rng, 10, 90);
        // Now and then a member and a canteen item on the bill (any computer's).
        QString memberIds = QStringLiteral("[]"), lines = QStringLiteral("[]"), member, product;
        const QList<MemberModel> memberList = members.members();
        const QList<ProductModel> productList = products.products();
        if (!memberList.isEmpty() && rng.bounded(3) == 0) {
            const MemberModel &m = memberList[rng.bounded(int(memberList.size()))];
            memberIds = QStringLiteral("[%1]").arg(*m.id);
            member = m.name;
        }
        if (!productList.isEmpty() && rng.bounded(3) == 0) {
            const ProductModel &p = productList[rng.bounded(int(productList.size()))];
            GameProduct line{.productId = *p.id, .name = p.name, .quantity = 1, .unitCost = 50, .totalCost = 50};
            lines = QString::fromUtf8(writeJson(QVariantList{QVariant::fromValue(line.toJson())}));
            product = p.name;
            total += 50;
        }
        setBusy(picked, true);
        const QString end = formatGameTime(QDateTime::currentDateTime());
        const bool ended = co_await games.endGame(end, id, memberIds, lines, total);
        setBusy(picked, false);
        if (!ended) {
            // What the store holds of it says why.
            QString stored = QStringLiteral("no row");
            for (const GameModel &g : co_await GameRepository::instance().getLocalGames())
                if (g.id == id) stored = QStringLiteral("end %1, %2").arg(g.endTime.value_or(QStringLiteral("none")), g.status);
            unexpected(QStringLiteral("game %1 (%2) could not be ended; stored: %3").arg(id).arg(gameById(id)->tag, stored));
            co_return false;
        }
        SoakGame *g = gameById(id);
        g->ended = true;
        g->total = total;
        note({QStringLiteral("end"), g->tag, QString::number(total), member, product, QString::number(m_number)});
        co_return true;
    }

    QCoro::Task<bool> merge(QRandomGenerator &rng)
    {
        const auto billable = [this](const SoakGame &g) { return g.ended && !g.paid && g.stopper == m_number; };
        const std::vector<qint64> picked = pickGames(rng, billable, 1 + rng.bounded(3));
        if (picked.empty()) co_return false;
        setBusy(picked, true);
        const QList<qint64> ids(picked.begin(), picked.end());
        qint64 ticket = 0;
        try {
            ticket = co_await games.mergeGames(ids);
        } catch (const std::exception &e) {
            unexpected(QStringLiteral("merge failed: ") + QString::fromUtf8(e.what()));
        }
        setBusy(picked, false);
        if (!ticket) co_return false;
        for (qint64 id : picked) {
            SoakGame *g = gameById(id);
            g->ticket = ticket;
            note({QStringLiteral("ticket"), g->tag, QString::number(ticket)});
        }
        co_return true;
    }

    QCoro::Task<bool> payBill(QRandomGenerator &rng)
    {
        // A ticket none of whose games is being worked on, as the unpaid panel shows it.
        std::map<qint64, std::vector<qint64>> bills;
        std::set<qint64> blocked;
        for (const SoakGame &g : m_games) {
            if (!g.ticket || g.paid || !g.ended) continue;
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
        std::optional<MemberModel> payer;
        if (khata) {
            // Both computers paying one bill on one member's khata push equal changes of that
            // balance from the same figure, which the back-end cannot tell apart (see the
            // README): each computer bills the bills it pays to members of its own.
            payer = anyMember(rng, [this](const MemberModel &m) { return ownMember(m); });
            if (!payer) co_return false;
        }
        const QString debtor = payer ? payer->name : QString();

        setBusy(ids, true);
        bool paid = false;
        const bool others = gameById(ids.front())->stopper != m_number;
        try {
            const QList<qint64> gameIds(ids.begin(), ids.end());
            const LocalPaymentMode mode = khata ? LocalPaymentMode::khata : LocalPaymentMode::cash;
            const std::optional<MemberModel> after = co_await games.payBill(gameIds, ticket, mode, payer, sum);
            if (after) members.takeStored(*after);
            paid = true;
        } catch (const BillNotPaid &) {
            // The bill may have changed here meanwhile: the other computer's by a pull, and
            // this computer's own by a push that found it paid on the other computer and took
            // that payment.
        } catch (const std::exception &e) {
            if (!others) unexpected(QStringLiteral("ticket %1 could not be paid: %2").arg(ticket).arg(QString::fromUtf8(e.what())));
        }
        setBusy(ids, false);
        if (!paid) co_return false;
        const QString mode = khata ? QStringLiteral("khata") : QStringLiteral("cash");
        for (qint64 id : ids) {
            SoakGame *g = gameById(id);
            g->paid = true;
            note({QStringLiteral("paidgame"), g->tag, mode, QString::number(m_number), QString::number(ticket)});
        }
        if (khata) note({QStringLiteral("khata"), debtor, QString::number(sum)});
        co_return true;
    }

    QCoro::Task<bool> khataBill(QRandomGenerator &rng)
    {
        const std::optional<MemberModel> copy = anyMember(rng);
        if (!copy) co_return false;
        const QString name = copy->name;
        // Two counters pushing equal changes of one member's balance from the same figure at
        // the same moment cannot be told apart on the back-end (one may count for both; see
        // the README). A member's own computer changes it by whole tens only (its khata bills
        // and the bills it pays on the member's khata); a khata bill the other computer puts
        // on it carries a rupee more, so that what the two push (a few changes at a time)
        // never comes to the same figure and the soak looks at what the system can tell.
        const double debt = amount(rng, 5, 50) + (ownMember(*copy) ? 0 : 1);
        if (!co_await members.addKhataDebt(*copy, debt)) {
            unexpected(QStringLiteral("a khata bill on %1 was not stored").arg(name));
            co_return false;
        }
        note({QStringLiteral("khata"), name, QString::number(debt)});
        co_return true;
    }

    QCoro::Task<bool> cashPayment(QRandomGenerator &rng)
    {
        const std::optional<MemberModel> copy = anyMember(rng);
        if (!copy) co_return false;
        const QString name = copy->name;
        // Whole rupees, and no two payments alike (the thousands count them).
        const double cash = 1000.0 * (m_number * 500 + m_install * 100 + ++m_payments) + amount(rng, 1, 30);
        const PaymentOutcome outcome = co_await members.receivePayment(*copy, cash);
        // Not taken now: offline, refused, dropped, its reply lost after it was taken, or an
        // answer about an earlier payment.
        const bool paid = outcome.taken() && !outcome.earlier;
        note({paid ? QStringLiteral("paid") : QStringLiteral("tried"), name, QString::number(cash, 'f', 0)});
        co_return paid;
    }

    // As the members tab edits a member: the holder's copy with a new number; its background
    // push carries the balance the row holds.
    QCoro::Task<bool> editMember(QRandomGenerator &rng)
    {
        const std::optional<MemberModel> copy = anyMember(rng);
        if (!copy) co_return false;
        const QString name = copy->name;
        MemberModel::Changes change;
        change.number = QStringLiteral("+923%1%2").arg(m_number).arg(rng.bounded(100000000), 8, 10, QLatin1Char('0'));
        change.isSynced = 0;
        const MemberModel edited = copy->copyWith(change);
        const std::optional<MemberModel> stored = co_await members.editMember(edited);
        if (!stored) unexpected(QStringLiteral("%1 could not be edited").arg(name));
        co_return stored.has_value();
    }

    QCoro::Task<bool> addMember()
    {
        if (m_addedMembers >= kMaxAddedMembers) co_return false;
        const QString name = QStringLiteral("C%1.%2 Walk-in %3").arg(m_number).arg(m_install).arg(++m_addedMembers);
        // (Named: GCC 12 destroys a brace-built temporary of a co_await expression twice.)
        const NewMember added{.name = name, .number = std::nullopt};
        const std::optional<MemberModel> stored = co_await members.addMember(added);
        if (!stored) {
            unexpected(QStringLiteral("a member could not be added"));
            co_return false;
        }
        note({QStringLiteral("member"), name, QStringLiteral("0")});
        co_return true;
    }

    QCoro::Task<bool> addProduct()
    {
        if (m_addedProducts >= kMaxAddedProducts) co_return false;
        const QString name = QStringLiteral("C%1.%2 Item %3").arg(m_number).arg(m_install).arg(++m_addedProducts);
        const NewProduct added{.name = name, .cost = 50, .category = "Snacks", .quantity = kOpeningStock};
        const auto stored = co_await products.addProduct(added);
        if (!stored) {
            unexpected(QStringLiteral("a product could not be added"));
            co_return false;
        }
        note({QStringLiteral("product"), name});
        co_return true;
    }

    // Units of a canteen item as the holder shows it sold (a picker) or delivered (the owner),
    // its push started at once.
    QCoro::Task<bool> moveStock(QRandomGenerator &rng, bool delivery)
    {
        const QList<ProductModel> list = products.products();
        if (list.isEmpty()) co_return false;
        const ProductModel p = list[rng.bounded(int(list.size()))];
        const qint64 units = delivery ? 6 + rng.bounded(19) : 1 + rng.bounded(3);
        const StockChange change{.productId = p.id.value_or(0), .delta = delivery ? units : -units};
        const std::optional<ProductModel> stored = co_await products.adjustStock(change);
        if (!stored) co_return false;
        note({QStringLiteral("stock"), p.name, QString::number(change.delta)});
        co_return true;
    }

    // Pushes the games; a bill found taken on another counter too is told (a red bar).
    QCoro::Task<> pushGames()
    {
        co_await games.syncPending();
        reportNotices();
    }

    void reportNotices()
    {
        static const QRegularExpression told(QStringLiteral("PKR (\\d+) was also paid on another counter.*; "
                                                            "(?:the khata bill on (.*) is undone here\\.|give back)"));
        for (const QString &notice : OperatorNotices::instance().take(OperatorNotices::Kind::PaidTwice, &games)) {
            const QRegularExpressionMatch m = told.match(notice);
            if (!m.hasMatch()) {
                unexpected(QStringLiteral("a notice not understood: ") + notice);
                continue;
            }
            note({QStringLiteral("elsewhere"), notice, m.captured(2), m.captured(1)});
        }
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
        case Op::AddMember: co_return co_await addMember();
        case Op::AddProduct: co_return co_await addProduct();
        case Op::PushGames: co_await pushGames(); co_return true;
        case Op::PullGames: co_await games.loadGames(); co_return true;
        case Op::TableHistory: {
            const QList<TableModel> list = tables.tables();
            if (list.isEmpty()) co_return false;
            co_await games.loadTableHistory(*list[rng.bounded(int(list.size()))].id);
            co_return true;
        }
        case Op::SyncMembers: co_await members.syncNow(); co_return true;
        case Op::SellStock: co_return co_await moveStock(rng, false);
        case Op::TakeDelivery: co_return co_await moveStock(rng, true);
        case Op::SyncAll: {
            const bool ran = co_await SyncService::instance().syncAll();
            if (ran) {
                co_await tables.loadTables();
                co_await products.loadProducts();
            }
            co_return ran;
        }
        }
        co_return false;
    }

    // One counter: takes rounds until none is left, each an operation drawn from its own
    // generator.
    QCoro::Task<> counter(int index)
    {
        QRandomGenerator rng(m_seed * 7919u + quint32(m_number * 1000 + m_install * 100 + index));
        while (m_roundsLeft > 0) {
            --m_roundsLeft;
            learn();
            const Op op = draw(rng);
            const bool carried = co_await run(op, rng);
            ++(carried ? done : refused)[QString::fromLatin1(nameOf(op))];
        }
    }

    int m_number;
    int m_install;
    quint32 m_seed;
    std::function<void(const QStringList &)> m_record;
    std::vector<SoakGame> m_games;
    int m_roundsLeft = 0;
    int m_started = 0;
    int m_addedMembers = 0;
    int m_addedProducts = 0;
    int m_payments = 0;
};

// A store that writes an item the back-end sent unreadable shows it: such items carry
// "POISON" in their text fields, and every write of one into a row is counted.
QCoro::Task<> watchForPoison()
{
    auto job = [](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS poison_log (what TEXT)"));
        const std::pair<const char *, const char *> watched[] = {
            {"tables", "table_name"}, {"members", "name"}, {"products", "name"}, {"games", "game_type"}};
        for (const auto &[table, column] : watched)
            for (const char *event : {"INSERT", "UPDATE"})
                sql::exec(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS poison_%1_%2 AFTER %2 ON %1 WHEN NEW.%3 = '%4' "
                                             "BEGIN INSERT INTO poison_log VALUES ('%1'); END")
                                  .arg(QLatin1String(table), QLatin1String(event), QLatin1String(column), kPoison));
    };
    co_await DatabaseHelper::instance().run(job);
}

int poisonWrites(QSqlDatabase &db)
{
    const auto rows = sql::select(db, QStringLiteral("SELECT count(*) AS n FROM poison_log"));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toInt();
}

// The stock pushes in doubt of a computer, from its console lines (local ids named from its
// store).
std::vector<StockPushInDoubt> stockPushesInDoubt(const QStringList &lines, QSqlDatabase &db, int computer)
{
    static const QRegularExpression told(QStringLiteral(
        "\\[SYNC\\] canteen items (\\d+) sent at (\\S+): (found on the server|not found on the server|not clear from the "
        "server's copy) \\(quantity: (-?\\d+) read before, (-?\\d+) sent, -?\\d+ there now\\)"));
    std::vector<StockPushInDoubt> pushes;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = told.match(line);
        if (!m.hasMatch()) continue;
        const auto rows = sql::select(db, QStringLiteral("SELECT name FROM products WHERE id = ?"), {m.captured(1).toLongLong()});
        pushes.push_back({computer,
                          rows.isEmpty() ? QStringLiteral("unknown product ") + m.captured(1)
                                         : rows.first().value(QStringLiteral("name")).toString(),
                          m.captured(4).toLongLong(), m.captured(5).toLongLong(),
                          m.captured(3) != QLatin1String("not found on the server"), m.captured(2)});
    }
    return pushes;
}

// A product update as the stand-in received it: by which computer (the first signs in with
// `firstToken`, the second with its own), the stock it carried, and whether it was stored.
struct StockWrite {
    int computer = 0;
    QString product;
    qint64 quantity = 0;
    bool stored = false;
    QDateTime at;
    bool matched = false;
};

std::vector<StockWrite> stockWrites(const QList<backend::RecordedRequest> &requests, const QHash<qint64, QString> &names,
                                    const QString &firstToken)
{
    static const QRegularExpression update(QStringLiteral("\\A/api/products/(\\d+)\\z"));
    std::vector<StockWrite> writes;
    for (const backend::RecordedRequest &r : requests) {
        const QRegularExpressionMatch m = update.match(r.path);
        if (r.method != QLatin1String("PUT") || !m.hasMatch()) continue;
        QByteArray authorization;
        for (const auto &[name, value] : r.headers)
            if (name.compare("Authorization", Qt::CaseInsensitive) == 0) authorization = value;
        writes.push_back({authorization == "Bearer " + firstToken.toLatin1() ? 1 : 2,
                          names.value(m.captured(1).toLongLong()),
                          QJsonDocument::fromJson(r.body).object().value("quantity").toInteger(), r.routeStatus == 200,
                          QDateTime::fromString(r.receivedAt, Qt::ISODateWithMs)});
    }
    return writes;
}

// By product: what the pushes in doubt that were taken the wrong way left out of the back-end's
// stock (taken as received, never stored) or added twice (stored, and sent again, as negative).
// Each push is its computer's first write of that product carrying its stock after it was sent.
std::map<QString, qint64> misreadPushes(const std::vector<StockPushInDoubt> &pushes, std::vector<StockWrite> writes,
                                        QStringList &told)
{
    std::map<QString, qint64> left;
    for (const StockPushInDoubt &p : pushes) {
        const QDateTime sentAt = QDateTime::fromString(p.sentAt, Qt::ISODateWithMs).addMSecs(-50);
        StockWrite *write = nullptr;
        for (StockWrite &w : writes)
            if (!w.matched && w.computer == p.computer && w.product == p.product && w.quantity == p.sent && w.at >= sentAt
                && (!write || w.at < write->at))
                write = &w;
        if (write) write->matched = true;
        const bool stored = write && write->stored;
        if (p.taken == stored) continue;
        left[p.product] += p.taken ? p.sent - p.before : p.before - p.sent;
        told << QStringLiteral("computer %1's push of %2 (%3 read before, %4 sent at %5) %6")
                    .arg(p.computer).arg(p.product).arg(p.before).arg(p.sent).arg(p.sentAt)
                    .arg(p.taken ? QStringLiteral("taken as received, never stored") : QStringLiteral("stored, and sent again"));
    }
    return left;
}

// The parts of one computer's store the final checks compare, names in place of local ids.
struct StoredView {
    struct Game {
        qint64 serverId = 0;
        bool synced = false;
        QString table, member, product, status, paymentMode, end;
        std::optional<double> total;
        std::optional<qint64> ticket;
    };
    std::map<QString, QList<Game>> games;          // by tag
    std::map<QString, QList<QVariantMap>> members; // by name, rows not deleted
    std::map<QString, int> products;               // by name, rows not deleted
    std::map<QString, qint64> stock;               // by name, of the rows not deleted
    QStringList pendingRecords; // "<kind> <id>: <row>"
    int poisoned = 0;

    static StoredView read(QSqlDatabase &db)
    {
        StoredView v;
        QHash<qint64, QString> tableNames, memberNames, productNames;
        for (const auto &r : sql::select(db, QStringLiteral("SELECT id, table_name FROM tables")))
            tableNames.insert(r.value("id").toLongLong(), r.value("table_name").toString());
        for (const auto &r : sql::select(db, QStringLiteral("SELECT * FROM members"))) {
            memberNames.insert(r.value("id").toLongLong(), r.value("name").toString());
            if (r.value("is_deleted").toInt() == 0) v.members[r.value("name").toString()] << r;
        }
        for (const auto &r : sql::select(db, QStringLiteral("SELECT id, name, quantity, is_deleted FROM products"))) {
            productNames.insert(r.value("id").toLongLong(), r.value("name").toString());
            if (r.value("is_deleted").toInt() != 0) continue;
            ++v.products[r.value("name").toString()];
            v.stock[r.value("name").toString()] = r.value("quantity").toLongLong();
        }
        for (const char *kind : {"tables", "members", "products"})
            for (const auto &r : sql::select(db, QStringLiteral("SELECT * FROM %1 WHERE is_synced = 0").arg(QLatin1String(kind)))) {
                QStringList fields;
                for (auto it = r.begin(); it != r.end(); ++it) fields << it.key() + "=" + it.value().toString();
                v.pendingRecords << QStringLiteral("%1 %2").arg(QLatin1String(kind), fields.join(", "));
            }
        for (const auto &r : sql::select(db, QStringLiteral("SELECT * FROM games"))) {
            const GameModel g = GameModel::fromJson(r);
            Game s;
            s.serverId = g.serverId.value_or(0);
            s.synced = g.isSynced == 1;
            s.table = tableNames.value(g.tableId, QStringLiteral("unknown table %1").arg(g.tableId));
            const QList<qint64> ids = g.memberIdsList();
            if (!ids.isEmpty()) s.member = memberNames.value(ids.first(), QStringLiteral("unknown member %1").arg(ids.first()));
            const QList<GameProduct> lines = g.productsList();
            if (!lines.isEmpty())
                s.product = productNames.value(lines.first().productId,
                                               QStringLiteral("unknown product %1").arg(lines.first().productId));
            s.status = g.status;
            s.paymentMode = g.paymentMode.value_or(QString());
            s.end = g.endTime.value_or(QString());
            s.total = g.totalPrice;
            s.ticket = g.ticketId;
            v.games[g.gameType] << s;
        }
        v.poisoned = poisonWrites(db);
        return v;
    }
};

QString childFolder() { return QStringLiteral("%1-soak-second").arg(QCoreApplication::applicationName()); }

} // namespace

// The second computer: run as `tst_holders SoakSecondComputer` with DK_SOAK_SECOND_COMPUTER
// naming its data folder (and its server, account, seed and install in DK_SOAK_*). It signs
// in, works its rounds, reports its ledger entries as it goes, then waits for the first
// computer's word to settle, settles and ends.
class SoakSecondComputer : public QObject
{
    Q_OBJECT
private slots:
    void run()
    {
        const QString folder = qEnvironmentVariable(kChildVariable);
        if (folder.isEmpty()) QSKIP("runs only as the soak's second computer");
        QCoreApplication::setApplicationName(folder);
        DatabaseHelper::instance().resetForTests();
        SessionManager::resetForTests();
        ApiConstants::setServerRootForTests(qEnvironmentVariable("DK_SOAK_ROOT"));
        ApiConstants::setConnectivityHostForTests(QStringLiteral("127.0.0.1"));
        ApiClient::instance().setTimeout(std::chrono::seconds(10));
        // The stock pushes in doubt are told at the end.
        static QStringList doubtLines;
        static QMutex doubtLock;
        setLogSink([](const QString &line) {
            if (!line.startsWith(QLatin1String("[SYNC] canteen items "))) return;
            const QMutexLocker lock(&doubtLock);
            doubtLines << line;
        });
        await(SessionManager::instance().init());
        await(DatabaseHelper::instance().database());
        await(watchForPoison());

        AuthService::instance().setSyncAfterLogin([]() -> QCoro::Task<> { co_await SyncService::instance().syncAll(); });
        const Credentials account{qEnvironmentVariable("DK_SOAK_EMAIL"), qEnvironmentVariable("DK_SOAK_PASSWORD")};
        bool signedIn = false;
        for (int attempt = 0; attempt < 100 && !signedIn; ++attempt)
            signedIn = !await(AuthService::instance().login(account), 60000);
        QVERIFY(signedIn);

        const int install = qEnvironmentVariableIntValue("DK_SOAK_INSTALL");
        SoakComputer computer(2, install, qEnvironmentVariable("DK_SOAK_SEED").toUInt(),
                              [](const QStringList &fields) { test::reportToParent(fields.join(QLatin1Char('\t'))); });
        await(computer.load(), 60000);
        test::reportToParent(QStringLiteral("ready"));
        await(computer.runRounds(kSecondRounds, kSecondCounters), 180000);
        test::reportToParent(QStringLiteral("rounds\t") + computer.summary());

        // The first computer has turned the faults off (and pushed what it holds): settle, then go.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(DatabaseHelper::databasePath() + QStringLiteral(".settle")); },
                                180000));
        await(computer.settle(), 120000);
        // What never went out would be lost with the reinstall that may follow.
        const QStringList pending =
            await(DatabaseHelper::instance().run([](QSqlDatabase &db) { return StoredView::read(db).pendingRecords; }));
        for (const QString &record : pending) test::reportToParent(QStringLiteral("unexpected\tpending once settled: ") + record);
        const QStringList doubtSeen = [] {
            const QMutexLocker lock(&doubtLock);
            return doubtLines;
        }();
        auto doubtJob = [doubtSeen](QSqlDatabase &db) { return stockPushesInDoubt(doubtSeen, db, 2); };
        for (const StockPushInDoubt &push : await(DatabaseHelper::instance().run(doubtJob)))
            test::reportToParent((QStringList{QStringLiteral("doubt")} + push.fields()).join(QLatin1Char('\t')));
        const int poisoned = await(DatabaseHelper::instance().run([](QSqlDatabase &db) { return poisonWrites(db); }));
        test::reportToParent(QStringLiteral("poison\t%1").arg(poisoned));
        test::reportToParent(QStringLiteral("holds\t") + computer.runningShown().join(QLatin1Char(',')));
        test::reportToParent(QStringLiteral("done"));
    }
};

class SoakTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    Ledger ledger;
    quint32 seed = 0;
    std::unique_ptr<QProcess> child;
    QByteArray childOut;      // what the child printed and was not read yet
    QStringList childLines;   // its non-ledger lines ("ready", "rounds ...", "done")
    QStringList childOther;   // what else it printed (QtTest's verdicts among it)
    int installs = 0;

    QString childDatabase() const
    {
        return test::childDataFolder(childFolder()) + QLatin1Char('/') + DatabaseHelper::kFileName;
    }

    void readChild()
    {
        childOut += child->readAllStandardOutput();
        qsizetype end;
        while ((end = childOut.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(childOut.left(end)).trimmed();
            childOut.remove(0, end + 1);
            if (!line.startsWith(QLatin1String("@@ "))) {
                childOther << line;
                continue;
            }
            const QStringList fields = line.mid(3).split(QLatin1Char('\t'));
            static const QStringList control{"ready", "rounds", "holds", "done"};
            if (control.contains(fields.first())) childLines << line.mid(3);
            else ledger.apply(fields);
        }
    }

    bool childSaid(const QString &word) const { return childLine(word).has_value(); }

    std::optional<QString> childLine(const QString &word) const
    {
        for (const QString &l : childLines)
            if (l.startsWith(word)) return l;
        return std::nullopt;
    }

    // Starts the second computer on a fresh install.
    void startSecondComputer()
    {
        QDir(test::childDataFolder(childFolder())).removeRecursively(); // a reinstall: its data is gone
        ++installs;
        childLines.clear();
        child = std::make_unique<QProcess>();
        QProcessEnvironment env;
        env.insert(kChildVariable, childFolder());
        env.insert("DK_SOAK_ROOT", f.standIn->server->rootUrl());
        env.insert("DK_SOAK_EMAIL", f.account.email);
        env.insert("DK_SOAK_PASSWORD", f.account.password);
        env.insert("DK_SOAK_SEED", QString::number(seed));
        env.insert("DK_SOAK_INSTALL", QString::number(installs));
        connect(child.get(), &QProcess::readyReadStandardOutput, this, [this] { readChild(); });
        test::startSelf(*child, env, kChildClass);
        QVERIFY(child->waitForStarted(10000));
    }

    // Tells the second computer to settle and waits until it has ended.
    void settleSecondComputer()
    {
        QFile word(childDatabase() + QStringLiteral(".settle"));
        QVERIFY(word.open(QIODevice::WriteOnly));
        word.close();
        QVERIFY2(QTest::qWaitFor([this] { return child->state() == QProcess::NotRunning; }, 180000),
                 "the second computer did not end");
        readChild();
        QVERIFY2(childSaid("done"), qPrintable(childLines.join("; ") + "\n" + childOther.join("\n")));
        QCOMPARE(child->exitCode(), 0);
        qInfo().noquote() << QStringLiteral("second computer, install %1: %2").arg(installs).arg(childLines.join("; "));
    }

    QCoro::Task<> runWhileSecondWorks(SoakComputer &first, int rounds)
    {
        co_await first.runRounds(rounds, kCounters);
    }

    void faults(bool on)
    {
        if (!on) {
            f.standIn->server->setRandomFaults(std::nullopt);
            return;
        }
        backend::RandomFaults faults;
        faults.seed = seed + quint32(installs);
        faults.maxDelayMs = kMaxDelayMs / kDelayDivisor;
        faults.dropPercent = kDropPercent;
        faults.dropAfterPercent = kDropAfterPercent;
        faults.malformedPercent = kMalformedPercent;
        f.standIn->server->setRandomFaults(faults);
    }

    // One half: both computers at work under faults, then the second settles and ends (after
    // the first has pushed what it holds, when it is the last).
    void half(SoakComputer &first, bool last)
    {
        startSecondComputer();
        if (QTest::currentTestFailed()) return;
        QVERIFY2(QTest::qWaitFor([this] { return childSaid("ready") || child->state() == QProcess::NotRunning; }, 120000),
                 "the second computer did not get ready");
        QVERIFY2(childSaid("ready"), qPrintable("the second computer ended before it was ready:\n" + childOther.join("\n")));
        faults(true);
        await(runWhileSecondWorks(first, kRoundsPerHalf), 180000);
        QVERIFY2(QTest::qWaitFor([this] { return childSaid("rounds") || child->state() == QProcess::NotRunning; }, 180000),
                 "the second computer did not finish its rounds");
        faults(false);
        if (last) await(first.settle(), 120000);
        settleSecondComputer();
    }

    // The member's ledger on the back-end, a line each: type, amount and balance after.
    static QString ledgerText(const QJsonObject &member)
    {
        QStringList lines;
        for (const QJsonValue &entry : member.value("history_log").toArray()) {
            const QJsonObject e = entry.toObject();
            lines << QStringLiteral("%1 %2 → %3")
                         .arg(e.value("type").toString())
                         .arg(e.value("amount").toDouble(), 0, 'f', 0)
                         .arg(e.value("balance_after").toDouble(), 0, 'f', 0);
        }
        return lines.join(QStringLiteral("; "));
    }

    // The cash payments the back-end's ledger of a member holds.
    static QList<double> paymentsTaken(const QJsonObject &member)
    {
        QList<double> taken;
        for (const QJsonValue &entry : member.value("history_log").toArray())
            if (entry.toObject().value("type").toString() == QLatin1String("payment"))
                taken << entry.toObject().value("amount").toDouble();
        return taken;
    }

    // The back-end's records by a text field.
    std::map<QString, QList<QJsonObject>> serverRecords(const QString &path, const char *key)
    {
        std::map<QString, QList<QJsonObject>> byKey;
        for (const QJsonValue &v : f.serverList(path)) byKey[v.toObject().value(QLatin1String(key)).toString()] << v.toObject();
        return byKey;
    }

    void checkComputer(const QString &who, const StoredView &view, const std::map<QString, QList<QJsonObject>> &serverGames,
                       const std::map<QString, QList<QJsonObject>> &serverMembers,
                       const std::map<QString, QList<QJsonObject>> &serverProducts)
    {
        QCOMPARE(view.poisoned, 0);
        QVERIFY2(view.pendingRecords.isEmpty(), qPrintable(who + " holds pending records: " + view.pendingRecords.join("; ")));
        QCOMPARE(view.games.size(), ledger.games.size());
        for (const auto &[tag, expected] : ledger.games) {
            const QString game = QStringLiteral("%1: game %2").arg(who, tag);
            const auto found = view.games.find(tag);
            if (found == view.games.end() || found->second.size() != 1) {
                // What each row and the back-end hold of it says how it came apart.
                QStringList rows;
                if (found != view.games.end())
                    for (const StoredView::Game &r : found->second)
                        rows << QStringLiteral("record %1 %2 %3 ticket %4 %5 %6")
                                    .arg(r.serverId)
                                    .arg(r.status, r.paymentMode)
                                    .arg(r.ticket.value_or(0))
                                    .arg(r.synced ? QStringLiteral("synced") : QStringLiteral("pending"), r.end);
                QStringList there;
                if (const auto held = serverGames.find(tag); held != serverGames.end())
                    for (const QJsonObject &r : held->second)
                        there << QStringLiteral("record %1 %2").arg(r.value("server_id").toInteger()).arg(r.value("status").toString());
                QFAIL(qPrintable(game + " is not stored once: " + rows.join("; ") + "; the back-end holds " + there.join("; ")));
            }
            const StoredView::Game &g = found->second.first();
            QVERIFY2(g.synced, qPrintable(game + " is not synced"));
            const QJsonObject remote = serverGames.at(tag).first();
            QVERIFY2(g.serverId == remote.value("server_id").toInteger(), qPrintable(game + ": another server id"));
            QVERIFY2(g.table == expected.table, qPrintable(game + ": on " + g.table + ", not " + expected.table));
            QVERIFY2(g.member == expected.member, qPrintable(game + ": member " + g.member + ", not " + expected.member));
            QVERIFY2(g.product == expected.product, qPrintable(game + ": item " + g.product + ", not " + expected.product));
            const QString status = expected.paidBy.empty() ? QStringLiteral("unpaid") : QStringLiteral("paid");
            QVERIFY2(g.status == status && remote.value("status").toString() == status, qPrintable(game + ": status"));
            // Paid: as one of the computers that took it took it.
            bool paidAsTaken = expected.paidBy.empty() && g.paymentMode.isEmpty();
            for (const auto &[computer, paid] : expected.paidBy)
                paidAsTaken = paidAsTaken || (g.paymentMode == paid.first && g.ticket == paid.second);
            QVERIFY2(paidAsTaken && remote.value("payment_mode").toString() == g.paymentMode,
                     qPrintable(game + ": payment mode " + g.paymentMode + " or ticket"));
            QVERIFY2(g.end.isEmpty() == !expected.ended && remote.value("end_time").toString() == g.end,
                     qPrintable(game + ": end"));
            if (expected.ended)
                QVERIFY2(g.total == expected.total && remote.value("total_price").toDouble() == expected.total,
                         qPrintable(game + QStringLiteral(": total %1, back-end %2, expected %3")
                                               .arg(g.total.value_or(-1)).arg(remote.value("total_price").toDouble())
                                               .arg(expected.total)));
            if (expected.paidBy.empty())
                QVERIFY2(g.ticket == expected.ticket,
                         qPrintable(game + QStringLiteral(": ticket %1, back-end %2, expected %3 (%4)")
                                               .arg(g.ticket.value_or(0)).arg(remote.value("ticket_id").toInteger())
                                               .arg(expected.ticket.value_or(0)).arg(g.status)));
            if (g.ticket) QCOMPARE(remote.value("ticket_id").toInteger(), *g.ticket);
        }
        QCOMPARE(view.members.size(), ledger.members.size());
        for (const auto &[name, m] : ledger.members) {
            const QList<double> taken = paymentsTaken(serverMembers.at(name).first());
            double paid = 0;
            for (double a : taken) paid += a;
            const QString who2 = QStringLiteral("%1: %2 (opening %3, khata %4, paid %5)")
                                     .arg(who, name).arg(m.opening).arg(m.khata).arg(paid);
            const auto found = view.members.find(name);
            QVERIFY2(found != view.members.end() && found->second.size() == 1, qPrintable(who2 + " is not stored once"));
            const QVariantMap &row = found->second.first();
            QVERIFY2(row.value("is_synced").toInt() == 1, qPrintable(who2 + " is not synced"));
            const QJsonObject remote = serverMembers.at(name).first();
            QVERIFY2(row.value("server_id").toLongLong() == remote.value("id").toInteger(), qPrintable(who2 + ": another server id"));
            const double local = row.value("current_balance").toDouble();
            const double server = remote.value("current_balance").toDouble();
            QVERIFY2(local == m.expected(taken) && server == m.expected(taken),
                     qPrintable(who2 + QStringLiteral(": here %1, back-end %2, expected %3; khata bills %4; "
                                                      "the back-end's ledger: %5")
                                           .arg(local).arg(server).arg(m.expected(taken))
                                           .arg(m.bills.join(QLatin1Char(' ')), ledgerText(remote))));
        }
        QCOMPARE(view.products.size(), ledger.products.size());
        for (const QString &name : ledger.products) {
            QVERIFY2(view.products.count(name) && view.products.at(name) == 1, qPrintable(who + ": product " + name));
            const qint64 onServer = serverProducts.at(name).first().value("quantity").toInteger();
            QVERIFY2(view.stock.at(name) == onServer,
                     qPrintable(QStringLiteral("%1: %2 holds %3 in stock, the back-end %4").arg(who, name).arg(view.stock.at(name)).arg(onServer)));
        }
    }

    // The games paid on both computers (`alike`: only those paid in one mode on one ticket).
    int paidOnBoth(bool alike) const
    {
        int n = 0;
        for (const auto &[tag, g] : ledger.games)
            n += g.paidBy.size() > 1 && (!alike || g.paidBy.begin()->second == g.paidBy.rbegin()->second);
        return n;
    }

    void checkEverything(SoakComputer &first)
    {
        QVERIFY2(ledger.unexpected.isEmpty(), qPrintable(ledger.unexpected.join(QStringLiteral("; "))));
        QCOMPARE(ledger.poisoned, 0);
        // No bill is told as paid on another counter that was not paid on both. How many of
        // those are told is not fixed: one paid in the same mode on the same ticket looks like
        // the second computer's own push whose answer was lost, and when both computers read
        // the bill unpaid before either payment reached the back-end, the later push stands
        // and neither is told (the back-end has no conditional write; see the README). The
        // two-counter cases are told exactly in PaidTwiceTest; here the money must hold.
        QVERIFY2(ledger.toldPaidElsewhere <= paidOnBoth(false),
                 qPrintable(QStringLiteral("%1 told of %2 paid on both (%3 alike)")
                                .arg(ledger.toldPaidElsewhere).arg(paidOnBoth(false)).arg(paidOnBoth(true))));

        const auto serverGames = serverRecords(QStringLiteral("/api/all"), "game_type");
        const auto serverMembers = serverRecords(QStringLiteral("/api/allmembers"), "name");
        const auto serverProducts = serverRecords(QStringLiteral("/api/products"), "name");
        QStringList missing;
        for (const auto &[tag, g] : ledger.games)
            if (!serverGames.count(tag)) missing << tag + " on " + g.table;
        QVERIFY2(missing.isEmpty(), qPrintable("not on the back-end: " + missing.join(", ")));
        QCOMPARE(serverGames.size(), ledger.games.size());
        for (const auto &[tag, records] : serverGames)
            QVERIFY2(records.size() == 1 && ledger.games.count(tag), qPrintable(QStringLiteral("back-end: game %1 held %2 times")
                                                                              .arg(tag).arg(records.size())));
        for (const auto &[name, m] : ledger.members)
            if (!serverMembers.count(name)) missing << name;
        if (!missing.isEmpty()) {
            // A record renamed by another member's push would show as a name held twice.
            QStringList held;
            for (const auto &[name, records] : serverMembers)
                for (const QJsonObject &r : records)
                    held << QStringLiteral("%1 %2 (%3)").arg(r.value("id").toInteger()).arg(name, r.value("number").toString());
            // And what this computer stores of them.
            const QStringList here = await(DatabaseHelper::instance().run([missing](QSqlDatabase &db) {
                QStringList rows;
                for (const auto &r : sql::select(db, QStringLiteral("SELECT * FROM members")))
                    if (missing.contains(r.value("name").toString())) {
                        QStringList fields;
                        for (auto it = r.begin(); it != r.end(); ++it)
                            if (it.key() != QLatin1String("history_log")) fields << it.key() + "=" + it.value().toString();
                        rows << fields.join(", ");
                    }
                return rows;
            }));
            QFAIL(qPrintable("members not on the back-end: " + missing.join(", ") + "; it holds " + held.join(", ")
                             + "; the first computer stores " + here.join("; ")));
        }
        QCOMPARE(serverMembers.size(), ledger.members.size());
        for (const auto &[name, records] : serverMembers)
            QVERIFY2(records.size() == 1 && ledger.members.count(name), qPrintable("back-end: member " + name));
        // Every payment taken was asked for once, and each one confirmed was taken.
        for (const auto &[name, m] : ledger.members) {
            std::multiset<double> asked = m.confirmed;
            asked.insert(m.tried.begin(), m.tried.end());
            std::multiset<double> taken;
            for (double a : paymentsTaken(serverMembers.at(name).first())) {
                QVERIFY2(asked.count(a) > taken.count(a),
                         qPrintable(QStringLiteral("back-end: %1 paid %2 more often than asked").arg(name).arg(a)));
                taken.insert(a);
            }
            for (double a : m.confirmed)
                QVERIFY2(taken.count(a), qPrintable(QStringLiteral("back-end: %1's payment of %2 is missing").arg(name).arg(a)));
        }
        QCOMPARE(serverProducts.size(), ledger.products.size());
        const QStringList firstLogged = f.logged;
        auto doubtJob = [firstLogged](QSqlDatabase &db) { return stockPushesInDoubt(firstLogged, db, 1); };
        for (const StockPushInDoubt &push : await(DatabaseHelper::instance().run(doubtJob)))
            ledger.apply(QStringList{QStringLiteral("doubt")} + push.fields());
        const QHash<qint64, qint64> writtenOver = f.standIn->server->stockWrittenOver(f.account.userId);
        QHash<qint64, QString> productNames;
        for (const auto &[name, records] : serverProducts)
            for (const QJsonObject &r : records) productNames.insert(r.value("id").toInteger(), name);
        QStringList misreadTold;
        const std::map<QString, qint64> misread =
            misreadPushes(ledger.stockPushesInDoubt, stockWrites(f.standIn->server->requests(), productNames, f.account.token),
                          misreadTold);
        for (const QString &line : misreadTold) qInfo().noquote() << "soak:" << line;
        for (const auto &[name, records] : serverProducts) {
            QVERIFY2(records.size() == 1 && ledger.products.count(name), qPrintable("back-end: product " + name));
            const qint64 held = records.first().value("quantity").toInteger();
            const qint64 over = writtenOver.value(records.first().value("id").toInteger());
            const qint64 left = misread.count(name) ? misread.at(name) : 0;
            const qint64 expected = kOpeningStock + ledger.stockMoved[name] - over - left;
            const QString figures = QStringLiteral("soak: the back-end holds %1 of %2; opening + deliveries - sales is %3, "
                                                   "%4 of it written over from older copies, %5 of it left out by pushes in "
                                                   "doubt taken the wrong way")
                                        .arg(held).arg(name).arg(expected + over + left).arg(over).arg(left);
            if (held != expected || over != 0 || left != 0) qInfo().noquote() << figures;
            QVERIFY2(held == expected, qPrintable(figures));
        }

        const StoredView mine = await(DatabaseHelper::instance().run([](QSqlDatabase &db) { return StoredView::read(db); }));
        checkComputer(QStringLiteral("first computer"), mine, serverGames, serverMembers, serverProducts);
        if (QTest::currentTestFailed()) return;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("soak-second"));
            db.setDatabaseName(childDatabase());
            QVERIFY(db.open());
            const StoredView second = StoredView::read(db);
            db.close();
            checkComputer(QStringLiteral("second computer"), second, serverGames, serverMembers, serverProducts);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("soak-second"));
        // Each holder shows every game still running, whichever computer started it.
        QStringList running;
        for (const auto &[tag, g] : ledger.games)
            if (!g.ended) running << tag;
        running.sort();
        QCOMPARE(first.runningShown(), running);
        const QStringList secondShows = childLine(QStringLiteral("holds")).value_or(QString()).section(QLatin1Char('\t'), 1)
                                            .split(QLatin1Char(','), Qt::SkipEmptyParts);
        QCOMPARE(secondShows, running);
        for (const MemberModel &m : first.members.members())
            QCOMPARE(m.currentBalance, ledger.members.at(m.name).expected(paymentsTaken(serverMembers.at(m.name).first())));
    }

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        f.standIn->server->setRandomFaults(std::nullopt);
        if (child && child->state() != QProcess::NotRunning) {
            child->kill();
            child->waitForFinished(10000);
        }
        child.reset();
        childLines.clear();
        childOther.clear();
        childOut.clear();
        ledger = Ledger();
        installs = 0;
        f.stop();
    }

    void moneyHoldsUnderRandomDelaysAndDrops()
    {
        seed = soakSeed();
        const bool recordPerPush = recordPerPushSeed(seed);
        qInfo().noquote() << QStringLiteral("soak seed %1 (replay with DK_SOAK_SEED=%1)%2")
                                 .arg(seed)
                                 .arg(recordPerPush ? QStringLiteral(", a new game record for every push") : QString());
        f.standIn->server->setRecordPerPush(recordPerPush);
        await(watchForPoison());
        SoakComputer first(1, 1, seed, [this](const QStringList &fields) { ledger.apply(fields); });

        // The club as both computers first see it: tables, members with opening balances,
        // canteen products, all on the back-end before the faults start.
        for (int i = 1; i <= kTables; ++i)
            QVERIFY(await(first.tables.addTable({.tableName = QStringLiteral("Table %1").arg(i), .defaultMinutes = std::nullopt})));
        for (int i = 1; i <= kMembers; ++i) {
            const QString name = QStringLiteral("Member %1").arg(i);
            const auto m = await(first.members.addMember({.name = name, .number = std::nullopt}));
            QVERIFY(m);
            MemberModel::Changes opening;
            opening.currentBalance = 1000.0 * i;
            QVERIFY(await(first.members.editMember(m->copyWith(opening))));
            ledger.apply({"member", name, QString::number(*opening.currentBalance)});
        }
        for (int i = 1; i <= kProducts; ++i) {
            const QString name = QStringLiteral("Item %1").arg(i);
            QVERIFY(await(first.products.addProduct({.name = name, .cost = 50, .category = "Drinks", .quantity = kOpeningStock})));
            ledger.apply({"product", name});
        }
        f.idle();
        await(SyncService::instance().syncAll());
        await(first.load());

        QElapsedTimer clock;
        clock.start();
        half(first, false);     // the second computer's first install...
        if (QTest::currentTestFailed()) return;
        half(first, true);      // ...and after its reinstall
        if (QTest::currentTestFailed()) return;
        const qint64 soakMs = clock.elapsed();

        // The second computer settled last; the first takes in what it pushed.
        await(first.settle(), 120000);
        int endedByOther = 0;
        for (const auto &[tag, g] : ledger.games) endedByOther += g.ended && g.endedBy != starterOf(tag);
        qInfo().noquote() << QStringLiteral("soak: %1 ms, %2 games, %3 ended on the other computer, %4 paid on both; "
                                            "first computer: %5")
                                 .arg(soakMs).arg(ledger.games.size()).arg(endedByOther).arg(QStringLiteral("%1 (%2 alike)").arg(paidOnBoth(false)).arg(paidOnBoth(true)))
                                 .arg(first.summary());
        QVERIFY2(endedByOther > 0, "no game was ended on the computer that did not start it");
        checkEverything(first);
        if (QTest::currentTestFailed()) qWarning().noquote() << "soak seed" << seed;
        // What the second computer printed besides its ledger, for a look at a failed run.
        if (const QString log = qEnvironmentVariable("DK_SOAK_CHILD_LOG"); !log.isEmpty()) {
            QFile out(log);
            if (out.open(QIODevice::WriteOnly)) out.write(childOther.join(QLatin1Char('\n')).toUtf8());
        }
    }
};

DK_REGISTER_TEST(SoakSecondComputer)
DK_REGISTER_TEST(SoakTest)
#include "tst_soak.moc"
