// Reliability of the counter under a flaky back-end and restarts: several tables run at once
// through their real runs — START, "+ Game", canteen items (their stock lowered as the picker
// lowers it), members, STOP — while the games are pushed and pulled (all of them, or one
// table's history) and the stand-in answers after a random delay or drops the connection.
// Every few dozen operations the whole application restarts over the same files (holders and
// runs built afresh) between two operations. After each restart every game that was running
// runs again on its table; at the end, once every game is stopped and a last push has run,
// each game is billed exactly its games plus its canteen lines, with its member, each item's
// stock went down once per item sold, and there is one local row and one back-end record per
// game.
//
// The run is seeded: DK_SOAK_SEED=<n> replays a seed (it is printed at the start).
#include "cards_fixture.h"
#include "support/soak.h"
#include "support/test_registry.h"

#include "core/constants/api_constants.h"
#include "core/utils/clock.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>
#include <map>
#include <vector>

using namespace dk;
using dk::test::await;
using dk::test::CardsFixture;

namespace {

constexpr int kTables = 5;
constexpr int kCounters = 4;
constexpr int kRounds = 260;
constexpr int kMaxDelayMs = 200;
constexpr int kDropPercent = 8;
constexpr qint64 kOpeningStock = 1000;

enum class Op { Start, AddGame, Items, Member, Stop, Push, Pull, History, Wait };

const std::vector<std::pair<Op, int>> kWeights = {
    {Op::Start, 12}, {Op::AddGame, 6}, {Op::Items, 14}, {Op::Member, 6}, {Op::Stop, 9},
    {Op::Push, 9},   {Op::Pull, 6},    {Op::History, 3}, {Op::Wait, 5},
};

// One game as the counter knows it.
struct CounterGame
{
    qint64 id = 0;
    qint64 table = 0;
    double games = 0;  // the prices of its games
    double canteen = 0;
    qsizetype lines = 0;
    std::optional<qint64> member;
    bool ended = false;
};

} // namespace

class CounterSoakTest : public QObject
{
    Q_OBJECT

    CardsFixture f;
    quint32 seed = 0;
    QList<TableModel> tables;
    QList<PriceListModel> rules;
    QList<ProductModel> products;
    QList<MemberModel> members;
    std::vector<CounterGame> played;
    std::map<qint64, qint64> sold;     // product id → items sold
    std::map<qint64, bool> busy;       // table id → a counter works on it
    QStringList unexpected;
    int roundsLeft = 0;
    int restarts = 0;

    TableRun *runOf(qint64 table) { return f.runs().find(table); }

    CounterGame *runningOn(qint64 table)
    {
        for (CounterGame &g : played)
            if (g.table == table && !g.ended) return &g;
        return nullptr;
    }

    // A table no other counter works on, running or idle as asked; 0 when none.
    qint64 pickTable(QRandomGenerator &rng, bool running)
    {
        QList<qint64> fit;
        for (const TableModel &t : tables)
            if (!busy[*t.id] && (runningOn(*t.id) != nullptr) == running) fit << *t.id;
        return fit.isEmpty() ? 0 : fit[rng.bounded(int(fit.size()))];
    }

    QCoro::Task<> start(QRandomGenerator &rng)
    {
        const qint64 table = pickTable(rng, false);
        if (!table) co_return;
        busy[table] = true;
        TableRun *run = runOf(table);
        const PriceListModel rule = rules[rng.bounded(int(rules.size()))];
        const PlayerMode mode = rng.bounded(2) ? PlayerMode::Double : PlayerMode::Single;
        run->selectRule(rule);
        run->setPlayerMode(mode);
        if (!run->start()) {
            unexpected << QStringLiteral("table %1 did not start").arg(table);
        } else {
            while (run->isCreatePending()) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (!run->currentGameId()) unexpected << QStringLiteral("the game of table %1 was not stored").arg(table);
            else played.push_back({.id = *run->currentGameId(), .table = table, .games = rule.cost * (mode == PlayerMode::Double ? 2 : 1), .member = {}});
        }
        busy[table] = false;
    }

    void addGame(QRandomGenerator &rng)
    {
        const qint64 table = pickTable(rng, true);
        if (!table) return;
        const PriceListModel rule = rules[rng.bounded(int(rules.size()))];
        if (!runOf(table)->addGame(rule, PlayerMode::Single)) unexpected << QStringLiteral("no game added on table %1").arg(table);
        else runningOn(table)->games += rule.cost;
    }

    // As the canteen picker and the card do it: the stock goes down, then the items go onto
    // the run (or, refused, the stock goes back up).
    QCoro::Task<> items(QRandomGenerator &rng)
    {
        const qint64 table = pickTable(rng, true);
        if (!table) co_return;
        busy[table] = true;
        const ProductModel product = products[rng.bounded(int(products.size()))];
        const qint64 quantity = 1 + rng.bounded(3);
        const std::optional<ProductModel> lowered =
            co_await f.providers->products().adjustStock(StockChange{*product.id, -quantity});
        if (!lowered) {
            unexpected << QStringLiteral("stock of %1 not lowered").arg(product.name);
        } else if (runOf(table)->addCanteenItems({SelectedCanteenItem{product, quantity}})) {
            CounterGame *g = runningOn(table);
            g->canteen += product.cost * double(quantity);
            ++g->lines;
            sold[*product.id] += quantity;
        } else {
            unexpected << QStringLiteral("items refused by running table %1").arg(table);
            co_await f.providers->products().adjustStock(StockChange{*product.id, quantity});
        }
        busy[table] = false;
    }

    void member(QRandomGenerator &rng)
    {
        const qint64 table = pickTable(rng, true);
        if (!table) return;
        const MemberModel m = members[rng.bounded(int(members.size()))];
        if (!runOf(table)->assignMember(m)) unexpected << QStringLiteral("member refused by table %1").arg(table);
        else runningOn(table)->member = m.id;
    }

    QCoro::Task<> stop(QRandomGenerator &rng)
    {
        const qint64 table = pickTable(rng, true);
        if (!table) co_return;
        busy[table] = true;
        CounterGame *g = runningOn(table);
        const qint64 id = g->id;
        const bool stopped = co_await runOf(table)->stop();
        if (!stopped) unexpected << QStringLiteral("game %1 was not stopped").arg(id);
        for (CounterGame &p : played)
            if (p.id == id) p.ended = stopped;
        busy[table] = false;
    }

    QCoro::Task<> run(Op op, QRandomGenerator &rng)
    {
        switch (op) {
        case Op::Start: co_await start(rng); break;
        case Op::AddGame: addGame(rng); break;
        case Op::Items: co_await items(rng); break;
        case Op::Member: member(rng); break;
        case Op::Stop: co_await stop(rng); break;
        case Op::Push: co_await f.games().syncPending(); break;
        case Op::Pull: co_await f.games().loadGames(); break;
        case Op::History: co_await f.games().loadTableHistory(*tables[rng.bounded(int(tables.size()))].id); break;
        case Op::Wait:
            Clock::advance(qint64(1 + rng.bounded(120)) * 1000);
            co_await QCoro::sleepFor(std::chrono::milliseconds(rng.bounded(40)));
            break;
        }
    }

    QCoro::Task<> counter(QRandomGenerator &rng, int rounds)
    {
        for (int i = 0; i < rounds && roundsLeft > 0; ++i) {
            --roundsLeft;
            co_await run(test::drawWeighted(rng, kWeights), rng);
        }
    }

    // Holders and runs built afresh over the same files, between two operations.
    void restartAndCheck()
    {
        test::RecordsFixture::idle();
        await(f.games().loadUnpaidGames()); // the writes before it have reached the file
        f.restart();
        ++restarts;
        await(f.providers->pricelists().loadPricelists());
        await(f.providers->members().loadMembers());
        await(f.providers->products().loadProducts());
        for (const TableModel &t : tables) f.readyRun(t, false);
        for (const TableModel &t : tables) {
            TableRun *run = runOf(*t.id);
            const CounterGame *g = runningOn(*t.id);
            if (!g) {
                if (run->isRunning()) unexpected << QStringLiteral("table %1 runs a game nobody started").arg(*t.id);
                continue;
            }
            if (!run->isRunning() || run->currentGameId() != g->id)
                unexpected << QStringLiteral("game %1 of table %2 did not come back").arg(g->id).arg(*t.id);
            else if (run->canteenItems().size() != g->lines)
                unexpected << QStringLiteral("game %1 came back with %2 canteen lines, not %3")
                                  .arg(g->id).arg(run->canteenItems().size()).arg(g->lines);
        }
        products = f.providers->products().products();
    }

private slots:
    void init() { f.begin(); }
    void cleanup()
    {
        f.standIn->server->setRandomFaults(std::nullopt);
        played.clear();
        sold.clear();
        busy.clear();
        unexpected.clear();
        f.end();
    }

    void everyGameIsBilledOnceThroughRestarts()
    {
        seed = test::soakSeed(20261216u);
        qInfo().noquote() << QStringLiteral("counter soak seed %1 (replay with DK_SOAK_SEED=%1)").arg(seed);
        QRandomGenerator plan(seed);
        f.setOnline(true);
        for (int i = 0; i < kTables; ++i) tables << f.addTable(QStringLiteral("T%1").arg(i + 1));
        rules << f.addRule(QStringLiteral("8 Ball"), 200) << f.addRule(QStringLiteral("Century"), 350)
              << f.addRule(QStringLiteral("Fifty"), 120);
        for (const char *name : {"Chips", "Cola", "Tea"}) products << f.addProduct(QString::fromLatin1(name), 30 + 20 * products.size(), kOpeningStock);
        for (const char *name : {"Ali Khan", "Sara Malik"}) members << f.addMember(QString::fromLatin1(name));
        test::RecordsFixture::idle();
        for (const TableModel &t : tables) f.readyRun(t, false);

        backend::RandomFaults faults;
        faults.seed = seed;
        faults.maxDelayMs = kMaxDelayMs;
        faults.dropPercent = kDropPercent;
        f.standIn->server->setRandomFaults(faults);
        roundsLeft = kRounds;
        std::vector<QRandomGenerator> rngs;
        for (int i = 0; i < kCounters; ++i) rngs.emplace_back(seed * 7919u + quint32(i));
        while (roundsLeft > 0) {
            const int phase = 6 + int(plan.bounded(15)); // rounds per counter before the next restart
            std::vector<QCoro::Task<>> counters;
            for (int i = 0; i < kCounters; ++i) counters.push_back(counter(rngs[i], phase));
            for (QCoro::Task<> &c : counters) await(std::move(c), 120000);
            if (roundsLeft > 0) restartAndCheck();
            QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        }

        // Faults off; every game still running is stopped, then a last push.
        f.standIn->server->setRandomFaults(std::nullopt);
        restartAndCheck();
        for (const TableModel &t : tables) {
            if (!runningOn(*t.id)) continue;
            const qint64 id = runningOn(*t.id)->id;
            QVERIFY(await(runOf(*t.id)->stop()));
            for (CounterGame &p : played)
                if (p.id == id) p.ended = true;
        }
        test::RecordsFixture::idle();
        await(f.games().syncPending());
        await(f.games().loadGames());
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        qInfo().noquote() << QStringLiteral("counter soak: %1 games, %2 restarts").arg(played.size()).arg(restarts);

        const QList<QVariantMap> rows = CardsFixture::localRows(QStringLiteral("games"));
        QCOMPARE(rows.size(), qsizetype(played.size()));
        const QJsonArray server = f.serverList(ApiConstants::allGames);
        QCOMPARE(server.size(), rows.size());
        QSet<qint64> serverIds;
        for (const QJsonValue &v : server) serverIds.insert(v.toObject().value(QStringLiteral("server_id")).toInteger());
        QCOMPARE(serverIds.size(), rows.size());
        for (const CounterGame &g : played) {
            const QVariantMap row = CardsFixture::gameRow(g.id);
            const QString who = QStringLiteral("game %1 on table %2").arg(g.id).arg(g.table);
            QVERIFY2(!row.isEmpty() && !row.value("end_time").isNull(), qPrintable(who));
            QVERIFY2(row.value("total_price").toDouble() == g.games + g.canteen,
                     qPrintable(who + QStringLiteral(": billed %1, played %2 + canteen %3")
                                          .arg(row.value("total_price").toDouble()).arg(g.games).arg(g.canteen)));
            const QJsonArray lines = QJsonDocument::fromJson(row.value("products").toString().toUtf8()).array();
            QVERIFY2(lines.size() == g.lines, qPrintable(who));
            QCOMPARE(row.value("member_ids").toString(),
                     g.member ? QStringLiteral("[%1]").arg(*g.member) : QStringLiteral("[]"));
            QVERIFY2(row.value("is_synced").toInt() == 1, qPrintable(who));
            QVERIFY2(serverIds.contains(row.value("server_id").toLongLong()), qPrintable(who));
        }
        for (const QVariantMap &p : CardsFixture::localRows(QStringLiteral("products"))) {
            const qint64 id = p.value("id").toLongLong();
            QCOMPARE(p.value("quantity").toLongLong(), kOpeningStock - sold[id]);
        }
    }
};

DK_REGISTER_TEST(CounterSoakTest)
#include "tst_counter_soak.moc"
