/*
 * Implements the Update Password and Update PIN dialogs, both opened as cards with 24 px insets
 * through showCard. Each dialog builds three fields and a DialogButtons row; Cancel closes the
 * modal and Save runs the dialog's save coroutine. save checks the input locally, sets the loading
 * state, then waits for the settings provider. After each await it checks that the dialog still
 * exists, and after the final update that its route is not closing, before touching the dialog
 * again. Success closes the dialog and shows a message on the window; failure shows the provider's
 * message or a fallback, in a message bar for passwords and in a separate alert for PINs.
 */
#include "core/theme/tones.h"
#include "screens/dashboard/tabs/club_settings_tab/update_password_dialog.h"
#include "screens/dashboard/tabs/club_settings_tab/update_pin_dialog.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/labels.h"

#include "screens/dashboard/tabs/club_settings_tab/dialog_controls.h"
#include "screens/dashboard/tabs/club_settings_tab/settings_controls.h"

#include "core/theme/app_fonts.h"
#include "provider/settings_provider.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace dk::club_settings {

namespace {

// Both dialogs are shown through here with 24 px insets and otherwise default modal options.
ModalRoute *showCard(QWidget *context, QWidget *dialog)
{
    ModalOptions options; // black at 54 %, a tap beside it closes like "Cancel"
    options.insets = QMargins(24, 24, 24, 24);
    return ModalHost::show(context, dialog, {}, options);
}

const QString kSomethingWrong = QStringLiteral("Something went wrong");

} // namespace

// ---------------------------------------------------------------------------------------

ModalRoute *UpdatePasswordDialog::show(QWidget *context) { return showCard(context, new UpdatePasswordDialog); }

// The DialogFrame's close callback and the Cancel button both close this modal. Each password
// field's toggle flips only its own obscured state.
UpdatePasswordDialog::UpdatePasswordDialog(QWidget *parent)
    : DialogFrame(DialogFrameLook::settings(kSettingsDialogWidth), QStringLiteral("Update Password"), QString(),
                  [this] { ModalHost::close(this); }, parent)
{
    setObjectName(QStringLiteral("updatePasswordDialog"));
    m_current = new PwField(QStringLiteral("CURRENT PASSWORD"), [this] { m_current->setObscured(!m_current->isObscured()); });
    m_new = new PwField(QStringLiteral("NEW PASSWORD"), [this] { m_new->setObscured(!m_new->isObscured()); });
    m_confirm = new PwField(QStringLiteral("CONFIRM PASSWORD"), [this] { m_confirm->setObscured(!m_confirm->isObscured()); });
    m_buttons = new DialogButtons(QStringLiteral("Save Password"), [this] { ModalHost::close(this); }, [this] { save(); });
    setSettingsBody(this, {m_current, m_new, m_confirm}, m_buttons);
}

// The flag guards save against re-entry, and the buttons show the same busy state.
void UpdatePasswordDialog::setLoading(bool loading)
{
    m_loading = loading;
    m_buttons->setLoading(loading);
}

// The only local check is that the new password and its confirmation match, so empty values still
// go to the provider. When there is no provider, save returns without entering the loading state.
// The window is captured before the await so that the success message can go on it after this
// dialog has closed.
QCoro::Task<> UpdatePasswordDialog::save()
{
    if (m_loading) co_return;
    if (m_new->text() != m_confirm->text()) {
        MessageBarHost::show(this, QStringLiteral("Passwords do not match"));
        co_return;
    }
    QPointer<SettingsProvider> settings(settingsHolder());
    if (!settings) co_return;
    QPointer<UpdatePasswordDialog> self(this);
    QPointer<QWidget> window(this->window());
    setLoading(true);
    PasswordChange change{m_current->text(), m_new->text(), m_confirm->text()};
    const bool ok = co_await settings->updatePassword(std::move(change));
    // Closed meanwhile: the answer is dropped.
    if (!self || !ModalRoute::of(self) || ModalRoute::of(self)->isClosing()) co_return;
    setLoading(false);
    if (ok) {
        ModalHost::close(this);
        if (window) MessageBarHost::show(window, QStringLiteral("Password updated successfully"));
    } else {
        // The provider may have been destroyed during the await, leaving the QPointer null; then,
        // or when the provider has no message, the fallback text is shown.
        const std::optional<QString> message = settings ? settings->message() : std::nullopt;
        MessageBarHost::show(this, message.value_or(kSomethingWrong));
    }
}

// ---------------------------------------------------------------------------------------

ModalRoute *UpdatePinDialog::show(QWidget *context) { return showCard(context, new UpdatePinDialog); }

UpdatePinDialog::UpdatePinDialog(QWidget *parent)
    : DialogFrame(DialogFrameLook::settings(kSettingsDialogWidth), QStringLiteral("Update Security PIN"), QString(),
                  [this] { ModalHost::close(this); }, parent)
{
    // The PIN dialog is built the same way as the password dialog, with its own labels,
    // placeholder texts and icons for each PIN field.
    setObjectName(QStringLiteral("updatePinDialog"));
    m_current = new PinField(QStringLiteral("CURRENT PIN"), QStringLiteral("Enter current 4-digit PIN"), QStringLiteral("shield"));
    m_new = new PinField(QStringLiteral("NEW 4-DIGIT PIN"), QStringLiteral("Enter new PIN"), QStringLiteral("vpn_key"));
    m_confirm = new PinField(QStringLiteral("CONFIRM PIN"), QStringLiteral("Confirm new PIN"), QStringLiteral("lock_outline"));
    m_buttons = new DialogButtons(QStringLiteral("Save PIN"), [this] { ModalHost::close(this); }, [this] { save(); });
    setSettingsBody(this, {m_current, m_new, m_confirm}, m_buttons);
}

void UpdatePinDialog::setLoading(bool loading)
{
    m_loading = loading;
    m_buttons->setLoading(loading);
}

// Opens a 360 px alert with a single OK button, marked as the default, above this dialog. OK
// closes only the alert, so the PIN dialog stays open with its input kept.
ModalRoute *UpdatePinDialog::showErrorDialog(const QString &title, const QString &text)
{
    auto *body = makeLabel(text, {interFont(14), QColor::fromRgba(tone::inkSoft)});
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("alertText"));
    auto *ok = new FilledButton(ButtonLook::dialogPrimary(), QStringLiteral("OK"), {});
    ModalRoute::markDefault(ok);
    auto *alert = new DialogFrame(title, QString(), body, {ok}, {}, 360);
    alert->setObjectName(QStringLiteral("pinAlert"));
    ok->setOnPressed([alert] { ModalHost::close(alert); });
    return ModalHost::show(this, alert);
}

// The mismatch check runs before the format check. The format check covers only the new PIN, and
// the regex's \A and \z anchors require the whole string to be four ASCII digits: "0123" passes,
// while "12a4" and "12345" fail.
QCoro::Task<> UpdatePinDialog::save()
{
    if (m_loading) co_return;
    const QString current = m_current->text();
    const QString fresh = m_new->text();
    const QString confirmation = m_confirm->text();
    if (fresh != confirmation) {
        showErrorDialog(QStringLiteral("PIN Mismatch"), QStringLiteral("New PIN and confirmation PIN do not match."));
        co_return;
    }
    static const QRegularExpression fourDigits(QStringLiteral("\\A[0-9]{4}\\z"));
    if (fresh.size() != 4 || !fourDigits.match(fresh).hasMatch()) {
        showErrorDialog(QStringLiteral("Invalid PIN"), QStringLiteral("PIN must be exactly 4 digits (0-9)."));
        co_return;
    }
    QPointer<SettingsProvider> settings(settingsHolder());
    if (!settings) co_return;
    QPointer<UpdatePinDialog> self(this);
    QPointer<QWidget> window(this->window());
    setLoading(true);
    try {
        // The current PIN is asked for only when one is stored; the first PIN needs none.
        bool needsCurrent = false;
        // The provider is asked whether a PIN is stored only when the current PIN is left empty.
        // For example, with an empty current PIN and no stored PIN, hasPin returns false and the
        // update goes ahead with an empty current value.
        if (current.isEmpty()) needsCurrent = co_await settings->hasPin();
        if (needsCurrent) {
            if (!self) co_return;
            setLoading(false);
            showErrorDialog(QStringLiteral("Missing Current PIN"), QStringLiteral("Please enter your current PIN."));
            co_return;
        }
        // Both pointers are checked again because the hasPin await may have run, and the dialog or
        // the provider may be gone by now.
        if (!self || !settings) co_return;
        PinChange change{current, fresh, confirmation};
        const bool ok = co_await settings->updatePin(std::move(change));
        if (!self || !ModalRoute::of(self) || ModalRoute::of(self)->isClosing()) co_return;
        setLoading(false);
        if (ok) {
            ModalHost::close(this);
            // The success bar is green and lasts 2000 ms. It goes on the window because this
            // dialog has just closed.
            MessageBarOptions green;
            green.background = QColor::fromRgba(tone::okGreen);
            green.durationMs = 2000;
            if (window) MessageBarHost::show(window, QStringLiteral("✅ PIN updated successfully"), green);
        } else {
            const std::optional<QString> message = settings ? settings->message() : std::nullopt;
            showErrorDialog(QStringLiteral("PIN Update Failed"), message.value_or(kSomethingWrong));
        }
    } catch (const std::exception &e) {
        // An exception thrown from either provider await ends up here. The loading state is
        // cleared and the exception's text is shown in an alert, unless the dialog has been
        // destroyed.
        if (!self) co_return;
        setLoading(false);
        showErrorDialog(QStringLiteral("Error"), QStringLiteral("Unexpected error: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace dk::club_settings
