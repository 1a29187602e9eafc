/*
 * Builds the add or edit table form and validates it. The constructor lays out a card with a
 * title, a name field and a minutes field, filled from the edited table or with 30, plus buttons
 * that close the modal or call submit. Editing a field's text clears its error, and the minutes
 * field strips non-digits as they are typed. submit checks the name length and the 5 to 45 minute
 * range, awaits the caller's callback, then closes the form if it still exists.
 */
#include "screens/dashboard/tabs/table_control_tab/add_edit_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/buttons/tile_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_await.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/circle_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk {


namespace table_control {

namespace {

QLabel *dialogCaption(const QString &text)
{
    // The caption is 11 px bold faint text with 0.5 px of extra letter spacing.
    QLabel *caption = interLabel(text, 11, 700, tone::faint);
    QFont f = caption->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    caption->setFont(f);
    return caption;
}

} // namespace

// The style function casts the widget it receives to InputFrame and picks the table dialog style
// by whether that frame has an error.
DialogField::DialogField(const QString &label, const QString &hint, const QString &icon, bool numeric,
                         const QString &suffix, QWidget *parent)
    : FramedField(
          [](const QWidget *w) { return InputFrameStyle::tableDialog(static_cast<const InputFrame *>(w)->hasError()); },
          FieldErrorLook::table(), dialogCaption(label), parent)
{
    frame()->setLeadingIcon(icon, 20);
    lineEdit()->setPlaceholderText(hint);
    // This is only an input method hint; typed letters are removed by the minutes textChanged
    // handler in AddTableDialog.
    if (numeric)
        lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    if (!suffix.isEmpty()) {
        auto *suffixLabel = interLabel(suffix, 13, 500, tone::faint);
        suffixLabel->setContentsMargins(0, 0, 12, 0);
        frame()->setTrailingWidget(suffixLabel);
    }
}

void DialogField::setError(const QString &error)
{
    // Restyles the frame so its look follows the changed error state at once.
    setErrorText(error);
    frame()->refreshStyle();
}

} // namespace table_control

using table_control::DialogField;

QCoro::Task<> AddTableDialog::show(QWidget *context, OnSubmit onSubmit, std::optional<TableModel> table)
{
    auto *dialog = new AddTableDialog(std::move(onSubmit), std::move(table));
    ModalOptions options = ModalOptions::withBarrierOpacity(0.54);
    // Any value the modal closes with is ignored.
    co_await showModal(context, dialog, options);
}

AddTableDialog::AddTableDialog(OnSubmit onSubmit, std::optional<TableModel> table, QWidget *parent)
    : QWidget(parent), m_onSubmit(std::move(onSubmit)), m_table(std::move(table))
{
    setObjectName(QStringLiteral("addTableDialog"));
    auto *outer = bareColumn(this);
    auto *card = new DialogFrame(DialogFrameLook::light(400, 24));
    setMaximumWidth(400);
    outer->addWidget(card);
    QVBoxLayout *col = card->body();

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    QAbstractButton *close = closeTile([this] { ModalHost::close(this); });
    m_close = close;
    closeRow->addWidget(close);
    col->addLayout(closeRow);

    // Edit mode means a table was given; it decides the title, the subtitle, the starting values
    // and the save label.
    const bool edit = m_table.has_value();
    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(
        new CircleIcon(QStringLiteral("table_bar"), 48, 24, tone::color(tone::green), tone::color(tone::white)));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = interLabel(edit ? QStringLiteral("Edit Table") : QStringLiteral("Setup New Table"), 18, 700, tone::ink);
    titles->addWidget(m_title);
    titles->addWidget(interLabel(edit ? QStringLiteral("Update table information")
                                : QStringLiteral("Enter details to register a new table"),
                           13, 400, tone::muted));
    head->addLayout(titles, 1);
    col->addLayout(head);
    col->addSpacing(22);

    m_name = new DialogField(QStringLiteral("TABLE NAME"), QStringLiteral("e.g. Table 05"),
                             QStringLiteral("table_restaurant"), false, QString());
    col->addWidget(m_name);
    col->addSpacing(16);
    m_minutes = new DialogField(QStringLiteral("DEFAULT DURATION (OPTIONAL)"), QStringLiteral("5 – 45"),
                                QStringLiteral("timer"), true, QStringLiteral("Minutes"));
    col->addWidget(m_minutes);
    col->addSpacing(24);

    if (edit) {
        m_name->lineEdit()->setText(m_table->tableName);
        // An edited table without a default duration shows 30, the same as a new table.
        m_minutes->lineEdit()->setText(m_table->defaultMinutes ? QString::number(*m_table->defaultMinutes)
                                                               : QStringLiteral("30"));
    } else {
        m_minutes->lineEdit()->setText(QStringLiteral("30"));
    }

    connect(m_name->lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (m_name->hasError())
            m_name->setError(QString());
    });
    connect(m_minutes->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &t) {
        const QString digits = digitsOnly(t);
        if (digits != t) {
            QLineEdit *e = m_minutes->lineEdit();
            // Keeps the cursor at the same place among the digits. For example, with '3a0' and the
            // cursor after 'a' (position 2), the left part '3a' holds one digit, so '30' gets the
            // cursor at 1.
            const int cursor = int(digitsOnly(t.left(e->cursorPosition())).size());
            e->setText(digits); // comes back here once with digits only
            e->setCursorPosition(cursor);
            return;
        }
        if (m_minutes->hasError())
            m_minutes->setError(QString());
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel =
        new OutlinedButton(ButtonLook::tabOutlined(), QStringLiteral("Cancel"), [this] { ModalHost::close(this); });
    m_cancel = cancel;
    buttons->addWidget(cancel, 1);
    m_save =
        new FilledButton(ButtonLook::primary(46),
                         edit ? QStringLiteral("Update Table") : QStringLiteral("Create Table"), [this] { submit(); });
    ModalRoute::markDefault(m_save);
    buttons->addWidget(m_save, 1);
    col->addLayout(buttons);
}

QString AddTableDialog::title() const
{
    return m_title->text();
}

QString AddTableDialog::digitsOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

QCoro::Task<> AddTableDialog::submit()
{
    // A second tap while the callback is pending does nothing; the flag stays set because the form
    // closes afterwards.
    if (m_isSubmitting)
        co_return;
    const QString name = m_name->lineEdit()->text().trimmed();
    bool ok = false;
    // Empty or non-numeric text fails toLongLong and counts as 0, which then fails the minimum,
    // e.g. '' gives kMinutesTooFew.
    qint64 minutes = m_minutes->lineEdit()->text().trimmed().toLongLong(&ok);
    if (!ok)
        minutes = 0;
    // Both errors are cleared first so each check shows only its current result. Both fields are
    // checked before returning, so both errors can show together.
    m_name->setError(QString());
    m_minutes->setError(QString());
    // The length counts UTF-16 units of the trimmed name: 'Table 05' (8) passes, while 'Main Table
    // 1' (12) fails.
    if (name.isEmpty())
        m_name->setError(kNameRequired);
    else if (name.size() > 10)
        m_name->setError(kNameTooLong);
    if (minutes < 5)
        m_minutes->setError(kMinutesTooFew);
    else if (minutes > 45)
        m_minutes->setError(kMinutesTooMany);
    if (m_name->hasError() || m_minutes->hasError())
        co_return;

    m_isSubmitting = true;
    m_save->setLoading(true);
    // The QPointer becomes null if the dialog is deleted during the await, so close is only called
    // on a live form.
    QPointer<AddTableDialog> self(this);
    // Copies: the form may be closed (and deleted) while the callback runs.
    OnSubmit onSubmit = m_onSubmit;
    std::optional<TableModel> existing = m_table;
    if (onSubmit)
        co_await onSubmit(name, minutes, existing);
    if (self)
        ModalHost::close(self.data());
}

} // namespace dk
