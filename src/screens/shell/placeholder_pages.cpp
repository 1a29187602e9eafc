/*
 * Builds the sign-in pages on a shared base: a centred column between two stretches holding a
 * plain-text heading, restyled with the theme's background and heading style through a theme
 * watch. The welcome page adds a tagline and a button that pushes the login route. The login page
 * adds email and password fields, an error line and a button; signIn logs in through the auth
 * provider, fetches user data, then hands the page to the application root to open the dashboard.
 */
#include "screens/shell/placeholder_pages.h"

#include "app/app_providers.h"
#include "app/app_root.h"
#include "core/routes/app_routes.h"
#include "core/routes/navigator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "provider/auth_provider.h"
#include "provider/settings_provider.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/primary_button.h"
#include "shared/widgets/text_button.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace dk {

PagePlaceholder::PagePlaceholder(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    // Needed so the Window colour set in the theme watch paints the page background.
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    m_column = new QWidget;
    // The column stays between 360 and 420 px wide and is centred by the AlignHCenter below.
    m_column->setMinimumWidth(360);
    m_column->setMaximumWidth(420);
    auto *col = new QVBoxLayout(m_column);
    col->setSpacing(14);
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    col->addWidget(heading);
    outer->addWidget(m_column, 0, Qt::AlignHCenter);
    outer->addStretch();
    watchTheme(this, [this, heading] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, themeOf(this).colors.background);
        setPalette(pal);
        applyTextStyle(heading, AppTextStyles::headingOf(this));
    });
}

WelcomePlaceholder::WelcomePlaceholder(QWidget *parent)
    : PagePlaceholder(QStringLiteral("Dorvel Kaspin"), parent)
{
    setObjectName(QStringLiteral("welcomePage"));
    // The cast relies on the base constructor giving the column a QVBoxLayout.
    auto *col = static_cast<QVBoxLayout *>(column()->layout());
    auto *line = makeLabel(QStringLiteral("Management System for Modern Snooker Clubs"), AppTextStyles::bodySmall());
    line->setAlignment(Qt::AlignCenter);
    col->addWidget(line);
    col->addSpacing(12);
    auto *login = new PrimaryButton(QStringLiteral("Login to Dashboard"), [this] {
        // Does nothing when the page is not inside a navigator.
        if (Navigator *nav = Navigator::of(this)) nav->pushNamed(AppRoutes::kLogin);
    }, false, QStringLiteral("arrow_forward"), 50);
    login->setMinimumWidth(260);
    col->addWidget(login);
    col->addWidget(new AuthFooter);
}

LoginPlaceholder::LoginPlaceholder(QWidget *parent)
    : PagePlaceholder(QStringLiteral("Welcome back"), parent)
{
    setObjectName(QStringLiteral("loginPage"));
    auto *col = static_cast<QVBoxLayout *>(column()->layout());
    m_email = new QLineEdit;
    m_email->setPlaceholderText(QStringLiteral("Email"));
    m_password = new QLineEdit;
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    // Both fields share height and font and go into the column in this order, below the heading.
    for (QLineEdit *field : {m_email, m_password}) {
        field->setMinimumHeight(44);
        field->setFont(interFont(14));
        col->addWidget(field);
    }
    m_error = makeLabel(QString(), {interFont(12, 500), QColor::fromRgba(0xFFEF4444)});
    m_error->setWordWrap(true);
    // Stays hidden until a failed login fills it.
    m_error->hide();
    col->addWidget(m_error);
    m_button = new PrimaryButton(QStringLiteral("CONTINUE TO DASHBOARD"), [this] { signIn(); });
    col->addWidget(m_button);
    // Enter in the password field signs in the same way as the button.
    connect(m_password, &QLineEdit::returnPressed, this, [this] { signIn(); });
    auto *back = new TextButton(QStringLiteral("Back"), QColor::fromRgba(0xFF64748B), interFont(13, 500),
                                QStringLiteral("arrow_back"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Pops this page itself, found through its own navigator.
        if (Navigator *nav = Navigator::of(this)) nav->popPage(this);
    });
    col->addWidget(back, 0, Qt::AlignHCenter);
}

QCoro::Task<> LoginPlaceholder::signIn()
{
    AppProviders *providers = AppProviders::current();
    // The button's loading state also guards against a second sign-in, so a click or Enter while a
    // login is pending returns at once.
    if (!providers || m_button->isLoading()) co_return;
    // The page may be destroyed during any await; self is checked after each one before members
    // are touched.
    QPointer<LoginPlaceholder> self(this);
    m_error->hide();
    m_button->setLoading(true);
    // The email is trimmed; the password is sent exactly as typed.
    Credentials credentials{m_email->text().trimmed(), m_password->text()};
    const bool ok = co_await providers->auth().login(std::move(credentials));
    if (!self) co_return;
    if (!ok) {
        m_button->setLoading(false);
        // Shows the provider's error text, or a generic one when it has none.
        m_error->setText(providers->auth().error().value_or(QStringLiteral("Login failed")));
        m_error->show();
        co_return;
    }
    // User data is fetched before the button is released and the dashboard opens.
    co_await providers->settings().fetchUserData();
    if (!self) co_return;
    m_button->setLoading(false);
    co_await AppRoot::openDashboardAfterLogin(self);
}

} // namespace dk
