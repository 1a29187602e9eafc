// The holders on a bad line to the back-end: a screen's loading state never outlasts a look's
// budget, and what the back-end brings later still shows.
#include "holders_fixture.h"
#include "records/bad_line.h"
#include "support/test_registry.h"

#include "provider/dashboard_provider.h"
#include "provider/expense_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/settings_provider.h"
#include "provider/table_provider.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace dk;
using test::await;

class BadLineHoldersTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    test::BadLine badLine{f};

    static int withinBudget() { return int(test::BadLine::budgetMs() + test::BadLine::kMarginMs); }

private slots:
    void init()
    {
        f.start();
        OperatorLook::resetForTests();
        // A request held by the line ends within the test.
        ApiClient::instance().setTimeout(std::chrono::milliseconds(6000));
    }
    void cleanup()
    {
        f.stop();
        OperatorLook::resetForTests();
    }

    // The store holds no expense, so the list is fetched from the back-end: the screen stops
    // showing that it loads within the budget; the back-end's list shows once it has come.
    void aListFetchedFromTheBackEndShowsWithinTheBudget_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("the back-end hangs") << "hangs";
        QTest::newRow("the back-end answers after 5 s") << "late";
    }
    void aListFetchedFromTheBackEndShowsWithinTheBudget()
    {
        QFETCH(QString, line);
        const QJsonObject chalk{{"name", "Chalk"}, {"cost", 200}, {"date", "2025-03-01"}};
        QCOMPARE(f.standIn->server->seed(f.account.userId, QStringLiteral("/api/expenses"), {chalk}), 1);
        badLine.set(line);
        ExpenseProvider expenses;
        QElapsedTimer waited;
        waited.start();
        auto load = expenses.loadExpenses();
        QVERIFY(expenses.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!expenses.isLoading(), withinBudget());
        QVERIFY2(waited.elapsed() >= test::BadLine::budgetMs() - 100, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(expenses.expenses().isEmpty());
        await(load);
        QCOMPARE(expenses.expenses().size(), line == QLatin1String("late") ? 1 : 0);
        QVERIFY(!expenses.isLoading());
    }

    // The Overview's counts come from the local lists: on a back-end that hangs they show
    // within the budget.
    void theOverviewShowsWithinTheBudget()
    {
        PricelistProvider pricelists;
        SettingsProvider settings;
        TableProvider tables;
        await(tables.addTable({.tableName = QStringLiteral("Table 1")}));
        test::RecordsFixture::idle();
        DashboardProvider dashboard(pricelists, settings, tables);
        badLine.set(QStringLiteral("hangs"));
        auto load = dashboard.initializeDashboard();
        QVERIFY(dashboard.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard.isLoading(), withinBudget());
        QVERIFY(!dashboard.error());
        QCOMPARE(tables.tables().size(), 1);
        badLine.restore(); // drops the held fetch
        await(load);
        QVERIFY(!dashboard.isLoading());
    }
};

DK_REGISTER_TEST(BadLineHoldersTest)
#include "tst_bad_line_holders.moc"
