// What the operator waits for on a bad line: the counter's actions against a back-end that
// answers, one that takes requests and never answers (a hung proxy, a captive portal), one that
// answers 5 s late and one that refuses connections, the line itself up (the connectivity test
// passes). A wait runs from the action to what the operator sees of its outcome: the card idle,
// the bill payable in the unpaid panel, the session bill shown, the list shown, the Sync button
// back. The games are on the back-end (pushed on a good line), so that the looks before a STOP
// or a payment reach it.
//
// Default run: a STOP of a per-minute game and a cash payment of a three-game bill (each with
// its own look: nothing remembered of the line before it), against the stand-in that answers
// and against one that hangs, each run after the same with the counter offline (its floor: the
// same work without any look). Prints the seconds and `ratio: X` =
// (hung / its floor) / (answering / its floor), the STOP's and the payment's seconds added.
//
// --every-action: the seconds of every counter action on each of the four lines, one table.
// --smoke: the default run with a short REST time-out, a few seconds in all.
#include "app/app_providers.h"
#include "core/network/api_client.h"
#include "core/network/operator_look.h"
#include "core/session/session_manager.h"
#include "database/repositories/game_repository.h"
#include "database/repositories/record_repositories.h"
#include "provider/dashboard_provider.h"
#include "provider/expense_provider.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/settings_provider.h"
#include "provider/table_provider.h"
#include "provider/table_run.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "screens/monitoring/history_dialog.h"
#include "services/thermal_printer_service.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "bench_support.h"
#include "stand_in_server.h"

#include <QApplication>
#include <QTcpServer>
#include <QTimer>

#include <cstring>
#include <vector>

using namespace dk;
using bench::wait;

namespace {

enum class Line { Answers, Hangs, Late, Refuses, Offline };

const char *lineName(Line line)
{
    switch (line) {
    case Line::Answers: return "answers";
    case Line::Hangs: return "hangs";
    case Line::Late: return "5 s late";
    case Line::Refuses: return "refuses";
    case Line::Offline: return "offline";
    }
    return "";
}

// Runs the event loop until `done` holds; false after `limitMs`.
bool until(const std::function<bool()> &done, int limitMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

double seconds(const std::function<void()> &fn) { return bench::ms(fn) / 1000.0; }

void printSeconds(const char *name, double s) { std::fprintf(bench::results(), "%s: %.2f\n", name, s); }

// One club on one counter against the stand-in, its records made on a good line.
class Counter
{
public:
    Counter(backend::StandInServer &server, const QString &closedRoot, int serial) : m_server(server), m_closedRoot(closedRoot)
    {
        setLine(Line::Answers);
        OperatorLook::resetForTests(); // each run learns of its line afresh
        const backend::Account club = server.createClub(QStringLiteral("line%1@club.test").arg(serial), "secret-pass", "Owner");
        SessionManager::resetForTests();
        wait(SessionManager::instance().init());
        wait(SessionManager::instance().saveSession(club.email, "owner", club.token, club.userId, club.username));
        bench::wipeStore();
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
        for (int i = 1; i <= 6; ++i) tables << *wait(providers->tables().addTable(NewTable{QStringLiteral("Table %1").arg(i), {}}));
        fixed = *wait(providers->pricelists().addPricelist(NewPricelist{"Century", 300, "fixed"}));
        perMinute = *wait(providers->pricelists().addPricelist(NewPricelist{"Minutes", 20, "per_minute"}));
        cola = *wait(providers->products().addProduct(NewProduct{"Cola", 100, "Food / Snacks", 500}));
        bilal = *wait(providers->members().addMember(NewMember{"Bilal", std::nullopt}));
        wait(providers->expenses().loadExpenses());
        settle();
        window.resize(1400, 900);
        window.show();
        panel = new UnpaidGamesPanel(&window);
    }

    ~Counter()
    {
        setLine(Line::Answers);
        settle();
        delete panel;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        providers.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void setLine(Line line)
    {
        m_server.clearOverrides();
        ApiConstants::setServerRootForTests(line == Line::Refuses ? m_closedRoot : m_server.rootUrl());
        ApiConstants::setConnectivityHostForTests(line == Line::Offline ? QString() : QStringLiteral("127.0.0.1"));
        backend::Override o;
        if (line == Line::Hangs) {
            o.handleLate = true; // held, and never handled within the run
            o.delayMs = 3600 * 1000;
            m_server.setOverride("*", "*", o);
        } else if (line == Line::Late) {
            o.routeReply = true;
            o.delayMs = 5000;
            m_server.setOverride("*", "*", o);
        }
    }

    // Every push and pull under way has ended (on a good line).
    static void settle()
    {
        wait(TableRepository::instance().whenIdle());
        wait(PricelistRepository::instance().whenIdle());
        wait(MemberRepository::instance().whenIdle());
        wait(ProductRepository::instance().whenIdle());
        wait(ExpenseRepository::instance().whenIdle());
        wait(GameRepository::instance().syncWithServer()); // its turn on the games' lane comes after theirs
    }

    TableRuns &runs() { return TableRuns::of(providers->games(), providers->pricelists(), providers->members()); }

    TableRun *startOn(int table, const PriceListModel &rule)
    {
        TableRun *run = runs().run(tables[table]);
        runs().attach(tables[table].id.value_or(0));
        until([run] { return run->isRestored(); });
        run->selectRule(rule);
        run->start();
        until([run] { return !run->isCreatePending(); });
        return run;
    }

    bool payable(qint64 gameId) const
    {
        for (const GameModel &g : providers->games().unpaidGames())
            if (g.id == gameId) return g.endTime && g.totalPrice;
        return false;
    }

    // STOP: until the card is idle, and until the bill is payable in the unpaid panel.
    std::pair<double, double> stop(TableRun *run)
    {
        const qint64 id = run->currentGameId().value_or(0);
        QElapsedTimer t;
        t.start();
        run->stop();
        until([run] { return !run->isRunning() && !run->isStopping(); });
        const double idleAt = double(t.nsecsElapsed()) / 1e9;
        until([&] { return payable(id); });
        return {idleAt, double(t.nsecsElapsed()) / 1e9};
    }

    // A payment's confirmation, until the session bill is shown (or the payment failed).
    double pay(qint64 gameId, LocalPaymentMode mode)
    {
        panel->rebuild();
        std::optional<UnpaidBill> bill;
        for (const UnpaidBill &b : panel->bills())
            if (b.gameIds().contains(gameId)) bill = b;
        if (!bill) throw std::runtime_error("no bill to pay");
        const std::optional<UnpaidGamesPanel::Snapshot> s = panel->snapshotOf(*bill);
        if (!s) throw std::runtime_error("the bill's times cannot be read");
        const double waited = seconds([&] { wait(UnpaidGamesPanel::confirm(panel, &window, *s, s->amount, mode)); });
        while (ModalRoute *top = ModalHost::top(&window)) ModalHost::close(top->content());
        return waited;
    }

    // A list's load, until it is shown (its holder no longer loading).
    template <typename Holder, typename Load>
    static double shown(Holder &holder, Load load)
    {
        return seconds([&] {
            auto task = load();
            QCoreApplication::processEvents();
            until([&] { return !holder.isLoading(); });
        });
    }

    std::unique_ptr<AppProviders> providers;
    QList<TableModel> tables;
    PriceListModel fixed, perMinute;
    ProductModel cola;
    MemberModel bilal;
    QWidget window;
    UnpaidGamesPanel *panel = nullptr;

private:
    backend::StandInServer &m_server;
    QString m_closedRoot;
};

// The STOP of a per-minute game and the cash payment of a three-game bill on `line`.
std::pair<double, double> stopAndPay(Counter &c, Line line)
{
    TableRun *perMinute = c.startOn(0, c.perMinute);
    QList<qint64> three;
    for (int t = 1; t <= 3; ++t) {
        TableRun *r = c.startOn(t, c.fixed);
        three << r->currentGameId().value_or(0);
        wait(r->stop());
    }
    wait(c.providers->games().mergeGames(three));
    wait(c.providers->games().syncPending());
    c.setLine(line);
    const double stop = c.stop(perMinute).first;
    // Each waits its own look (a STOP's time-out would have the payment skip it).
    OperatorLook::resetForTests();
    const double pay = c.pay(three.first(), LocalPaymentMode::cash);
    c.setLine(Line::Answers);
    return {stop, pay};
}

using Waits = std::vector<std::pair<QString, double>>;

// Every counter action on `line`, in the order an operator might give them.
Waits everyAction(Counter &c, Line line)
{
    GameProvider &games = c.providers->games();
    TableRun *perMinute = c.startOn(0, c.perMinute);
    TableRun *fixed = c.startOn(1, c.fixed);
    fixed->assignMember(c.bilal);
    const qint64 perMinuteGame = perMinute->currentGameId().value_or(0);
    const qint64 fixedGame = fixed->currentGameId().value_or(0);
    QList<qint64> three;
    for (int t = 2; t <= 4; ++t) {
        TableRun *r = c.startOn(t, c.fixed);
        three << r->currentGameId().value_or(0);
        wait(r->stop());
    }
    wait(games.syncPending());
    c.setLine(line);

    Waits out;
    const auto [perMinuteIdle, perMinutePayable] = c.stop(perMinute);
    out.emplace_back("STOP, per-minute game: card idle", perMinuteIdle);
    out.emplace_back("STOP, per-minute game: bill payable", perMinutePayable);
    const auto [fixedIdle, fixedPayable] = c.stop(fixed);
    out.emplace_back("STOP, fixed game: card idle", fixedIdle);
    out.emplace_back("STOP, fixed game: bill payable", fixedPayable);
    TableRun *run = nullptr;
    out.emplace_back("Start", seconds([&] { run = c.startOn(5, c.fixed); }));
    out.emplace_back("+ Game", seconds([&] { run->addGame(c.fixed, PlayerMode::Single); }));
    out.emplace_back("canteen item (Add to Bill)", seconds([&] {
                         wait(c.providers->products().adjustStock(StockChange{c.cola.id.value_or(0), -1}));
                         run->addCanteenItems({SelectedCanteenItem{c.cola, 1}});
                     }));
    out.emplace_back("member (Assign, Ctrl+M)", seconds([&] {
                         run->assignMember(c.bilal);
                         wait(games.assignMemberToGame(c.tables[5].id.value_or(0), c.bilal.id.value_or(0)));
                     }));
    out.emplace_back("table history (Ctrl+H)", seconds([&] {
                         showHistoryDialog(&c.window, c.tables[0].tableName, c.tables[0].id.value_or(0));
                         QCoreApplication::processEvents();
                         ModalRoute *route = ModalHost::top(&c.window);
                         auto *dialog = route ? qobject_cast<HistoryDialog *>(route->content()) : nullptr;
                         if (!dialog) throw std::runtime_error("the history dialog did not open");
                         until([dialog] { return !dialog->showsProgress(); });
                         route->close();
                     }));
    out.emplace_back("new member (Members tab)",
                     seconds([&] { wait(c.providers->members().addMember(NewMember{"Kamran", std::nullopt})); }));
    out.emplace_back("merge three bills", seconds([&] { wait(games.mergeGames(three)); }));
    out.emplace_back("cash payment, one game", c.pay(perMinuteGame, LocalPaymentMode::cash));
    out.emplace_back("cash payment, three games", c.pay(three.first(), LocalPaymentMode::cash));
    out.emplace_back("khata payment", c.pay(fixedGame, LocalPaymentMode::khata));
    out.emplace_back("print", seconds([&] {
                         ReceiptJob job;
                         job.tableName = QStringLiteral("Table 1");
                         job.startTime = job.endTime = QDateTime::currentDateTime();
                         job.amount = 300;
                         job.paymentLabel = QStringLiteral("CASH RECEIVED");
                         wait(ThermalPrinterService::printSessionReceipt(job));
                     }));
    out.emplace_back("PIN", seconds([&] {
                         SettingsProvider &settings = c.providers->settings();
                         wait(settings.loadPinLockSetting());
                         wait(settings.hasPin());
                         wait(settings.checkPin(QStringLiteral("1234")));
                     }));
    AppProviders &p = *c.providers;
    out.emplace_back("tab Overview", Counter::shown(p.dashboard(), [&] {
                         games.loadGames();
                         return p.dashboard().initializeDashboard();
                     }));
    out.emplace_back("tab Table Control", Counter::shown(p.tables(), [&] { return p.tables().loadTables(); }));
    out.emplace_back("tab Members & Khata", Counter::shown(p.members(), [&] { return p.members().loadMembers(); }));
    out.emplace_back("tab Canteen Inventory", Counter::shown(p.products(), [&] { return p.products().loadProducts(); }));
    out.emplace_back("tab Expense Tracker", Counter::shown(p.expenses(), [&] { return p.expenses().loadExpenses(); }));
    out.emplace_back("tab Game History", Counter::shown(games, [&] { return games.loadGames(); }));
    out.emplace_back("tab Pricing Rules", Counter::shown(p.pricelists(), [&] { return p.pricelists().loadPricelists(); }));
    out.emplace_back("tab Club Settings (needs the back-end)",
                     Counter::shown(p.settings(), [&] { return p.settings().fetchUserData(); }));
    out.emplace_back("Sync (monitoring)", seconds([&] { wait(games.syncPending()); }));
    out.emplace_back("Sync all (dashboard)", seconds([&] { wait(p.dashboard().syncAllData()); }));
    c.setLine(Line::Answers);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    bool all = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--every-action")) all = true;
    }
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    QApplication app(argc, argv);
    app.setOrganizationName("DorvelKaspinBench");
    app.setApplicationName("bench-bad-line");
    bench::redirectConsoleToStderr();

    try {
        backend::StandInServer server(home.filePath("server"));
        bench::useStandIn(server);
        server.setRecording(false);
        QString closedRoot; // a port nothing listens on: connections to it are refused
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closedRoot = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        }
        ApiClient::instance().setTimeout(bench::sized(ApiClient::kDefaultTimeout, std::chrono::milliseconds(2500)));
        int serial = 0;
        if (all) {
            const std::vector<Line> lines{Line::Answers, Line::Hangs, Line::Late, Line::Refuses};
            std::vector<Waits> table;
            for (Line line : lines) {
                Counter c(server, closedRoot, ++serial);
                table.push_back(everyAction(c, line));
            }
            std::fprintf(bench::results(), "%-42s", "seconds");
            for (Line line : lines) std::fprintf(bench::results(), " %9s", lineName(line));
            std::fprintf(bench::results(), "\n");
            for (size_t row = 0; row < table.front().size(); ++row) {
                std::fprintf(bench::results(), "%-42s", qPrintable(table.front()[row].first));
                for (const Waits &w : table) std::fprintf(bench::results(), " %9.2f", w[row].second);
                std::fprintf(bench::results(), "\n");
            }
            return 0;
        }
        auto run = [&](Line line) {
            Counter c(server, closedRoot, ++serial);
            return stopAndPay(c, line);
        };
        run(Line::Offline); // warms up
        const auto [stopFloorA, payFloorA] = run(Line::Offline);
        const auto [stopA, payA] = run(Line::Answers);
        const auto [stopFloorH, payFloorH] = run(Line::Offline);
        const auto [stopH, payH] = run(Line::Hangs);
        printSeconds("STOP offline s", stopFloorH);
        printSeconds("STOP answering s", stopA);
        printSeconds("STOP hung s", stopH);
        printSeconds("cash payment of three games offline s", payFloorH);
        printSeconds("cash payment of three games answering s", payA);
        printSeconds("cash payment of three games hung s", payH);
        printSeconds("longest wait hung s", std::max(stopH, payH));
        const double hung = (stopH + payH) / (stopFloorH + payFloorH);
        const double answering = (stopA + payA) / (stopFloorA + payFloorA);
        printSeconds("ratio", hung / answering);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-bad-line failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
