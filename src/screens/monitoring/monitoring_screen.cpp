#include "screens/monitoring/monitoring_screen.h"

#include "app/app_providers.h"
#include "core/routes/navigator.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"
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
#include <memory>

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

    // The start-up loads, side by side and not awaited: once when the screen is made (the
    // window guard and Sign Out look at the games, also while the dashboard is shown), and
    // again for each new layout.
    auto loads = [] {
        AppProviders *p = AppProviders::current();
        if (!p) return;
        p->tables().loadTables();
        p->pricelists().loadPricelists();
        p->members().loadMembers();
        p->products().loadProducts();
        p->games().loadGames();
    };
    QTimer::singleShot(0, this, loads);
    auto layoutsMade = std::make_shared<int>(0);
    connect(m_layouts, &ResponsiveSwitch::layoutReplaced, this, [this, loads, layoutsMade] {
        if ((*layoutsMade)++ > 0) QTimer::singleShot(0, this, loads); // the first one had them already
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
