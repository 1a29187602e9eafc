// The Game History and Overview tabs over 100,000 local games of the signed-in club (40
// tables, some deleted; a third of the games in tickets of 2 to 4; some unreadable times), at
// 1600 x 900 offscreen. Prints medians as `name: value`, then `ratio` = first paint / a plain
// read of the rows. `--smoke`: 5,000 games, two rounds.
#include "bench_support.h"

#include "app/app_providers.h"
#include "core/session/session_manager.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/time_utils.h"
#include "provider/game_provider.h"
#include "provider/table_provider.h"
#include "screens/dashboard/tabs/game_history_tab/game_history_tab.h"
#include "screens/dashboard/tabs/overview_tab/overview_figures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

using namespace dk;

namespace {

const int kGames = bench::sized(100000, 5000);
constexpr int kTables = 40;
constexpr qint64 kClub = 1;

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void seed()
{
    // Runs on the database worker: inserts the 40 tables, then every game, in one transaction;
    // every 9th table (9, 18, 27, 36) is marked deleted, which leaves the 36 live tables that main
    // checks for.
    auto job = [](QSqlDatabase &db) {
        db.transaction();
        QSqlQuery t(db);
        t.prepare("INSERT INTO tables (table_name, snooker_club_id, is_synced, is_deleted) VALUES (?, ?, 1, ?)");
        for (int i = 1; i <= kTables; ++i) {
            t.addBindValue(QStringLiteral("Table %1").arg(i));
            t.addBindValue(kClub);
            t.addBindValue(i % 9 == 0 ? 1 : 0);
            t.exec();
        }
        QSqlQuery q(db);
        q.prepare("INSERT INTO games (server_id, table_id, snooker_club_id, member_ids, products, game_type, player_mode, "
                  "start_time, end_time, price_per_minute, total_price, status, created_at, updated_at, is_synced, "
                  "payment_mode, ticket_id) VALUES (?,?,?,'[]',?,?,?,?,?,10,?,?,?,?,?,?,?)");
        const QDateTime base(QDate(2025, 3, 7), QTime(22, 0), Qt::LocalTime);
        // Each new ticket takes the next number after this one.
        qint64 ticket = 1741300000000;
        int left = 0; // games still to go into the open ticket
        for (int i = 0; i < kGames; ++i) {
            // Games start 50 s apart, oldest first, so game i starts (kGames - i) * 50 s before
            // base; the last one starts 50 s before it.
            const QDateTime start = base.addSecs(-qint64(kGames - i) * 50);
            const bool unreadable = i % 97 == 0;
            // A ticket opens only when i % 3 == 0, so left is always set to 2: i=0 opens a ticket
            // holding games 0 and 1, game 2 has none, and i=3 opens the next.
            if (left == 0 && i % 3 == 0) {
                left = 2 + i % 3;
                ++ticket;
            }
            const bool inTicket = left > 0;
            if (left > 0) --left;
            q.addBindValue(i % 4 == 0 ? QVariant() : QVariant(i + 1));
            // table_id runs 1 to 43, so ids 41 to 43 name no table, and 9, 18, 27 and 36 name
            // deleted ones.
            q.addBindValue(1 + i % (kTables + 3));
            q.addBindValue(kClub);
            q.addBindValue(i % 5 == 0 ? QStringLiteral(R"([{"product_id":1,"name":"Tea","quantity":2,"unit_cost":50,"total_cost":100}])")
                                      : QStringLiteral("[]"));
            q.addBindValue(i % 2 ? QStringLiteral("Century") : QStringLiteral("Frame"));
            q.addBindValue(i % 3 ? QStringLiteral("Single") : QStringLiteral("Double"));
            // Every 97th game stores a bare date instead of formatGameTime output.
            q.addBindValue(unreadable ? QStringLiteral("07/03/2025") : formatGameTime(start));
            // Only the last game has no end time, so it is the one still open.
            q.addBindValue(i == kGames - 1 ? QVariant() : QVariant(formatGameTime(start.addSecs(2400))));
            q.addBindValue(400.0 + i % 13);
            q.addBindValue(i % 7 ? QStringLiteral("paid") : QStringLiteral("unpaid"));
            // Every 211th game has a created_at that is not an ISO time.
            q.addBindValue(i % 211 == 0 ? QStringLiteral("soon") : formatIsoLocal(start));
            q.addBindValue(formatIsoLocal(start));
            q.addBindValue(i % 4 == 0 ? 0 : 1);
            q.addBindValue(QStringLiteral("cash"));
            q.addBindValue(inTicket ? QVariant(ticket) : QVariant());
            q.exec();
        }
        db.commit();
    };
    // bench::wait blocks until the worker has run the whole job.
    auto run = [&]() -> QCoro::Task<> { co_await DatabaseHelper::instance().run(job); };
    bench::wait(run());
}

// The plain read of every column of every game.
double floorRead()
{
    return bench::ms([] {
        // A separately named connection reads the same file without going through DatabaseHelper's
        // worker.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "floor");
        db.setDatabaseName(DatabaseHelper::databasePath());
        db.open();
        {
            QSqlQuery q(db);
            // Forward-only keeps QSqlQuery from caching rows it has passed.
            q.setForwardOnly(true);
            q.exec("SELECT * FROM games ORDER BY id DESC");
            const int columns = q.record().count();
            qint64 n = 0;
            while (q.next())
                for (int c = 0; c < columns; ++c) n += q.value(c).isValid();
            if (n == 0) throw std::runtime_error("no rows read");
        }
        db.close();
        // The handle is dropped before removeDatabase, since Qt warns if a connection is still
        // held when it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("floor");
    });
}

// Lets the loads the tab asked for (its first frame's loadGames) run to their end, and the
// database worker finish what was posted to it.
void settle(GameProvider &games)
{
    // Each pass pumps events, spins in 10 ms slices while a load runs, then waits for an empty job
    // on the worker, so the pass ends only after the worker has reached that job.
    for (int pass = 0; pass < 2; ++pass) {
        QApplication::processEvents();
        while (games.isLoading()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        auto idle = []() -> QCoro::Task<> {
            auto nothing = [](QSqlDatabase &) {};
            co_await DatabaseHelper::instance().run(nothing);
        };
        bench::wait(idle());
    }
    QApplication::processEvents();
}

double loadAverage()
{
    QFile f("/proc/loadavg");
    // /proc/loadavg exists only on Linux; elsewhere the printed value is -1.
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // The first field is the one-minute load average.
    return f.readAll().split(' ').value(0).toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, since the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    bench::redirectConsoleToStderr();
    QApplication app(argc, argv);
    app.setOrganizationName("DorvelKaspinBench");
    app.setApplicationName("bench-history");
    ApiConstants::setConnectivityHostForTests(QString()); // offline: the tabs read the local store only
    loadInterfaceFonts();
    // The games are read by club: the seeded club is the one signed in.
    bench::wait(SessionManager::instance().init());
    bench::wait(SessionManager::instance().saveSession(QStringLiteral("history@club.test"), QStringLiteral("owner"),
                                                       QStringLiteral("token"), kClub, QStringLiteral("Owner")));
    // Clears the local store before seed writes the games.
    bench::wipeStore();
    seed();

    AppProviders providers;
    providers.makeCurrent();
    bench::wait(providers.tables().loadTables());
    bench::wait(providers.games().loadGames());
    const QList<GameModel> games = providers.games().games();
    if (games.size() != kGames) throw std::runtime_error("the games did not load");
    // 40 - 40 / 9 = 36, the tables seed left undeleted.
    if (providers.tables().tables().size() != kTables - kTables / 9) throw std::runtime_error("the tables did not load");
    // Fixes "now" an hour after the seed's base time, so period filters and grouping see the same
    // day in every round.
    Clock::setFixed(QDateTime(QDate(2025, 3, 7), QTime(23, 0), Qt::LocalTime));

    QList<double> floor, paint, group, filter, keystroke, figures;
    for (int round = 0, rounds = bench::sized(5, 2); round < rounds; ++round) {
        floor << floorRead();

        QWidget window;
        window.resize(1600, 900);
        auto *l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        GameHistoryTab *tab = nullptr;
        // Times construction, show, the first refresh and a synchronous repaint; loads the tab
        // asks for are settled afterwards, outside the timer.
        paint << bench::ms([&] {
            tab = new GameHistoryTab;
            l->addWidget(tab);
            window.show();
            tab->refreshNow();
            window.repaint();
        });
        settle(providers.games());
        tab->refreshNow();
        window.repaint();

        // Grouping alone, on the list already loaded, without the tab or painting.
        group << bench::ms([&] {
            game_history::HistoryIndex index;
            index.setGames(games, Clock::now());
            index.setTables(providers.tables().tables());
        });

        QComboBox *periods = tab->periodDropdown();
        QComboBox *tables = tab->tableDropdown();
        const double byPeriod = bench::ms([&] {
            // Emitting activated stands in for a user's choice; each filter is timed on its own
            // and the slower one is kept.
            emit periods->activated(3); // "This Month"
            window.repaint();
        });
        const double byTable = bench::ms([&] {
            emit tables->activated(5);
            window.repaint();
        });
        filter << std::max(byPeriod, byTable);
        // Both filters go back to index 0 so the keystroke and the next round start unfiltered.
        emit tables->activated(0);
        emit periods->activated(0);
        window.repaint();

        QLineEdit *search = tab->searchField();
        search->setFocus();
        // sendEvent delivers the press straight to the field; the check after it proves the text
        // arrived.
        keystroke << bench::ms([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
            QApplication::sendEvent(search, &press);
            window.repaint();
        });
        if (tab->searchText() != "c") throw std::runtime_error("the keystroke did not reach the search");

        // Same game list and fixed date the Overview tab would use.
        figures << bench::ms([&] { overview::computeFigures(providers.games().games(), Clock::now().date()); });
        // Settling after the delete keeps any work the tab left pending out of the next round's
        // floor read.
        delete tab;
        settle(providers.games());
    }

    bench::print("floor_ms", median(floor));
    bench::print("history_first_paint_ms", median(paint));
    bench::print("history_group_ms", median(group));
    bench::print("history_filter_ms", median(filter));
    bench::print("history_keystroke_ms", median(keystroke));
    bench::print("overview_figures_ms", median(figures));
    bench::print("load_average", loadAverage());
    // With two smoke rounds, median returns the larger of each pair, since it takes v[size / 2].
    std::fprintf(bench::results(), "ratio: %.2f\n", median(paint) / median(floor));
    return 0;
}
