// Benchmark of the synchronisation of all records against the stand-in back-end on loopback:
// 2,000 tables, pricing rules, expenses, members and canteen products and 10,000 games.
//
// Prints `name: value` lines, the last one `ratio: X` = the first synchronisation (into an
// empty store) / the floor. The floor is the same six list replies fetched once each, parsed
// with QJsonDocument and written with the bare SQLite C API in one transaction. Before it,
// `nothing_changed_ratio: X` = a synchronisation in which nothing changed / fetching and
// parsing the six lists alone, both measured in this run, in turns. Then
// `push_100_products_ratio: X` = a push of 100 canteen items whose stock changed here (read
// the back-end's copy first, send each stock as a sum) / the same 100 pushed as they were
// before (each item's whole record sent as it stands). `--smoke`: 200 records of each kind and
// 1,000 games.
#include "bench_support.h"
#include "core/constants/api_constants.h"
#include "core/session/session_manager.h"
#include "core/session/session_pass.h"
#include "core/sync/sync_service.h"
#include "database/database_helper.h"
#include "database/repositories/record_repositories.h"
#include "database/safeguards/product_stock.h"
#include "database/sql.h"
#include "stand_in_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace dk;
using bench::best;
using bench::check;
using bench::ms;
using bench::print;
using bench::wait;
using bench::wipeStore;

namespace {

const int kRecords = bench::sized(2000, 200);
const int kGames = bench::sized(10000, 1000);

// One kind as the floor writes it: its list, its table, and each column with the key of the
// list item it takes ("" = is_synced, always 1).
struct FloorKind {
    QString listPath;
    QString table;
    QList<std::pair<const char *, const char *>> columns;
    qint64 expected;
};

const QList<FloorKind> &floorKinds()
{
    static const QList<std::pair<const char *, const char *>> head{{"server_id", "id"},
                                                                   {"snooker_club_id", "snooker_club_id"}};
    static const QList<std::pair<const char *, const char *>> tail{{"created_at", "created_at"},
                                                                   {"updated_at", "updated_at"},
                                                                   {"is_synced", ""}};
    auto cols = [](QList<std::pair<const char *, const char *>> own) { return head + own + tail; };
    auto same = [](std::initializer_list<const char *> keys) {
        QList<std::pair<const char *, const char *>> out;
        for (const char *k : keys) out.append(std::pair<const char *, const char *>(k, k));
        return out;
    };
    static const QList<FloorKind> kinds{
        {ApiConstants::tables, "tables", cols(same({"table_name", "default_minutes"})), kRecords},
        {ApiConstants::pricelists, "pricelists", cols(same({"game_type", "cost", "rate_type"})), kRecords},
        {ApiConstants::allExpenses, "expenses", cols(same({"name", "cost", "date"})), kRecords},
        {ApiConstants::allMembers, "members", cols(same({"name", "number", "current_balance", "history_log"})), kRecords},
        {ApiConstants::products, "products", cols(same({"name", "cost", "category", "quantity"})), kRecords},
        {ApiConstants::allGames, "games",
         QList<std::pair<const char *, const char *>>{{"server_id", "server_id"}, {"table_id", "table_id"},
                                                      {"snooker_club_id", "snooker_club_id"}}
             + same({"member_ids", "products", "game_type", "player_mode", "start_time", "end_time",
                     "price_per_minute", "total_price", "status", "payment_mode", "ticket_id"})
             + tail,
         kGames},
    };
    return kinds;
}

void bind(sqlite3_stmt *stmt, int index, const QJsonValue &v)
{
    if (v.isArray()) {
        const QByteArray text = QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else if (v.isString()) {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else if (v.isDouble()) {
        const QVariant n = v.toVariant();
        if (n.typeId() == QMetaType::LongLong) sqlite3_bind_int64(stmt, index, n.toLongLong());
        else sqlite3_bind_double(stmt, index, v.toDouble());
    } else {
        sqlite3_bind_null(stmt, index);
    }
}

// The floor: every list fetched once, parsed with QJsonDocument, all rows written with the
// C API in one transaction. Returns the rows written.
qint64 floorSync(const QString &token, const QString &path)
{
    QList<QJsonArray> lists;
    for (const FloorKind &k : floorKinds())
        lists << QJsonDocument::fromJson(bench::fetch(k.listPath, token)).object().value("data").toArray();

    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr), db);
    for (const QString &stmt : schemaStatements())
        check(sqlite3_exec(db, stmt.toUtf8().constData(), nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    qint64 rows = 0;
    for (int i = 0; i < floorKinds().size(); ++i) {
        const FloorKind &k = floorKinds()[i];
        QStringList names, marks;
        for (const auto &[column, key] : k.columns) {
            names << QLatin1String(column);
            marks << QStringLiteral("?");
        }
        const QByteArray insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(k.table, names.join(','), marks.join(','))
                                      .toUtf8();
        sqlite3_stmt *stmt = nullptr;
        check(sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr), db);
        for (const QJsonValue &item : lists[i]) {
            const QJsonObject o = item.toObject();
            for (int c = 0; c < k.columns.size(); ++c) {
                const char *key = k.columns[c].second;
                if (*key) bind(stmt, c + 1, o.value(QLatin1String(key)));
                else sqlite3_bind_int64(stmt, c + 1, 1);
            }
            check(sqlite3_step(stmt), db, SQLITE_DONE);
            sqlite3_reset(stmt);
            ++rows;
        }
        sqlite3_finalize(stmt);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    return rows;
}

backend::Account seededClub(backend::StandInServer &server)
{
    const backend::Account a = server.createClub("records@club.test", "secret-pass", "Owner");
    QList<QJsonObject> tables, rules, expenses, members, products;
    for (int i = 0; i < kRecords; ++i) {
        const QString n = QString::number(i + 1);
        tables << QJsonObject{{"table_name", "Table " + n}, {"default_minutes", 30 + i % 60}};
        rules << QJsonObject{{"game_type", "Game " + n}, {"cost", 100.0 + i % 50}, {"rate_type", i % 2 ? "fixed" : "per_minute"}};
        expenses << QJsonObject{{"name", "Expense " + n}, {"cost", 250.5 + i}, {"date", "2025-03-07"}};
        members << QJsonObject{{"name", "Member " + n}, {"number", "+92300" + QString::number(1000000 + i)},
                               {"current_balance", 100.0 * (i % 5)}};
        products << QJsonObject{{"name", "Item " + n}, {"cost", 50.0 + i % 20}, {"category", "Drinks"}, {"quantity", i % 40}};
    }
    server.seed(a.userId, ApiConstants::tables, tables);
    server.seed(a.userId, ApiConstants::pricelists, rules);
    server.seed(a.userId, ApiConstants::expenses, expenses);
    server.seed(a.userId, ApiConstants::memberCreate, members);
    server.seed(a.userId, ApiConstants::products, products);
    bench::seedGames(server, a.userId, kGames);
    return a;
}

// The local rows of each kind, in floorKinds() order.
QList<qint64> storedCounts()
{
    return wait([]() -> QCoro::Task<QList<qint64>> {
        auto job = DatabaseHelper::instance().run([](QSqlDatabase &db) {
            QList<qint64> counts;
            for (const FloorKind &k : floorKinds())
                counts << sql::select(db, QStringLiteral("SELECT count(*) AS n FROM %1").arg(k.table)).first()["n"].toLongLong();
            return counts;
        });
        co_return co_await job;
    }());
}

void expectAllStored(const char *when)
{
    const QList<qint64> counts = storedCounts();
    for (int i = 0; i < counts.size(); ++i)
        if (counts[i] != floorKinds()[i].expected)
            throw std::runtime_error(QStringLiteral("%1: %2 holds %3 rows")
                                         .arg(QLatin1String(when), floorKinds()[i].table).arg(counts[i])
                                         .toStdString());
}

constexpr int kChangedProducts = 100;

// A sale of one unit of each of the first products, stored here and not pushed yet.
QList<ProductModel> sellFromProducts()
{
    return wait([]() -> QCoro::Task<QList<ProductModel>> {
        QList<ProductModel> changed;
        for (qint64 id = 1; id <= kChangedProducts; ++id) {
            const std::optional<ProductModel> p = co_await product_stock::addToStock(id, -1, QStringLiteral("2025-03-07T12:00:00"));
            if (!p) throw std::runtime_error("a product to sell from is missing");
            changed << *p;
        }
        co_return changed;
    }());
}

// The push as it was: each item's whole record sent as it stands, then marked pushed.
void pushWhole(const QList<ProductModel> &changed)
{
    wait([&changed]() -> QCoro::Task<> {
        const ProductService &service = ProductService::instance();
        const ProductDao dao;
        const SessionPass pass = SessionPass::current();
        for (const ProductModel &p : changed) {
            co_await service.updateProduct(pass, *p.serverId, p.name, p.cost, p.category, p.quantity);
            co_await dao.markPushed(p, *p.serverId);
        }
    }());
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    QCoreApplication app(argc, argv);
    app.setOrganizationName("DorvelKaspinBench");
    app.setApplicationName("bench-records");
    bench::redirectConsoleToStderr();

    try {
        backend::StandInServer server(home.filePath("server"));
        bench::useStandIn(server);
        const backend::Account club = seededClub(server);
        server.setRecording(false);
        wait(SessionManager::instance().init());
        wait(SessionManager::instance().saveSession(club.email, "owner", club.token, club.userId, club.username));
        SyncService &sync = SyncService::instance();

        qint64 floorRows = 0;
        const double floor = best([&] {
            const QString path = home.filePath("floor.db");
            for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(path + suffix);
            return ms([&] { floorRows = floorSync(club.token, path); });
        });
        if (floorRows != 5 * kRecords + kGames) throw std::runtime_error("the floor did not write every row");

        const double first = best([&] {
            wipeStore();
            const double t = ms([&] {
                if (!wait(sync.syncAll())) throw std::runtime_error("syncAll refused to run");
            });
            expectAllStored("first synchronisation");
            return t;
        });
        // A synchronisation with nothing changed and its floor, fetching and parsing the lists,
        // measured in turns so that both see the machine alike.
        auto fetchAndParse = [&] {
            return ms([&] {
                for (const FloorKind &k : floorKinds()) QJsonDocument::fromJson(bench::fetch(k.listPath, club.token));
            });
        };
        double unchanged = 1e300, fetchOnly = 1e300;
        for (int round = 0; round < 5; ++round) {
            unchanged = std::min(unchanged, ms([&] { wait(sync.syncAll()); }));
            fetchOnly = std::min(fetchOnly, fetchAndParse());
        }
        expectAllStored("synchronisation with nothing changed");
        // Where the time of a synchronisation with nothing changed goes: each kind alone.
        const std::vector<SyncService::Step> steps = SyncService::defaultSteps();
        std::vector<double> alone;
        for (const auto &step : steps) alone.push_back(best([&] { return ms([&] { wait(step()); }); }));
        const double fetchRaw = best([&] {
            return ms([&] {
                for (const FloorKind &k : floorKinds()) bench::fetch(k.listPath, club.token);
            });
        });

        // A push of 100 items whose stock changed here, against the same push as it was.
        double pushedWhole = 1e300, pushedAsSums = 1e300;
        for (int round = 0; round < 3; ++round) {
            const QList<ProductModel> changed = sellFromProducts();
            pushedWhole = std::min(pushedWhole, ms([&] { pushWhole(changed); }));
            sellFromProducts();
            pushedAsSums = std::min(pushedAsSums, ms([&] { wait(ProductRepository::instance().pushPending()); }));
        }
        if (!wait(ProductDao().getUnsynced()).isEmpty()) throw std::runtime_error("a changed product was not pushed");

        std::fprintf(bench::results(), "records_per_kind: %d\n", kRecords);
        std::fprintf(bench::results(), "games: %d\n", kGames);
        print("floor_fetch_parse_write_ms", floor);
        print("sync_all_into_empty_store_ms", first);
        print("sync_all_nothing_changed_ms", unchanged);
        print("fetch_lists_only_ms", fetchRaw);
        print("fetch_and_parse_lists_only_ms", fetchOnly);
        for (size_t i = 0; i < alone.size(); ++i)
            std::fprintf(bench::results(), "sync_%s_alone_nothing_changed_ms: %.1f\n",
                         qPrintable(floorKinds()[int(i)].table), alone[i]);
        print("push_100_products_whole_records_ms", pushedWhole);
        print("push_100_products_stock_as_sums_ms", pushedAsSums);
        std::fprintf(bench::results(), "push_100_products_ratio: %.2f\n", pushedAsSums / pushedWhole);
        std::fprintf(bench::results(), "nothing_changed_ratio: %.2f\n", unchanged / fetchOnly);
        std::fprintf(bench::results(), "ratio: %.2f\n", first / floor);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-records failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
