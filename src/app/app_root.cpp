#include "app/app_root.h"

#include "app/app_providers.h"
#include "core/network/api_client.h"
#include "core/routes/app_routes.h"
#include "core/routes/navigator.h"
#include "core/session/session_manager.h"
#include "core/sync/sync_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "provider/settings_provider.h"
#include "screens/auth/login_screen.h"
#include "screens/dashboard/pin_verification_screen.h"
#include "screens/shell/main_shell.h"
#include "services/auth_service.h"
#include "shared/widgets/calendar_picker.h"
#include "shared/widgets/page_stack.h"
#include "shared/widgets/theme_watch.h"

#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace dk {

namespace {
QPointer<AppRoot> &rootOfRun()
{
    static QPointer<AppRoot> root;
    return root;
}

QCoro::Task<> syncAllRecords()
{
    co_await SyncService::instance().syncAll();
}

void followTheme(QWidget *w)
{
    w->setAutoFillBackground(true);
    watchTheme(w, [w] {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, themeOf(w).colors.background);
        w->setPalette(pal);
    });
}
} // namespace

AppRoot::AppRoot(QWidget *parent)
    : QWidget(parent), m_loggedIn(SessionManager::instance().isLoggedIn()),
      m_datePicker(std::make_unique<CalendarPicker>())
{
    setObjectName(QStringLiteral("appRoot"));
    // The holders, above everything else.
    m_providers = new AppProviders(this);
    m_providers->makeCurrent();

    // After a login the club's records are brought into line with the back-end.
    AuthService::instance().setSyncAfterLogin(&syncAllRecords);
    // The login screen's road after a sign-in: the PIN gate, then the shell.
    LoginScreen::onLoggedIn = &AppRoot::openDashboardAfterLogin;

    // Themes: light or dark as the system asks, changes animated; the one locale.
    loadInterfaceFonts();
    ThemeController::instance().attach();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    followTheme(this);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto *stack = new PageStack(this);
    l->addWidget(stack);
    m_navigator = new Navigator(stack, this);
    AppRoutes::registerAll(*m_navigator);
    rootOfRun() = this;

    installUnauthorizedRedirect();

    if (m_loggedIn) {
        // Nothing of the dashboard until the PIN gate has passed.
        auto *waiting = new QWidget;
        waiting->setObjectName(QStringLiteral("startupWaitingPage"));
        followTheme(waiting);
        m_waitingPage = waiting;
        m_navigator->push(waiting);
        QTimer::singleShot(0, this, [self = QPointer<AppRoot>(this)] { runStartupStep(self); });
    } else {
        m_navigator->pushNamed(AppRoutes::kWelcome);
    }
    if (parent) parent->window()->setWindowTitle(kTitle);
}

AppRoot::~AppRoot()
{
    if (rootOfRun() == this) ApiClient::onUnauthorized = nullptr;
    // The navigator goes first, while the root is whole: what awaits a page's result (the PIN
    // gate of the start) goes on now and finds the root going (no navigator).
    delete std::exchange(m_navigator, nullptr);
}

AppRoot *AppRoot::instance() { return rootOfRun(); }

Navigator *AppRoot::rootNavigator()
{
    AppRoot *root = rootOfRun();
    return root ? root->m_navigator : nullptr;
}

void AppRoot::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    window()->setWindowTitle(kTitle);
}

void AppRoot::installUnauthorizedRedirect()
{
    // The REST client has already cleared the session: every page goes, one login page stays.
    ApiClient::onUnauthorized = [] {
        if (Navigator *nav = rootNavigator()) nav->replaceAllNamed(AppRoutes::kLogin);
    };
}

QCoro::Task<> AppRoot::runStartupStep(QPointer<AppRoot> self)
{
    if (!self) co_return;
    QPointer<SettingsProvider> settings(&self->m_providers->settings());
    co_await settings->loadPinLockSetting();
    if (!self || !self->m_waitingPage) co_return;
    const bool toDashboard = co_await PinVerificationScreen::checkAndShow(self->m_waitingPage);
    if (!self || !self->m_navigator) co_return;
    QWidget *waiting = self->m_waitingPage;
    // The waiting page is gone only when something replaced every page meanwhile.
    const bool shown = waiting && self->m_navigator->isTop(waiting)
                       && MainShell::open(waiting, toDashboard ? MainShell::kDashboardIndex : MainShell::kMonitoringIndex,
                                          {}, MainShell::Placement::ReplaceTop);
    self->m_waitingPage = nullptr;
    if (shown && settings) settings->fetchUserData(); // never fails; a failure only sets its message
    emit self->startupStepFinished();
}

QCoro::Task<> AppRoot::openDashboardAfterLogin(QWidget *from)
{
    QPointer<QWidget> login(from);
    const bool toDashboard = co_await PinVerificationScreen::checkAndShow(from);
    if (!login) co_return;
    Navigator *nav = Navigator::of(login);
    QWidget *page = Navigator::pageOf(login);
    if (!nav || !page || !nav->isTop(page)) co_return;
    MainShell::open(page, toDashboard ? MainShell::kDashboardIndex : MainShell::kMonitoringIndex, {},
                    MainShell::Placement::ReplaceTop);
}

} // namespace dk
