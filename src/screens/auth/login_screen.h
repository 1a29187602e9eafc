#pragma once
// The login screen ("/login"): e-mail and password, "Keep me logged in", the link to the
// password-reset request and "CONTINUE TO DASHBOARD". The screen owns the form's state and
// hands it to a desktop layout (brand panel and a light form panel) or a narrow one, chosen
// again whenever the window crosses 1200 logical pixels; the busy flag and the error of the
// last sign-in come from AuthProvider and are redrawn whenever it notifies.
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
class BoolNotifier;
class PasswordField;
class FilledButton;
class RememberMeRow;
class TextController;

// What a layout of the login screen is handed: the form key, the controllers, the flags and
// the actions, and the error text to show in the banner.
struct LoginFormArgs
{
    FormKey *formKey = nullptr;
    TextController *email = nullptr;
    TextController *password = nullptr;
    BoolNotifier *rememberMe = nullptr;
    bool isLoading = false;
    std::function<void()> onLogin;
    std::function<void()> onForgotPassword;
    std::optional<QString> error;
};

// The form both layouts show: logo, heading, (narrow: "SIGN IN"), the error banner, the two
// fields, the remember-me row with "Forgot Password?", the button and the footer.
class LoginForm : public QWidget
{
    Q_OBJECT
public:
    LoginForm(const LoginFormArgs &args, bool narrow, QWidget *parent = nullptr);

    void setLoading(bool loading);
    void setError(const std::optional<QString> &error);

    AppTextField *emailField() const { return m_email; }
    PasswordField *passwordField() const { return m_password; }
    RememberMeRow *rememberMeRow() const { return m_remember; }
    TextButton *forgotPasswordLink() const { return m_forgot; }
    FilledButton *submitButton() const { return m_button; }
    StatusBanner *errorBanner() const { return m_banner; }

private:
    AppTextField *m_email;
    PasswordField *m_password;
    RememberMeRow *m_remember;
    TextButton *m_forgot;
    FilledButton *m_button;
    QWidget *m_bannerBox;
    StatusBanner *m_banner;
};

// Brand panel (six tenths) and the light form panel (four tenths).
QWidget *makeLoginDesktop(LoginForm *form, QWidget *parent = nullptr);
// The form alone in one scrolling column.
QWidget *makeLoginMobile(LoginForm *form, QWidget *parent = nullptr);

class LoginScreen : public ResponsiveScreen
{
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);
    ~LoginScreen() override;

    // ---- The road after a successful sign-in (a seam) ----
    // Run once AuthProvider::login succeeded (its synchronisation included) and the user data
    // were fetched, while this screen is still shown: the owner PIN gate, then the main shell
    // in place of the login route. The application root points it at its own road; the
    // default, openDashboard, replaces the login route with "/dashboard".
    using AfterLogin = std::function<QCoro::Task<>(QWidget *loginPage)>;
    static AfterLogin onLoggedIn;
    static QCoro::Task<> openDashboard(QWidget *loginPage);

    TextController *emailController() const { return m_email; }
    TextController *passwordController() const { return m_password; }
    BoolNotifier *rememberMe() const { return m_rememberMe; }
    // The form of the layout in use.
    LoginForm *form() const { return m_form; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    QWidget *buildLayout(bool desktop) override;
    void refresh();
    QCoro::Task<> onLogin();
    void onForgotPassword();

    TextController *m_email;
    TextController *m_password;
    BoolNotifier *m_rememberMe;
    FormKey m_formKey;
    QPointer<LoginForm> m_form;
    bool m_shownOnce = false;
};

} // namespace dk
