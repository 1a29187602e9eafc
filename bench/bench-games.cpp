// Benchmark of the game pull and the game list, against the stand-in back-end on loopback.
//
// Prints `name: value` lines, the last one `ratio: X` = the pull of 10,000 games into an
// empty store / the floor. The floor is the same /api/all reply fetched once, parsed with
// QJsonDocument and written with the bare SQLite C API in one transaction.
//
// The counter's memory during a pull of 10,000 and of 100,000 games is measured apart
// (`--memory` alone): the stand-in runs in a child process of its own (`--serve`), and each
// pull in a fresh child (`--pull`), first into an empty store, then again into the same, now
// full one. Per size and store: `reply_mb` (the games reply's size), `client_peak_rss_mb`
// (the pulling process's peak resident size), `memory_ratio` = (that peak - the resident
// size before the pull) / `reply_mb`, `rss_after_pull_mb` (once the pull has let go of what
// it read) and `settle_ratio` = that / (the resident size before + what SQLite holds more
// than before, if more). `memory_ratio: X` is the larger of the two stores' for 10,000 games,
// `memory_ratio_100000: X` for 100,000.
//
// `--smoke`: 1,000 games pulled (250 for the growth), 5,000 local; figures named by size carry
// the sizes measured.
#include "core/constants/api_constants.h"
#include "core/network/api_client.h"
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
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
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

const int kGames = bench::sized(10000, 1000);
const int kSmallGames = bench::sized(2500, 250);
const int kLocalGames = bench::sized(100000, 5000);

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

// --- The counter's memory, with the stand-in in a process of its own ---

const int kMemorySizes[] = {kGames, kLocalGames};

// A figure of /proc/self/status in KiB ("VmRSS" resident now, "VmHWM" its peak).
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read /proc/self/status");
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    throw std::runtime_error("no such figure in /proc/self/status");
}

// The peak resident size starts again from the present one.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        throw std::runtime_error("cannot reset the peak resident size");
}

double mb(qint64 kb) { return double(kb) / 1024.0; }

// `--serve DIR`: the stand-in with one seeded club per size. Prints "root URL", then per
// club "club GAMES EMAIL USER-ID USERNAME TOKEN", then "ready", and answers until its
// standard input closes.
int serve(const QString &dir)
{
    backend::StandInServer server(dir);
    if (!server.listen(0)) throw std::runtime_error("the stand-in cannot listen");
    std::fprintf(bench::results(), "root %s\n", qPrintable(server.rootUrl()));
    for (int games : kMemorySizes) {
        const backend::Account a = seededClub(server, QStringLiteral("memory%1@club.test").arg(games), games);
        std::fprintf(bench::results(), "club %d %s %lld %s %s\n", games, qPrintable(a.email), a.userId,
                     qPrintable(a.username), qPrintable(a.token));
    }
    server.setRecording(false);
    std::fprintf(bench::results(), "ready\n");
    std::fflush(bench::results());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}

// `--pull ROOT`: one pull of all games in this fresh process, into the store of the data
// folder it was given, for the account on its standard input ("EMAIL USER-ID USERNAME
// TOKEN"). Prints "pull BEFORE-KB PEAK-KB AFTER-KB SQLITE-GROWTH-BYTES STORED".
int pullOnce(const QString &root)
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) throw std::runtime_error("no account given");
    const QList<QByteArray> account = input.readLine().trimmed().split(' ');
    if (account.size() != 4) throw std::runtime_error("the account line is not readable");
    ApiConstants::setServerRootForTests(root);
    ApiConstants::setConnectivityHostForTests(QStringLiteral("127.0.0.1"));
    // A hundred thousand games take longer than a counter's usual deadline on a busy machine.
    ApiClient::instance().setTimeout(std::chrono::minutes(10));
    wait(SessionManager::instance().init());
    wait(SessionManager::instance().saveSession(QString::fromUtf8(account[0]), "owner", QString::fromUtf8(account[3]),
                                                account[1].toLongLong(), QString::fromUtf8(account[2])));
    GameRepository &repo = GameRepository::instance();
    // A counter that has been running: its store open, its connection to the back-end made.
    storedGames();
    wait(ApiClient::instance().get(ApiConstants::tables));

    const qint64 before = statusKb("VmRSS");
    const sqlite3_int64 sqliteBefore = sqlite3_memory_used();
    resetPeak();
    wait(repo.syncWithServer());
    const qint64 peak = statusKb("VmHWM");
    // Once what the pull let go of on the database thread, on the thread pool and through the
    // event loop is gone.
    wait([]() -> QCoro::Task<> {
        auto job = DatabaseHelper::instance().run([](QSqlDatabase &) {});
        co_await job;
    }());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 after = statusKb("VmRSS");
    const sqlite3_int64 sqliteGrowth = sqlite3_memory_used() - sqliteBefore;
    std::fprintf(bench::results(), "pull %lld %lld %lld %lld %lld\n", before, peak, after, qint64(sqliteGrowth),
                 storedGames());
    return 0;
}

struct PullMemory
{
    qint64 beforeKb = 0, peakKb = 0, afterKb = 0, sqliteGrowth = 0, stored = 0;
};

// Runs this program with `arguments`, its data folder `home`.
void startChild(QProcess &child, const QStringList &arguments, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted(-1)) throw std::runtime_error("a child process did not start");
}

PullMemory pullInChild(const QString &home, const QString &root, const QByteArray &account)
{
    QProcess child;
    startChild(child, {QStringLiteral("--pull"), root}, home);
    child.write(account + '\n');
    child.closeWriteChannel();
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("a pull in its own process failed");
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    if (out.size() != 6 || out[0] != "pull") throw std::runtime_error("a pull in its own process said nothing");
    return {out[1].toLongLong(), out[2].toLongLong(), out[3].toLongLong(), out[4].toLongLong(), out[5].toLongLong()};
}

// Prints the figures of each size.
void measureMemory(const QTemporaryDir &home)
{
    QProcess server;
    startChild(server, {QStringLiteral("--serve"), home.filePath("memory-server")}, home.filePath("memory-server"));
    QString root;
    QHash<int, QByteArray> accounts; // games -> "EMAIL USER-ID USERNAME TOKEN"
    QHash<int, QString> tokens;
    for (;;) {
        if (!server.canReadLine() && !server.waitForReadyRead(-1)) throw std::runtime_error("the stand-in ended");
        const QByteArray line = server.readLine().trimmed();
        if (line == "ready") break;
        QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == "root") root = QString::fromUtf8(words[1]);
        if (words.size() == 6 && words[0] == "club") {
            accounts.insert(words[1].toInt(), words.mid(2).join(' '));
            tokens.insert(words[1].toInt(), QString::fromUtf8(words[5]));
        }
    }
    ApiConstants::setServerRootForTests(root);
    for (int games : kMemorySizes) {
        const double replyMb = double(bench::fetch(ApiConstants::allGames, tokens.value(games)).size()) / 1048576.0;
        std::fprintf(bench::results(), "pull_%d_reply_mb: %.1f\n", games, replyMb);
        const QString store = home.filePath(QStringLiteral("memory-%1").arg(games));
        double worst = 0;
        for (const char *into : {"empty", "full"}) {
            const PullMemory m = pullInChild(store, root, accounts.value(games));
            if (m.stored != games) throw std::runtime_error("a pull in its own process did not store every game");
            const double ratio = mb(m.peakKb - m.beforeKb) / replyMb;
            worst = std::max(worst, ratio);
            const QString name = QStringLiteral("pull_%1_into_%2_store_").arg(games).arg(QLatin1String(into));
            auto line = [&name](const char *figure, double value) {
                print(qPrintable(name + QLatin1String(figure)), value);
            };
            line("rss_before_pull_mb", mb(m.beforeKb));
            line("client_peak_rss_mb", mb(m.peakKb));
            line("rss_after_pull_mb", mb(m.afterKb));
            line("sqlite_growth_mb", double(m.sqliteGrowth) / 1048576.0);
            std::fprintf(bench::results(), "%smemory_ratio: %.2f\n", qPrintable(name), ratio);
            std::fprintf(bench::results(), "%ssettle_ratio: %.2f\n", qPrintable(name),
                         double(m.afterKb) / (double(m.beforeKb) + double(std::max<qint64>(m.sqliteGrowth, 0)) / 1024.0));
        }
        if (games == kGames) std::fprintf(bench::results(), "memory_ratio: %.2f\n", worst);
        else std::fprintf(bench::results(), "memory_ratio_%d: %.2f\n", games, worst);
    }
    server.closeWriteChannel();
    if (!server.waitForFinished(-1)) throw std::runtime_error("the stand-in did not end");
}

} // namespace

int main(int argc, char **argv)
{
    // No argument: every figure. `--memory`: the memory figures alone. The others are the
    // child processes of the memory figures.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool child = mode == QLatin1String("--serve") || mode == QLatin1String("--pull");
    QTemporaryDir home;
    if (!child) bench::useTemporaryHome(home);
    QCoreApplication app(argc, argv);
    app.setOrganizationName("DorvelKaspinBench");
    app.setApplicationName("bench-games");
    bench::redirectConsoleToStderr();

    try {
        if (child && argc < 3) throw std::runtime_error("a child process needs its folder or address");
        if (mode == QLatin1String("--serve")) return serve(QString::fromLocal8Bit(argv[2]));
        if (mode == QLatin1String("--pull")) return pullOnce(QString::fromLocal8Bit(argv[2]));
        if (mode == QLatin1String("--memory")) {
            measureMemory(home);
            return 0;
        }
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

        measureMemory(home);

        std::fprintf(bench::results(), "games: %d\n", kGames);
        print("floor_fetch_parse_write_ms", floor);
        print("pull_into_empty_store_ms", pullEmpty);
        print("pull_into_full_store_ms", pullFull);
        print(qPrintable(QStringLiteral("pull_%1_into_empty_store_ms").arg(kSmallGames)), pullSmall);
        std::fprintf(bench::results(), "growth_for_4x_games: %.2f\n", pullEmpty / pullSmall);
        print(qPrintable(QStringLiteral("load_games_local_%1_ms").arg(kLocalGames)), loadLocal);
        print(qPrintable(QStringLiteral("load_games_with_pull_%1_ms").arg(kLocalGames)), loadTotal);
        std::fprintf(bench::results(), "ratio: %.2f\n", pullEmpty / floor);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-games failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
