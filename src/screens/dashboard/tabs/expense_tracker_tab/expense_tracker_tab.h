#pragma once
// The dashboard's Expense Tracker tab: the club's expenses narrowed by a search on the name
// (applied by Enter or SEARCH) and by a period of the date, with the total of what is listed,
// and the add, edit and delete dialogs. It reloads the list every 30 seconds for as long as it
// exists; a reload that brings nothing new leaves the list, its scroll position and the typed
// search text as they are. A write the holder could not store is reported in a red bar.
#include "core/models/expense_model.h"
#include "screens/dashboard/tabs/expense_tracker_tab/desktop_expense_table.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_header.h"
#include "screens/dashboard/tabs/records/row_view.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QStackedWidget;

namespace dk {
class ExpenseProvider;
class ResponsiveSwitch;
class TextController;
} // namespace dk

namespace dk::expenses {

struct ExpenseAnswer;

class ExpenseTrackerTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kReloadMs = 30000;
    static inline const QString kNotSaved = QStringLiteral("The expense could not be saved");
    static inline const QString kNotDeleted = QStringLiteral("The expense could not be deleted");

    explicit ExpenseTrackerTab(QWidget *parent = nullptr);
    explicit ExpenseTrackerTab(ExpenseProvider &holder, QWidget *parent = nullptr);
    ~ExpenseTrackerTab() override;

    // The listed expenses: the name contains the query (both lower-cased; all when the query is
    // empty) and the date lies in the period (judged at `now`); the holder's order is kept.
    static QList<ExpenseModel> filter(const QList<ExpenseModel> &expenses, const QString &query, const QString &period,
                                      const QDateTime &now);

    TextController *searchText() const { return m_search; }
    QString query() const { return m_query; }
    QString period() const { return m_period; }
    double total() const { return m_total; }
    ExpenseListModel *model() const { return m_model; }
    bool isDesktopLayout() const;
    ExpenseHeader *header() const { return m_header; }
    DesktopExpenseTable *table() const { return m_table; }
    MobileExpenseList *list() const { return m_list; }
    records::RowView *rows() const;
    bool showsSpinner() const;
    const QTimer &reloadTimer() const { return m_reload; }

    void onSearch();
    void setPeriod(const QString &period);
    void showAddDialog();
    void showEditDialog(const ExpenseModel &expense);
    void showDeleteDialog(const ExpenseModel &expense);
    QCoro::Task<> onSyncTap();
    // What each tick of the 30-second timer runs.
    QCoro::Task<> silentRefresh();

    void refresh();

private:
    QWidget *buildPage(bool desktop);
    void scheduleRefresh();
    QCoro::Task<> add(ExpenseAnswer answer);
    QCoro::Task<> edit(ExpenseModel expense, ExpenseAnswer answer);
    QCoro::Task<> remove(ExpenseModel expense);

    QPointer<ExpenseProvider> m_holder;
    TextController *m_search;
    QString m_query;
    QString m_period;
    double m_total = 0;
    ExpenseListModel *m_model;
    QTimer m_refreshTimer;
    QTimer m_reload;
    ResponsiveSwitch *m_switch = nullptr;
    QPointer<ExpenseHeader> m_header;
    QPointer<DesktopExpenseTable> m_table;
    QPointer<MobileExpenseList> m_list;
    QPointer<QStackedWidget> m_body;
};

} // namespace dk::expenses
