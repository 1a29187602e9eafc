#include "screens/monitoring/monitoring_screen.h"

#include "app/app_providers.h"
#include "core/routes/navigator.h"
#include "core/utils/async_lock.h"
#include "core/utils/log.h"
#include "core/utils/operator_notices.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"
#include "screens/dashboard/pin_verification_screen.h"
#include "screens/monitoring/monitoring_bars.h"
#include "screens/monitoring/monitoring_frame.h"
#include "screens/monitoring/table_tiles.h"
#include "screens/shell/main_shell.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/table_runs_access.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/unreadable_records.h"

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
        auto *col = bareColumn(this, 0);
        bar = new MonitoringBar(true, std::move(actions), this);
        col->addWidget(bar);
        col->addWidget(list, 1);
    }
    MonitoringBar *bar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), tone::color(tone::night));
    }
};

} // namespace

MonitoringScreen::MonitoringScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("monitoringScreen"));
    auto *l = bareColumn(this);
    m_layouts = new ResponsiveSwitch([this](bool isDesktop) { return build(isDesktop); }, this);
    l->addWidget(m_layouts);

    // The start-up loads, side by side and not awaited: once when the screen is made (the
    // window guard and Sign Out look at the games, also while the dashboard is shown), and
    // again for each new layout.
    QTimer::singleShot(0, this, [this] { runStartupLoads(); });
    auto layoutsMade = std::make_shared<int>(0);
    connect(m_layouts, &ResponsiveSwitch::layoutReplaced, this, [this, layoutsMade] {
        if ((*layoutsMade)++ > 0) QTimer::singleShot(0, this, [this] { runStartupLoads(); });
    });

    // A failure of a table's game shows once, however many cards the table has; what the
    // restores found shows on the first monitoring screen seen.
    if (AppProviders::current()) {
        connect(&appTableRuns(), &TableRuns::failed, this, [this](qint64, const QString &text) {
            if (isVisible()) MessageBarHost::showError(this, text);
        });
        connect(&OperatorNotices::instance(), &OperatorNotices::added, this, &MonitoringScreen::showNotices);
    }
}

void MonitoringScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    QTimer::singleShot(0, this, &MonitoringScreen::showNotices);
}

void MonitoringScreen::showNotices()
{
    if (!isVisible() || !AppProviders::current()) return;
    OperatorNotices &notices = OperatorNotices::instance();
    const GameProvider &games = AppProviders::current()->games();
    for (const QString &text : notices.take(OperatorNotices::Kind::TableRun, &appTableRuns()))
        MessageBarHost::showError(this, text, kNoticeMs);
    // A bill also paid on another counter: the desktop's unpaid panel keeps it until the
    // operator closes it; a narrow window (no panel) tells it in a red bar. A khata bill
    // undone here changed a balance.
    const QStringList paidTwice = notices.take(OperatorNotices::Kind::PaidTwice, &games);
    if (!desktop())
        for (const QString &text : paidTwice) MessageBarHost::showError(this, text, kNoticeMs);
    if (!paidTwice.isEmpty()) AppProviders::current()->members().loadMembers(MemberLoad{.force = true});
    // A Sync that could not send says why.
    for (const QString &text : notices.take(OperatorNotices::Kind::Unsent, &games))
        MessageBarHost::showError(this, text, kNoticeMs);
}

namespace {

// The start-up loads, side by side; answers how many records from the server they could
// not read.
QCoro::Task<int> startupLoads(AppProviders &providers)
{
    QCoro::Task<int> loads[] = {providers.tables().loadTables(), providers.pricelists().loadPricelists(),
                                providers.members().loadMembers(), providers.products().loadProducts(),
                                providers.games().loadGames()};
    int unreadable = 0;
    for (QCoro::Task<int> &load : loads) unreadable += co_await std::move(load);
    co_return unreadable;
}

} // namespace

void MonitoringScreen::runStartupLoads()
{
    AppProviders *providers = AppProviders::current();
    if (!providers) return;
    ++m_loadsRun;
    // As every screen that pulls, it says when records from the server could not be read.
    reportUnreadableRecords(this, startupLoads(*providers), RecordNoun::records);
}

TableTiles *MonitoringScreen::tiles() const
{
    QWidget *current = m_layouts->current();
    return current ? current->findChild<TableTiles *>() : nullptr;
}

bool MonitoringScreen::isSettled() const
{
    const TableTiles *t = tiles();
    return t && t->isSettled();
}

QCoro::Task<std::optional<qint64>> MonitoringScreen::pickMember(QPointer<QWidget> context)
{
    struct Answer
    {
        AsyncEvent done;
        std::optional<qint64> memberId;
    };
    auto answer = std::make_shared<Answer>();
    if (!context) co_return std::nullopt;
    MembersDialog::show(context, [answer](std::optional<MemberModel> member) {
        if (member) answer->memberId = member->id.value_or(0);
        answer->done.set();
    });
    co_await answer->done.wait();
    const std::optional<qint64> memberId = answer->memberId; // a copy: the answer is shared
    co_return memberId;
}

MonitoringKeyActions::Screen MonitoringScreen::screenActions()
{
    QPointer<MonitoringScreen> self(this);
    MonitoringKeyActions::Screen s;
    s.openDashboard = [self] {
        if (self) self->openDashboard();
    };
    s.newTable = [self] {
        if (self) CreateTableDialog::show(self);
    };
    // The chosen items go to the table's running state, as a choice made on its card would;
    // a table whose game can no longer take them gets no picker (nothing is lowered).
    s.addProduct = [self](qint64 tableId) {
        if (!self) return;
        TableRun *run = appTableRuns().find(tableId);
        if (!run || !run->acceptsChanges()) {
            MessageBarHost::showError(self, InventoryDialog::kNoGame +
                                                (run ? run->table().tableName : TableModel::unknownName(tableId)));
            return;
        }
        InventoryDialog::showFor(self, run, [tableId] { logLine(QStringLiteral("Product added to table %1").arg(tableId)); });
    };
    s.pickMember = [self](qint64) { return pickMember(QPointer<QWidget>(self.data())); };
    s.showHistory = [self](const QString &name, qint64 tableId) {
        if (self) showHistoryDialog(self, name, tableId);
    };
    return s;
}

QWidget *MonitoringScreen::build(bool isDesktop)
{
    const MonitoringKeyActions::Screen actions = screenActions();
    auto *tables = new TableTiles(isDesktop ? TableTiles::Shape::Grid : TableTiles::Shape::List);
    connect(tables, &TableTiles::settled, this, &MonitoringScreen::settled);
    QWidget *layout = nullptr;
    if (isDesktop) layout = new MonitoringDesktopFrame(tables, actions);
    else layout = new MonitoringMobile({actions.openDashboard, actions.newTable}, tables);
    return layout;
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
