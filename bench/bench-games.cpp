// Benchmark of the game pull and the game list, against the stand-in back-end on loopback.
//
// Prints `name: value` lines, the last one `ratio: X` = the pull of 10,000 games into an
// empty store / the floor. The floor is the same /api/all reply fetched once, parsed with
// QJsonDocument and written with the bare SQLite C API in one transaction.
#include "core/constants/api_constants.h"
#include "core/session/session_manager.h"
#include "database/database_helper.h"
#include "database/repositories/game_repository.h"
#include "database/sql.h"
#include "provider/game_provider.h"
#include "bench_support.h"
#include "stand_in_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <unistd.h>

using namespace dk;
using bench::best;
using bench::check;
using bench::ms;
using bench::print;
using bench::wait;
using bench::wipeStore;

namespace {

constexpr int kGames = 10000;
constexpr int kSmallGames = 2500;
constexpr int kLocalGames = 100000;

backend::Account seededClub(backend::StandInServer &server, const QString &email, int games)
{
    const backend::Account a = server.createClub(email, "secret-pass", "Owner");
    bench::seedGames(server, a.userId, games);
    return a;
}

void signIn(const backend::Account &a)
{
    wait(SessionManager::instance().saveSession(a.email, "owner", a.token, a.userId, a.username));
}

qint64 storedGames()
{
    return wait([]() -> QCoro::Task<qint64> {
        auto job = DatabaseHelper::instance().run(
            [](QSqlDatabase &db) { return sql::select(db, "SELECT count(*) AS n FROM games").first()["n"].toLongLong(); });
        co_return co_await job;
    }());
}

// The floor: fetch, parse with QJsonDocument, write every row with the C API in one
// transaction. Returns the number of rows written.
int floorPull(const QString &token, const QString &path)
{
    const QByteArray body = bench::fetch(ApiConstants::allGames, token);
    const QJsonArray items = QJsonDocument::fromJson(body).object().value("data").toArray();

    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr), db);
    const QByteArray schema = schemaStatements().at(6).toUtf8(); // games
    sqlite3_exec(db, schema.constData(), nullptr, nullptr, nullptr);
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    static const char *columns[] = {"server_id", "table_id", "snooker_club_id", "member_ids", "products",
                                    "game_type", "player_mode", "start_time", "end_time", "price_per_minute",
                                    "total_price", "created_at", "updated_at", "is_synced", "status",
                                    "payment_mode", "ticket_id"};
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO games (server_id, table_id, snooker_club_id, member_ids, products, game_type, "
                             "player_mode, start_time, end_time, price_per_minute, total_price, created_at, updated_at, "
                             "is_synced, status, payment_mode, ticket_id) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &insert, nullptr),
          db);
    for (const QJsonValue &item : items) {
        const QJsonObject o = item.toObject();
        for (int c = 0; c < 17; ++c) {
            const QJsonValue v = o.value(QLatin1String(columns[c]));
            if (c == 13) sqlite3_bind_int64(insert, c + 1, 1);
            else if (v.isArray()) {
                const QByteArray text = QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
                sqlite3_bind_text(insert, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else if (v.isString()) {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(insert, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else if (v.isDouble()) {
                const QVariant n = v.toVariant();
                if (n.typeId() == QMetaType::LongLong) sqlite3_bind_int64(insert, c + 1, n.toLongLong());
                else sqlite3_bind_double(insert, c + 1, v.toDouble());
            } else {
                sqlite3_bind_null(insert, c + 1);
            }
        }
        check(sqlite3_step(insert), db, SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    return int(items.size());
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    QCoreApplication app(argc, argv);
    app.setOrganizationName("DorvelKaspinBench");
    app.setApplicationName("bench-games");
    bench::redirectConsoleToStderr();

    try {
        backend::StandInServer server(home.filePath("server"));
        bench::useStandIn(server);
        const backend::Account big = seededClub(server, "big@club.test", kGames);
        const backend::Account small = seededClub(server, "small@club.test", kSmallGames);
        server.setRecording(false);
        wait(SessionManager::instance().init());
        GameRepository &repo = GameRepository::instance();

        signIn(big);
        int floorRows = 0;
        const double floor = best([&] {
            const QString path = home.filePath("floor.db");
            QFile::remove(path);
            QFile::remove(path + "-wal");
            return ms([&] { floorRows = floorPull(big.token, path); });
        });

        qint64 pulled = 0;
        const double pullEmpty = best([&] {
            wipeStore();
            const double t = ms([&] { wait(repo.syncWithServer()); });
            pulled = storedGames();
            return t;
        });
        const double pullFull = best([&] { return ms([&] { wait(repo.syncWithServer()); }); });
        if (floorRows != kGames || pulled != kGames || storedGames() != kGames)
            throw std::runtime_error("the pull did not store every game");

        signIn(small);
        const double pullSmall = best([&] {
            wipeStore();
            return ms([&] { wait(repo.syncWithServer()); });
        });

        // 100,000 local games: the 10,000 pulled ones and 90,000 more.
        signIn(big);
        wipeStore();
        wait(repo.syncWithServer());
        wait([]() -> QCoro::Task<> {
            auto job = DatabaseHelper::instance().run([](QSqlDatabase &db) {
                sql::transaction(db, [&] {
                    for (int i = 0; i < kLocalGames / kGames - 1; ++i)
                        sql::exec(db, "INSERT INTO games (server_id, table_id, snooker_club_id, member_ids, products, "
                                      "game_type, player_mode, start_time, end_time, price_per_minute, total_price, "
                                      "created_at, updated_at, is_synced, status, payment_mode, ticket_id) "
                                      "SELECT NULL, table_id, snooker_club_id, member_ids, products, game_type, "
                                      "player_mode, start_time, end_time, price_per_minute, total_price, created_at, "
                                      "updated_at, 1, status, payment_mode, ticket_id FROM games WHERE server_id IS NOT NULL");
                });
            });
            co_await job;
        }());
        if (storedGames() != kLocalGames) throw std::runtime_error("the local games were not all stored");

        double loadLocal = 0, loadTotal = 0;
        loadTotal = best([&] {
            GameProvider games;
            QElapsedTimer t;
            t.start();
            bool shown = false;
            QObject::connect(&games, &GameProvider::changed, [&] {
                if (!shown && !games.isLoading() && games.games().size() == kLocalGames) {
                    shown = true;
                    loadLocal = double(t.nsecsElapsed()) / 1e6;
                }
            });
            wait(games.loadGames());
            return double(t.nsecsElapsed()) / 1e6;
        });

        std::fprintf(bench::results(), "games: %d\n", kGames);
        print("floor_fetch_parse_write_ms", floor);
        print("pull_into_empty_store_ms", pullEmpty);
        print("pull_into_full_store_ms", pullFull);
        print("pull_2500_into_empty_store_ms", pullSmall);
        std::fprintf(bench::results(), "growth_for_4x_games: %.2f\n", pullEmpty / pullSmall);
        print("load_games_local_100000_ms", loadLocal);
        print("load_games_with_pull_100000_ms", loadTotal);
        std::fprintf(bench::results(), "ratio: %.2f\n", pullEmpty / floor);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-games failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
