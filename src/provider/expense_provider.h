#pragma once
// The club's expenses for the dashboard's Expense Tracker tab.
#include "core/models/expense_model.h"
#include "provider/record_list_holder.h"

namespace dk {

struct NewExpense
{
    QString name;
    double cost = 0;
    QString date; // "yyyy-MM-dd"
};

class ExpenseProvider : public RecordListHolder<ExpenseModel>
{
    Q_OBJECT
public:
    explicit ExpenseProvider(QObject *parent = nullptr);

    // A copy: the store's order (date, newest first) as loaded, an expense added since first.
    QList<ExpenseModel> expenses() const { return records(); }

    // Notifies once more as soon as the list is set.
    QCoro::Task<int> loadExpenses() { return loadRecords(); }
    // The stored expense (put first in the list), or nothing when it could not be stored.
    QCoro::Task<std::optional<ExpenseModel>> addExpense(NewExpense expense);
    QCoro::Task<std::optional<ExpenseModel>> editExpense(ExpenseModel expense) { return editRecord(std::move(expense)); }
    // Whether the deletion was stored; on true the expenses with its local id left the list.
    QCoro::Task<bool> removeExpense(ExpenseModel expense) { return removeRecord(std::move(expense)); }
    QCoro::Task<int> syncNow() { return syncRecords(); }
};

} // namespace dk
