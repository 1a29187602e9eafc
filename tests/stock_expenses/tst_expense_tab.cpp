// The Expense Tracker tab, its dialogs and its date field, driven through their widgets.
#include "support/local_zone.h"
#include "support/paste.h"
#include "support/test_registry.h"
#include "tabs_fixture.h"

#include "core/validators/pasted_amount.h"
#include "provider/expense_provider.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/inventory_header.h"
#include "screens/dashboard/tabs/expense_tracker_tab/date_picker_field.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dialogs.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_tracker_tab.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/calendar_picker.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/sync_button.h"

#include <QCalendarWidget>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

using namespace dk;
using namespace dk::expenses;
using test::await;

// Each test builds a fresh provider in init and drives the tab, its dialogs and its date field
// through the shared fixture. It checks results in three places: the tab's model rows, the
// provider's list and the rows stored in the local "expenses" table. Many tests fix the clock with
// Clock::setFixed, so periods and default dates are judged at a known moment.
class ExpenseTabTest : public QObject
{
    Q_OBJECT

    test::TabsFixture f;
    // Created in init and destroyed in cleanup, so each test starts with an empty store. Every tab
    // is built on a reference to it, so it must outlive any tab.
    std::unique_ptr<ExpenseProvider> holder;

    // Shows a tab at the given width and waits for its first load to finish. If the load never
    // ends, it returns nullptr, which callers catch with QVERIFY(tab). The 10 ms wait lets queued
    // events settle before the test looks at the widgets. The default of 1400 px gives the desktop
    // layout with table, headings and sync button. Tests pass 900 for the narrow card layout.
    ExpenseTrackerTab *openTab(int width = 1400)
    {
        auto *tab = f.show(new ExpenseTrackerTab(*holder), width);
        if (tab && !QTest::qWaitFor([&] { return !holder->isLoading(); })) return nullptr;
        QTest::qWait(10);
        return tab;
    }

    // Stores an expense directly through the provider, with no dialog involved. If the store
    // fails, qFatal ends the whole run rather than letting the test go on with data it assumed was
    // there.
    ExpenseModel addExpense(const QString &name, double cost, const QString &date)
    {
        const auto stored = await(holder->addExpense({.name = name, .cost = cost, .date = date}));
        if (!stored) qFatal("the expense was not stored");
        return *stored;
    }

    // Refreshes first so the model reflects the current period and search before its row names are
    // read. Callers compare these names rather than dates, and listedByPeriod names each expense
    // by its date for that reason.
    static QStringList shown(ExpenseTrackerTab *tab)
    {
        tab->refresh();
        QStringList out;
        for (const ExpenseModel &e : tab->model()->rows()) out << e.name;
        return out;
    }

    // The menu row is found by the period's position in expenses::periods(), so the name must
    // match an entry exactly. An unknown name gives index -1 and fails the QVERIFY. That only
    // returns from this helper, but it marks the test as failed.
    static void pickPeriod(ExpenseTrackerTab *tab, const QString &period)
    {
        AppDropdown<QString> *drop = tab->header()->periodField();
        drop->open();
        QWidget *row = drop->menuRow(int(expenses::periods().indexOf(period)));
        QVERIFY(row);
        test::TabsFixture::click(row);
    }

    // Submitting, unlike typing, is what applies the search, as searchAndTotal checks.
    static void submitSearch(ExpenseTrackerTab *tab, const QString &text)
    {
        test::TabsFixture::submit(tab->header()->searchBox()->lineEdit(), text);
    }

    // Reads the stored row with this id straight from the local "expenses" table. This shows what
    // was actually written, not what the provider holds in memory.
    QVariantMap row(qint64 id) const { return test::localRow(QStringLiteral("expenses"), id); }

private slots:
    // Runs before each test function and before each data row. The fixture starts first so the
    // provider is created against its environment.
    void init()
    {
        f.start();
        holder = std::make_unique<ExpenseProvider>();
    }
    // Waits for any load still running, then tears down in reverse order. The window and its tab
    // go before the provider they reference, and the provider goes before the fixture it was
    // created under.
    void cleanup()
    {
        QVERIFY(QTest::qWaitFor([&] { return !holder->isLoading(); }));
        f.window.reset();
        holder.reset();
        f.stop();
    }

    // Which dates each period lists, judged at a given moment.
    void listedByPeriod_data()
    {
        // Each row gives the moment "now" is fixed to, the period picked, and the exact set of
        // dates expected to be listed.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("listed");
        // Monday 10 March 2025, so this week runs from 10 March. The month is March.
        const QDateTime monday(QDate(2025, 3, 10), QTime(9, 30));
        // Sunday 16 March late in the evening, still in the same week as Monday 10 March, so both
        // rows expect the same list.
        const QDateTime sunday(QDate(2025, 3, 16), QTime(23, 0));
        // 1 April 2025: yesterday is 31 March, in the previous month, so This Month lists only 1
        // April.
        const QDateTime firstOfMonth(QDate(2025, 4, 1), QTime(8, 0));
        // This Week has no end: next Monday and the later weeks are listed too.
        const QStringList fromMonday{"2025-03-10", "2025-03-12", "2025-03-16", "2025-03-17", "2025-03-31", "2025-04-01"};
        QTest::newRow("Monday, this week and later") << monday << "This Week" << fromMonday;
        QTest::newRow("Sunday 23:00, this week and later") << sunday << "This Week" << fromMonday;
        QTest::newRow("Monday, today") << monday << "Today" << QStringList{"2025-03-10"};
        // Both the midnight and the 23:00 entry of Sunday 9 March count as yesterday. The time of
        // day does not move an entry out of its day.
        QTest::newRow("Monday, yesterday (last Sunday, both)") << monday << "Yesterday"
                                                               << QStringList{"2025-03-09", "2025-03-09T23:00:00"};
        QTest::newRow("Monday, this month") << monday << "This Month"
                                            << QStringList{"2025-03-09", "2025-03-09T23:00:00", "2025-03-10", "2025-03-12",
                                                           "2025-03-16", "2025-03-17", "2025-03-01", "2025-03-31"};
        QTest::newRow("first of the month, yesterday") << firstOfMonth << "Yesterday" << QStringList{"2025-03-31"};
        QTest::newRow("first of the month, this month") << firstOfMonth << "This Month" << QStringList{"2025-04-01"};
        // Only All Time lists "05/01/2025", a date that does not read as ISO. Every other period
        // drops it, as the other rows show.
        QTest::newRow("all time keeps the unreadable date")
            << monday << "All Time"
            << QStringList{"2025-03-09", "2025-03-09T23:00:00", "2025-03-10", "2025-03-12", "2025-03-16", "2025-03-17",
                           "2025-02-28", "2025-03-01", "2025-03-31", "2025-04-01", "05/01/2025"};
    }
    void listedByPeriod()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, period);
        QFETCH(QStringList, listed);
        // Fixed before any expense is added or the tab opens, so every period filter is judged at
        // this moment.
        Clock::setFixed(now);
        // Named by their dates: last Sunday (midnight and 23:00), this week, next Monday, the
        // month's edges, and a date that does not read as one.
        const QStringList dates{"2025-03-09", "2025-03-09T23:00:00", "2025-03-10", "2025-03-12",
                                "2025-03-16", "2025-03-17", "2025-02-28", "2025-03-01",
                                "2025-03-31", "2025-04-01", "05/01/2025"};
        for (const QString &d : dates) addExpense(d, 10, d);
        auto *tab = openTab();
        QVERIFY(tab);
        pickPeriod(tab, period);
        QCOMPARE(tab->period(), period);
        // Both lists are sorted before comparing, so only membership counts, not display order.
        QStringList got = shown(tab);
        got.sort();
        listed.sort();
        QCOMPARE(got, listed);
        // Every expense costs 10, so the badge is ten times the number listed. For example, Today
        // on Monday lists one entry and shows "TOTAL: PKR 10.00"; All Time lists 11 and shows
        // "TOTAL: PKR 110.00".
        QCOMPARE(tab->table()->totalBadgeText(), "TOTAL: PKR " + QString::number(10 * listed.size()) + ".00");
    }

    // Dates as a back-end may write them (a zone, an offset, fractional seconds, a date
    // alone, or no date), on a computer five hours ahead of UTC on Wednesday 12 March 2025 at
    // 10:00: read as the local time of their instant, shown as that day, listed under its
    // periods, and the edit dialog opens on it.
    void datesOfEveryForm_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("display");
        // For the unreadable date, the picker falls back to today, Wednesday 12 March.
        QTest::addColumn<QDate>("day"); // where the edit dialog's picker opens
        QTest::addColumn<QStringList>("listed");
        const QStringList today{"All Time", "Today", "This Week", "This Month"};
        const QStringList yesterday{"All Time", "Yesterday", "This Week", "This Month"};
        const QDate wednesday(2025, 3, 12), tuesday(2025, 3, 11);
        QTest::newRow("zone Z") << "2025-03-12T03:00:00Z" << "12 Mar 2025" << wednesday << today;
        // 21:00 UTC on 11 March plus five hours is 02:00 on 12 March locally, so it is today.
        QTest::newRow("zone Z, the day before in UTC") << "2025-03-11T21:00:00Z" << "12 Mar 2025" << wednesday << today;
        // 23:30 at UTC-2 is 01:30 UTC on 12 March, which is 06:30 local, still today.
        QTest::newRow("offset behind UTC") << "2025-03-11T23:30:00-02:00" << "12 Mar 2025" << wednesday << today;
        // "+0500" equals the local offset, so 10:00 on 11 March stays 11 March locally: yesterday
        // and this week.
        QTest::newRow("offset without colon") << "2025-03-11T10:00:00+0500" << "11 Mar 2025" << tuesday << yesterday;
        // 22:00 at +05 is 22:00 local on Sunday 9 March. That is before Monday 10 March, so it
        // falls outside this week but inside March.
        QTest::newRow("offset in hours, last Sunday") << "2025-03-09T22:00:00+05" << "09 Mar 2025" << QDate(2025, 3, 9)
                                                       << QStringList{"All Time", "This Month"};
        // 19:30 UTC on 10 March is 00:30 on 11 March locally, which makes it yesterday.
        QTest::newRow("fractional seconds and Z") << "2025-03-10T19:30:00.000000Z" << "11 Mar 2025" << tuesday
                                                  << yesterday;
        // No zone, so the time is read as local: 1 March, this month only.
        QTest::newRow("fractional seconds, local") << "2025-03-01T08:00:00.123456" << "01 Mar 2025" << QDate(2025, 3, 1)
                                                   << QStringList{"All Time", "This Month"};
        QTest::newRow("date only") << "2025-03-10" << "10 Mar 2025" << QDate(2025, 3, 10)
                                   << QStringList{"All Time", "This Week", "This Month"};
        QTest::newRow("unreadable") << "10/03/2025" << "10/03/2025" << wednesday << QStringList{"All Time"};
    }
    void datesOfEveryForm()
    {
        QFETCH(QString, date);
        QFETCH(QString, display);
        QFETCH(QDate, day);
        QFETCH(QStringList, listed);
        // A POSIX zone five hours east of UTC, held for this test only. It must be set before the
        // clock is fixed and the dates are read.
        test::LocalZone zone("PKT-5");
        Clock::setFixed(QDateTime(QDate(2025, 3, 12), QTime(10, 0)));
        // Captures the date field's requests instead of showing a calendar, so the test can read
        // the day a request starts on.
        FakeDatePicker picker;
        addExpense("Fees", 250, date);
        auto *tab = openTab();
        QVERIFY(tab);
        // Tries every period in turn. The one expense must be listed, with a total of 250, exactly
        // under the periods in the row's list and nowhere else.
        for (const QString &period : expenses::periods()) {
            pickPeriod(tab, period);
            const bool in = listed.contains(period);
            QCOMPARE(shown(tab), in ? QStringList{"Fees"} : QStringList());
            QCOMPARE(tab->table()->totalBadgeText(), QString(in ? "TOTAL: PKR 250.00" : "TOTAL: PKR 0.00"));
        }
        QCOMPARE(expenses::fmtDate(date), display);
        pickPeriod(tab, "All Time");
        // The switch to All Time above guarantees the expense is row 0, whatever its date.
        test::TabsFixture::tapRow(tab->rows(), 0, records::IBtn::Edit);
        auto *dialog = f.dialog<EditExpenseDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->dateField()->shownText(), display);
        test::TabsFixture::click(dialog->dateField());
        QCOMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests.last().start, day);
        // Cancels the request so no picker answer is left pending when the test ends.
        picker.answerLast(std::nullopt);
    }

    void fmtDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // An ISO date becomes "dd MMM yyyy" in English month names.
        QTest::newRow("date") << "2025-01-05" << "05 Jan 2025";
        QTest::newRow("date and time") << "2024-02-29T18:45:00" << "29 Feb 2024";
        // Text that does not read as an ISO date is shown unchanged.
        QTest::newRow("day first") << "05/01/2025" << "05/01/2025";
        // 30 February is no real day, so the text is returned unchanged rather than rolled over.
        QTest::newRow("no such day") << "2025-02-30" << "2025-02-30";
        QTest::newRow("empty") << "" << "";
    }
    void fmtDate()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(expenses::fmtDate(text), shown);
    }

    // The name is searched when submitted; typing alone changes nothing; the total follows.
    // The column headings stand over their values at each window size, with and without the
    // scroll bar of the 400-px body (the narrow layout has cards and no headings).
    void headingsOverValues_data() { test::addAlignmentRows(); }
    // Each data row from test::addAlignmentRows supplies a window size and a row count. The count
    // decides whether the 400-px body gets a scroll bar.
    void headingsOverValues()
    {
        QFETCH(QSize, window);
        QFETCH(int, rows);
        // Costs 100, 101 and so on keep the rows distinct. All rows share one date so none is
        // filtered out.
        for (int i = 0; i < rows; ++i) addExpense(QStringLiteral("Expense %1").arg(i + 1), 100 + i, QStringLiteral("2025-03-07"));
        // Built directly rather than through openTab, so both the width and the height of the
        // window can be set.
        auto *tab = f.show(new ExpenseTrackerTab(*holder), window.width(), window.height());
        QVERIFY(tab && QTest::qWaitFor([&] { return !holder->isLoading(); }));
        test::checkTabHeadings(tab, window, rows, DesktopExpenseTable::kRowHeight);
    }

    void searchAndTotal()
    {
        addExpense("Shop Rent", 1500.5, "2025-03-01");
        addExpense("RENT PAID", 250, "2025-03-02");
        addExpense("Electricity", 900, "2025-03-03");
        auto *tab = openTab();
        // Typed but not submitted, so all three rows stay listed.
        test::TabsFixture::type(tab->header()->searchBox()->lineEdit(), "rent");
        QCOMPARE(shown(tab).size(), 3);
        // The click applies "rent" regardless of case, matching "Shop Rent" and "RENT PAID" but
        // not "Electricity".
        test::TabsFixture::click(test::TabsFixture::button(tab, "SEARCH"));
        QCOMPARE(shown(tab).size(), 2);
        // Padded with spaces, the text still finds the same two rows, so the spaces do not stop
        // the match.
        submitSearch(tab, "  rent  ");
        QStringList names = shown(tab);
        names.sort();
        QCOMPARE(names, (QStringList{"RENT PAID", "Shop Rent"}));
        // 1500.5 + 250 = 1750.50. The total follows the filtered rows, not all three.
        QCOMPARE(tab->table()->totalBadgeText(), QString("TOTAL: PKR 1750.50"));
        QCOMPARE(tab->table()->footerText(), QString("Showing 1 to 2 of 2 records"));
        // An empty submission clears the search and lists all three again.
        submitSearch(tab, "");
        QCOMPARE(shown(tab).size(), 3);
    }

    void emptyPlaceholder_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1400;
        QTest::newRow("narrow") << 900;
    }
    // With no expenses stored, both layouts show the same NoExpenses placeholder and a zero total,
    // and no spinner once loading is done.
    void emptyPlaceholder()
    {
        QFETCH(int, width);
        auto *tab = openTab(width);
        QVERIFY(!tab->showsSpinner());
        if (tab->isDesktopLayout()) {
            QVERIFY(tab->table()->showsEmptyState());
            QCOMPARE(tab->table()->totalBadgeText(), QString("TOTAL: PKR 0.00"));
            QCOMPARE(tab->table()->footerText(), QString("Showing 1 to 0 of 0 records"));
        } else {
            QVERIFY(tab->list()->showsEmptyState());
            QCOMPARE(tab->list()->totalText(), QString("TOTAL: PKR 0.00"));
            // The narrow layout has no SEARCH button, so button() returns null there.
            QVERIFY(!test::TabsFixture::button(tab, "SEARCH"));
        }
        auto *placeholder = tab->findChild<NoExpenses *>();
        QVERIFY(placeholder && placeholder->isVisible());
        QCOMPARE(placeholder->text(), QString("No expenses found"));
    }

    // Adding on 5 January 2025 with the date left alone.
    void addExpense()
    {
        // The add dialog's date field defaults to this fixed day.
        Clock::setFixed(QDateTime(QDate(2025, 1, 5), QTime(10, 0)));
        auto *tab = openTab();
        test::TabsFixture::click(test::TabsFixture::button(tab, "ADD EXPENSE"));
        auto *dialog = f.dialog<AddExpenseDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->dateField()->shownText(), QString("05 Jan 2025"));
        QCOMPARE(dialog->costField()->lineEdit()->text(), QString("0.00"));
        // The surrounding spaces are trimmed before saving, as the stored name below shows.
        test::TabsFixture::type(dialog->nameField()->lineEdit(), "  Electricity Bill  ");
        test::TabsFixture::type(dialog->costField()->lineEdit(), "1500.5");
        test::TabsFixture::click(test::TabsFixture::button(dialog, "SAVE RECORD"));
        // The save is asynchronous, so the test waits for the provider's list to hold the one new
        // expense.
        QVERIFY(QTest::qWaitFor([&] { return holder->expenses().size() == 1; }));
        const ExpenseModel e = holder->expenses().first();
        QCOMPARE(e.name, QString("Electricity Bill"));
        QCOMPARE(e.cost, 1500.5);
        // The date was left alone, so today is stored as a date without a time.
        QCOMPARE(e.date, QString("2025-01-05"));
        // The tab picks up the new row without any manual reload, which the wait allows time for.
        QVERIFY(QTest::qWaitFor([&] { return shown(tab) == QStringList{"Electricity Bill"}; }));
    }

    // A pasted cost takes the place of the "0.00" the field opens with and is saved as the
    // amount it writes; one the field cannot hold enters nothing and the field says why.
    void pastedCost_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("saved");
        QTest::newRow("thousands separator") << "1,500" << "1500" << QString() << 1500.0;
        QTest::newRow("currency and a space") << "Rs 1500" << "1500" << QString() << 1500.0;
        // The currency prefix and separator are removed, and both decimals are kept as typed:
        // "1500.50".
        QTest::newRow("bank message") << "Rs.1,500.50" << "1500.50" << QString() << 1500.5;
        // A third decimal is refused. The field keeps its opening "0.00" and reports the limit of
        // two decimals.
        QTest::newRow("third decimal") << "1,500.505" << "0.00" << PastedAmount::tooManyDecimals(2) << 0.0;
        QTest::newRow("two numbers") << "1500 200" << "0.00" << PastedAmount::kTwoNumbers << 0.0;
    }
    // Even after a refused paste the record is still saved, with the cost the field shows: 0.0 for
    // refused rows. The check then reads both the provider and the stored row.
    void pastedCost()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        QFETCH(double, saved);
        auto *tab = openTab();
        test::TabsFixture::click(test::TabsFixture::button(tab, "ADD EXPENSE"));
        auto *dialog = f.dialog<AddExpenseDialog>();
        QVERIFY(dialog);
        test::TabsFixture::type(dialog->nameField()->lineEdit(), "Electricity Bill");
        test::paste(dialog->costField()->lineEdit(), pasted);
        QCOMPARE(dialog->costField()->lineEdit()->text(), shown);
        QCOMPARE(dialog->costField()->errorText(), refusal);
        test::TabsFixture::click(test::TabsFixture::button(dialog, "SAVE RECORD"));
        QVERIFY(QTest::qWaitFor([&] { return holder->expenses().size() == 1; }));
        QCOMPARE(holder->expenses().first().cost, saved);
        QCOMPARE(row(*holder->expenses().first().id).value("cost").toDouble(), saved);
    }

    void addRefusesABlankName()
    {
        auto *tab = openTab();
        test::TabsFixture::click(test::TabsFixture::button(tab, "ADD EXPENSE"));
        auto *dialog = f.dialog<AddExpenseDialog>();
        // Spaces alone count as a blank name.
        test::TabsFixture::type(dialog->nameField()->lineEdit(), "   ");
        test::TabsFixture::click(test::TabsFixture::button(dialog, "SAVE RECORD"));
        // The short wait gives a save time to happen if it were going to. The dialog must still be
        // open and nothing stored.
        QTest::qWait(50);
        QVERIFY(f.dialogOpen());
        QVERIFY(holder->expenses().isEmpty());
        // Tapping outside the dialog closes it. The second wait checks that closing does not save
        // the refused record either.
        f.tapBarrier();
        QVERIFY(QTest::qWaitFor([&] { return !f.dialogOpen(); }));
        QTest::qWait(50);
        QVERIFY(holder->expenses().isEmpty());
    }

    // The stored date text stays unless a day is picked, whatever its form; the picker then
    // opens on today.
    void editKeepsTheDate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day first") << "05/01/2025" << "05/01/2025";
        QTest::newRow("with a time") << "2025-01-05 14:30:00" << "05 Jan 2025";
    }
    void editKeepsTheDate()
    {
        QFETCH(QString, date);
        QFETCH(QString, shown);
        // Fixed to 1 June 2025 so "today" differs from both stored dates.
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
        FakeDatePicker picker;
        const ExpenseModel e = addExpense("Tea", 1500, date);
        auto *tab = openTab();
        test::TabsFixture::tapRow(tab->rows(), 0, records::IBtn::Edit);
        auto *dialog = f.dialog<EditExpenseDialog>();
        QVERIFY(dialog);
        // The cost is shown with two decimals, 1500 as "1500.00".
        QCOMPARE(dialog->costField()->lineEdit()->text(), QString("1500.00"));
        // A date with a space before the time still reads, and shows as its day. Day-first text
        // shows unchanged.
        QCOMPARE(dialog->dateField()->shownText(), shown);
        test::TabsFixture::click(dialog->dateField());
        QCOMPARE(picker.requests.size(), 1);
        picker.answerLast(std::nullopt); // cancelled
        QCOMPARE(dialog->dateField()->shownText(), shown);
        test::TabsFixture::click(test::TabsFixture::button(dialog, "UPDATE"));
        // is_synced is 0 once the update has been written locally and not yet sent, so this waits
        // for the UPDATE to land.
        QVERIFY(QTest::qWaitFor([&] { return !holder->isLoading() && row(*e.id).value("is_synced").toInt() == 0; }));
        QVERIFY(QTest::qWaitFor([&] { return !f.dialogOpen(); }));
        QTest::qWait(30);
        // The stored text is compared exactly. For example, "2025-01-05 14:30:00" keeps its time
        // and its space because no day was picked.
        QCOMPARE(row(*e.id).value("date").toString(), date);
        QCOMPARE(row(*e.id).value("cost").toDouble(), 1500.0);
    }

    // The calendar opens on the day the date field shows, in a zone east of UTC and on both
    // sides of midnight (local midnight is the day before in UTC): the add dialog on today,
    // the edit dialog on the expense's own day, a stored time of day read in local time.
    void calendarOpensOnTheFieldsDay_data()
    {
        QTest::addColumn<QString>("stored"); // empty: the add dialog
        QTest::addColumn<QDateTime>("now");  // local, in the zone five hours east of UTC
        QTest::addColumn<QDate>("day");
        const QDateTime justAfterMidnight(QDate(2026, 12, 17), QTime(0, 30));
        const QDateTime justBeforeMidnight(QDate(2026, 12, 16), QTime(23, 59, 59));
        QTest::newRow("add, just after midnight") << QString() << justAfterMidnight << QDate(2026, 12, 17);
        QTest::newRow("add, just before midnight") << QString() << justBeforeMidnight << QDate(2026, 12, 16);
        QTest::newRow("edit, yesterday's date") << "2026-12-16" << justAfterMidnight << QDate(2026, 12, 16);
        // A stored local midnight stays on 16 December. It is not shifted to the previous day by
        // reading it as UTC.
        QTest::newRow("edit, a date at local midnight") << "2026-12-16T00:00:00" << justAfterMidnight << QDate(2026, 12, 16);
        // 21:00 UTC on 16 December plus five hours is 02:00 on 17 December locally, so the
        // calendar opens on the 17th.
        QTest::newRow("edit, a UTC time that is the next day here")
            << "2026-12-16T21:00:00Z" << justBeforeMidnight << QDate(2026, 12, 17);
    }
    void calendarOpensOnTheFieldsDay()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        test::LocalZone zone("PKT-5");
        // Rebuilt from its date and time after the zone is set, so the moment is read as local
        // time in that zone.
        Clock::setFixed(QDateTime(now.date(), now.time()));
        // A real calendar picker, unlike FakeDatePicker, so the QCalendarWidget it opens can be
        // inspected.
        CalendarPicker calendar;
        if (!stored.isEmpty()) addExpense("Tea", 150, stored);
        auto *tab = openTab();
        ExpenseForm *dialog = nullptr;
        if (stored.isEmpty()) {
            test::TabsFixture::click(test::TabsFixture::button(tab, "ADD EXPENSE"));
            dialog = f.dialog<AddExpenseDialog>();
        } else {
            test::TabsFixture::tapRow(tab->rows(), 0, records::IBtn::Edit);
            dialog = f.dialog<EditExpenseDialog>();
        }
        QVERIFY(dialog);
        // The field's expected text is built the same way for every row, as the day in "dd MMM
        // yyyy" with English month names.
        const QString shown = QLocale(QLocale::English).toString(day, QStringLiteral("dd MMM yyyy"));
        QCOMPARE(dialog->dateField()->shownText(), shown);
        test::TabsFixture::click(dialog->dateField());
        ModalRoute *top = ModalHost::top(f.window.get());
        // The calendar opens as a new modal on top of the dialog, not inside it.
        QVERIFY(top && top->content() != dialog);
        auto *cal = top->content()->findChild<QCalendarWidget *>();
        QVERIFY(cal);
        QCOMPARE(cal->selectedDate(), day);
        QCOMPARE(cal->monthShown(), day.month());
        // What OK answers is that day, and the field goes on showing it.
        test::TabsFixture::click(test::TabsFixture::button(top->content(), "OK"));
        // OK closes the calendar, and the dialog becomes the top modal again.
        QTRY_COMPARE(ModalHost::top(f.window.get())->content(), static_cast<QWidget *>(dialog));
        QCOMPARE(dialog->dateField()->shownText(), shown);
        // The fixed clock is cleared here because this test set a local zone.
        Clock::reset();
    }

    // A picked day replaces the date: 29 February 2024.
    void pickedDay()
    {
        FakeDatePicker picker;
        const ExpenseModel e = addExpense("Chalk", 300, "2024-03-01");
        auto *tab = openTab();
        test::TabsFixture::tapRow(tab->rows(), 0, records::IBtn::Edit);
        auto *dialog = f.dialog<EditExpenseDialog>();
        test::TabsFixture::click(dialog->dateField());
        // The request starts on the expense's own day, 1 March 2024.
        QCOMPARE(picker.requests.last().start, QDate(2024, 3, 1));
        picker.answerLast(QDate(2024, 2, 29));
        QCOMPARE(dialog->dateField()->shownText(), QString("29 Feb 2024"));
        test::TabsFixture::click(test::TabsFixture::button(dialog, "UPDATE"));
        // The picked day is stored as an ISO date with no time. The provider's copy then reads
        // back as "29 Feb 2024".
        QVERIFY(QTest::qWaitFor([&] { return row(*e.id).value("date").toString() == "2024-02-29"; }));
        QVERIFY(QTest::qWaitFor([&] { return expenses::fmtDate(holder->expenses().first().date) == "29 Feb 2024"; }));
    }

    // The calendar itself: limited to 2020-01-01 .. 2100-01-01, opening outside them at the
    // nearer end; a picked day answers it, Cancel or the barrier answer nothing.
    void calendar_data()
    {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("start");
        QTest::newRow("inside") << QDate(2024, 2, 29) << QDate(2024, 2, 29);
        // 2019 lies before the lower limit, so the calendar opens on 1 January 2020.
        QTest::newRow("before the range") << QDate(2019, 5, 1) << QDate(2020, 1, 1);
        // 2150 lies past the upper limit, so the calendar opens on 1 January 2100.
        QTest::newRow("after the range") << QDate(2150, 1, 1) << QDate(2100, 1, 1);
    }
    void calendar()
    {
        QFETCH(QDate, initial);
        QFETCH(QDate, start);
        CalendarPicker calendarPicker;
        auto win = test::makeWindow(900, 700);
        QVERIFY(test::showWindow(win.get()));
        // The outer optional tells whether the callback ran at all; the inner one holds the picked
        // day, or nothing for Cancel.
        std::optional<std::optional<QDate>> answered;
        DatePicker::instance().pick(win.get(), initial, [&](std::optional<QDate> d) { answered = d; });
        ModalRoute *route = ModalHost::top(win.get());
        QVERIFY(route);
        auto *cal = route->content()->findChild<QCalendarWidget *>();
        QVERIFY(cal);
        QCOMPARE(cal->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(cal->maximumDate(), QDate(2100, 1, 1));
        QCOMPARE(cal->selectedDate(), start);
        // OK answers the day the calendar opened on, already clamped into range.
        test::TabsFixture::click(test::TabsFixture::button(route->content(), "OK"));
        QVERIFY(QTest::qWaitFor([&] { return answered.has_value(); }));
        QCOMPARE(*answered, std::optional<QDate>(start));

        answered.reset();
        DatePicker::instance().pick(win.get(), initial, [&](std::optional<QDate> d) { answered = d; });
        // Cancel still runs the callback, but with no date.
        test::TabsFixture::click(test::TabsFixture::button(ModalHost::top(win.get())->content(), "Cancel"));
        QVERIFY(QTest::qWaitFor([&] { return answered.has_value(); }));
        QVERIFY(!answered->has_value());
    }

    void deleteConfirmation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("barrier") << "barrier" << false;
        QTest::newRow("Cancel") << "Cancel" << false;
        QTest::newRow("DELETE") << "DELETE" << true;
    }
    void deleteConfirmation()
    {
        QFETCH(QString, how);
        QFETCH(bool, deleted);
        addExpense("Rent", 100, "2025-03-01");
        // Uses the narrow layout at 900 px, whose rows carry the delete button.
        auto *tab = openTab(900);
        test::TabsFixture::tapRow(tab->rows(), 0, records::IBtn::Delete);
        auto *dialog = f.dialog<DeleteExpenseDialog>();
        QVERIFY(dialog);
        // Only "DELETE" removes the row. The barrier and Cancel both close the dialog and keep it.
        if (how == "barrier") f.tapBarrier();
        else test::TabsFixture::click(test::TabsFixture::button(dialog, how));
        QVERIFY(QTest::qWaitFor([&] { return !f.dialogOpen(); }));
        // The deletion's reload takes its time (more under the sanitizers); a kept row is
        // still there a moment later.
        if (deleted) {
            QTRY_VERIFY(shown(tab).isEmpty());
        } else {
            QTest::qWait(50);
            QVERIFY(!shown(tab).isEmpty());
        }
    }

    // A write the holder could not store is reported in red, never passed as success.
    void failuresReported_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("add") << "INSERT";
        QTest::newRow("edit") << "UPDATE";
    }
    void failuresReported()
    {
        QFETCH(QString, statement);
        // An edit needs a row to exist before the tab opens. An add starts from an empty store.
        if (statement == "UPDATE") addExpense("Rent", 100, "2025-03-01");
        auto *tab = openTab();
        // From here on, writes of this kind to the "expenses" table fail. That failure is what
        // brings up the message.
        test::refuse("expenses", statement);
        if (statement == "INSERT") {
            test::TabsFixture::click(test::TabsFixture::button(tab, "ADD EXPENSE"));
            auto *dialog = f.dialog<AddExpenseDialog>();
            test::TabsFixture::type(dialog->nameField()->lineEdit(), "Chalk");
            test::TabsFixture::click(test::TabsFixture::button(dialog, "SAVE RECORD"));
        } else {
            test::TabsFixture::tapRow(tab->rows(), 0, records::IBtn::Edit);
            test::TabsFixture::click(test::TabsFixture::button(f.dialog<EditExpenseDialog>(), "UPDATE"));
        }
        // The tab must show kNotSaved as its message, not a success notice.
        QVERIFY(QTest::qWaitFor([&] { return f.messageText() == ExpenseTrackerTab::kNotSaved; }));
        // Allows this kind of statement again so later tests can write.
        test::allow("expenses", statement);
    }

    // A reload that brings nothing new leaves the list (no reset), its scroll position and the
    // typed search text alone; the reload timer runs every 30 seconds while the tab exists.
    void unchangedReloadKeepsTheView()
    {
        // Sixty rows give the list a scroll range large enough to sit halfway down.
        for (int i = 0; i < 60; ++i) addExpense(QString("Expense %1").arg(i), i, "2025-03-01");
        auto *tab = openTab();
        QCOMPARE(tab->reloadTimer().interval(), 30000);
        QVERIFY(tab->reloadTimer().isActive());
        // Loads and refreshes once more so the model already matches the store before the view
        // state is recorded.
        await(holder->loadExpenses());
        tab->refresh();
        QScrollBar *bar = tab->rows()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        test::TabsFixture::type(tab->header()->searchBox()->lineEdit(), "Expense 1");
        // The model counts its resets. An unchanged reload must not add one, or the scroll
        // position would be lost.
        const int resets = tab->model()->resets();
        // Runs the same reload the 30-second timer triggers, without waiting for the timer.
        await(tab->silentRefresh());
        QTest::qWait(20);
        QCOMPARE(tab->model()->resets(), resets);
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(tab->header()->searchBox()->lineEdit()->text(), QString("Expense 1"));
        QCOMPARE(tab->model()->rowCount(), 60);
    }

    // Three pending expenses: "SYNC (3)"; while the sync runs "SYNCING..." and a tap does
    // nothing; then "SYNCED". The narrow layout has no sync button.
    void syncButton()
    {
        for (int i = 0; i < 3; ++i) addExpense(QString("Tea %1").arg(i), 50, "2025-03-01");
        auto *tab = openTab();
        SyncButton *sync = tab->header()->syncButton();
        QVERIFY(sync && sync->isVisible());
        // The count in the label is the number of expenses not yet synced: three here.
        QCOMPARE(sync->text(), QString("SYNC (3)"));
        f.records.setOnline(true);
        // Delaying the pull by 400 ms keeps the sync running long enough for the second tap to
        // land while it shows "SYNCING...".
        f.records.slowRoute("GET", "/api/allexpenses", 400);
        test::TabsFixture::click(sync);
        QVERIFY(QTest::qWaitFor([&] { return sync->text() == "SYNCING..."; }));
        test::TabsFixture::click(sync);
        QVERIFY(QTest::qWaitFor([&] { return sync->text() == "SYNCED"; }, 10000));
        // One pull and one push of each: the second tap ran nothing.
        QCOMPARE(f.records.requestsTo("GET", "/api/allexpenses").size(), 1);
        // The pull happened once and each of the three expenses was posted once, so the tap during
        // the sync started no second run.
        QCOMPARE(f.records.requestsTo("POST", "/api/expenses").size(), 3);
        f.records.standIn->server->clearOverrides();
        QCOMPARE(f.records.serverList("/api/allexpenses").size(), 3);

        auto *narrow = openTab(900);
        QVERIFY(!narrow->header()->syncButton());
        QVERIFY(!narrow->findChild<SyncButton *>());
    }

    // Against the stand-in: expenses on the back-end, fetched into an empty store, each
    // listed under its periods.
    void listedUnderEachPeriodFromTheBackEnd()
    {
        // The clock is fixed to noon on the real current day, because the back-end entries are
        // dated from QDate::currentDate().
        Clock::setFixed(QDateTime(QDate::currentDate(), QTime(12, 0)));
        const QDate today = QDate::currentDate();
        const QDate yesterday = today.addDays(-1);
        const QDate lastYear = today.addYears(-1);
        const QString token = f.records.account.token;
        for (const auto &[name, day] : QList<std::pair<QString, QDate>>{{"Today's tea", today}, {"Yesterday's chalk", yesterday},
                                                                        {"Old rent", lastYear}}) {
            const QJsonObject body{{"name", name}, {"cost", 100}, {"date", storedDate(day)}};
            // Any 2xx status counts as a successful post.
            QCOMPARE(f.records.standIn->post("/api/expenses", QJsonDocument(body).toJson(), token).status / 100, 2);
        }
        f.records.setOnline(true);
        auto *tab = openTab();
        // Once online, opening the tab pulls the three entries into the empty local store.
        QVERIFY(QTest::qWaitFor([&] { return shown(tab).size() == 3; }));
        const auto expect = [&](const QString &period, QStringList names) {
            pickPeriod(tab, period);
            QStringList got = shown(tab);
            got.sort();
            names.sort();
            QCOMPARE(got, names);
        };
        expect("Today", {"Today's tea"});
        expect("Yesterday", {"Yesterday's chalk"});
        QStringList week{"Today's tea"};
        // Qt numbers Monday as 1, so the week starts at today + (1 - dayOfWeek). For example, on a
        // Wednesday (3) it starts two days back. Yesterday is in the week unless today is Monday.
        if (yesterday >= today.addDays(1 - today.dayOfWeek())) week << "Yesterday's chalk";
        expect("This Week", week);
        QStringList month{"Today's tea"};
        // On the first of a month, yesterday belongs to the previous month and is left out of This
        // Month.
        if (yesterday.month() == today.month()) month << "Yesterday's chalk";
        expect("This Month", month);
        expect("All Time", {"Today's tea", "Yesterday's chalk", "Old rent"});
    }
};

// Registers the test class with the shared test runner.
DK_REGISTER_TEST(ExpenseTabTest)
#include "tst_expense_tab.moc"
