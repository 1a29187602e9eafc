// The dashboard's record tabs on a seeded store, offscreen: 5,000 members with 20 ledger
// entries each, 2,000 canteen products, 20,000 expenses.
// - first paint: the tab created on a fresh holder → the first frame that shows rows, the
//   load from the local store included; its floor is a plain QSqlQuery read of the same
//   rows on the database worker;
// - keystroke: members, a letter typed into the search field; canteen and expenses, a
//   submitted search; expenses, a period change → the next frame of the list; its floor is
//   a plain scan of the names;
// - expense reload: an unchanged reload (what the 30-second timer runs) → its end, with the
//   time the UI thread was busy meanwhile; the scroll position must survive it.
// Prints `name: value` lines (ms, best of a few rounds) and last `ratio:` (the largest first
// paint over its floor). `--smoke`: a tenth of each.
#include "bench_support.h"

#include "core/session/session_manager.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "core/utils/clock.h"
#include "provider/expense_provider.h"
#include "provider/member_provider.h"
#include "provider/product_provider.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/canteen_inventory_tab.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/inventory_header.h"
#include "screens/dashboard/tabs/records/row_view.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_tracker_tab.h"
#include "shared/widgets/notifiers.h"
#include "screens/dashboard/tabs/members_tab/members_header.h"
#include "screens/dashboard/tabs/members_tab/members_list_card.h"
#include "screens/dashboard/tabs/members_tab/members_list_model.h"
#include "screens/dashboard/tabs/members_tab/members_tab.h"

#include <functional>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QScrollBar>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace dk;
using bench::ms;
using bench::print;
using bench::wait;

namespace {

// Each member tab check compares against this count. The first paint must list exactly kMembers
// rows, and a keystroke must leave fewer.
const int kMembers = bench::sized(5000, 500);
// Each member's history_log gets this many entries. Every fourth one (e = 3, 7, 11, 15, 19) is a
// payment of 300, and the rest are games of 150 + e.
constexpr int kEntries = 20;
const int kProducts = bench::sized(2000, 200);
const int kExpenses = bench::sized(20000, 2000);
// Every seeded row and the saved session carry this club id, and the floor queries filter on it
// too.
constexpr qint64 kClub = 7;

// The first name changes with every i and the last name every ten members. The trailing number
// keeps each name distinct: i = 23 gives first[3] and last[(23 / 10) % 9 = 2], "Zain Farooq 23".
QString memberName(int i)
{
    static const QStringList first{"Rafi", "Sana", "Omar", "Zain", "Bilal", "Hira", "Asad", "Nadia", "Imran", "Ayesha"};
    static const QStringList last{"Khalden", "Rafiq", "Farooq", "Ali", "Sheikh", "Qureshi", "Malik", "Butt", "Chaudhry"};
    return first[i % first.size()] + " " + last[(i / 10) % last.size()] + " " + QString::number(i);
}

// Runs `fill` in one transaction on the database worker and waits for it.
void seedInOneTransaction(const std::function<void(QSqlDatabase &)> &fill)
{
    // The job captures `fill` by reference. This relies on wait(run()) returning only after the
    // job has run on the worker.
    auto job = [&fill](QSqlDatabase &db) {
        db.transaction();
        fill(db);
        db.commit();
    };
    // The call is wrapped in a coroutine so that bench::wait can drive it to the end.
    auto run = [&]() -> QCoro::Task<> { co_await DatabaseHelper::instance().run(job); };
    wait(run());
}

void seedMembers()
{
    seedInOneTransaction([](QSqlDatabase &db) {
        QSqlQuery q(db);
        // The statement is prepared once and bound again per row. The literals mark each row
        // synced and not deleted, which is what the floor read's `is_deleted = 0` keeps.
        q.prepare(QStringLiteral("INSERT INTO members (server_id, snooker_club_id, name, number, current_balance, "
                                 "history_log, created_at, updated_at, is_synced, is_deleted) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 0)"));
        for (int i = 0; i < kMembers; ++i) {
            QJsonArray log;
            double balance = 0;
            for (int e = 0; e < kEntries; ++e) {
                // With 20 entries, five are payments: 5 × 300 = 1500 off. Fifteen are games: 15 ×
                // 150 plus the e values 135, so 2385 on.
                const bool payment = e % 4 == 3;
                const double amount = payment ? 300 : 150 + e;
                // This is the running balance after each entry. Traced through the 20 entries,
                // every member ends at 2385 − 1500 = 885, which is bound as current_balance.
                balance += payment ? -amount : amount;
                // Dates run from day 01 to day 20 of the month, zero-padded to two digits by arg(e
                // + 1, 2, 10, '0').
                log.append(QJsonObject{{"date", QStringLiteral("2025-11-%1 18:30:00").arg(e + 1, 2, 10, QLatin1Char('0'))},
                                       {"type", payment ? "payment" : "game"},
                                       {"amount", amount},
                                       {"description", payment ? "Cash received" : "Table 3 · Century"},
                                       {"balance_after", balance}});
            }
            // server_id is 1000 + i, so it is distinct within the members table.
            q.addBindValue(1000 + i);
            q.addBindValue(kClub);
            q.addBindValue(memberName(i));
            // The number is padded to seven digits: i = 42 gives "+923000000042".
            q.addBindValue(QStringLiteral("+92300%1").arg(i, 7, 10, QLatin1Char('0')));
            q.addBindValue(balance);
            // The whole ledger is stored as one compact JSON text per member.
            q.addBindValue(QString::fromUtf8(QJsonDocument(log).toJson(QJsonDocument::Compact)));
            q.addBindValue(QStringLiteral("2025-11-01T10:00:00.000"));
            q.addBindValue(QStringLiteral("2025-11-01T10:00:00.000"));
            // A failed insert throws from inside the job, before db.commit() is reached.
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        }
    });
}

void seedProducts()
{
    // The seven categories cycle with i % 7.
    static const QStringList categories{"Drinks & Beverages", "Food / Snacks", "Smoking Items", "Equipment",
                                        "Accessories", "Other Items", "Drinks"};
    seedInOneTransaction([](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO products (server_id, snooker_club_id, name, cost, category, quantity, "
                                 "created_at, updated_at, is_synced, is_deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 0)"));
        for (int i = 0; i < kProducts; ++i) {
            q.addBindValue(5000 + i);
            q.addBindValue(kClub);
            // Only when i % 3 is zero does the name say "Chips": i = 3 gives "Item Chips 3". That
            // makes 667 of the 2,000 products that the "chips" search and scan can match.
            q.addBindValue(QStringLiteral("Item %1 %2").arg(i % 3 ? "Cola" : "Chips").arg(i));
            // Costs cycle from 50 to 69, and quantities from 0 to 39, so one product in forty has
            // none.
            q.addBindValue(50.0 + i % 20);
            q.addBindValue(categories[i % categories.size()]);
            q.addBindValue(i % 40);
            q.addBindValue(QStringLiteral("2025-11-01T10:00:00.000"));
            q.addBindValue(QStringLiteral("2025-11-01T10:00:00.000"));
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        }
    });
}

// Spread over the last two years, a few a day.
void seedExpenses()
{
    // Today is read once, so every seeded date is counted back from the same day.
    const QDate today = Clock::now().date();
    seedInOneTransaction([today](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO expenses (server_id, snooker_club_id, name, cost, date, created_at, "
                                 "updated_at, is_synced, is_deleted) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0)"));
        // "Shop Rent" is the only name containing "rent". It falls where i % 6 == 1, which is
        // 3,334 of the 20,000 expenses.
        static const QStringList names{"Electricity Bill", "Shop Rent", "Chalk", "Cue tips", "Cleaning", "Tea"};
        for (int i = 0; i < kExpenses; ++i) {
            q.addBindValue(9000 + i);
            q.addBindValue(kClub);
            q.addBindValue(names[i % names.size()] + QStringLiteral(" %1").arg(i));
            q.addBindValue(100.5 + i % 300);
            // The day offset is i % 730, so dates repeat every 730 rows: i = 731 falls on
            // yesterday. That is about 27 rows a day.
            q.addBindValue(expenses::storedDate(today.addDays(-(i % 730))));
            q.addBindValue(QStringLiteral("2025-11-01T10:00:00.000"));
            q.addBindValue(QStringLiteral("2025-11-01T10:00:00.000"));
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        }
    });
}

// The same rows, read plainly.
qint64 floorRead(const QString &table, const QString &order)
{
    // Each row's column values are copied into `all`, so the floor pays for building the values
    // and not only for stepping the cursor. The forward-only query keeps no earlier rows.
    auto job = [table, order](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The table and the order are spliced into the text. Only the club id is bound.
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE snooker_club_id = ? AND is_deleted = 0 ORDER BY %2")
                      .arg(table, order));
        q.addBindValue(kClub);
        // If exec fails, no rows are read and the count stays 0, which floorOf rejects.
        q.exec();
        qint64 rows = 0;
        QList<QVariantList> all;
        while (q.next()) {
            const QSqlRecord r = q.record();
            QVariantList values;
            for (int c = 0; c < r.count(); ++c) values << r.value(c);
            all << values;
            ++rows;
        }
        return rows;
    };
    auto run = [&]() -> QCoro::Task<qint64> { co_return co_await DatabaseHelper::instance().run(job); };
    return wait(run());
}

// Waits until `view`'s viewport has painted with rows; answers the time since `start`.
class PaintWatch : public QObject
{
public:
    // The stage is named in the error thrown when no frame comes.
    const char *stage = "";
    // The viewport is asked for on every event because the view may not exist yet. In firstPaint,
    // the filter is installed before the tab is built.
    std::function<QWidget *()> viewport;
    // This gate decides whether a frame counts. It is read only after the event matched the
    // viewport.
    std::function<bool()> ready;
    QEventLoop loop;
    bool painted = false;

    // The filter is installed on the application, so it sees every object's events. It returns
    // false so the paint still happens. The quit is queued rather than immediate, so the frame is
    // finished before the loop ends.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A null viewport never equals `watched`. The && order keeps ready() from running for
        // unrelated events.
        if (!painted && event->type() == QEvent::Paint && watched == viewport() && ready()) {
            painted = true;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        }
        return false;
    }
    void waitForPaint()
    {
        // After 30 s the guard ends the wait, and the check below then throws.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(30000);
        // If the frame was already painted while `act` ran, the loop is not entered.
        if (!painted) loop.exec();
        if (!painted) throw std::runtime_error(std::string("no frame with rows was painted: ") + stage);
    }
};

// The members tab reaches its viewport through list()->view(). The result is null until its list
// exists.
QWidget *viewportOf(MembersTab *tab)
{
    return tab->list() ? tab->list()->view()->viewport() : nullptr;
}

// The other tabs expose their view as rows().
template <typename Tab>
QWidget *viewportOf(Tab *tab)
{
    return tab->rows() ? tab->rows()->viewport() : nullptr;
}

// The time from `act` to the next frame of the tab's list.
template <typename Tab>
double untilNextPaint(QApplication &app, Tab *tab, const std::function<void()> &act)
{
    // Any next frame of the list counts, whatever rows it shows.
    PaintWatch watch;
    watch.stage = "a change";
    watch.viewport = [&] { return viewportOf(tab); };
    watch.ready = [] { return true; };
    app.installEventFilter(&watch);
    QElapsedTimer t;
    t.start();
    act();
    watch.waitForPaint();
    // The time is taken before the filter is removed, so that removal is not timed.
    const double elapsed = double(t.nsecsElapsed()) / 1e6;
    app.removeEventFilter(&watch);
    return elapsed;
}

// A search submitted with Enter (from the whole list) → the next frame of the list.
template <typename Tab>
double submittedSearch(QApplication &app, Tab *tab, const QString &text, int all)
{
    // The Return press goes straight to the search box's line edit.
    QLineEdit *field = tab->header()->searchBox()->lineEdit();
    // Each of the five rounds first clears the search and applies it, so every round narrows from
    // the whole list. The best round is kept.
    return bench::best([&] {
        tab->searchText()->clear();
        tab->onSearch();
        app.processEvents();
        // The text is set without a key, so only the Return press below submits it.
        tab->searchText()->setText(text);
        const double t = untilNextPaint(app, tab, [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(field, &press);
        });
        // The narrowing check runs after the time is taken, so it is not timed.
        if (tab->model()->rowCount() >= all) throw std::runtime_error("the search did not narrow the list");
        return t;
    }, 5);
}

// A fresh holder and tab (the last round's go) → the first frame with `expected` rows.
template <typename Tab, typename Holder>
double firstPaint(QApplication &app, QVBoxLayout *layout, std::unique_ptr<Holder> &holder, QPointer<Tab> &tab,
                  int expected)
{
    return bench::best([&] {
        // The previous round's tab goes first, because it was built on `*holder`, and only then is
        // the holder replaced. On the first round the QPointer is null.
        delete tab;
        holder = std::make_unique<Holder>();
        PaintWatch watch;
        watch.stage = Tab::staticMetaObject.className();
        // This yields null until `tab` is assigned below, so frames before that never match.
        watch.viewport = [&] { return tab ? viewportOf(tab.data()) : nullptr; };
        // A frame counts only once the model has rows, so an empty first frame is skipped.
        watch.ready = [&] { return tab && tab->model()->rowCount() > 0; };
        app.installEventFilter(&watch);
        QElapsedTimer t;
        // The clock starts before the tab is built, so construction and the load it starts are
        // timed.
        t.start();
        tab = new Tab(*holder);
        layout->addWidget(tab);
        watch.waitForPaint();
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        app.removeEventFilter(&watch);
        // The count is checked after the time is taken.
        if (tab->model()->rowCount() != expected) throw std::runtime_error("the tab does not list every record");
        return elapsed;
    });
}

// How long the UI thread is awake (not waiting for events) while `fn` runs.
class BusyClock : public QObject
{
public:
    // The dispatcher's awake signal starts a span and aboutToBlock adds it to the total. isValid
    // keeps a second wake-up from restarting an open span. The clock starts running here because
    // the thread is awake.
    BusyClock()
    {
        QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
        connect(d, &QAbstractEventDispatcher::awake, this, [this] {
            if (!m_awake.isValid()) m_awake.start();
        });
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_awake.isValid()) m_busyNs += m_awake.nsecsElapsed();
            m_awake.invalidate();
        });
        m_awake.start();
    }
    // The still-open span is added, and the dispatcher is disconnected so later wake-ups are not
    // counted.
    double stopMs()
    {
        if (m_awake.isValid()) m_busyNs += m_awake.nsecsElapsed();
        m_awake.invalidate();
        disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
        return double(m_busyNs) / 1e6;
    }

private:
    QElapsedTimer m_awake;
    qint64 m_busyNs = 0;
};

// A plain scan of the names for `needle`.
double scanFloor(const QStringList &names, const QString &needle)
{
    // Each name is lowercased and then searched. For "k", only the last names Khalden, Sheikh and
    // Malik match, about a third of the members.
    return bench::best([&] {
        int matched = 0;
        const double t = ms([&] {
            for (const QString &n : names)
                if (n.toLower().contains(needle)) ++matched;
        });
        // The check reads `matched`, so the count is used after the loop.
        if (matched < 0) throw std::runtime_error("unreachable");
        return t;
    }, 5);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is set before QApplication exists, and only when none was given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    QApplication app(argc, argv);
    app.setOrganizationName("DorvelKaspinBench");
    app.setApplicationName("bench-tabs");
    bench::redirectConsoleToStderr();

    try {
        ApiConstants::setConnectivityHostForTests(QString()); // offline: the store is the source
        wait(SessionManager::instance().init());
        // The session is saved with kClub, the same club id that the seeded rows carry.
        wait(SessionManager::instance().saveSession("owner@club.test", "owner", "token", kClub, "Owner"));
        // The store is wiped before seeding, so the row counts checked below are exactly the
        // seeded ones.
        bench::wipeStore();
        seedMembers();
        seedProducts();
        seedExpenses();

        // `rows` keeps the last round's count, and the caller's expected count is checked against
        // it.
        auto floorOf = [](const QString &table, const QString &order, int expected) {
            qint64 rows = 0;
            const double t = bench::best([&] { return ms([&] { rows = floorRead(table, order); }); }, 5);
            if (rows != expected) throw std::runtime_error("the floor did not read every row");
            return t;
        };
        const double floor = floorOf(QStringLiteral("members"), QStringLiteral("id"), kMembers);
        const double canteenFloor = floorOf(QStringLiteral("products"), QStringLiteral("id"), kProducts);
        // Expenses are read newest first, with id breaking ties within a day.
        const double expensesFloor = floorOf(QStringLiteral("expenses"), QStringLiteral("date DESC, id DESC"), kExpenses);

        // Where the first paint goes: the holder's load alone.
        const double holderLoad = bench::best([&] {
            MemberProvider alone;
            return ms([&] { wait(alone.loadMembers()); });
        });

        QWidget window;
        // The window is shown and its events processed before any tab is added, so each first
        // paint is a frame of a visible window.
        window.resize(1440, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
        app.processEvents();

        std::unique_ptr<MemberProvider> provider;
        QPointer<MembersTab> tab;
        // The holder and the tab outlive this call, so they are reused for the keystroke and the
        // name scan.
        const double membersPaint = firstPaint(app, layout, provider, tab, kMembers);

        // The members tab is searched by typing, and nothing is submitted.
        QLineEdit *search = tab->header()->searchField();
        auto typeKey = [&](int key, const QString &text) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(search, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(search, &release);
        };
        search->setFocus();
        const double keystroke = bench::best([&] {
            // Clearing and processing events restores the full list before each round.
            search->clear();
            app.processEvents();
            PaintWatch watch;
            watch.viewport = [&] { return viewportOf(tab); };
            watch.ready = [] { return true; };
            app.installEventFilter(&watch);
            QElapsedTimer t;
            t.start();
            // A press and a release of "k" are sent straight to the field.
            typeKey(Qt::Key_K, QStringLiteral("k"));
            watch.waitForPaint();
            const double elapsed = double(t.nsecsElapsed()) / 1e6;
            app.removeEventFilter(&watch);
            if (tab->model()->rowCount() >= kMembers) throw std::runtime_error("the search did not narrow the list");
            return elapsed;
        }, 5);

        QStringList names;
        // The scan uses the holder's names, the same records the tab lists.
        for (const MemberModel &m : provider->members()) names << m.name;
        const double membersScan = scanFloor(names, QStringLiteral("k"));
        delete tab;

        // Canteen Inventory.
        std::unique_ptr<ProductProvider> products;
        QPointer<canteen::CanteenInventoryTab> canteenTab;
        const double canteenPaint = firstPaint(app, layout, products, canteenTab, kProducts);
        // "chips" matches the 667 products whose i is a multiple of three.
        const double canteenSearchMs = submittedSearch(app, canteenTab.data(), QStringLiteral("chips"), kProducts);
        QStringList productNames;
        for (const ProductModel &p : products->products()) productNames << p.name;
        const double canteenScan = scanFloor(productNames, QStringLiteral("chips"));
        delete canteenTab;

        // Expense Tracker.
        std::unique_ptr<ExpenseProvider> expenses;
        QPointer<expenses::ExpenseTrackerTab> expenseTab;
        const double expensesPaint = firstPaint(app, layout, expenses, expenseTab, kExpenses);
        QLineEdit *expenseSearch = expenseTab->header()->searchBox()->lineEdit();
        // "rent" matches the 3,334 "Shop Rent" expenses.
        const double expensesSearchMs = submittedSearch(app, expenseTab.data(), QStringLiteral("rent"), kExpenses);
        // The search is emptied again, so the period change and the reload work on the whole list.
        expenseTab->searchText()->clear();
        expenseTab->onSearch();
        app.processEvents();
        const double periodMs = bench::best([&] {
            // Each round starts from "All Time" and then switches to "This Month". The seeded
            // dates span 730 days, so the switch must leave fewer rows.
            expenseTab->setPeriod(QStringLiteral("All Time"));
            app.processEvents();
            const double t = untilNextPaint(app, expenseTab.data(), [&] { expenseTab->setPeriod(QStringLiteral("This Month")); });
            if (expenseTab->model()->rowCount() >= kExpenses) throw std::runtime_error("the period did not narrow the list");
            return t;
        }, 5);
        // The list is put back to "All Time", so it is long enough to scroll half way below.
        expenseTab->setPeriod(QStringLiteral("All Time"));
        app.processEvents();
        QStringList expenseNames;
        for (const ExpenseModel &e : expenses->expenses()) expenseNames << e.name;
        const double expensesScan = scanFloor(expenseNames, QStringLiteral("rent"));

        // The unchanged reload: scrolled half way down, with text typed and not submitted.
        QScrollBar *bar = expenseTab->rows()->verticalScrollBar();
        // A position of 0 is rejected after the reload, so the list must actually scroll.
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        // This text is typed and not submitted, and the reload must leave it in place.
        expenseTab->searchText()->setText(QStringLiteral("typed"));
        // The model's reset count is noted before the reload, and an unchanged reload must not
        // raise it.
        const int resets = expenseTab->model()->resets();
        // The UI time is the smallest of the five rounds, as the wall time is.
        double reloadUi = 1e300;
        const double reloadMs = bench::best([&] {
            BusyClock busy;
            const double t = ms([&] {
                // After the refresh, pending events are processed inside the timed span, so UI
                // work queued by the reload is counted.
                wait(expenseTab->silentRefresh());
                app.processEvents();
            });
            reloadUi = std::min(reloadUi, busy.stopMs());
            return t;
        }, 5);
        // These checks run once, after all five reloads.
        if (bar->value() != scrolled || scrolled == 0) throw std::runtime_error("the reload lost the scroll position");
        if (expenseTab->model()->resets() != resets) throw std::runtime_error("the unchanged reload reset the list");
        if (expenseSearch->text() != QStringLiteral("typed")) throw std::runtime_error("the reload lost the typed text");

        std::fprintf(bench::results(), "members: %d\n", kMembers);
        std::fprintf(bench::results(), "ledger_entries_per_member: %d\n", kEntries);
        print("members_first_paint_ms", membersPaint);
        print("members_first_paint_floor_ms", floor);
        print("members_holder_load_ms", holderLoad);
        print("members_keystroke_ms", keystroke);
        print("members_keystroke_floor_ms", membersScan);
        std::fprintf(bench::results(), "products: %d\n", kProducts);
        print("canteen_first_paint_ms", canteenPaint);
        print("canteen_first_paint_floor_ms", canteenFloor);
        print("canteen_search_ms", canteenSearchMs);
        print("canteen_search_floor_ms", canteenScan);
        std::fprintf(bench::results(), "expenses: %d\n", kExpenses);
        print("expenses_first_paint_ms", expensesPaint);
        print("expenses_first_paint_floor_ms", expensesFloor);
        print("expenses_search_ms", expensesSearchMs);
        print("expenses_period_change_ms", periodMs);
        print("expenses_search_floor_ms", expensesScan);
        print("expenses_unchanged_reload_ms", reloadMs);
        print("expenses_unchanged_reload_ui_thread_ms", reloadUi);
        std::fprintf(bench::results(), "expenses_reload_scroll_kept: 1\n");
        // Each first paint is divided by its own floor: for example, 120 ms over a 40 ms floor
        // gives 3.00. The largest of the three is printed.
        const double ratio = std::max({membersPaint / floor, canteenPaint / canteenFloor, expensesPaint / expensesFloor});
        std::fprintf(bench::results(), "ratio: %.2f\n", ratio);
        // The tab goes before `expenses`, the holder it was built on, which is destroyed when the
        // try block ends.
        delete expenseTab;
    } catch (const std::exception &e) {
        // Any throw above ends the bench with exit code 1 and prints nothing to the results.
        std::fprintf(stderr, "bench-tabs failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
