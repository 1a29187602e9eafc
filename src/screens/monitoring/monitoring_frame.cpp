/*
 * Builds the monitoring screen's top bar and the desktop frame around it. The frame stacks the bar
 * over a row of the table grid, a 1 px divider and the 320 px unpaid games panel. It owns the
 * MonitoringKeyActions whose callbacks become the scope's shortcut actions, and it takes keyboard
 * focus when shown and on presses no child handled, so the shortcuts keep working; such a press
 * also clears the selected table.
 */
#include "screens/monitoring/monitoring_frame.h"

#include "app/app_providers.h"
#include "provider/game_provider.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "screens/monitoring/monitoring_bars.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace dk {

MonitoringBar::MonitoringBar(bool narrow, MonitoringBarActions actions, QWidget *parent) : QWidget(parent)
{
    // The narrow bar gets its own object name, tighter side margins and no Shortcuts button.
    setObjectName(narrow ? QStringLiteral("monitoringMobileBar") : QStringLiteral("monitoringTopBar"));
    setFixedHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(narrow ? 16 : 20, 0, narrow ? 12 : 20, 0);
    row->setSpacing(8);
    row->addWidget(monitoringTitle(this));
    row->addStretch(1);
    GameProvider &games = AppProviders::current()->games();
    m_sync = new SyncControl(games, narrow, this);
    row->addWidget(m_sync);
    m_register = new OutlinedButton(ButtonLook::barOutlined(tone::color(tone::green), QStringLiteral("add_circle_outline")),
                                    QStringLiteral("Register"), {}, this);
    m_register->setObjectName(QStringLiteral("registerButton"));
    row->addWidget(m_register);
    if (!narrow) {
        m_shortcuts = new OutlinedButton(ButtonLook::barOutlined(tone::color(tone::indigo), QStringLiteral("keyboard")),
                                         QStringLiteral("Shortcuts"), {}, this);
        m_shortcuts->setObjectName(QStringLiteral("shortcutsButton"));
        row->addWidget(m_shortcuts);
        connect(m_shortcuts, &QAbstractButton::clicked, this, [this] { ShortcutHelpDialog::show(this); });
    }
    m_dashboard = new FilledButton(ButtonLook::barFilled(tone::color(tone::green), QStringLiteral("dashboard")),
                                   QStringLiteral("Dashboard"), {}, this);
    m_dashboard->setObjectName(QStringLiteral("dashboardButton"));
    row->addWidget(m_dashboard);
    // The callbacks are copied into the click handlers; an empty one makes its button do nothing.
    auto open = actions.openDashboard;
    auto create = actions.newTable;
    connect(m_dashboard, &QAbstractButton::clicked, this, [open] {
        if (open) open();
    });
    connect(m_register, &QAbstractButton::clicked, this, [create] {
        if (create) create();
    });
}

void MonitoringBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), tone::color(tone::nightPanel));
    // A 1 px faint line along the bottom edge separates the bar from the content.
    p.fillRect(QRect(0, height() - 1, width(), 1), tone::color(tone::white15));
}

MonitoringDesktopFrame::MonitoringDesktopFrame(QWidget *grid, MonitoringKeyActions::Screen screen, QWidget *parent)
    : ShortcutScope(parent), m_keys(std::make_unique<MonitoringKeyActions>(this, screen)), m_grid(grid)
{
    setObjectName(QStringLiteral("monitoringDesktop"));
    // m_keys is built in the initializer list, so its callbacks exist before the actions are set.
    setActions(AppActions::build(m_keys->callbacks()));
    auto *col = bareColumn(this, 0);
    m_bar = new MonitoringBar(false, {screen.openDashboard, screen.newTable}, this);
    col->addWidget(m_bar);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // Without a grid, a stretch fills the space so the panel stays at the right edge.
    if (grid) row->addWidget(grid, 1);
    else row->addStretch(1);
    auto *line = new QWidget(this);
    line->setFixedWidth(1);
    // The divider paints only its palette's window colour, so autofill must be on.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, tone::color(tone::white15));
    line->setPalette(pal);
    row->addWidget(line);
    m_panel = new UnpaidGamesPanel(this);
    m_panel->setFixedWidth(320);
    row->addWidget(m_panel);
    col->addLayout(row, 1);
}

MonitoringDesktopFrame::~MonitoringDesktopFrame() = default;

void MonitoringDesktopFrame::showEvent(QShowEvent *e)
{
    ShortcutScope::showEvent(e);
    // The keys work at once.
    setFocus(Qt::OtherFocusReason);
}

void MonitoringDesktopFrame::mousePressEvent(QMouseEvent *e)
{
    // A tap that no control took for itself.
    if (AppProviders *p = AppProviders::current()) p->games().clearSelectedTable();
    // Focus returns to the frame so keyboard shortcuts work after a tap on empty space; accepting
    // stops the press reaching the parent.
    setFocus(Qt::MouseFocusReason);
    e->accept();
}

void MonitoringDesktopFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The night colour fills the whole frame behind the bar, grid and panel.
    p.fillRect(rect(), tone::color(tone::night));
}

} // namespace dk
