#pragma once
// Shared pieces of the benchmark programs: their smoke run, waiting for a task, timing,
// printing results, the bare SQLite floor's error check, and the games a seeded club holds.
#include "stand_in_server.h"

#include "core/constants/api_constants.h"
#include "database/database_helper.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <unistd.h>

namespace dk::bench {

// A smoke run: `--smoke` among the program's arguments, or DK_BENCH_SMOKE=1 in its environment
// (which the child processes a benchmark starts inherit). It takes every step of the
// measurement, on small sizes and few rounds, to the `ratio:` line in a few seconds; its figures
// measure nothing. Each benchmark's CTest entry (label `bench`) runs it so. A benchmark picks
// each size with `sized(full, smoke)`, anywhere (a namespace-scope constant too).
inline bool smokeRun()
{
    static const bool smoke = [] {
        if (qEnvironmentVariableIntValue("DK_BENCH_SMOKE") != 0) return true;
        QFile cmdline(QStringLiteral("/proc/self/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().split('\0').contains("--smoke")) return false;
        qputenv("DK_BENCH_SMOKE", "1");
        return true;
    }();
    return smoke;
}

template <typename T>
T sized(T full, T smoke)
{
    return smokeRun() ? smoke : full;
}

// Runs a task to its end on this thread's event loop.
template <typename T>
T wait(QCoro::Task<T> task)
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) { co_await task; result = true; }
            else result = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    };
    auto r = runner();
    if (!result && !error) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

template <typename F>
double ms(F fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

// The best of a few rounds.
inline double best(const std::function<double()> &round, int rounds = 3)
{
    double b = 1e300;
    for (int i = 0; i < rounds; ++i) b = std::min(b, round());
    return b;
}

// The results go to the real standard output; console lines of the system go to stderr.
inline FILE *&results()
{
    static FILE *out = stdout;
    return out;
}

inline void redirectConsoleToStderr()
{
    results() = fdopen(dup(STDOUT_FILENO), "w");
    setvbuf(results(), nullptr, _IOLBF, 0);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

inline void print(const char *name, double value) { std::fprintf(results(), "%s: %.1f\n", name, value); }

inline void check(int rc, sqlite3 *db, int expected = SQLITE_OK)
{
    if (rc != expected) throw std::runtime_error(sqlite3_errmsg(db));
}

// Before the application object is made: the data and runtime folders inside `home`.
inline void useTemporaryHome(const QTemporaryDir &home)
{
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath("run").toUtf8());
    QDir().mkpath(home.filePath("run"));
    QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Starts the stand-in on a free port and points the REST client and the connectivity
// test at it.
inline void useStandIn(backend::StandInServer &server)
{
    if (!server.listen(0)) throw std::runtime_error("the stand-in cannot listen");
    ApiConstants::setServerRootForTests(server.rootUrl());
    ApiConstants::setConnectivityHostForTests(QStringLiteral("127.0.0.1"));
}

// An empty local database, opened.
inline void wipeStore()
{
    DatabaseHelper::instance().resetForTests();
    for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(DatabaseHelper::databasePath() + suffix);
    wait(DatabaseHelper::instance().database());
}

// The raw body of a GET of a root-relative path, with the club's token.
inline QByteArray fetch(const QString &path, const QString &token)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(ApiConstants::serverRoot() + path));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply *reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// A finished game as the back-end would have it: several canteen lines, members, paid.
inline QJsonObject gameBody(int i)
{
    QJsonArray products;
    for (int p = 0; p < 2; ++p)
        products.append(QJsonObject{{"productId", p + 1}, {"name", p ? "Tea" : "Water"}, {"quantity", 2},
                                    {"unit_cost", 50.0}, {"total_cost", 100.0}});
    return QJsonObject{{"start_time", "2025-03-07 09:00:00"}, {"game_total", 450.0 + i % 7},
                       {"products", products}, {"member_ids", QJsonArray{3, 5}},
                       {"game_type", "Century"}, {"player_mode", i % 2 ? "Single" : "Double"},
                       {"price_per_minute", 15.0}, {"end_time", "2025-03-07 10:00:00"},
                       {"status", "paid"}, {"payment_mode", "cash"}, {"ticket_id", 1741338000000LL + i}};
}

// Stores `games` games for the club, spread over ten tables.
inline void seedGames(backend::StandInServer &server, qint64 userId, int games)
{
    for (int table = 1; table <= 10; ++table) {
        QList<QJsonObject> bodies;
        for (int i = table - 1; i < games; i += 10) bodies << gameBody(i);
        server.seed(userId, QStringLiteral("/api/gameend/%1").arg(table), bodies);
    }
}

} // namespace dk::bench
