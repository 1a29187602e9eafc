#include "screens/monitoring/monitoring_screen.h"

#include "app/app_providers.h"
#include "core/routes/navigator.h"
#include "core/theme/app_fonts.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"
#include "screens/dashboard/pin_verification_screen.h"
#include "screens/monitoring/table_tiles.h"
#include "screens/shell/main_shell.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/table_runs_access.h"
#include "shared/widgets/responsive_switch.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace dk {

namespace {

QColor c(QRgb v) { return QColor::fromRgba(v); }

// A 36-high bar button: outlined in a colour, or white on a fill.
class BarButton : public QAbstractButton
{
public:
    BarButton(const QString &label, const QString &icon, QColor color, bool filled, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_icon(icon), m_color(color), m_filled(filled)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(36);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(interFont(13, 600));
        return {fm.horizontalAdvance(text()) + 24 + (m_icon.isEmpty() ? 0 : 24), 36};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const QColor fg = m_filled ? QColor(Qt::white) : m_color;
        if (m_filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(isDown() ? m_color.darker(115) : m_color);
        } else {
            p.setPen(QPen(m_color, 1.5));
            QColor tint = m_color;
            tint.setAlphaF(isDown() ? 0.2 : 0.08);
            p.setBrush(tint);
        }
        p.drawRoundedRect(r, 10, 10);
        int x = 12;
        if (!m_icon.isEmpty()) {
            AppIcon::paint(p, QRectF(x, 9, 18, 18), m_icon, fg, 18);
            x += 24;
        }
        p.setPen(fg);
        p.setFont(interFont(13, 600));
        p.drawText(QRect(x, 0, width() - x - 12, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QString m_icon;
    QColor m_color;
    bool m_filled;
};

QLabel *brandTitle()
{
    auto *l = new QLabel;
    l->setTextFormat(Qt::RichText);
    l->setFont(interFont(20, 700));
    l->setText(QStringLiteral("<span style=\"color:#FFFFFF\">Kaspin</span><span style=\"color:#10B981\">Dorvel</span>"));
    l->setObjectName(QStringLiteral("monitoringTitle"));
    return l;
}

} // namespace

// --- MonitoringLayout ---

MonitoringLayout::MonitoringLayout(bool desktop, QWidget *parent) : QWidget(parent), m_desktop(desktop)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("monitoringBar"));
    bar->setFixedHeight(kBarHeight);
    bar->setAutoFillBackground(true);
    QPalette bp = bar->palette();
    bp.setColor(QPalette::Window, c(kBar));
    bar->setPalette(bp);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(desktop ? 24 : 16, 0, desktop ? 24 : 12, 0);
    row->setSpacing(8);
    row->addWidget(brandTitle());
    row->addStretch(1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    row->addLayout(m_actions);
    m_register = new BarButton(QStringLiteral("Register"), QStringLiteral("add_circle"), c(kAccent), false);
    m_dashboard = new BarButton(QStringLiteral("Dashboard"), QStringLiteral("dashboard"), c(kAccent), true);
    connect(m_register, &QAbstractButton::clicked, this, [this] { CreateTableDialog::show(this); });
    connect(m_dashboard, &QAbstractButton::clicked, this, [this] { openDashboard(); });
    m_actions->addWidget(m_register);
    m_actions->addWidget(m_dashboard);
    col->addWidget(bar);

    m_body = new QHBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    m_tiles = new TableTiles(desktop ? TableTiles::Shape::Grid : TableTiles::Shape::List);
    m_body->addWidget(m_tiles, 1);
    col->addLayout(m_body, 1);

    // Failures of the tables' games, once per failure whatever the number of cards.
    connect(&appTableRuns(), &TableRuns::failed, this, [this](qint64, const QString &text) {
        if (isVisible()) MessageBarHost::showError(this, text);
    });
    // After the first frame.
    QTimer::singleShot(0, this, [this] { runStartupLoads(); });
}

void MonitoringLayout::runStartupLoads()
{
    AppProviders *providers = AppProviders::current();
    if (!providers) return;
    ++m_loads;
    providers->tables().loadTables();
    providers->pricelists().loadPricelists();
    providers->members().loadMembers();
    providers->products().loadProducts();
    providers->games().loadGames();
}

void MonitoringLayout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), c(kBackground));
}

QCoro::Task<> MonitoringLayout::openDashboard()
{
    QPointer<MonitoringLayout> self(this);
    const bool allowed = co_await PinVerificationScreen::checkAndShow(this);
    if (!allowed || !self || !Navigator::isMounted(self) || !self->isVisible()) co_return;
    MainShell::open(self, MainShell::kDashboardIndex);
}

MonitoringDesktop::MonitoringDesktop(QWidget *parent) : MonitoringLayout(true, parent)
{
    setObjectName(QStringLiteral("monitoringDesktop"));
}

void MonitoringDesktop::mousePressEvent(QMouseEvent *e) { e->accept(); }

void MonitoringDesktop::mouseReleaseEvent(QMouseEvent *e)
{
    // A tap on the screen that no control takes clears the table selection.
    if (e->button() == Qt::LeftButton) AppProviders::current()->games().clearSelectedTable();
}

MonitoringMobile::MonitoringMobile(QWidget *parent) : MonitoringLayout(false, parent)
{
    setObjectName(QStringLiteral("monitoringMobile"));
}

// --- MonitoringScreen ---

MonitoringScreen::MonitoringScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("monitoringScreen"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_switch = new ResponsiveSwitch([this](bool desktop) -> QWidget * {
        MonitoringLayout *layout = desktop ? static_cast<MonitoringLayout *>(new MonitoringDesktop) : new MonitoringMobile;
        QTimer::singleShot(0, this, [this, p = QPointer<MonitoringLayout>(layout)] {
            if (p) emit layoutBuilt(p);
        });
        return layout;
    }, this);
    l->addWidget(m_switch);
}

MonitoringLayout *MonitoringScreen::layoutShown() const { return qobject_cast<MonitoringLayout *>(m_switch->current()); }

QAbstractButton *MonitoringScreen::dashboardButton() const
{
    MonitoringLayout *layout = layoutShown();
    if (!layout) m_switch->rebuild();
    layout = layoutShown();
    return layout ? layout->dashboardButton() : nullptr;
}

QCoro::Task<> MonitoringScreen::openDashboard()
{
    MonitoringLayout *layout = layoutShown();
    if (!layout) co_return;
    co_await layout->openDashboard();
}

} // namespace dk
