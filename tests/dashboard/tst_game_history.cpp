/*
 * Tests the game history tab at two levels. HistoryRows calls the row-building helpers directly
 * (groupByTicket, HistoryIndex, the time, date and amount formatters, getTicketGames), always
 * passing kNoon or its own "now" rather than reading a clock. HistoryScreen builds a real
 * GameHistoryTab over a fresh TabFixture with Clock fixed at kNoon. Each of its checks first waits
 * for the games holder to stop loading, then calls refreshNow. It then drives the search field,
 * drop-downs, pull-to-refresh, hover fade and ticket dialog through real input or signals and
 * reads back rows, totals and labels.
 */
#include "support/fit_checks.h"
#include "support/test_registry.h"

#include "dashboard_fixture.h"

#include "screens/dashboard/tabs/game_history_tab/game_history_tab.h"
#include "screens/dashboard/tabs/game_history_tab/history_paint.h"
#include "widgets/widget_test_support.h"
#include "shared/widgets/pull_to_refresh.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariantAnimation>

using namespace dk;
using namespace dk::test;
using namespace dk::game_history;

namespace {

// The "now" for every HistoryRows call and the fixed Clock in HistoryScreen; it is local time, so
// "Today" and "This Month" mean 7 March 2025 in the local zone.
const QDateTime kNoon(QDate(2025, 3, 7), QTime(12, 0), Qt::LocalTime);

// A game with a local id, as the holder lists it.
GameModel listed(qint64 id, qint64 table, const QString &start, const std::optional<QString> &end,
                 std::optional<double> price, std::optional<qint64> ticket = std::nullopt,
                 const QString &status = QStringLiteral("paid"))
{
    GameModel g = storedGame(table, start, end, price, ticket, status);
    // Every list below gives ids in falling order, so the first game of a list is its newest,
    // matching the holder's order.
    g.id = id;
    return g;
}

QStringList labelTexts(const QWidget *root)
{
    // findChildren searches recursively, so labels nested in any layout or card are collected;
    // tests match texts here without knowing which label holds a total or message.
    QStringList out;
    for (const QLabel *l : root->findChildren<QLabel *>()) out << l->text();
    return out;
}

} // namespace

// Pure logic checks: folding tickets into rows, table names and options, search and period
// filtering, and the text formatters, with no widgets involved.
class HistoryRows : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so no fixed time leaks into later tests.
    void cleanup() { Clock::reset(); }

    // Two games of one ticket: one row where the newer stands, prices summed (a missing one
    // adds 0), the earliest start, the latest end, unpaid when either is; the rest the newer's.
    void ticketFoldsIntoOneRow()
    {
        // Traced fold of ticket 77: price missing (0) + 300 = 300, start min(10:00, 08:00) =
        // 08:00, end max(10:30, 11:30) = 11:30, status unpaid because this game is; type, table 2
        // and server id 50 come from this newer game.
        GameModel newer = listed(5, 2, "2025-03-07 10:00:00", QString("2025-03-07 10:30:00"), std::nullopt, 77, "unpaid");
        newer.gameType = "Frame";
        newer.serverId = 50;
        const GameModel single = listed(4, 2, "2025-03-07 09:00:00", QString("2025-03-07 11:00:00"), 20);
        const GameModel older = listed(3, 1, "2025-03-07 08:00:00", QString("2025-03-07 11:30:00"), 300, 77);
        const GameModel last = listed(1, 1, "2025-03-07 09:00:00", QString("2025-03-07 11:00:00"), 20);
        // Four games give three rows: only the two ticket-77 games fold; single and last have no
        // ticket.
        const QList<GameModel> rows = groupByTicket({newer, single, older, last}, kNoon);
        QCOMPARE(rows.size(), 3);
        const GameModel &t = rows[0];
        // The folded row keeps the newer game's id 5 and sits at index 0, where that game stood in
        // the list.
        QCOMPARE(t.id, std::optional<qint64>(5));
        QCOMPARE(t.totalPrice, std::optional<double>(300));
        QCOMPARE(t.startTime, std::optional<QString>("2025-03-07 08:00:00"));
        QCOMPARE(t.endTime, std::optional<QString>("2025-03-07 11:30:00"));
        QCOMPARE(t.status, "unpaid");
        QCOMPARE(t.gameType, "Frame");
        QCOMPARE(t.tableId, 2);
        QCOMPARE(t.serverId, std::optional<qint64>(50));
        QCOMPARE(rows[1], single); // same table and times, no ticket: a row of its own
        QCOMPARE(rows[2], last);
    }

    void ticketStatusAndRunningEnd()
    {
        // Both paid: paid. The latest end belongs to a running game: the first game's end stays.
        const GameModel a = listed(2, 1, "2025-03-07 10:00:00", QString("2025-03-07 10:30:00"), 10, 9);
        const GameModel b = listed(1, 1, "2025-03-07 09:00:00", std::nullopt, 10, 9);
        // Both games share ticket 9, so the result has a single row.
        GameModel row = groupByTicket({a, b}, kNoon).first();
        QCOMPARE(row.status, "paid");
        QCOMPARE(row.endTime, a.endTime);
        QCOMPARE(row.startTime, b.startTime);
        // An unreadable start takes no part.
        const GameModel c = listed(1, 1, "yesterday", QString("2025-03-07 09:30:00"), 10, 9);
        row = groupByTicket({a, c}, kNoon).first();
        QCOMPARE(row.startTime, a.startTime);
    }

    void tableOptionsAndNames()
    {
        // Tables 7, 2 and 7: duplicates give one option, and a table with no TableModel name is
        // shown as "Table #" plus its id.
        HistoryIndex index;
        index.setGames({listed(3, 7, "2025-03-07 10:00:00", std::nullopt, 1), listed(2, 2, "2025-03-07 10:00:00", std::nullopt, 1),
                        listed(1, 7, "2025-03-07 10:00:00", std::nullopt, 1)},
                       kNoon);
        TableModel t;
        t.id = 2;
        t.tableName = "Gold";
        index.setTables({t});
        QCOMPARE(index.tableOptions(), QStringList({"All Tables", "Gold", "Table #7"}));
        // Row 0 is game 3 on table 7, which has no name.
        QCOMPARE(index.texts(0).tableName, "Table #7");
        t.tableName = "Silver";
        // Replacing only the tables, without setGames, is enough to relabel row 1 (game 2 on table
        // 2).
        index.setTables({t});
        QCOMPARE(index.texts(1).tableName, "Silver");
    }

    void search_data()
    {
        // Game a is dated 7 March with its default player mode; b is 1 December with mode
        // "Double"; both sit on table "Gold".
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        // Matching ignores case: "SINGLE" finds a only, as b's mode is Double.
        QTest::newRow("mode in capitals") << "SINGLE" << 1;
        // Matches both rows through a field they both take from storedGame.
        QTest::newRow("type") << "cent" << 2;
        QTest::newRow("start month") << "2025-03" << 1;
        // Table names are not among the searched fields, so "Gold" finds nothing.
        QTest::newRow("table names are not searched") << "Gold" << 0;
        // The filter does not trim, so surrounding blanks make the text match no row.
        QTest::newRow("blanks kept") << " single " << 0;
        QTest::newRow("nothing") << "" << 2;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        GameModel a = listed(2, 1, "2025-03-07 10:00:00", std::nullopt, 1);
        GameModel b = listed(1, 1, "2024-12-01 10:00:00", std::nullopt, 1);
        b.playerMode = "Double";
        HistoryIndex index;
        index.setGames({a, b}, kNoon);
        TableModel t;
        t.id = 1;
        t.tableName = "Gold";
        index.setTables({t});
        // filter returns the indices of the kept rows; only their count is checked here.
        QCOMPARE(int(index.filter(text, kAllTables, kAllTime, kNoon).size()), rows);
    }

    void periods_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("shown");
        // Expected names in list order; filter keeps the rows in the order the games were given.
        QTest::newRow("all") << kAllTime << QStringList{"6d23h", "7d1m", "yesterday", "missing", "unreadable", "today"};
        // The week runs back seven days from now: 6d23h is kept (2 March 13:00) but 7d1m (2 March
        // 11:59) is one minute too old.
        QTest::newRow("week") << kThisWeek << QStringList{"6d23h", "yesterday", "missing", "unreadable", "today"};
        // Today starts at local midnight: 23:59 the day before drops out, 00:00:01 stays.
        QTest::newRow("today") << kToday << QStringList{"missing", "unreadable", "today"};
        QTest::newRow("month") << kThisMonth << QStringList{"6d23h", "7d1m", "yesterday", "missing", "unreadable", "today"};
        // An unknown period name filters nothing, like All Time.
        QTest::newRow("unknown entry") << "Last Year" << QStringList{"6d23h", "7d1m", "yesterday", "missing", "unreadable", "today"};
    }
    void periods()
    {
        QFETCH(QString, period);
        QFETCH(QStringList, shown);
        // A later "now" than kNoon, 9 March at noon, so week, month and today cut differently.
        const QDateTime now(QDate(2025, 3, 9), QTime(12, 0), Qt::LocalTime);
        // Creation times mix the ISO form with milliseconds and the game-time form with a space;
        // "missing" and "unreadable" are kept in every period even though their start of 1 March
        // 10:00 lies outside both the week and today.
        const QList<std::pair<QString, std::optional<QString>>> created{
            {"6d23h", now.addSecs(-(6 * 86400 + 23 * 3600)).toString("yyyy-MM-ddTHH:mm:ss.zzz")},
            {"7d1m", now.addSecs(-(7 * 86400 + 60)).toString("yyyy-MM-ddTHH:mm:ss.zzz")},
            {"yesterday", QString("2025-03-08T23:59:00.000")},
            {"missing", std::nullopt},
            {"unreadable", QString("last tuesday")},
            {"today", QString("2025-03-09 00:00:01")},
        };
        QList<GameModel> games;
        qint64 id = 100;
        for (const auto &[name, at] : created) {
            // Falling ids and no ticket make each game its own row; the game type carries the case
            // name so the kept rows can be read back.
            GameModel g = listed(id--, 1, "2025-03-01 10:00:00", std::nullopt, 1);
            g.gameType = name;
            g.createdAt = at;
            games << g;
        }
        HistoryIndex index;
        index.setGames(games, now);
        QStringList got;
        // index.row(r).first is the position in games() of the row's game, giving back its name.
        for (int r : index.filter(QString(), kAllTables, period, now)) got << index.games()[index.row(r).first].gameType;
        QCOMPARE(got, shown);
    }

    void fmtTimeFallbacks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        // fmtTime gives a 12-hour clock without a leading zero: 00:05 is 12:05 AM, 12:00 is 12:00
        // PM, 21:07 is 9:07 PM.
        QTest::newRow("after midnight") << "2025-01-15 00:05:00" << "12:05 AM";
        QTest::newRow("noon") << "2025-01-15 12:00:00" << "12:00 PM";
        QTest::newRow("evening") << "2025-01-15 21:07:00" << "9:07 PM";
        // The ISO form with a fraction of a second parses as well.
        QTest::newRow("iso") << "2025-01-15T09:30:00.5" << "9:30 AM";
        // An unreadable value of ten characters comes back as given.
        QTest::newRow("unreadable, 10 long") << "2025-13-01" << "2025-13-01";
        // An unreadable value of nineteen characters shows its hour and minute slice.
        QTest::newRow("unreadable, 19 long") << "2025-01-15 25:61:00" << "25:61";
        QTest::newRow("missing") << "<none>" << "--";
    }
    void fmtTimeFallbacks()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QCOMPARE(fmtTime(stored == "<none>" ? std::nullopt : std::optional<QString>(stored)), text);
    }

    void fmtDateFallbacks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        // fmtDate prints day without zero, short month and year, from either stored form.
        QTest::newRow("iso") << "2025-03-05T10:00:00.000" << "5 Mar, 2025";
        QTest::newRow("game time") << "2025-12-25 10:00:00" << "25 Dec, 2025";
        // A sixteen-character unreadable value shows its first ten characters, the date part.
        QTest::newRow("unreadable, 16 long") << "2025-03-05 10:0x" << "2025-03-05";
        QTest::newRow("unreadable, short") << "March" << "March";
    }
    void fmtDateFallbacks()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QCOMPARE(fmtDate(stored), text);
    }

    void displayDateAndAmounts()
    {
        // 449.5 is chosen to show how pkr rounds half amounts.
        GameModel g = listed(1, 1, "2025-03-07 10:00:00", std::nullopt, 449.5);
        // An empty creation time makes getDisplayDate fall back to the start's date.
        g.createdAt = "";
        QCOMPARE(getDisplayDate(g), "7 Mar, 2025");
        g.startTime = "";
        // With both times empty it shows "--".
        QCOMPARE(getDisplayDate(g), "--");
        // Rounds to whole rupees, here 449.5 up to 450, and writes no thousands separators.
        QCOMPARE(pkr(449.5), "PKR 450");
        QCOMPARE(pkr(1234567.0), "PKR 1234567");
        QCOMPARE(pkr(std::nullopt), "PKR 0");
    }

    // A ticket is matched by its first game's table only.
    void ticketMatchedByItsFirstTable()
    {
        HistoryIndex index;
        // Games 3 and 2 share ticket 8 on tables 1 and 2; game 1 has no ticket. The ticket row
        // keeps the newest game's table, 1.
        index.setGames({listed(3, 1, "2025-03-07 10:00:00", QString("2025-03-07 10:30:00"), 10, 8),
                        listed(2, 2, "2025-03-07 09:00:00", QString("2025-03-07 09:30:00"), 10, 8),
                        listed(1, 1, "2025-03-07 08:00:00", QString("2025-03-07 08:30:00"), 10)},
                       kNoon);
        // Options come from the games, so table 2 is offered though no row carries it.
        QCOMPARE(index.tableOptions(), QStringList({"All Tables", "Table #1", "Table #2"}));
        QCOMPARE(int(index.filter(QString(), "Table #2", kAllTime, kNoon).size()), 0);
        const auto rows = index.filter(QString(), "Table #1", kAllTime, kNoon);
        QCOMPARE(int(rows.size()), 2);
        // Ticket 8 (10 + 10) plus game 1 (10) is 30.
        QCOMPARE(index.total(rows), 30.0);
        // The ticket row spans 09:00 to 10:30 across both its games, so its duration is 1h 30m.
        QCOMPARE(index.texts(0).timeSpan, "9:00 AM - 10:30 AM");
        QCOMPARE(index.texts(0).duration, "1h 30m");
    }

    void ticketGamesInListOrder()
    {
        const QList<GameModel> games{listed(3, 1, "2025-03-07 10:00:00", std::nullopt, 1, 8),
                                     listed(2, 2, "2025-03-07 10:00:00", std::nullopt, 1),
                                     listed(1, 3, "2025-03-07 10:00:00", std::nullopt, 1, 8)};
        // Games of the same ticket come back in list order whatever their tables; a game with no
        // ticket comes back alone.
        QCOMPARE(getTicketGames(games[0], games), QList<GameModel>({games[0], games[2]}));
        QCOMPARE(getTicketGames(games[1], games), QList<GameModel>({games[1]}));
    }
};

// Widget tests: each builds a GameHistoryTab over data put in a TabFixture's store, then checks
// what the user would see and do.
class HistoryScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TabFixture> f;

    // Shows a new tab and waits up to ten seconds for the holder to finish loading; returns
    // nullptr on timeout so callers can QVERIFY it. The short wait lets queued events settle
    // before refreshNow rebuilds the rows.
    GameHistoryTab *showTab(int width = 1400)
    {
        auto *tab = f->show(new GameHistoryTab, width, 900);
        if (!QTest::qWaitFor([this] { return !f->games().isLoading(); }, 10000)) return nullptr;
        QTest::qWait(20);
        tab->refreshNow();
        return tab;
    }

private slots:
    void init()
    {
        // A new fixture per test keeps games and tables from one test out of the next.
        f = std::make_unique<TabFixture>();
        // Fixes the clock so period filters see 7 March 2025, the date of the stored games.
        Clock::setFixed(kNoon);
    }
    void cleanup() { f.reset(); }

    // A long game type is painted elided in its row, whole in the row's tooltip; the row's
    // buttons stay inside the list, desktop and narrow.
    void longNamesGiveWay_data() { addLongNameRows({QSize(1400, 900), QSize(800, 600)}); }
    void longNamesGiveWay()
    {
        const auto [name, window] = fetchLongNameRow();
        // A large amount of 99999 widens the price column alongside the long name.
        GameModel g = storedGame(1, "2025-03-07 09:00:00", QString("2025-03-07 10:00:00"), 99999);
        g.gameType = name;
        f->store(g);
        GameHistoryTab *tab = showTab(window.width());
        QVERIFY(tab);
        QTRY_COMPARE(tab->model().rowCount(), 1);
        QAbstractItemView *view = tab->rowsView();
        const QRect cell = view->visualRect(tab->model().index(0, HistoryModel::TableType));
        // The row's tooltip ends with the full name on its own line.
        QVERIFY(toolTipAt(view, cell.center()).endsWith(QLatin1Char('\n') + name));
        // Both action buttons of row 0 must lie inside the viewport, not pushed out by the name.
        if (tab->isDesktopLayout()) // (the narrow cards have no buttons)
            for (int which : {0, 1}) QVERIFY(view->viewport()->rect().contains(tab->actionRect(0, which)));
    }

    // The column titles stand over the rows' columns with and without the table's scroll bar
    // (the first and last columns carry the rows' side padding).
    void titlesOverValues_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("games");
        // 3 games fit in each window while 30 overflow it, so each size is checked both without
        // and with the vertical scroll bar.
        for (const QSize size : {QSize(1440, 900), QSize(1366, 768)})
            for (const int games : {3, 30})
                QTest::addRow("%dx%d, %d games", size.width(), size.height(), games) << size << games;
    }
    void titlesOverValues()
    {
        QFETCH(QSize, window);
        QFETCH(int, games);
        for (int i = 0; i < games; ++i)
            f->store(storedGame(1, "2025-03-07 09:00:00", QString("2025-03-07 10:00:00"), 100 + i));
        auto *tab = f->show(new GameHistoryTab, window.width(), window.height());
        QVERIFY(QTest::qWaitFor([this] { return !f->games().isLoading(); }, 10000));
        tab->refreshNow();
        QTRY_COMPARE(tab->model().rowCount(), games);
        QAbstractItemView *view = tab->rowsView();
        auto *titles = tab->findChild<ColumnHeadings *>(QStringLiteral("columnTitles"));
        QVERIFY(titles);
        // The scroll bar shows only when the rows, kRowHeight each, are taller than the viewport.
        QCOMPARE(view->verticalScrollBar()->isVisible(), games * kRowHeight > view->viewport()->height());
        // Headings exclude the rows' side padding, so the first and last cells are trimmed by it
        // before comparing.
        const int padding = titles->scheme().padding();
        const QList<QLabel *> headings = titles->headings();
        for (int c = 0; c < headings.size(); ++c) {
            QRect cell = view->visualRect(tab->model().index(0, c));
            if (c == 0) cell.setLeft(cell.left() + padding);
            if (c == headings.size() - 1) cell.setRight(cell.right() - padding);
            // The heading's geometry is mapped into the viewport's coordinates so it can be
            // compared with visualRect.
            const QRect heading = inViewport(headings[c], view);
            QVERIFY2(heading.left() == cell.left() && heading.width() == cell.width(),
                     qPrintable(QStringLiteral("column %1: title x %2 w %3, cells x %4 w %5")
                                    .arg(c)
                                    .arg(heading.left())
                                    .arg(heading.width())
                                    .arg(cell.left())
                                    .arg(cell.width())));
        }
    }

    void emptyHistory_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1400;
        QTest::newRow("narrow") << 900;
    }
    void emptyHistory()
    {
        QFETCH(int, width);
        GameHistoryTab *tab = showTab(width);
        QVERIFY(tab);
        // The desktop layout is used from a width of 1200 up; 900 gets the narrow layout.
        QCOMPARE(tab->isDesktopLayout(), width >= 1200);
        const QStringList texts = labelTexts(tab);
        QVERIFY(texts.contains("No sessions found"));
        // The total label reads "TOTAL: PKR 0" on desktop and just "PKR 0" on the narrow layout.
        QVERIFY(texts.contains(width >= 1200 ? "TOTAL: PKR 0" : "PKR 0"));
        // With no games only the "All Tables" option remains.
        QCOMPARE(tab->tableOptions(), QStringList({"All Tables"}));
    }

    // Typing searches with the blanks, Enter and SEARCH without them; the field keeps its text.
    void searchFieldAndButton()
    {
        f->store(storedGame(1, "2025-03-07 09:00:00", QString("2025-03-07 10:00:00"), 100));
        GameModel d = storedGame(1, "2025-03-07 10:00:00", QString("2025-03-07 11:00:00"), 50);
        d.playerMode = "Double";
        f->store(d);
        GameHistoryTab *tab = showTab();
        QTRY_COMPARE(tab->model().rowCount(), 2);
        // 100 + 50 from the two stored games.
        QCOMPARE(tab->total(), 150.0);
        // Typed text is used as it stands, blanks included, so no row matches yet.
        QTest::keyClicks(tab->searchField(), " double ");
        QCOMPARE(tab->searchText(), " double ");
        QCOMPARE(tab->model().rowCount(), 0);
        // Enter trims the text; "double" then matches the mode "Double" regardless of case.
        QTest::keyClick(tab->searchField(), Qt::Key_Return);
        QCOMPARE(tab->searchText(), "double");
        QCOMPARE(tab->searchField()->text(), " double ");
        QCOMPARE(tab->model().rowCount(), 1);
        QCOMPARE(tab->total(), 50.0);
        QVERIFY(labelTexts(tab).contains("TOTAL: PKR 50"));
        // Typing again puts back the untrimmed field text.
        QTest::keyClick(tab->searchField(), Qt::Key_Backspace);
        QCOMPARE(tab->searchText(), " double");
        // The SEARCH button trims in the same way as Enter.
        QTest::mouseClick(tab->searchButton(), Qt::LeftButton);
        QCOMPARE(tab->searchText(), "double");
    }

    // The chosen table falls back to "All Tables" once its last game is gone.
    void chosenTableFallsBack()
    {
        const TableModel gold = f->addTable("Gold");
        const qint64 only = f->store(storedGame(*gold.id, "2025-03-07 09:00:00", QString("2025-03-07 10:00:00"), 100));
        f->store(storedGame(99, "2025-03-07 10:00:00", QString("2025-03-07 11:00:00"), 50));
        GameHistoryTab *tab = showTab();
        QTRY_COMPARE(tab->tableOptions(), QStringList({"All Tables", "Gold", "Table #99"}));
        QComboBox *tables = tab->tableDropdown();
        tables->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, so the signal a user pick would send is
        // emitted by hand.
        emit tables->activated(1);
        QCOMPARE(tab->selectedTable(), "Gold");
        QCOMPARE(tab->model().rowCount(), 1);
        GameModel gone;
        gone.id = only;
        // Deleting the Gold game leaves Gold without games, so its option disappears.
        await(f->games().deleteLocalOnly(gone));
        QTRY_COMPARE(tab->selectedTable(), "All Tables");
        // The remaining game on table 99 shows once the filter is back to all tables.
        QCOMPARE(tab->model().rowCount(), 1);
        QCOMPARE(tables->currentText(), "All Tables");
    }

    // A rename relabels the rows; the chosen name no longer exists, so all rows show.
    void renameRelabels()
    {
        const TableModel gold = f->addTable("Gold");
        f->store(storedGame(*gold.id, "2025-03-07 09:00:00", QString("2025-03-07 10:00:00"), 100));
        f->store(storedGame(99, "2025-03-07 10:00:00", QString("2025-03-07 11:00:00"), 50));
        GameHistoryTab *tab = showTab();
        QTRY_COMPARE(tab->model().rowCount(), 2);
        // Index 1 is "Gold" in the options "All Tables", "Gold", "Table #99".
        emit tab->tableDropdown()->activated(1);
        QCOMPARE(tab->model().rowCount(), 1);
        TableModel renamed = gold;
        renamed.tableName = "Platinum";
        QVERIFY(await(f->tables().editTable(renamed)));
        // The chosen "Gold" no longer exists after the rename, so the filter drops back to all
        // tables.
        QTRY_COMPARE(tab->selectedTable(), "All Tables");
        QCOMPARE(tab->model().rowCount(), 2);
        // Row 1 is the Gold game, stored first and started earlier; it now reads "Platinum".
        QCOMPARE(tab->model().data(tab->model().index(1, HistoryModel::TableType), Qt::DisplayRole).toString(), "Platinum");
        QCOMPARE(tab->tableOptions(), QStringList({"All Tables", "Platinum", "Table #99"}));
    }

    // A game pulled on a table not known here (kept under the negative of the back-end's
    // id) is named "Table #" and the back-end's id in its row, the table filter and the
    // details, and under the table's own name once the list brings it.
    void aTableNotKnownHereShowsTheBackEndsId()
    {
        f->addTable("Gold");
        // The table id -7 stands for back-end table 7 with no local record.
        const qint64 id = f->store(storedGame(-7, "2025-03-07 10:00:00", QString("2025-03-07 11:00:00"), 50));
        GameHistoryTab *tab = showTab();
        // "Gold" has no games, so it is not offered; only the table that has one is.
        QTRY_COMPARE(tab->tableOptions(), QStringList({"All Tables", "Table #7"}));
        auto rowTable = [tab] { return tab->model().data(tab->model().index(0, HistoryModel::TableType), Qt::DisplayRole).toString(); };
        QCOMPARE(rowTable(), "Table #7");
        emit tab->tableDropdown()->activated(1);
        QCOMPARE(tab->selectedTable(), "Table #7");
        QCOMPARE(tab->model().rowCount(), 1);
        // Button 0 of row 0 opens the details dialog.
        QTest::mouseClick(tab->rowsView()->viewport(), Qt::LeftButton, {}, tab->actionRect(0, 0).center());
        QTRY_VERIFY(f->dialog());
        QCOMPARE(f->dialog()->content()->findChild<QLabel *>("gameTable")->text(), "Table #7");
        // A click at the dialog's corner, outside its content, closes it.
        QTest::mouseClick(f->dialog(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!f->dialog());

        // Inserts the local record of back-end table 7 straight into the database, then reloads
        // tables so the tab learns the name.
        await(DatabaseHelper::instance().run([club = f->account.userId](QSqlDatabase &db) {
            sql::exec(db, "INSERT INTO tables (server_id, snooker_club_id, table_name, is_synced) VALUES (7, ?, 'Silver', 1)", {club});
        }));
        await(f->tables().loadTables());
        QTRY_COMPARE(tab->tableOptions(), QStringList({"All Tables", "Silver"}));
        QCOMPARE(rowTable(), "Silver");
        // The stored game's id is not needed after storing.
        Q_UNUSED(id);
    }

    void periodDropdown()
    {
        // A February game, outside "This Month" on 7 March.
        GameModel old = storedGame(1, "2025-02-01 09:00:00", QString("2025-02-01 10:00:00"), 100);
        f->store(old);
        f->store(storedGame(1, "2025-03-07 09:00:00", QString("2025-03-07 10:00:00"), 50));
        GameHistoryTab *tab = showTab();
        QTRY_COMPARE(tab->model().rowCount(), 2);
        QComboBox *periods = tab->periodDropdown();
        // The period drop-down has four entries; entry 3 is "This Month".
        QCOMPARE(periods->count(), 4);
        emit periods->activated(3);
        QCOMPARE(tab->selectedPeriod(), "This Month");
        QCOMPARE(tab->model().rowCount(), 1);
        QCOMPARE(tab->total(), 50.0);
    }

    // Every way back to "All", on both layouts, shows every row and the whole total again.
    void backToAllShowsEveryRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("byTable"); // else by period
        QTest::newRow("desktop, Gold then All Tables") << 1400 << true;
        QTest::newRow("desktop, Today then All Time") << 1400 << false;
        QTest::newRow("narrow, Gold then All Tables") << 900 << true;
        QTest::newRow("narrow, Today then All Time") << 900 << false;
    }
    void backToAllShowsEveryRow()
    {
        QFETCH(int, width);
        QFETCH(bool, byTable);
        const TableModel gold = f->addTable("Gold");
        f->store(storedGame(*gold.id, "2025-03-07 09:00:00", QString("2025-03-07 10:00:00"), 100));
        // The table-99 game is dated 1 March, so "Today" drops it while "This Month" would not.
        f->store(storedGame(99, "2025-03-01 10:00:00", QString("2025-03-01 11:00:00"), 50));
        GameHistoryTab *tab = showTab(width);
        QVERIFY(tab);
        QTRY_COMPARE(tab->model().rowCount(), 2);
        // The total label's prefix differs by layout, as in emptyHistory.
        const QString totalPrefix = width >= 1200 ? "TOTAL: PKR " : "PKR ";
        QVERIFY(labelTexts(tab).contains(totalPrefix + "150"));
        // The second entry of either drop-down ("Gold", "Today") keeps the game of 100 only.
        QComboBox *drop = byTable ? tab->tableDropdown() : tab->periodDropdown();
        drop->setFocus();
        // Key navigation on a focused combo box both moves its entry and emits activated, as a
        // user's pick does.
        QTest::keyClick(drop, Qt::Key_Down);
        QCOMPARE(byTable ? tab->selectedTable() : tab->selectedPeriod(), byTable ? "Gold" : "Today");
        QCOMPARE(tab->model().rowCount(), 1);
        QCOMPARE(tab->total(), 100.0);
        QVERIFY(labelTexts(tab).contains(totalPrefix + "100"));
        QTest::keyClick(drop, Qt::Key_Up);
        QCOMPARE(byTable ? tab->selectedTable() : tab->selectedPeriod(), byTable ? kAllTables : kAllTime);
        QCOMPARE(tab->model().rowCount(), 2);
        QCOMPARE(tab->total(), 150.0);
        QVERIFY(labelTexts(tab).contains(totalPrefix + "150"));
    }

    // Pulling the rows down past their top reloads the games from the store, on both layouts.
    void pullReloadsTheGames_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1400;
        QTest::newRow("narrow") << 900;
    }
    void pullReloadsTheGames()
    {
        QFETCH(int, width);
        f->store(storedGame(1, "2025-03-07 09:00:00", QString("2025-03-07 10:00:00"), 100));
        GameHistoryTab *tab = showTab(width);
        QTRY_COMPARE(tab->model().rowCount(), 1);
        // Written behind the holder's back (another window's monitoring screen).
        f->store(storedGame(1, "2025-03-07 10:00:00", QString("2025-03-07 11:00:00"), 50));
        QTest::qWait(30);
        // After a short wait the tab still shows one row, so the later count of two can only come
        // from the pull.
        QCOMPARE(tab->model().rowCount(), 1);
        PullToRefresh *pull = tab->pullToRefresh();
        QVERIFY(pull);
        QSignalSpy refreshing(pull, &PullToRefresh::refreshingChanged);
        // A drag of 200 pixels down on the viewport starts the refresh.
        dragDown(tab->rowsView()->viewport(), 200);
        QVERIFY(!refreshing.isEmpty());
        // The first change reported is into refreshing.
        QCOMPARE(refreshing.first().first().toBool(), true);
        QTRY_VERIFY(!pull->isRefreshing());
        QTRY_COMPARE(tab->model().rowCount(), 2);
        QCOMPARE(tab->total(), 150.0);
    }

    // The row under the mouse fades to light grey over 120 ms, and back to white over 120 ms
    // when the mouse moves on to the next row or out of the list.
    void hoverFadesInAndOut()
    {
        for (int i = 0; i < 3; ++i)
            f->store(storedGame(1, "2025-03-07 09:00:00", QString("2025-03-07 10:00:00"), 100 + i));
        GameHistoryTab *tab = showTab();
        QVERIFY(tab);
        QTRY_COMPARE(tab->model().rowCount(), 3);
        QAbstractItemView *view = tab->rowsView();
        auto *fade = view->findChild<QVariantAnimation *>(QStringLiteral("rowHoverFade"));
        QVERIFY(fade);
        // The red of the row's left edge: 255 white, 241 light grey.
        const auto red = [&](int row) {
            const QRect cell = view->visualRect(tab->model().index(row, 0));
            return view->viewport()->grab().toImage().pixelColor(cell.left() + 4, cell.center().y()).red();
        };
        // Pausing stops the animation timer, so the fade sits exactly at 60 of its 120 ms,
        // halfway, while the rows are grabbed.
        const auto midway = [&] {
            fade->pause();
            fade->setCurrentTime(60);
        };
        // Halfway between 241 and 255 is 248, so a mid-fade level must lie strictly between 244
        // and 252.
        const auto over = [](int level) { return level > 244 && level < 252; };
        QTest::mouseMove(view->viewport(), view->visualRect(tab->model().index(0, 2)).center());
        // Waits until the fade-in on row 0 finishes.
        QTRY_COMPARE(red(0), 241);
        QTest::mouseMove(view->viewport(), view->visualRect(tab->model().index(1, 2)).center());
        midway();
        // One fade drives both rows: row 0 halfway out and row 1 halfway in.
        QVERIFY2(over(red(0)) && over(red(1)), qPrintable(QStringLiteral("%1 %2").arg(red(0)).arg(red(1))));
        fade->setCurrentTime(120);
        QCOMPARE(red(0), 255);
        QCOMPARE(red(1), 241);
        QEvent leave(QEvent::Leave);
        // A Leave event sent straight to the view stands in for the mouse leaving the list.
        QCoreApplication::sendEvent(view, &leave);
        midway();
        QVERIFY2(over(red(1)), qPrintable(QString::number(red(1))));
        fade->setCurrentTime(120);
        QCOMPARE(red(1), 255);
        // Row 2 was never hovered and stays white.
        QCOMPARE(red(2), 255);
    }

    // The eye of a ticket row: every game of the ticket, newest first, canteen lines and the sum.
    void ticketDetails()
    {
        const TableModel gold = f->addTable("Gold");
        // Two games of ticket 42 on different tables, each with one canteen line.
        GameModel first = storedGame(*gold.id, "2025-03-07 08:00:00", QString("2025-03-07 09:05:00"), 300, 42);
        first.productsRaw = R"([{"product_id":1,"name":"Chips","quantity":1,"unit_cost":50,"total_cost":50}])";
        f->store(first);
        GameModel second = storedGame(77, "2025-03-07 09:10:00", QString("2025-03-07 21:15:00"), 250, 42, "unpaid");
        second.productsRaw = R"([{"product_id":2,"name":"Cola","quantity":3,"unit_cost":50,"total_cost":150}])";
        f->store(second);
        GameHistoryTab *tab = showTab();
        QTRY_COMPARE(tab->model().rowCount(), 1);
        // The ticket total is the two game prices, 300 + 250, with the canteen lines not added on
        // top.
        QCOMPARE(tab->total(), 550.0);
        QAbstractItemView *view = tab->rowsView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, tab->actionRect(0, 0).center());
        QTRY_VERIFY(f->dialog());
        QWidget *dialog = f->dialog()->content();
        QCOMPARE(dialog->objectName(), "TicketDetailsDialog");
        const QStringList texts = labelTexts(dialog);
        QCOMPARE(dialog->findChildren<QWidget *>("ticketGame").size(), 2);
        QCOMPARE(dialog->findChild<QLabel *>("detailsTotal")->text(), "PKR 550");
        QStringList tables;
        for (QLabel *l : dialog->findChildren<QLabel *>("gameTable")) tables << l->text();
        // Newest game first: the 09:10 game on table 77, then the 08:00 game on Gold.
        QCOMPARE(tables, QStringList({"Table #77", "Gold"}));
        // A quantity of 1 shows no count; 3 shows as "×3".
        QVERIFY(texts.contains(QString::fromUtf8("•  Chips")));
        QVERIFY(texts.contains(QString::fromUtf8("•  Cola  ×3")));
        // 09:10 to 21:15 is written 9:10 AM → 9:15 PM and lasts 12h 5m.
        QVERIFY(texts.contains(QString::fromUtf8("9:10 AM → 9:15 PM")));
        QVERIFY(texts.contains("12h 5m"));
        QVERIFY(texts.contains("PAID"));
        QVERIFY(texts.contains("UNPAID"));
        // A tap outside closes it.
        QTest::mouseClick(f->dialog(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!f->dialog());
    }
};

// Registers both classes with the shared test runner; the moc include supplies their Q_OBJECT
// code.
DK_REGISTER_TEST(HistoryRows)
DK_REGISTER_TEST(HistoryScreen)
#include "tst_game_history.moc"
