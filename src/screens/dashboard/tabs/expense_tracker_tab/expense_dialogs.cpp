/*
 * Builds the expense forms and the delete confirmation, and turns their closing results into typed
 * answers. ExpenseForm lays out name, cost and date. submit packs them into a QVariantMap and
 * closes its modal with it. showForm passes whatever result the modal reports through
 * ExpenseAnswer::fromResult before calling the caller's handler. The add and edit dialogs differ
 * only in their texts, their starting values and whether an empty name blocks saving.
 */
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dialogs.h"

#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "screens/dashboard/tabs/expense_tracker_tab/date_picker_field.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"
#include "screens/dashboard/tabs/records/confirm_card.h"
#include "screens/dashboard/tabs/records/form_card.h"
#include "screens/dashboard/tabs/records/form_field.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/fields/labelled.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/notifiers.h"
#include "core/theme/app_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::expenses {

using namespace records;

std::optional<ExpenseAnswer> ExpenseAnswer::fromResult(const QVariant &result)
{
    // Any result that is not a map gives no answer. Missing keys read as an empty name, a zero
    // cost or an empty date.
    if (result.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap m = result.toMap();
    return ExpenseAnswer{m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("cost")).toDouble(),
                         m.value(QStringLiteral("date")).toString()};
}

namespace {

void showForm(QWidget *context, ExpenseForm *form, std::function<void(std::optional<ExpenseAnswer>)> onAnswer)
{
    // The handler may be empty, in which case the result is dropped.
    showFormCard(context, form, [onAnswer = std::move(onAnswer)](const QVariant &result) {
        if (onAnswer) onAnswer(ExpenseAnswer::fromResult(result));
    });
}

} // namespace

ExpenseForm::ExpenseForm(const Texts &texts, const QString &name, const QString &cost, const QString &date,
                         const QDate &initial, QWidget *parent)
    : DialogFrame(DialogFrameLook::record(440, 24), parent), m_texts(texts), m_name(new TextController(name, this)),
      m_cost(new TextController(cost, this)), m_date(date)
{
    QVBoxLayout *v = body();
    v->setSpacing(16);
    auto *titleRow = new QHBoxLayout;
    auto *title = makeLabel(texts.title, {interFont(16, 700), tone::color(tone::green)});
    title->setObjectName(QStringLiteral("dialogTitle"));
    titleRow->addWidget(title, 1);
    IconButton *close = dialogCloseButton(this);
    close->setSquare(32, 8, withOpacity(tone::color(tone::muted), 0.10));
    titleRow->addWidget(close);
    v->addLayout(titleRow);

    m_nameField = new AppFormField(m_name, texts.nameHint, QStringLiteral("description"));
    v->addWidget(labelled(new FieldLabel(texts.nameCaption), m_nameField));

    auto *halves = new QHBoxLayout;
    halves->setSpacing(12);
    m_costField = new AppFormField(m_cost, QStringLiteral("0.00"), QStringLiteral("payments"), {}, InputFilter::Cost);
    halves->addWidget(labelled(new FieldLabel(texts.costCaption), m_costField), 1);
    // Only a picked day rewrites m_date, as "yyyy-MM-dd". Until then m_date keeps the date text
    // passed in, unchanged.
    m_dateField = new DatePickerField(fmtDate(date), initial, [this](QDate day) { m_date = storedDate(day); });
    halves->addWidget(labelled(new FieldLabel(QStringLiteral("DATE")), m_dateField), 1);
    v->addLayout(halves);

    addFormActions(v, this, texts.saveLabel, [this] { submit(); });
}

void ExpenseForm::submit()
{
    if (QWidget *f = focusWidget()) f->clearFocus();
    const QString name = m_name->text().trimmed();
    // In the add dialog an empty name returns without closing and without any message. The edit
    // dialog closes with the empty trimmed name.
    if (m_texts.nameRequired && name.isEmpty()) return;
    QVariantMap answer;
    answer.insert(QStringLiteral("name"), name);
    // readCost turns the cost text into a number; the date goes out as kept in m_date.
    answer.insert(QStringLiteral("cost"), readCost(m_cost->text()));
    answer.insert(QStringLiteral("date"), m_date);
    ModalHost::close(this, answer);
}

// Starts with an empty name and "0.00". Today's date is used both as the stored date text and as
// the picker's first day.
AddExpenseDialog::AddExpenseDialog(QWidget *parent)
    : ExpenseForm({QStringLiteral("Log New Expense"), QStringLiteral("EXPENSE DETAIL"), QStringLiteral("e.g. Electricity Bill"),
                   QStringLiteral("AMOUNT (PKR)"), QStringLiteral("SAVE RECORD"), true},
                  QString(), QStringLiteral("0.00"), storedDate(Clock::now().date()), Clock::now().date(), parent)
{
    setObjectName(QStringLiteral("addExpenseDialog"));
}

AddExpenseDialog *AddExpenseDialog::show(QWidget *context, std::function<void(std::optional<ExpenseAnswer>)> onAnswer)
{
    // The dialog is already shown when its pointer is returned, so callers can reach its fields.
    auto *d = new AddExpenseDialog;
    showForm(context, d, std::move(onAnswer));
    return d;
}

// The cost is shown again with two decimals. The picker opens on the expense's own day, or on
// today when its date text does not parse. The kept date text stays exactly as the expense had it.
EditExpenseDialog::EditExpenseDialog(const ExpenseModel &expense, QWidget *parent)
    : ExpenseForm({QStringLiteral("Edit Expense"), QStringLiteral("DESCRIPTION"), QStringLiteral("Expense description"),
                   QStringLiteral("COST (PKR)"), QStringLiteral("UPDATE"), false},
                  expense.name, money::twoDecimals(expense.cost), expense.date,
                  parseExpenseDate(expense.date).value_or(Clock::now().date()), parent)
{
    setObjectName(QStringLiteral("editExpenseDialog"));
}

EditExpenseDialog *EditExpenseDialog::show(QWidget *context, const ExpenseModel &expense,
                                           std::function<void(std::optional<ExpenseAnswer>)> onAnswer)
{
    auto *d = new EditExpenseDialog(expense);
    showForm(context, d, std::move(onAnswer));
    return d;
}

DeleteExpenseDialog::DeleteExpenseDialog(QWidget *parent)
    : ConfirmCard({.icon = QStringLiteral("delete_outline"),
                   .iconColor = tone::color(tone::red),
                   .ring = false,
                   .title = QStringLiteral("Delete Expense?"),
                   .text = QStringLiteral("This action cannot be undone."),
                   .confirmLabel = QStringLiteral("DELETE"),
                   .cancelLabel = QStringLiteral("Cancel"),
                   .confirmFirst = false,
                   .maxWidth = 380,
                   .padding = 28},
                  parent)
{
    setObjectName(QStringLiteral("deleteExpenseDialog"));
}

DeleteExpenseDialog *DeleteExpenseDialog::show(QWidget *context, std::function<void(std::optional<bool>)> onAnswer)
{
    auto *d = new DeleteExpenseDialog;
    // ConfirmCard::open shows the card inside the given margins and passes the optional choice to
    // onAnswer.
    ConfirmCard::open(context, d, QMargins(24, 32, 24, 32), std::move(onAnswer));
    return d;
}

} // namespace dk::expenses
