#pragma once
// The desktop list of expenses: one card with "Expense Logs" and the total, the column
// headings, 400 px of rows that scroll by themselves (or the placeholder), and the footer.
#include "core/models/expense_model.h"
#include "screens/dashboard/tabs/records/placeholder.h"
#include "screens/dashboard/tabs/records/record_list_model.h"
#include "screens/dashboard/tabs/records/record_table.h"
#include "screens/dashboard/tabs/records/row_view.h"

#include <QWidget>
#include <functional>

class QLabel;
class QStackedWidget;

namespace dk::expenses {

using ExpenseListModel = records::RecordListModel<ExpenseModel>;
using ExpenseAction = std::function<void(const ExpenseModel &)>;

// The placeholder of an empty expense list.
class NoExpenses : public records::Placeholder
{
    Q_OBJECT
public:
    explicit NoExpenses(QWidget *parent = nullptr)
        : records::Placeholder(QStringLiteral("receipt_long"), QStringLiteral("No expenses found"), parent)
    {
    }
};

// "TOTAL: PKR " and the total with two decimals.
QString totalText(double total);

class DesktopExpenseTable : public records::RecordTable
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;

    DesktopExpenseTable(ExpenseListModel *model, ExpenseAction onEdit, ExpenseAction onDelete, QWidget *parent = nullptr);

    QString totalBadgeText() const;
    void refresh(double total);

private:
    ExpenseListModel *m_model;
};

class MobileExpenseList : public QWidget
{
    Q_OBJECT
public:
    // The names of a row's buttons (the table's rows too).
    static inline const QString kEditName = QStringLiteral("Edit expense");
    static inline const QString kDeleteName = QStringLiteral("Delete expense");
    static constexpr int kCardHeight = 86;
    static constexpr int kCardGap = 10;

    MobileExpenseList(ExpenseListModel *model, ExpenseAction onEdit, ExpenseAction onDelete, QWidget *parent = nullptr);

    records::RowView *view() const { return m_view; }
    QString totalText() const;
    bool showsEmptyState() const;
    void refresh(double total);

private:
    ExpenseListModel *m_model;
    records::RowView *m_view;
    QStackedWidget *m_stack;
    QLabel *m_total;
};

} // namespace dk::expenses
