/*
 * Gives the register and edit dialogs their shared parts, which the subclass appends to body() in
 * order: name field, phone field, then buttons. Each error text is kept both in a member and on
 * its field through setNameError and setPhoneError, and typing in a field clears that field's
 * error. A save runs startSaving, then finishSaving, which either closes the modal or re-enables
 * the button and shows the failure in a red bar.
 */
#include "screens/dashboard/tabs/members_tab/member_form_dialog.h"

#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/app_phone_field.h"
#include "shared/widgets/fields/labelled.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk::members {

MemberFormDialog::MemberFormDialog(int maxWidth, const QString &fullPhone)
    : DialogFrame(DialogFrameLook::member(maxWidth)), m_fullPhone(fullPhone)
{
}

void MemberFormDialog::addNameField(const QString &name)
{
    QVBoxLayout *col = body();
    auto *caption = new FieldLabel(QStringLiteral("FULL NAME"), FieldLabel::Look::Muted, this);
    MemberField::Options options;
    options.hint = QStringLiteral("e.g. Rafi Khalden");
    options.icon = QStringLiteral("person");
    // The error is cleared only when one is shown, so ordinary typing does not keep resetting an
    // empty text.
    options.onChanged = [this](const QString &) {
        if (!m_nameError.isEmpty()) setNameError(QString());
    };
    m_name = new MemberField(name, options, this);
    addLabelled(col, caption, m_name);
    col->addSpacing(14);
}

void MemberFormDialog::addPhoneField(const QString &caption, const QString &stored)
{
    QVBoxLayout *col = body();
    auto *label = new FieldLabel(caption, FieldLabel::Look::Muted, this);
    m_phone = new AppPhoneField(
        QString(), QString(),
        [this](const QString &) {
            if (!m_phoneError.isEmpty()) setPhoneError(QString());
        },
        [this](const QString &full) { m_fullPhone = full; }, this);
    addLabelled(col, label, m_phone);
    // A bare dial code is no number (what clearing the field leaves).
    if (!stored.trimmed().isEmpty() && stored != QLatin1String("+92") && !m_phone->showStored(stored))
        setPhoneError(kUnreadablePhone);
}

void MemberFormDialog::addButtons(const QString &saveLabel, std::function<void()> save)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new OutlinedButton(
        ButtonLook::memberOutlined(), QStringLiteral("Cancel"), [this] { closeDialog(); }, this);
    m_submit = new FilledButton(ButtonLook::memberFilled(tone::color(tone::green)), saveLabel, std::move(save), this);
    ModalRoute::markDefault(m_submit);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_submit, 1);
    body()->addLayout(buttons);
}

void MemberFormDialog::setNameError(const QString &e)
{
    m_nameError = e;
    m_name->setErrorText(e);
}

void MemberFormDialog::setPhoneError(const QString &e)
{
    m_phoneError = e;
    m_phone->setErrorText(e);
}

QString MemberFormDialog::checkedName()
{
    // Both errors are cleared first, so each check starts from none; refusePhone can set the phone
    // error again afterwards.
    setNameError(QString());
    setPhoneError(QString());
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) setNameError(QStringLiteral("Full name is required"));
    return name;
}

bool MemberFormDialog::refusePhone()
{
    // An empty optional means the number is accepted, and the phone error is then left as it is.
    const std::optional<QString> refused = m_phone->refused();
    if (refused) setPhoneError(*refused);
    return refused.has_value();
}

void MemberFormDialog::startSaving()
{
    // The flag stays set on success, since the dialog closes then; only a failed save clears it.
    m_isSaving = true;
    m_submit->setLoading(true);
}

void MemberFormDialog::finishSaving(bool stored, const QString &failure)
{
    ModalRoute *route = ModalRoute::of(this);
    // If the dialog was dismissed while the save ran, no route or a closing one is found, and
    // nothing is touched.
    if (!route || route->isClosing()) return;
    if (stored) {
        closeDialog();
        return;
    }
    // Only a failure turns the spinner off, so the owner can press save again after reading the
    // bar.
    m_isSaving = false;
    m_submit->setLoading(false);
    MessageBarHost::showError(this, failure);
}

void MemberFormDialog::closeDialog()
{
    ModalHost::close(this);
}

} // namespace dk::members
