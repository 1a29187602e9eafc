#include "screens/monitoring/monitoring_screen.h"

#include "app/app_providers.h"
#include "core/routes/navigator.h"
#include "provider/game_provider.h"
#include "core/theme/app_fonts.h"
#include "screens/dashboard/pin_verification_screen.h"
#include "screens/dashboard/tab_place.h"
#include "screens/shell/main_shell.h"
#include "shared/widgets/text_button.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace dk {

MonitoringScreen::MonitoringScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("monitoringScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFF8FAFC));
    setPalette(pal);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 12, 16, 12);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *dashboard = new TextButton(QStringLiteral("Dashboard"), QColor::fromRgba(0xFF10B981), interFont(14, 600),
                                     QStringLiteral("dashboard"));
    connect(dashboard, &QAbstractButton::clicked, this, [this] { openDashboard(); });
    m_dashboardButton = dashboard;
    bar->addWidget(dashboard);
    l->addLayout(bar);
    l->addWidget(new TabPlace(kTitle), 1);

    // The screen's start-up load: the games the window guard and Sign Out look at.
    QTimer::singleShot(0, this, [] {
        if (AppProviders *providers = AppProviders::current()) providers->games().loadGames();
    });
}

QCoro::Task<> MonitoringScreen::openDashboard()
{
    QPointer<MonitoringScreen> self(this);
    const bool allowed = co_await PinVerificationScreen::checkAndShow(this);
    if (!allowed || !self || !Navigator::isMounted(self)) co_return;
    MainShell::open(self, MainShell::kDashboardIndex);
}

} // namespace dk
