/*
 * Carries out the monitoring screen's keyboard actions, each of which picks a table and hands it
 * on. The table lists are built fresh on every call from the table provider and the table runs, so
 * a choice always reflects the moment of the key. callbacks() wires every action to this object,
 * so the object must outlive the callbacks it returns. The screen's own dialogs come in through
 * the Screen hooks, and any hook may be empty.
 */
#include "screens/monitoring/monitoring_key_actions.h"

#include "app/app_providers.h"
#include "core/utils/log.h"
#include "provider/game_provider.h"
#include "provider/table_provider.h"
#include "screens/monitoring/select_table_dialog.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/monitoring/table_runs_access.h"

namespace dk {

namespace {

// Shows a message bar over the context widget that disappears after ms milliseconds.
void message(QWidget *context, const QString &text, int ms)
{
    MessageBarOptions o;
    o.durationMs = ms;
    MessageBarHost::show(context, text, o);
}

} // namespace

// m_context is a QPointer, so it turns null once the widget is destroyed.
MonitoringKeyActions::MonitoringKeyActions(QWidget *context, Screen screen) : m_context(context), m_screen(std::move(screen)) {}

AppActionCallbacks MonitoringKeyActions::callbacks()
{
    AppActionCallbacks c;
    // These lambdas capture this and call into it for as long as the shortcuts hold them.
    c.onStartGame = [this] { startGame(); };
    c.onEndGame = [this] { endGame(); };
    c.onAddProduct = [this] { addProduct(); };
    c.onAddMember = [this] { addMember(); };
    c.onOpenHistory = [this] { openHistory(); };
    c.onSync = [this] { sync(); };
    c.onOpenDashboard = [this] {
        // The Screen hooks may be empty, so each is checked before it is called.
        if (m_screen.openDashboard) m_screen.openDashboard();
    };
    c.onNewTable = [this] {
        if (m_screen.newTable) m_screen.newTable();
    };
    // selectPrice is static, so this callback captures nothing.
    c.onSelectPrice = [](int index) { selectPrice(index); };
    return c;
}

QList<qint64> MonitoringKeyActions::allTables() const
{
    QList<qint64> ids;
    if (AppProviders *p = AppProviders::current()) {
        // A table without an id is listed as 0, so several such tables give several zeros.
        for (const TableModel &t : p->tables().tables()) ids << t.id.value_or(0);
        // A table gone from the list while its game is open, until that is stopped.
        for (qint64 id : appTableRuns().missingTables()) {
            // The duplicate check covers only these extra ids; ids from the list are never
            // deduplicated.
            if (!ids.contains(id)) ids << id;
        }
    }
    return ids;
}

// As the cards show them: a table whose card runs a game is running, one whose card takes
// new games idle (a table without a card yet by its stored games).
bool MonitoringKeyActions::isRunning(qint64 tableId)
{
    const TableRun *run = appTableRuns().find(tableId);
    // A table with a run follows the run's state; otherwise it follows the game provider.
    return run ? run->isRunning() : AppProviders::current()->games().isTableActive(tableId);
}

QList<qint64> MonitoringKeyActions::idleTables() const
{
    QList<qint64> ids;
    for (qint64 id : allTables()) {
        const TableRun *run = appTableRuns().find(id);
        // A table with a run that is neither running nor taking new games appears in neither this
        // list nor the running one.
        if (!isRunning(id) && (!run || run->takesNewGames())) ids << id;
    }
    return ids;
}

QList<qint64> MonitoringKeyActions::runningTables() const
{
    QList<qint64> ids;
    for (qint64 id : allTables()) {
        if (isRunning(id)) ids << id;
    }
    return ids;
}

QList<qint64> MonitoringKeyActions::tablesTakingItems() const
{
    QList<qint64> ids;
    if (!AppProviders::current()) return ids;
    for (qint64 id : allTables()) {
        const TableRun *run = appTableRuns().find(id);
        // A table without a run is never offered here, even if its stored games say it is active.
        if (run && run->acceptsChanges()) ids << id;
    }
    return ids;
}

QString MonitoringKeyActions::tableName(qint64 id)
{
    AppProviders *p = AppProviders::current();
    return p ? p->tables().nameOf(id) : TableModel::unknownName(id);
}

void MonitoringKeyActions::startGame()
{
    const QList<qint64> idle = idleTables();
    if (idle.isEmpty()) {
        // With no idle table the action stops here and shows a message for 3 seconds.
        message(m_context, kAllRunning, 3000);
        return;
    }
    auto start = [](qint64 id) {
        // The providers are looked up again when the choice is made, because the dialog may
        // outlive them.
        if (AppProviders *p = AppProviders::current()) p->games().triggerStartFromShortcut(id);
    };
    if (idle.size() == 1) {
        // A single idle table is started directly, without showing the choice.
        start(idle.first());
        return;
    }
    SelectTableDialog::show(m_context, idle, QStringLiteral("Start Game"), QStringLiteral("Select table to start game"), start);
}

void MonitoringKeyActions::endGame()
{
    const QList<qint64> running = runningTables();
    if (running.isEmpty()) {
        // Unlike the other actions, this one only logs and shows the operator nothing.
        logLine(QStringLiteral("No active games"));
        return;
    }
    // Even a single running table goes through the choice, so a stop is never started without a
    // pick.
    SelectTableDialog::show(m_context, running, QStringLiteral("End Game"), QStringLiteral("Select table to stop session"),
                            [](qint64 id) {
                                if (AppProviders *p = AppProviders::current()) p->games().triggerStopFromShortcut(id);
                            });
}

void MonitoringKeyActions::addProduct()
{
    // Only a game that can take them: the picker lowers the stock before handing the items on.
    const QList<qint64> running = tablesTakingItems();
    if (running.isEmpty()) {
        message(m_context, kNoActive, 2000);
        return;
    }
    // The hook is copied into the callback, so the callback does not depend on this object.
    auto pick = m_screen.addProduct;
    SelectTableDialog::show(m_context, running, QStringLiteral("Add Product"), QStringLiteral("Select table to add product"),
                            [pick](qint64 id) {
                                if (pick) pick(id);
                            });
}

void MonitoringKeyActions::addMember()
{
    const QList<qint64> running = runningTables();
    if (running.isEmpty()) {
        message(m_context, kNoActive, 2000);
        return;
    }
    // A copy of Screen goes into the callback and then into the coroutine, so neither one reads
    // m_screen after this object is gone.
    Screen screen = m_screen;
    SelectTableDialog::show(m_context, running, QStringLiteral("Add Member"), QStringLiteral("Select table to add member"),
                            [screen](qint64 id) { assignMember(screen, id); });
}

// This is a static coroutine that takes Screen by value, so its frame owns the hooks across every
// suspension.
QCoro::Task<> MonitoringKeyActions::assignMember(Screen screen, qint64 tableId)
{
    if (!screen.pickMember) co_return;
    const std::optional<qint64> memberId = co_await screen.pickMember(tableId);
    if (!memberId) co_return;
    AppProviders *p = AppProviders::current();
    if (!p) co_return;
    // The assignment is awaited first; the providers are then looked up again, because they may
    // have changed during the await.
    co_await p->games().assignMemberToGame(tableId, *memberId);
    if (AppProviders *now = AppProviders::current()) now->games().triggerAssignMember(tableId, *memberId);
}

void MonitoringKeyActions::openHistory()
{
    const QList<qint64> all = allTables();
    if (all.isEmpty()) {
        // This message stays up for 4 seconds.
        message(m_context, kNoTables, 4000);
        return;
    }
    auto show = m_screen.showHistory;
    QPointer<QWidget> context = m_context;
    SelectTableDialog::show(m_context, all, QStringLiteral("Session History"), QStringLiteral("Select table to view history"),
                            [show, context](qint64 id) {
                                // context is only a liveness check: the history opens only if the
                                // screen widget still exists when the table is chosen.
                                if (show && context) show(tableName(id), id);
                            });
}

void MonitoringKeyActions::sync()
{
    // Does nothing when there are no providers.
    if (AppProviders *p = AppProviders::current()) p->games().syncPending();
}

// Only logs the index; nothing else is done with it.
void MonitoringKeyActions::selectPrice(int index) { logLine(QStringLiteral("Selected price: ") + QString::number(index)); }

} // namespace dk
