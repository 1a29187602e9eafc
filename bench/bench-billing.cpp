// Benchmark of the unpaid panel and the payment road: 500 unpaid games on 40 tables (some
// on tickets of 2 to 5 games), against the stand-in back-end on loopback.
//
// Prints `name: value` lines, the last one `ratio: X` = the panel's rebuild after one
// payment / the floor. The floor reads the unpaid rows with the bare SQLite C API, groups
// them by ticket and paints one plain QLabel per bill. `--smoke`: 100 unpaid games.
#include "app/app_providers.h"
#include "core/session/session_manager.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "provider/game_provider.h"
#include "provider/table_provider.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "shared/widgets/modal_host.h"
#include "bench_support.h"
#include "stand_in_server.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <sqlite3.h>

using namespace dk;
using bench::best;
using bench::check;
using bench::ms;
using bench::print;
using bench::wait;

namespace {

const int kGames = bench::sized(500, 100);
constexpr int kTables = 40;

void storeUnpaidGames()
{
    wait([]() -> QCoro::Task<> {
        auto job = DatabaseHelper::instance().run([](QSqlDatabase &db) {
            sql::transaction(db, [&] {
                sql::Prepared insert(db, "INSERT INTO games (table_id, snooker_club_id, member_ids, products, game_type, "
                                         "player_mode, start_time, end_time, price_per_minute, total_price, is_synced, "
                                         "status, ticket_id) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
                qint64 ticket = 1741338000000LL;
                int i = 0;
                while (i < kGames) {
                    // Every fourth bill is a ticket of 2 to 5 games; the others stand alone.
                    const int size = (i / 7) % 4 == 0 ? 2 + (i % 4) : 1;
                    ++ticket;
                    for (int k = 0; k < size && i < kGames; ++k, ++i) {
                        insert.run({1 + i % kTables, 1, "[]",
                                    R"([{"product_id":1,"name":"Tea","quantity":2,"unit_cost":50.0,"total_cost":100.0}])",
                                    "Century", "Single", "2025-03-07 09:00:00", "2025-03-07 10:00:00", 15.0, 450.0 + i % 9, 0,
                                    "unpaid", size > 1 ? QVariant(ticket) : QVariant(QMetaType::fromType<qint64>())});
                    }
                }
            });
        });
        co_await job;
    }());
}

// The floor: the unpaid rows by the C API, grouped by ticket, one plain label per bill painted.
double floorRound(const QString &path)
{
    return ms([&] {
        sqlite3 *db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db);
        sqlite3_stmt *q = nullptr;
        check(sqlite3_prepare_v2(db, "SELECT id, table_id, total_price, ticket_id, start_time, end_time FROM games "
                                     "WHERE status = 'unpaid' ORDER BY id DESC",
                                 -1, &q, nullptr),
              db);
        QList<qint64> order;
        QHash<qint64, std::pair<qint64, double>> bills; // key → table, sum
        while (sqlite3_step(q) == SQLITE_ROW) {
            const qint64 key = sqlite3_column_type(q, 3) == SQLITE_NULL ? sqlite3_column_int64(q, 0) : sqlite3_column_int64(q, 3);
            auto it = bills.find(key);
            if (it == bills.end()) {
                order << key;
                bills.insert(key, {sqlite3_column_int64(q, 1), sqlite3_column_double(q, 2)});
            } else {
                it->second += sqlite3_column_double(q, 2);
            }
        }
        sqlite3_finalize(q);
        sqlite3_close(db);
        QWidget host;
        host.resize(320, 900);
        auto *l = new QVBoxLayout(&host);
        for (qint64 key : order) {
            l->addWidget(new QLabel(QStringLiteral("Table %1  PKR %2").arg(bills[key].first).arg(bills[key].second)));
        }
        host.show();
        host.grab();
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    QApplication app(argc, argv);
    app.setOrganizationName("DorvelKaspinBench");
    app.setApplicationName("bench-billing");
    bench::redirectConsoleToStderr();

    try {
        backend::StandInServer server(home.filePath("server"));
        bench::useStandIn(server);
        const backend::Account club = server.createClub("billing@club.test", "secret-pass", "Owner");
        server.setRecording(false);
        wait(SessionManager::instance().init());
        wait(SessionManager::instance().saveSession(club.email, "owner", club.token, club.userId, club.username));
        bench::wipeStore();
        storeUnpaidGames();

        AppProviders providers;
        providers.makeCurrent();
        GameProvider &games = providers.games();
        QWidget window;
        window.resize(1400, 900);
        auto *row = new QHBoxLayout(&window);
        row->addStretch(1);
        auto *panel = new UnpaidGamesPanel;
        panel->setFixedWidth(320);
        row->addWidget(panel);
        window.show();
        wait(games.loadUnpaidGames());
        panel->rebuild();
        window.grab();

        const double floor = best([&] { return floorRound(DatabaseHelper::databasePath()); });

        // A notification that leaves the list as it was.
        const int created = panel->cardsCreated();
        const double unchanged = best([&] {
            return ms([&] {
                panel->rebuild();
                window.grab();
            });
        });

        const int recreated = panel->cardsCreated() - created;

        // The rebuild after one payment (the bill leaves the list).
        double afterPayment = 1e300;
        for (int round = 0; round < 3; ++round) {
            const UnpaidBill bill = panel->bills().at(round + 1);
            const qint64 ticket = bill.first().ticketId ? *bill.first().ticketId : wait(games.mergeGames(bill.gameIds()));
            wait(games.payBill(bill.gameIds(), ticket, LocalPaymentMode::cash, std::nullopt, bill.sum()));
            afterPayment = std::min(afterPayment, ms([&] {
                                        panel->rebuild();
                                        window.grab();
                                    }));
        }

        // Proceed → the bill shown, with the game pull answered 2 s late.
        backend::Override slow;
        slow.routeReply = true;
        slow.delayMs = 2000;
        server.setOverride("GET", ApiConstants::allGames, slow);
        panel->rebuild();
        const auto snapshot = panel->snapshotOf(panel->bills().first());
        const double proceed = ms([&] {
            wait(UnpaidGamesPanel::confirm(panel, &window, *snapshot, snapshot->amount, LocalPaymentMode::cash));
        });
        const bool shown = ModalHost::top(&window) != nullptr;
        // Let the pull finish before the stand-in goes.
        QEventLoop settle;
        QTimer::singleShot(2500, &settle, &QEventLoop::quit);
        settle.exec();

        print("unpaid games", kGames);
        print("bills", panel->bills().size());
        print("floor ms", floor);
        print("rebuild unchanged ms", unchanged);
        print("cards recreated when unchanged", recreated);
        print("rebuild after one payment ms", afterPayment);
        print("proceed to bill shown (pull delayed 2 s) ms", proceed);
        print("bill shown", shown ? 1 : 0);
        print("ratio", afterPayment / floor);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-billing failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
