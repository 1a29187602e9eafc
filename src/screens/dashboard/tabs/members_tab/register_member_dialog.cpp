/*
 * Builds the Register New Member form from MemberFormDialog's name field, phone field and buttons,
 * and guards the caller's submit callback. submit() checks in this order: a save already running,
 * a missing phone, refusePhone(), fewer than 12 digits, and an empty name. Only then does it start
 * saving, await the callback and finish with its answer.
 */
#include "screens/dashboard/tabs/members_tab/register_member_dialog.h"

#include "core/theme/app_fonts.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/app_phone_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/circle_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk::members {

int phoneDigitCount(const QString &phone)
{
    // Counts ASCII digits only, so "+92 300-1234567" gives 12.
    int n = 0;
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++n;
    return n;
}

RegisterMemberDialog *RegisterMemberDialog::show(QWidget *context, Submit onSubmit, std::function<void()> onClosed)
{
    auto *dialog = new RegisterMemberDialog(std::move(onSubmit));
    // The closing value is ignored; onClosed runs however the dialog closes.
    ModalHost::show(context, dialog, [onClosed](const QVariant &) {
        if (onClosed) onClosed();
    });
    dialog->nameField()->lineEdit()->setFocus();
    return dialog;
}

RegisterMemberDialog::RegisterMemberDialog(Submit onSubmit)
    : MemberFormDialog(400, QString()), m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("registerMemberDialog"));
    QVBoxLayout *col = body();

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(dialogLabel(
                            QStringLiteral("Register New Member"), interFont(15, 700),
                            [](const QWidget *) { return tone::color(tone::green); }, this),
                        1);
    titleRow->addWidget(closeCross([this] { closeDialog(); }, this));
    col->addLayout(titleRow);
    col->addSpacing(16);

    col->addWidget(
        new CircleIcon(QStringLiteral("person_add"), 56, 28, tone::color(tone::green), tone::color(tone::white), QColor(), 0, this), 0,
        Qt::AlignHCenter);
    col->addSpacing(12);
    auto *heading = dialogLabel(QStringLiteral("Add to Directory"), interFont(17, 700), mainText, this);
    heading->setAlignment(Qt::AlignCenter);
    col->addWidget(heading);
    col->addSpacing(4);
    auto *sub = dialogLabel(QStringLiteral("Enter member details to manage their khata & history."), interFont(12),
                            mutedText, this);
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    col->addWidget(sub);
    col->addSpacing(20);

    addNameField(QString());
    addPhoneField(QStringLiteral("PHONE (WHATSAPP)"), QString());
    col->addSpacing(22);
    addButtons(QStringLiteral("REGISTER MEMBER"), [this] { submit(); });
}

QCoro::Task<> RegisterMemberDialog::submit()
{
    // A second press while the callback is being awaited does nothing.
    if (isSaving()) co_return;
    const QString name = checkedName();
    const QString phone = fullPhone();
    // "+92" alone is the prefix with no number typed after it.
    if (phone.isEmpty() || phone == QLatin1String("+92")) {
        setPhoneError(QStringLiteral("Phone number is required"));
        co_return;
    }
    if (refusePhone()) co_return;
    // 12 digits is the 92 prefix plus 10. "+923001234567" passes; "+92300123456", with 11 digits,
    // fails.
    if (phoneDigitCount(phone) < 12) {
        setPhoneError(QStringLiteral("Phone number is too short (10 digits required)"));
        co_return;
    }
    if (name.isEmpty()) co_return;

    startSaving();
    // The dialog may close while the callback runs, so finishSaving is called only if the dialog
    // still exists.
    QPointer<RegisterMemberDialog> self(this);
    bool stored = false;
    // Without a callback, stored stays false and the dialog reports kNotStored.
    if (m_onSubmit) stored = co_await m_onSubmit(name, phone);
    if (self) finishSaving(stored, kNotStored);
}

} // namespace dk::members
