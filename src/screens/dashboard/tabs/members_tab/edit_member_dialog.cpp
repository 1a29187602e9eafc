/*
 * Edits a member through the shared member form. The constructor lays out the name, phone and
 * signed balance fields and remembers the balance text it opened with. submit() checks the phone
 * number and the name. It bases the changes on the holder's current copy of the member and awaits
 * editMember. Then, if the dialog still exists, it hands the result to finishSaving.
 */
#include "screens/dashboard/tabs/members_tab/edit_member_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/utils/money.h"
#include "provider/member_provider.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "screens/dashboard/tabs/members_tab/register_member_dialog.h"
#include "shared/widgets/amount_paste.h"
#include "shared/widgets/app_phone_field.h"
#include "shared/widgets/character_filter.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/fields/labelled.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace dk::members {

QString EditMemberDialog::openingBalanceText(double balance)
{
    // A zero balance leaves the field empty, showing the "0.00" hint, and that empty text is also
    // what submit compares against.
    return balance == 0 ? QString() : money::twoDecimals(balance);
}

EditMemberDialog *EditMemberDialog::show(QWidget *context, MemberProvider &provider, const MemberModel &member,
                                         std::function<void()> onClosed)
{
    auto *dialog = new EditMemberDialog(provider, member);
    ModalHost::show(context, dialog, [onClosed](const QVariant &) {
        if (onClosed) onClosed();
    });
    // Focus is set only after ModalHost has shown the dialog.
    dialog->nameField()->lineEdit()->setFocus();
    return dialog;
}

EditMemberDialog::EditMemberDialog(MemberProvider &provider, const MemberModel &member)
    : MemberFormDialog(420, member.number.value_or(QString())), m_provider(provider), m_member(member),
      m_openingBalance(openingBalanceText(member.currentBalance))
{
    setObjectName(QStringLiteral("editMemberDialog"));
    QVBoxLayout *col = body();

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(dialogLabel(QStringLiteral("Edit Member Profile"), interFont(16, 700), mainText, this), 1);
    titleRow->addWidget(closeCross([this] { closeDialog(); }, this));
    col->addLayout(titleRow);
    col->addSpacing(18);

    addNameField(member.name);
    addPhoneField(QStringLiteral("PHONE NUMBER"), member.number.value_or(QString()));
    col->addSpacing(14);

    auto *balanceCaption = new FieldLabel(QStringLiteral("MANUAL BALANCE ADJUSTMENT"), FieldLabel::Look::Muted, this);
    MemberField::Options balance;
    balance.hint = QStringLiteral("0.00");
    balance.leadingText = QStringLiteral("Rs");
    balance.keyboard = Qt::ImhFormattedNumbersOnly;
    balance.filter = CharacterFilter::signedDecimal();
    m_balance = new MemberField(m_openingBalance, balance, this);
    // A pasted amount is checked against the balance rule; a refused paste shows its reason as the
    // field's error.
    AmountPaste::attach(m_balance->lineEdit(), AmountRule::balance(),
                        [this](const QString &why) { m_balance->setErrorText(why); });
    addLabelled(col, balanceCaption, m_balance);
    col->addSpacing(8);
    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(6);
    hintRow->addWidget(new IconView(QStringLiteral("info_outline"), 14, tone::color(tone::faint), this));
    hintRow->addWidget(dialogLabel(QStringLiteral("Use positive values for dues (Udhaar)."), interFont(11), mutedText, this), 1);
    col->addLayout(hintRow);
    col->addSpacing(22);

    addButtons(QStringLiteral("UPDATE PROFILE"), [this] { submit(); });
}

QCoro::Task<> EditMemberDialog::submit()
{
    // A press while a save is in flight is ignored.
    if (isSaving()) co_return;
    const QString name = checkedName();
    const QString phone = fullPhone();
    // Untouched, the field still holds the stored number as stored (the field never reported).
    const bool keepStored = phone.isEmpty() || phone == QLatin1String("+92") || phone == m_member.number;
    // The phone checks run only for a changed number; the stored one is never checked again.
    if (!keepStored && refusePhone()) co_return;
    // The count includes the country code, e.g. "+92" plus 10 national digits gives 12.
    if (!keepStored && phoneDigitCount(phone) < 12) {
        setPhoneError(QStringLiteral("Phone number is too short (10 digits required)"));
        co_return;
    }
    // An empty name from checkedName ends the submit before saving starts.
    if (name.isEmpty()) co_return;

    startSaving();

    // The member as the holder has it now: a payment, a pull or a khata debt since the
    // dialog opened is kept.
    MemberModel base = m_member;
    // A member without an id, or one the holder no longer returns, falls back to the copy the
    // dialog opened with.
    if (m_member.id) {
        if (const auto now = m_provider.getById(*m_member.id)) base = *now;
    }
    MemberModel::Changes changes;
    changes.name = name;
    if (!keepStored) changes.number = phone;
    const QString balanceText = m_balance->text().trimmed();
    // The balance is written only when its text differs from the opening text and is not empty.
    // Clearing the field therefore keeps the holder's balance, and text that does not parse as a
    // number is dropped without a message.
    if (balanceText != m_openingBalance.trimmed() && !balanceText.isEmpty()) {
        bool ok = false;
        const double value = balanceText.toDouble(&ok);
        if (ok) changes.currentBalance = value;
    }
    // The edited member is marked as not yet synced.
    changes.isSynced = 0;
    const MemberModel edited = base.copyWith(changes);

    // The dialog can be closed during the await; the guard keeps finishSaving from touching a
    // destroyed dialog.
    QPointer<EditMemberDialog> self(this);
    const std::optional<MemberModel> stored = co_await m_provider.editMember(edited);
    if (self) finishSaving(stored.has_value(), kNotStored);
}

} // namespace dk::members
