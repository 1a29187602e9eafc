/*
 * Tests the overview dashboard in two classes. OverviewFigures checks the pure helpers (fmt, rs,
 * todayFormatted, computeFigures, sessionDuration, startDate) on hand-built GameModel lists, often
 * row by row through QtTest data tables. OverviewScreen shows OverviewTab in a fresh TabFixture
 * with the clock fixed at kNoon, then reads the texts of visible labels and looks for the "Sync
 * (n)" button. That is how it checks figures, table names, the narrow pull-to-refresh and the
 * synchronisation of pending tables and rules.
 */
#include "support/test_registry.h"

#include "dashboard_fixture.h"

#include "provider/dashboard_provider.h"
#include "provider/pricelist_provider.h"
#include "screens/dashboard/tabs/overview_tab/overview_tab.h"
#include "shared/widgets/pull_to_refresh.h"

#include <QAbstractButton>
#include <QLabel>

using namespace dk;
using namespace dk::test;
using namespace dk::overview;

namespace {

// Both the fixed clock in OverviewScreen and the `today` passed to computeFigures use this date.
const QDateTime kNoon(QDate(2025, 3, 7), QTime(12, 0), Qt::LocalTime);

QStringList labelTexts(const QWidget *root)
{
    QStringList out;
    // Visibility is judged against the window, so labels belonging to a hidden layout are left
    // out.
    for (const QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root->window())) out << l->text();
    return out;
}

// The visible sync button of the layout, by its text or its tooltip ("Sync (n)").
QAbstractButton *syncButton(const QWidget *root)
{
    // The first button whose text or tooltip starts with "Sync (" is returned. Null when there is
    // none, which the tests read as nothing pending.
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (b->text().startsWith("Sync (") || b->toolTip().startsWith("Sync (")) return b;
    return nullptr;
}

// Uses the tooltip when the button has no text, so the count can be read in either layout.
QString syncText(const QAbstractButton *b) { return b->text().isEmpty() ? b->toolTip() : b->text(); }

} // namespace

class OverviewFigures : public QObject
{
    Q_OBJECT

private slots:
    void fmtAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("millions") << 1234567.5 << "1,234,568";
        QTest::newRow("below a thousand") << 999.4 << "999";
        QTest::newRow("rounds up to a thousand, no comma") << 999.6 << "1000";
        QTest::newRow("negative") << -5.0 << "-5";
        QTest::newRow("negative thousands, no comma") << -1234.0 << "-1234";
        QTest::newRow("a thousand") << 1000.0 << "1,000";
        QTest::newRow("nothing") << 0.0 << "0";
    }
    void fmtAmounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(fmt(amount), text);
        // rs is expected to be fmt's text with "Rs. " in front, for every row.
        QCOMPARE(rs(amount), "Rs. " + text);
    }

    // The day is zero-padded, followed by the short month name and then the year after a comma.
    void todayIsDayMonthYear() { QCOMPARE(todayFormatted(QDate(2026, 3, 5)), "05 Mar, 2026"); }

    void todaysSalesCountEndsOnTheDay()
    {
        using G = GameModel;
        // todaySales must be 147: the 00:05 game (100, unpaid still counts) + the game ending
        // 00:30 today (40) + the ISO end (7) + the game without a price (0). Excluded are the
        // running game, the one that ended yesterday and the unreadable end.
        QList<G> games{
            storedGame(1, "2025-03-07 00:00:00", QString("2025-03-07 00:05:00"), 100, std::nullopt, "unpaid"),
            storedGame(1, "2025-03-07 10:00:00", std::nullopt, 999),                     // running
            storedGame(2, "2025-03-06 23:00:00", QString("2025-03-06 23:59:00"), 200),   // yesterday
            storedGame(2, "2025-03-06 23:30:00", QString("2025-03-07 00:30:00"), 40),    // across midnight
            storedGame(3, "2025-03-07 09:00:00", QString("07/03/2025 10:00"), 500),      // unreadable end
            storedGame(3, "2025-03-07 09:00:00", QString("2025-03-07T11:00:00.123"), 7), // ISO form
            storedGame(3, "2025-03-07 09:00:00", QString("2025-03-07 11:00:00"), std::nullopt),
        };
        QCOMPARE(computeFigures(games, kNoon.date()).todaySales, 147.0);
        // An empty list gives zero sales.
        QCOMPARE(computeFigures({}, kNoon.date()).todaySales, 0.0);
    }

    void recentAreTheFirstFive()
    {
        QList<GameModel> games;
        // Seven running games on tables 0 to 6: recent keeps the first five in list order, tables
        // 0 to 4.
        for (int i = 0; i < 7; ++i) games << storedGame(i, "2025-03-07 09:00:00", std::nullopt, std::nullopt);
        const Figures f = computeFigures(games, kNoon.date());
        QCOMPARE(f.recent.size(), 5);
        QCOMPARE(f.recent.first().tableId, 0);
        QCOMPARE(f.recent.last().tableId, 4);
    }

    // Equal earnings: the table whose newest game is newer first; a running-only table is
    // listed with nothing earned.
    void topTablesTiesAndRunningOnly()
    {
        QList<GameModel> games{
            storedGame(3, "2025-03-07 11:00:00", std::nullopt, std::nullopt), // running only
            storedGame(2, "2025-03-07 10:00:00", QString("2025-03-07 10:30:00"), 100),
            storedGame(1, "2025-03-07 09:00:00", QString("2025-03-07 09:30:00"), 60),
            storedGame(1, "2025-03-07 08:00:00", QString("2025-03-07 08:30:00"), 40),
        };
        Figures f = computeFigures(games, kNoon.date());
        QCOMPARE(f.top.size(), 3);
        // Tables 2 and 1 both earned 100 (table 1 as 60 + 40). Table 2 comes first because its
        // newest game, at 10:00, is later than table 1's 09:00.
        QCOMPARE(f.top[0].tableId, 2);
        QCOMPARE(f.top[1].tableId, 1);
        QCOMPARE(f.top[1].earnings, 100.0);
        QCOMPARE(f.top[2].tableId, 3);
        QCOMPARE(f.top[2].earnings, 0.0);
        // scale equals the highest earnings among the top tables, here 100.
        QCOMPARE(f.scale, 100.0);

        // Table 4 with 500 is added in front. The top list stays at three, so the running-only
        // table with 0 falls out.
        games.prepend(storedGame(4, "2025-03-07 11:30:00", QString("2025-03-07 11:40:00"), 500));
        f = computeFigures(games, kNoon.date());
        QCOMPARE(f.top.size(), 3);
        QCOMPARE(f.top[0].tableId, 4);
        QCOMPARE(f.top[2].tableId, 1); // the running-only table drops out
        // With no games, scale is 1.0 rather than 0.
        QCOMPARE(computeFigures({}, kNoon.date()).scale, 1.0);
    }

    void durations_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("text");
        // Durations are counted in whole minutes, with leftover seconds dropped: 59:59 gives 59m,
        // and 2 h 0 m 30 s gives "2h 0m". A running game or an unreadable start gives "0m".
        QTest::newRow("65 minutes") << "2025-03-07 09:00:00" << "2025-03-07 10:05:00" << "1h 5m";
        QTest::newRow("59:59") << "2025-03-07 09:00:00" << "2025-03-07 09:59:59" << "59m";
        QTest::newRow("two hours") << "2025-03-07 09:00:00" << "2025-03-07 11:00:30" << "2h 0m";
        QTest::newRow("running") << "2025-03-07 09:00:00" << "" << "0m";
        QTest::newRow("unreadable") << "9 o'clock" << "2025-03-07 10:00:00" << "0m";
    }
    void durations()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, text);
        // An empty end in the data row stands for a running game, so it becomes std::nullopt.
        const GameModel g = storedGame(1, start, end.isEmpty() ? std::nullopt : std::optional<QString>(end), 1);
        QCOMPARE(sessionDuration(g), text);
    }

    void startDates()
    {
        // The date part of a readable start is shown. An unreadable start and a start reset to
        // empty both give "N/A".
        QCOMPARE(startDate(storedGame(1, "2025-03-07 09:00:00", std::nullopt, 1)), "2025-03-07");
        QCOMPARE(startDate(storedGame(1, "soon", std::nullopt, 1)), "N/A");
        GameModel none = storedGame(1, "x", std::nullopt, 1);
        none.startTime.reset();
        QCOMPARE(startDate(none), "N/A");
    }
};

class OverviewScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TabFixture> f;

    OverviewTab *showTab(int width = 1400)
    {
        // The width chooses the layout. The tests use 1400 for the desktop layout and 900 or less
        // for the narrow one.
        auto *tab = f->show(new OverviewTab, width, 900);
        // Null after 10 s if the dashboard provider is still loading; the wait and refreshNow let
        // the tab show the loaded figures.
        if (!QTest::qWaitFor([this] { return !f->providers->dashboard().isLoading(); }, 10000)) return nullptr;
        QTest::qWait(50);
        tab->refreshNow();
        return tab;
    }

private slots:
    void init()
    {
        f = std::make_unique<TabFixture>();
        Clock::setFixed(kNoon);
    }
    void cleanup() { f.reset(); }

    void emptyClub()
    {
        OverviewTab *tab = showTab();
        const QStringList texts = labelTexts(tab);
        QVERIFY(texts.contains("Rs. 0"));
        QVERIFY(texts.contains("Last 0 games played"));
        QVERIFY(texts.contains("No sessions yet"));
        QVERIFY(texts.contains("No data yet"));
        // With no tables and no rules pending, two separate labels read "All synced", and no sync
        // button is shown.
        QCOMPARE(texts.count("All synced"), 2);
        QVERIFY(texts.contains("07 Mar, 2025"));
        QVERIFY(!syncButton(tab));
    }

    void figuresFromTheStore()
    {
        const TableModel t = f->addTable("Table Gold");
        f->store(storedGame(*t.id, "2025-03-07 09:00:00", QString("2025-03-07 10:05:00"), 1234.4));
        // Table 99 was never added, so this running game is shown on "Deleted table", with its raw
        // start text and "0m".
        f->store(storedGame(99, "2025-03-07 10:00:00", std::nullopt, std::nullopt));
        OverviewTab *tab = showTab();
        QTRY_VERIFY(labelTexts(tab).contains("Last 2 games played"));
        const QStringList texts = labelTexts(tab);
        // 1234.4 is rounded and grouped to "Rs. 1,234" as today's sales.
        QVERIFY(texts.contains("Rs. 1,234"));
        QVERIFY(texts.contains("Deleted table"));
        QVERIFY(texts.contains("Table Gold"));
        QVERIFY(texts.contains("1h 5m"));
        QVERIFY(texts.contains("0m"));
        QVERIFY(texts.contains("2025-03-07 10:00:00"));
    }

    // A game on a table not known here is on a "Deleted table" until the list brings the
    // table the back-end knows by that id.
    void aTableNotKnownHereIsNamedOnceListed()
    {
        // The game is on table -7. The test expects it to be named after the table whose server_id
        // is 7, once that table is loaded.
        f->store(storedGame(-7, "2025-03-07 09:00:00", QString("2025-03-07 10:05:00"), 100));
        OverviewTab *tab = showTab();
        QTRY_VERIFY(labelTexts(tab).contains("Deleted table"));
        // The table is written straight into the database as synced, so only loadTables brings it
        // to the tab.
        await(DatabaseHelper::instance().run([club = f->account.userId](QSqlDatabase &db) {
            sql::exec(db, "INSERT INTO tables (server_id, snooker_club_id, table_name, is_synced) VALUES (7, ?, 'Silver', 1)", {club});
        }));
        await(f->tables().loadTables());
        QTRY_VERIFY(labelTexts(tab).contains("Silver"));
        QVERIFY(!labelTexts(tab).contains("Deleted table"));
    }

    // The narrow column pulled down reloads the dashboard's lists (a spinner in place of the
    // cards meanwhile), not the games; the desktop layout has no pull.
    void narrowPullReloadsTablesNotGames()
    {
        f->store(storedGame(1, "2025-03-07 09:00:00", QString("2025-03-07 10:05:00"), 100));
        OverviewTab *tab = showTab(900);
        QTRY_VERIFY(labelTexts(tab).contains("Last 1 games played"));
        // A second game is stored after the first render. The label still saying 1 game after the
        // pull shows that the pull did not reload the games.
        f->store(storedGame(1, "2025-03-07 10:00:00", QString("2025-03-07 11:00:00"), 50));
        bool spinnerSeen = false;
        // While the dashboard reports loading, the tab is refreshed and checked for the spinner.
        // spinnerSeen is captured by reference and read after the pull ends.
        connect(&f->providers->dashboard(), &DashboardProvider::changed, tab, [&] {
            if (!f->providers->dashboard().isLoading()) return;
            tab->refreshNow();
            spinnerSeen |= tab->findChild<QWidget *>("loadingSpinner") != nullptr;
        });
        PullToRefresh *pull = tab->pullToRefresh();
        QVERIFY(pull);
        // A 200 px downward drag on the pull content starts the refresh at once, as the next check
        // requires.
        dragDown(pull->content(), 200);
        QVERIFY(pull->isRefreshing());
        QTRY_VERIFY(!pull->isRefreshing());
        QVERIFY(spinnerSeen);
        QTRY_VERIFY(!tab->findChild<QWidget *>("loadingSpinner"));
        QVERIFY(labelTexts(tab).contains("Last 1 games played"));
        QCOMPARE(f->games().games().size(), 1);

        // Widening to 1400 swaps in the OverviewDesktop layout, which has no PullToRefresh.
        f->window->resize(1400, 900);
        QTRY_VERIFY(tab->layoutWidget() && tab->layoutWidget()->objectName() == "OverviewDesktop");
        QVERIFY(!tab->pullToRefresh());
    }

    // Two unsynced tables and one unsynced rule: "Sync (3)"; after the synchronisation of
    // everything against the stand-in, no button.
    void syncCountsPendingTablesAndRules_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1400;
        QTest::newRow("narrow") << 900;
    }
    void syncCountsPendingTablesAndRules()
    {
        QFETCH(int, width);
        f->addTable("Table 1");
        f->addTable("Table 2");
        // Added while offline, the two tables and the rule are all unsynced, which makes three.
        QVERIFY(await(f->providers->pricelists().addPricelist(
            NewPricelist{.gameType = "Century", .cost = 10, .rateType = "per_minute"})));
        OverviewTab *tab = showTab(width);
        QAbstractButton *button = syncButton(tab);
        QVERIFY(button);
        QCOMPARE(syncText(button), "Sync (3)");
        // The desktop layout shows separate counts for tables and rules, while the narrow one
        // shows only the total.
        if (width >= 1200) {
            QVERIFY(labelTexts(tab).contains("Unsynced 2"));
            QVERIFY(labelTexts(tab).contains("1 unsynced"));
        } else {
            QVERIFY(labelTexts(tab).contains("3"));
        }

        f->online(true);
        QTest::mouseClick(button, Qt::LeftButton);
        // The first wait makes sure the click actually started syncing, so the second wait is not
        // satisfied at once.
        QTRY_VERIFY(f->providers->dashboard().isSyncing());
        QTRY_VERIFY_WITH_TIMEOUT(!f->providers->dashboard().isSyncing(), 20000);
        QTRY_VERIFY(!syncButton(tab));
        QCOMPARE(f->auth.standIn.get("/api/tables", f->account.token).list().size(), 2);
        QCOMPARE(f->providers->dashboard().totalUnsynced(), 0);
    }
};

// Both classes are registered separately, so each is run as its own QtTest object.
DK_REGISTER_TEST(OverviewFigures)
DK_REGISTER_TEST(OverviewScreen)
#include "tst_overview.moc"
