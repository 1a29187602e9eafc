/*
 * Builds and runs the shell page: a page stack holding the dashboard and monitoring screens, built
 * lazily so that a shell opened on monitoring shows that screen first and posts a low-priority
 * event to build the dashboard once the monitoring cards settle. Static helpers find or open the
 * shell on a navigator's stack and reuse it by popping the pages above it and switching its index.
 * While live (not disposed and still on its navigator), the shell is a window listener that keeps
 * the window open, restored and focused while games are active, and may ask the back-end once
 * before refusing a close. The first shell constructed in a run starts a version check that can
 * open the update dialog after a delay.
 */
#include "screens/shell/main_shell.h"

#include "app/app_providers.h"
#include "core/routes/app_routes.h"
#include "core/routes/navigator.h"
#include "core/utils/operator_notices.h"
#include "provider/game_provider.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/shell/app_update_dialog.h"
#include "services/version_check.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/page_stack.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace dk {

namespace {
// Process-wide flag shared by every shell, so only the first shell constructed starts a version
// check; tests clear it through resetUpdateCheckForTests.
bool &updateCheckedFlag()
{
    static bool checked = false;
    return checked;
}
} // namespace

// Any initial index other than kMonitoringIndex falls back to the dashboard, e.g. 5 or -1 become
// 0. No screen is built here; showEvent or the accessors build them.
MainShell::MainShell(int initialIndex, const QVariant &arguments, QWidget *parent)
    : QWidget(parent), m_index(initialIndex == kMonitoringIndex ? kMonitoringIndex : kDashboardIndex),
      m_arguments(arguments)
{
    setObjectName(QStringLiteral("mainShell"));
    auto *l = bareColumn(this);
    m_stack = new PageStack(this);
    l->addWidget(m_stack);

    // Close prevention and the listener stay on until dispose undoes both, which the destructor
    // and the navigator watch in showEvent call.
    WindowManager &wm = WindowManager::instance();
    wm.addListener(this);
    wm.setPreventClose(true);
    maybeCheckForUpdate();
    // Notices added later are shown at once when the shell is visible; earlier ones wait for the
    // call queued in showEvent.
    connect(&OperatorNotices::instance(), &OperatorNotices::added, this, &MainShell::showKeptRecords);
}

void MainShell::showKeptRecords()
{
    // A hidden shell does not take the notices, so they are left for the call queued by the next
    // showEvent.
    if (!isVisible()) return;
    for (const QString &text : OperatorNotices::instance().take(OperatorNotices::Kind::KeptRecord))
        MessageBarHost::showError(this, text, MonitoringScreen::kNoticeMs);
}

MainShell::~MainShell() { dispose(); }

void MainShell::ensureBuilt()
{
    // A non-null dashboard means both screens exist, since each path below ends with both created.
    if (m_dashboard) return;
    // Built in place (inside the window), so each screen's first layout already fits the width.
    m_dashboard = new DashboardScreen(m_stack);
    m_dashboard->setRouteArguments(m_arguments);
    // When buildMonitoring ran first, the settled connection is dropped so a later settle posts no
    // further build, and the dashboard is inserted at index 0, which moves monitoring to index 1
    // while it stays the current page.
    if (m_monitoring) { // behind the monitoring screen built before
        disconnect(m_monitoring, &MonitoringScreen::settled, this, nullptr);
        m_stack->insertWidget(kDashboardIndex, m_dashboard);
        return;
    }
    m_monitoring = new MonitoringScreen(m_stack);
    m_stack->addWidget(m_dashboard);
    m_stack->addWidget(m_monitoring);
    // Fresh build: both screens are added in index order, then the stored index becomes current.
    m_stack->setCurrentIndex(m_index);
}

void MainShell::buildMonitoring()
{
    if (m_monitoring) return;
    // A shell opened on the monitoring screen builds the dashboard behind it once the cards
    // have settled and what they show has been painted: the operator's screen comes first.
    m_monitoring = new MonitoringScreen(m_stack);
    m_stack->addWidget(m_monitoring);
    connect(m_monitoring, &MonitoringScreen::settled, this, &MainShell::buildDashboardSoon);
    // Cards that settled during construction will not emit settled again, so the build is posted
    // now.
    if (m_monitoring->isSettled()) buildDashboardSoon();
}

// Repeated posts are harmless: ensureBuilt returns at once when the dashboard exists.
void MainShell::buildDashboardSoon()
{
    // Posted at the priority of a repaint, so after any repaint already asked for.
    QCoreApplication::postEvent(this, new QEvent(buildDashboardEvent()), Qt::LowEventPriority);
}

QEvent::Type MainShell::buildDashboardEvent()
{
    // Registered on the first call only, so every shell compares against the same custom event
    // type.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool MainShell::event(QEvent *e)
{
    // The posted build event is consumed here and never reaches QWidget.
    if (e->type() == buildDashboardEvent()) {
        ensureBuilt();
        return true;
    }
    return QWidget::event(e);
}

DashboardScreen *MainShell::dashboard()
{
    ensureBuilt();
    return m_dashboard;
}

MonitoringScreen *MainShell::monitoring()
{
    // Before the dashboard exists, a shell on index 1 builds only the monitoring screen; otherwise
    // both are ensured, e.g. a shell on index 0 builds both at once.
    if (m_index == kMonitoringIndex && !m_dashboard) buildMonitoring();
    else ensureBuilt();
    return m_monitoring;
}

void MainShell::showEvent(QShowEvent *e)
{
    monitoring(); // and the dashboard, unless that follows (buildMonitoring)
    QWidget::showEvent(e);
    // Queued to the event loop, so notices are shown after this show event has been handled.
    QTimer::singleShot(0, this, &MainShell::showKeptRecords);
    // The navigator is looked up on the first show, since open() builds the shell before pushing
    // it; once a navigator change leaves the shell off its stack, the shell disposes and releases
    // close prevention.
    if (!m_navigator) {
        m_navigator = Navigator::of(this);
        if (m_navigator)
            connect(m_navigator, &Navigator::changed, this, [this] {
                if (m_navigator && !m_navigator->contains(this)) dispose();
            });
    }
}

void MainShell::switchTo(int index, const QVariant &arguments)
{
    // Unknown indices are ignored. Arguments only reach the dashboard and are stored locally and
    // on the navigator entry; an index already current emits nothing, e.g. switchTo(0, args) on a
    // dashboard shell only updates its arguments.
    if (index != kDashboardIndex && index != kMonitoringIndex) return;
    ensureBuilt();
    if (index == kDashboardIndex && arguments.isValid()) {
        m_arguments = arguments;
        if (m_navigator) m_navigator->setArguments(this, arguments);
        m_dashboard->setRouteArguments(arguments);
    }
    if (index == m_index) return;
    m_index = index;
    m_stack->setCurrentIndex(index);
    emit indexChanged(index);
}

MainShell *MainShell::of(const QWidget *widget)
{
    // Starts with the widget itself, then walks up its parents.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *shell = qobject_cast<MainShell *>(const_cast<QWidget *>(w))) return shell;
    return nullptr;
}

MainShell *MainShell::existing(const Navigator *navigator)
{
    if (!navigator) return nullptr;
    for (QWidget *page : navigator->pages())
        if (auto *shell = qobject_cast<MainShell *>(page)) return shell;
    return nullptr;
}

MainShell *MainShell::open(QWidget *from, int index, const QVariant &arguments, Placement placement)
{
    Navigator *nav = Navigator::of(from);
    if (!nav) return nullptr;
    // An existing shell is reused: the pages above it are popped and it switches screen, so open
    // never stacks a second shell on this navigator.
    if (MainShell *shell = existing(nav)) {
        nav->popUntil(shell);
        shell->switchTo(index, arguments);
        return shell;
    }
    // Index 0 goes through the named route; the page it returns is cast back, giving null when it
    // is not a shell.
    if (index == kDashboardIndex) {
        QWidget *page = placement == Placement::Push ? nav->pushNamed(AppRoutes::kDashboard, arguments)
                                                     : nav->replaceNamed(AppRoutes::kDashboard, arguments);
        return qobject_cast<MainShell *>(page);
    }
    // Any index other than 0 builds a shell directly on the monitoring screen.
    auto *shell = new MainShell(kMonitoringIndex, arguments);
    if (placement == Placement::Push) nav->push(shell, arguments);
    else nav->replace(shell, arguments);
    return shell;
}

QWidget *MainShell::dashboardRoute(Navigator *navigator, const QVariant &arguments)
{
    // Null here means the existing shell was brought back and shown instead of a new page.
    if (MainShell *shell = existing(navigator)) {
        navigator->popUntil(shell);
        shell->switchTo(kDashboardIndex, arguments);
        return nullptr;
    }
    return new MainShell(kDashboardIndex, arguments);
}

void MainShell::dispose()
{
    // Both the navigator watch and the destructor call this; the flag keeps the listener removal
    // and the release of close prevention to one time.
    if (m_disposed) return;
    m_disposed = true;
    WindowManager &wm = WindowManager::instance();
    wm.removeListener(this);
    wm.setPreventClose(false);
}

bool MainShell::isLive() const
{
    if (m_disposed) return false;
    // Before the first show there is no navigator, so the shell counts as live.
    return !m_navigator || m_navigator->contains(this);
}

bool MainShell::gameRunning() const
{
    AppProviders *providers = AppProviders::current();
    // Without providers, no game counts as running.
    return providers && providers->games().hasActiveGames();
}

void MainShell::showBlockedMessage(const QString &text)
{
    MessageBarOptions options;
    options.durationMs = kBlockedMessageMs;
    options.margin = 16;
    MessageBarHost::show(this, text, options);
}

void MainShell::onWindowEvent(const QString &eventName)
{
    // Only events whose name contains "hide" or "minimize" are undone, and only while a game runs.
    if (!isLive() || !gameRunning()) return;
    if (eventName.contains(QStringLiteral("hide")) || eventName.contains(QStringLiteral("minimize")))
        WindowManager::instance().bringToFront();
}

void MainShell::onWindowMinimize()
{
    if (!isLive() || !gameRunning()) return;
    WindowManager &wm = WindowManager::instance();
    wm.restore();
    wm.focus();
    showBlockedMessage(kMinimizeBlocked);
}

void MainShell::onWindowBlur()
{
    if (!isLive() || !gameRunning()) return;
    WindowManager::instance().focus();
}

void MainShell::onWindowClose()
{
    if (!isLive()) return;
    // No game running: the window is destroyed. With games but none taken up from another counter,
    // the close is refused at once; otherwise the back-end is asked first.
    if (!gameRunning()) {
        WindowManager::instance().destroy();
        return;
    }
    if (AppProviders::current()->games().runningTakenUp().isEmpty()) showBlockedMessage(kCloseBlocked);
    else closeAfterLook(QPointer<MainShell>(this));
}

// A game taken up from another counter may have been ended there since this counter last
// pulled: the back-end is asked once (within the operator's budget) before the close is
// refused. A second press while it looks is answered with the first.
QCoro::Task<> MainShell::closeAfterLook(QPointer<MainShell> self)
{
    if (self->m_closeLooking) co_return;
    self->m_closeLooking = true;
    const bool running = co_await AppProviders::current()->games().stillRunningAfterLook();
    // The shell may be deleted during the await, so the guarded pointer is checked before any
    // member is touched.
    if (!self) co_return;
    self->m_closeLooking = false;
    // A shell that left the navigator during the look neither refuses nor destroys the window.
    if (!self->isLive()) co_return;
    if (running) self->showBlockedMessage(kCloseBlocked);
    else WindowManager::instance().destroy();
}

void MainShell::maybeCheckForUpdate()
{
    // The flag is set before the check starts, so a failed or empty check is not repeated by later
    // shells.
    if (updateCheckedFlag()) return;
    updateCheckedFlag() = true;
    checkForUpdate(QPointer<MainShell>(this));
}

// (A plain function rather than a lambda coroutine: a lambda's captures would not outlive it.)
QCoro::Task<> MainShell::checkForUpdate(QPointer<MainShell> self)
{
    const AppUpdateInfo info = co_await AppUpdateService::check();
    // Nothing is shown when the shell is gone, has left the stack, or no update exists.
    if (!self || !self->isLive() || !info.hasUpdate) co_return;
    // The timer is bound to self, so it is dropped if the shell is deleted within the delay, and
    // liveness is checked again when it fires.
    QTimer::singleShot(kUpdateDialogDelayMs, self, [self, info] {
        if (self && self->isLive()) AppUpdateDialog::show(self, info);
    });
}

void MainShell::resetUpdateCheckForTests() { updateCheckedFlag() = false; }

bool MainShell::updateChecked() { return updateCheckedFlag(); }

} // namespace dk
