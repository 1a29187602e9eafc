#pragma once
// The password-reset request ("/forgot-password"), opened over the login screen: one e-mail
// field and "SEND RESET LINK". The outcome of the last request (accepted, or the failure text)
// belongs to this screen; the busy flag comes from AuthProvider. Desktop: the light form panel
// at the left, the brand panel at the right; narrow: a top bar with a back arrow and the form,
// replaced by the "Email Sent!" view once a request was accepted.
#include "screens/auth/sign_in_parts.h"
#include "shared/widgets/status_banner.h"
#include "shared/widgets/text_button.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace dk {

class AppTextField;
class IconButton;
class FilledButton;
class TextController;

struct ForgotPasswordArgs
{
    FormKey *formKey = nullptr;
    TextController *email = nullptr;
    bool isLoading = false;
    bool success = false;
    QString successText;
    std::function<void()> onSubmit;
    std::function<void()> onBackToLogin;
    std::optional<QString> error;
};

// The form of either layout (the narrow one adds the lock-reset circle and calls itself
// "Reset Password"); on the desktop it also shows the success banner.
class ForgotPasswordForm : public QWidget
{
    Q_OBJECT
public:
    ForgotPasswordForm(const ForgotPasswordArgs &args, bool narrow, QWidget *parent = nullptr);

    void setLoading(bool loading);
    // Success banner (desktop) or error banner, as the outcome says.
    void setOutcome(bool success, const std::optional<QString> &error);

    AppTextField *emailField() const { return m_email; }
    FilledButton *submitButton() const { return m_button; }
    StatusBanner *errorBanner() const { return m_error; }
    StatusBanner *successBanner() const { return m_success; } // null on the narrow layout
    TextButton *backLink() const { return m_back; }

private:
    bool m_narrow;
    AppTextField *m_email;
    FilledButton *m_button;
    QWidget *m_errorBox;
    StatusBanner *m_error;
    QWidget *m_successBox = nullptr;
    StatusBanner *m_success = nullptr;
    TextButton *m_back;
};

class ForgotPasswordScreen : public ResponsiveScreen
{
    Q_OBJECT
public:
    static inline const QString kSuccessText =
        QStringLiteral("If an account with that email exists, a password reset link has been sent.");

    explicit ForgotPasswordScreen(QWidget *parent = nullptr);
    ~ForgotPasswordScreen() override;

    TextController *emailController() const { return m_email; }
    bool isSuccess() const { return m_success; }
    std::optional<QString> errorText() const { return m_error; }
    // The form of the layout in use; null while the narrow success view is shown.
    ForgotPasswordForm *form() const { return m_form; }
    // The narrow layout's success view, or null.
    QWidget *successView() const { return m_successView; }

private:
    QWidget *buildLayout(bool desktop) override;
    void refresh();
    QCoro::Task<> onSubmit();
    void onBackToLogin();

    TextController *m_email;
    FormKey m_formKey;
    bool m_success = false;
    std::optional<QString> m_error;
    QPointer<ForgotPasswordForm> m_form;
    QPointer<QWidget> m_successView;
};

} // namespace dk
