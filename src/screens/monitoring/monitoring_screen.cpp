#include "screens/monitoring/monitoring_screen.h"

#include "app/app_providers.h"
#include "core/routes/navigator.h"
#include "provider/game_provider.h"
#include "screens/dashboard/pin_verification_screen.h"
#include "screens/dashboard/tab_place.h"
#include "screens/monitoring/monitoring_bars.h"
#include "screens/monitoring/monitoring_frame.h"
#include "screens/shell/main_shell.h"
#include "shared/widgets/responsive_switch.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace dk {

namespace {

// The narrow layout: the app bar over the list of tables.
class MonitoringMobile : public QWidget
{
public:
    MonitoringMobile(MonitoringBarActions actions, QWidget *list)
    {
        setObjectName(QStringLiteral("monitoringMobile"));
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        bar = new MonitoringBar(true, std::move(actions), this);
        col->addWidget(bar);
        col->addWidget(list, 1);
    }
    MonitoringBar *bar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), monitoring::kBackground);
    }
};

} // namespace

MonitoringScreen::MonitoringScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("monitoringScreen"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_layouts = new ResponsiveSwitch([this](bool isDesktop) { return build(isDesktop); }, this);
    l->addWidget(m_layouts);

    // The screen's start-up load: the games the window guard and Sign Out look at.
    QTimer::singleShot(0, this, [] {
        if (AppProviders *providers = AppProviders::current()) providers->games().loadGames();
    });
}

MonitoringKeyActions::Screen MonitoringScreen::screenActions()
{
    QPointer<MonitoringScreen> self(this);
    MonitoringKeyActions::Screen s;
    s.openDashboard = [self] {
        if (self) self->openDashboard();
    };
    return s;
}

QWidget *MonitoringScreen::build(bool isDesktop)
{
    const MonitoringKeyActions::Screen actions = screenActions();
    auto *tables = new TabPlace(kTitle);
    if (isDesktop) return new MonitoringDesktopFrame(tables, actions);
    return new MonitoringMobile({actions.openDashboard, actions.newTable}, tables);
}

MonitoringDesktopFrame *MonitoringScreen::desktop() const
{
    return qobject_cast<MonitoringDesktopFrame *>(m_layouts->current());
}

MonitoringBar *MonitoringScreen::bar() const
{
    if (MonitoringDesktopFrame *d = desktop()) return d->bar();
    if (auto *m = dynamic_cast<MonitoringMobile *>(m_layouts->current())) return m->bar;
    return nullptr;
}

QAbstractButton *MonitoringScreen::dashboardButton() const
{
    MonitoringBar *b = bar();
    return b ? b->dashboardButton() : nullptr;
}

QCoro::Task<> MonitoringScreen::openDashboard()
{
    QPointer<MonitoringScreen> self(this);
    const bool allowed = co_await PinVerificationScreen::checkAndShow(this);
    if (!allowed || !self || !Navigator::isMounted(self)) co_return;
    MainShell::open(self, MainShell::kDashboardIndex);
}

} // namespace dk
