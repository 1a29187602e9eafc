/*
 * Expense list holder built on RecordListHolder. New expenses go to the front, the list notifies
 * after each load, and removal matches by local id. addExpense only supplies the repository call
 * that creates the stored row.
 */
#include "provider/expense_provider.h"

#include "database/repositories/record_repositories.h"

namespace dk {

ExpenseProvider::ExpenseProvider(QObject *parent)
    : RecordListHolder(ExpenseRepository::instance(),
                       Rules{.newAtFront = true, .notifyAfterLoad = true, .removal = record_list::Removal::LocalId},
                       parent)
{
}

QCoro::Task<std::optional<ExpenseModel>> ExpenseProvider::addExpense(NewExpense expense)
{
    // The lambda holds its own copy of the expense, so the create call has its fields whenever
    // addRecord runs it.
    auto create = [expense] { return ExpenseRepository::instance().createExpense(expense.name, expense.cost, expense.date); };
    return addRecord(std::move(create));
}

} // namespace dk
