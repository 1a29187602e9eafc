#pragma once
// The dialogs of the Expense Tracker: "Log New Expense", "Edit Expense" and the delete
// confirmation. They only collect values; the tab writes them.
#include "core/models/expense_model.h"
#include "screens/dashboard/tabs/records/confirm_card.h"
#include "screens/dashboard/tabs/records/form_card.h"
#include "screens/dashboard/tabs/records/form_field.h"

#include <QDate>
#include <functional>
#include <optional>

namespace dk {
class TextController;
}

namespace dk::expenses {

class DatePickerField;

// The answer of the add and edit dialogs. `date` is "yyyy-MM-dd" of the picked day; an edit
// whose date was not picked answers the expense's own date text, whatever its form.
struct ExpenseAnswer
{
    QString name; // trimmed
    double cost = 0;
    QString date;

    static std::optional<ExpenseAnswer> fromResult(const QVariant &result);
};

class ExpenseForm : public DialogFrame
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title, nameCaption, nameHint, costCaption, saveLabel;
        bool nameRequired = false;
    };
    // `date`: the date text to keep when no day is picked; `initial`: the picker's first day.
    ExpenseForm(const Texts &texts, const QString &name, const QString &cost, const QString &date, const QDate &initial,
                QWidget *parent = nullptr);

    records::AppFormField *nameField() const { return m_nameField; }
    records::AppFormField *costField() const { return m_costField; }
    DatePickerField *dateField() const { return m_dateField; }
    void submit();

private:
    Texts m_texts;
    TextController *m_name, *m_cost;
    QString m_date;
    records::AppFormField *m_nameField, *m_costField;
    DatePickerField *m_dateField;
};

class AddExpenseDialog : public ExpenseForm
{
    Q_OBJECT
public:
    explicit AddExpenseDialog(QWidget *parent = nullptr);
    static AddExpenseDialog *show(QWidget *context, std::function<void(std::optional<ExpenseAnswer>)> onAnswer);
};

class EditExpenseDialog : public ExpenseForm
{
    Q_OBJECT
public:
    explicit EditExpenseDialog(const ExpenseModel &expense, QWidget *parent = nullptr);
    static EditExpenseDialog *show(QWidget *context, const ExpenseModel &expense,
                                   std::function<void(std::optional<ExpenseAnswer>)> onAnswer);
};

class DeleteExpenseDialog : public records::ConfirmCard
{
    Q_OBJECT
public:
    explicit DeleteExpenseDialog(QWidget *parent = nullptr);
    static DeleteExpenseDialog *show(QWidget *context, std::function<void(std::optional<bool>)> onAnswer);
};

} // namespace dk::expenses
