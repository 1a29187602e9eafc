/*
 * Builds the login screen: LoginForm lays out the heading, an error banner, the e-mail and
 * password fields, the remember-me row with the reset link, the submit button and the footer, and
 * two functions place it either beside the brand panel (desktop) or alone in a scrolling column
 * (narrow). LoginScreen keeps the controllers, the remember-me flag and the form key across
 * rebuilds; buildLayout reads the busy flag and the error from AuthProvider, and refresh redraws
 * them on every provider change. onLogin validates, awaits the sign-in, fetches the user data and
 * then calls the replaceable onLoggedIn hook, checking after each await that the screen is still
 * in the navigator.
 */
#include "screens/auth/login_screen.h"

#include "app/app_providers.h"
#include "core/routes/navigator.h"
#include "core/theme/app_text_styles.h"
#include "core/utils/log.h"
#include "provider/auth_provider.h"
#include "provider/settings_provider.h"
#include "shared/widgets/app_text_field.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/checkbox_custom.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/responsive_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk {

// ---- the form

LoginForm::LoginForm(const LoginFormArgs &args, bool narrow, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loginForm"));
    QVBoxLayout *col = bareColumn(this, 0);
    addFormHeading(col, this, narrow, QStringLiteral("Welcome back"), QStringLiteral("Sign in to your club dashboard"));
    // Only the narrow form gets the "SIGN IN" divider under the heading.
    if (narrow) {
        col->addWidget(makeDividerTitle(QStringLiteral("SIGN IN"), this));
        col->addSpacing(24);
    }

    // The banner sits in a box of its own, so the space under it goes with it.
    m_bannerBox = new QWidget(this);
    QVBoxLayout *bannerCol = bareColumn(m_bannerBox, 0);
    // Lives inside m_bannerBox so setError can hide the banner and its 16-pixel gap as one.
    m_banner = new StatusBanner(StatusBanner::Kind::Error, QString(), m_bannerBox);
    bannerCol->addWidget(m_banner);
    bannerCol->addSpacing(16);
    col->addWidget(m_bannerBox);

    // The e-mail field gets no submit callback; only the password field's Done action runs
    // onLogin.
    m_email = new AppTextField(args.email, QStringLiteral("Email Address"), QStringLiteral("owner@yourclub.com"),
                               QStringLiteral("mail_outline"), &Validators::email, KeyboardType::Email,
                               TextInputAction::Next, {}, this);
    m_email->setObjectName(QStringLiteral("emailField"));
    col->addWidget(m_email);
    col->addSpacing(16);

    m_password = new PasswordField(args.password, QStringLiteral("Password"), QStringLiteral("••••••••"),
                                   &Validators::password, TextInputAction::Done, args.onLogin, this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    col->addWidget(m_password);
    col->addSpacing(14);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 on the row pushes the "Forgot Password?" link to the right edge.
    m_remember = new RememberMeRow(args.rememberMe, this);
    row->addWidget(m_remember, 1);
    m_forgot = new TextButton(QStringLiteral("Forgot Password?"), TextButtonLook::link(), args.onForgotPassword, this);
    m_forgot->setObjectName(QStringLiteral("forgotPasswordLink"));
    row->addWidget(m_forgot);
    col->addLayout(row);
    col->addSpacing(24);

    m_button = new FilledButton(ButtonLook::primary(), QStringLiteral("CONTINUE TO DASHBOARD"), args.onLogin,
                                args.isLoading, this);
    m_button->setObjectName(QStringLiteral("loginButton"));
    col->addWidget(m_button);
    col->addSpacing(28);
    col->addWidget(new AuthFooter(this));

    // Cleared first because the key outlives each form; both fields are then attached, so validate
    // checks both.
    if (args.formKey) {
        args.formKey->clear();
        args.formKey->attach(m_email, [f = m_email] { return f->validate(); });
        args.formKey->attach(m_password, [f = m_password] { return f->validate(); });
    }
    // The first draw uses the provider's error from build time; nullopt hides the banner box.
    setError(args.error);
}

void LoginForm::setLoading(bool loading)
{
    m_button->setLoading(loading);
}

void LoginForm::setError(const std::optional<QString> &error)
{
    m_banner->setText(error.value_or(QString()));
    // An empty text hides the box; any present text, even an empty string, shows it.
    m_bannerBox->setVisible(error.has_value());
}

// ---- the layouts

QWidget *makeLoginDesktop(LoginForm *form, QWidget *parent)
{
    auto *brand = new BrandPanel(BrandPanel::Backdrop::Picture, QStringLiteral("Management System for Modern Clubs"), true);
    QVBoxLayout *col = brand->column();
    col->addSpacing(36);
    // Icon name and label for each pill, added top to bottom with 12 pixels after each.
    const std::pair<const char *, const char *> pills[] = {{"table_restaurant", "Live Table Monitoring"},
                                                           {"history", "Full Game History"},
                                                           {"people", "Member & Khata Management"}};
    for (const auto &[icon, label] : pills) {
        // The icon name goes through QLatin1String, the label through fromUtf8.
        col->addWidget(makeBrandPill(QLatin1String(icon), QString::fromUtf8(label), 0.20, brand), 0, Qt::AlignHCenter);
        col->addSpacing(12);
    }
    col->addStretch(1);

    QWidget *panel = makeFormPanel(form, 400, QMargins(40, 40, 40, 40), true);
    // Brand panel left with six tenths, form panel right with four; the reverse of the reset
    // screen.
    return makeSplit(brand, 6, panel, 4, parent);
}

QWidget *makeLoginMobile(LoginForm *form, QWidget *parent)
{
    // The narrow form is centred vertically in the scroll area, unlike the reset screen's
    // top-aligned form.
    return makeFormPanel(form, 440, QMargins(24, 32, 24, 32), false, true, parent);
}

// ---- the screen

LoginScreen::AfterLogin LoginScreen::onLoggedIn = &LoginScreen::openDashboard;

QCoro::Task<> LoginScreen::openDashboard(QWidget *loginPage)
{
    // isStillShown already found a navigator holding the page, so Navigator::of is not null here.
    if (isStillShown(loginPage))
        Navigator::of(loginPage)->replaceNamed(QStringLiteral("/dashboard"));
    co_return;
}

LoginScreen::LoginScreen(QWidget *parent)
    : ResponsiveScreen(QStringLiteral("loginScreen"), parent), m_email(new TextController(this)), m_password(new TextController(this)),
      m_rememberMe(new BoolNotifier(false, this))
{
    installLayouts();
    // Any provider change redraws the busy flag and error through refresh.
    connect(&AppProviders::current()->auth(), &AuthProvider::changed, this, &LoginScreen::refresh);
}

LoginScreen::~LoginScreen() = default;

QWidget *LoginScreen::buildLayout(bool desktop)
{
    const AuthProvider &auth = AppProviders::current()->auth();
    LoginFormArgs args;
    args.formKey = &m_formKey;
    args.email = m_email;
    args.password = m_password;
    args.rememberMe = m_rememberMe;
    args.isLoading = auth.isLoading();
    args.onLogin = [this] { onLogin(); };
    args.onForgotPassword = [this] { onForgotPassword(); };
    // The error of the last sign-in, carried into each rebuilt form.
    args.error = auth.error();
    auto *form = new LoginForm(args, !desktop);
    m_form = form;
    return desktop ? makeLoginDesktop(form) : makeLoginMobile(form);
}

void LoginScreen::showEvent(QShowEvent *e)
{
    ResponsiveScreen::showEvent(e);
    // The screen opens ready for typing: the e-mail field has the focus.
    if (!m_shownOnce && m_form) {
        m_shownOnce = true;
        m_form->emailField()->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
}

void LoginScreen::refresh()
{
    // Nothing to update before the first layout exists.
    if (!m_form)
        return;
    const AuthProvider &auth = AppProviders::current()->auth();
    m_form->setLoading(auth.isLoading());
    m_form->setError(auth.error());
}

QCoro::Task<> LoginScreen::onLogin()
{
    AuthProvider &auth = AppProviders::current()->auth();
    // One sign-in at a time: Enter in the password field while one runs does nothing (the
    // button is disabled then), so no second login and synchronisation is started.
    if (auth.isLoading())
        co_return;
    if (!m_formKey.validate())
        co_return;
    clearFocusWithin(this);

    QPointer<LoginScreen> self(this);
    // The e-mail is trimmed; the password is taken as typed.
    Credentials credentials{m_email->text().trimmed(), m_password->text()};
    const bool ok = co_await auth.login(std::move(credentials));
    // A failed sign-in ends here; a screen gone during the await is not touched.
    if (!ok || !isStillShown(self))
        co_return;
    // The user and club profile, with the owner's PIN kept here for the gate; a failure stays
    // in the settings holder and does not stop the sign-in.
    co_await AppProviders::current()->settings().fetchUserData();
    // Checked again, because the fetch is a second await.
    if (!isStillShown(self))
        co_return;
    // An exception from the hook is logged instead of leaving the coroutine.
    try {
        // self is non-null here, since isStillShown returned true for it.
        co_await onLoggedIn(self.data());
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[LOGIN] Opening the dashboard failed: ") + QString::fromUtf8(e.what()));
    }
}

void LoginScreen::onForgotPassword()
{
    // Pushes the reset route over this screen, so its back link can pop back here.
    if (Navigator *nav = Navigator::of(this))
        nav->pushNamed(QStringLiteral("/forgot-password"));
}

} // namespace dk
