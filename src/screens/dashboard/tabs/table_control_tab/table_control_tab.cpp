/*
 * Implements the Table Control tab on top of ListTab's header and body hooks, building both from
 * TableProvider's current state. A TableProvider change is connected to scheduleRebuild, which
 * replaces the body. A GameProvider change only flips the active state of the desktop rows kept in
 * m_rows, without rebuilding anything. Desktop rows grey out their buttons while a game runs on
 * their table; narrow cards instead check at the moment of the tap. Add, edit, delete and sync are
 * coroutines that take a QPointer to the tab and check it after awaiting, because the tab can be
 * destroyed while a dialog or save is pending.
 */
#include "screens/dashboard/tabs/table_control_tab/table_control_tab.h"

#include "app/app_providers.h"
#include "core/theme/app_fonts.h"
#include "core/utils/log.h"
#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"
#include "provider/table_provider.h"
#include "screens/dashboard/tabs/table_control_tab/action_btn.h"
#include "screens/dashboard/tabs/table_control_tab/add_edit_dialog.h"
#include "screens/dashboard/tabs/table_control_tab/migrate_delete_dialog.h"
#include "screens/dashboard/tabs/table_control_tab/shimmer_body.h"
#include "screens/dashboard/tabs/table_control_tab/table_control_header.h"
#include "screens/dashboard/tabs/table_control_tab/tables_mobile_list.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/column_scheme.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/lists/list_parts.h"
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/rounded_card.h"
#include "shared/widgets/unreadable_records.h"
#include "shared/widgets/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk {


namespace table_control {
namespace {

// Both accessors look the providers up through AppProviders::current() on every call; nothing is
// cached in the tab.
TableProvider &tables()
{
    return AppProviders::current()->tables();
}

GameProvider &games()
{
    return AppProviders::current()->games();
}

// A table without an id counts as 0 in every lookup and comparison made through this helper.
qint64 idOf(const TableModel &t)
{
    return t.id.value_or(0);
}

// The columns of the desktop table's head and rows.
const ColumnScheme &tableColumns()
{
    // One static instance, built on first use, serves both the table head and every
    // TableDesktopRow, so the head and the rows lay out against the same column definitions.
    static const ColumnScheme columns({ListColumn::shared(QStringLiteral("IDENTITY / NAME"), 3),
                                       ListColumn::shared(QStringLiteral("GAME DURATION"), 3),
                                       ListColumn::shared(QStringLiteral("SYNC"), 2),
                                       ListColumn::fixed(QStringLiteral("ACTIONS"), 100, Qt::AlignRight)});
    return columns;
}

// The desktop card: title row, header row, rows (or the empty line), footer.
class TablesDesktopTable : public QWidget
{
public:
    // rows is an out-parameter: each row created here is appended so the tab can later change its
    // active state without a rebuild. running sets each row's initial state.
    TablesDesktopTable(const QList<TableModel> &list, const QSet<qint64> &running, TableAction onDelete,
                       TableAction onEdit, QList<QPointer<TableDesktopRow>> &rows)
    {
        setObjectName(QStringLiteral("tablesDesktopTable"));
        auto *card = new RoundedCard(nullptr, 12);
        auto *col = bareColumn(card, 0);

        addTableHead(col, inventoryTitle(), tableColumns());

        for (const TableModel &t : list) {
            auto *row = new TableDesktopRow(t, onDelete, onEdit, running.contains(idOf(t)));
            rows << row;
            col->addWidget(row);
        }
        // An empty list gets a centred line in place of rows; the footer below still shows the
        // count, 0.
        if (list.isEmpty()) {
            QLabel *empty = interLabel(QStringLiteral("No tables added yet"), 14, 500, tone::faint);
            empty->setAlignment(Qt::AlignCenter);
            empty->setContentsMargins(40, 40, 40, 40);
            col->addWidget(empty);
        }
        addTableFooter(col, list.size(), QStringLiteral("entries"), QStringLiteral("tablesFooter"));
        showScrolling(this, card, 24);
    }
};

} // namespace

// Builds the four cells through tableColumns(). Edit and delete live inside fixed 32x32 slot
// widgets whose contents buildButtons replaces, so swapping the buttons never changes the row's
// layout.
TableDesktopRow::TableDesktopRow(const TableModel &table, std::function<void(const TableModel &)> onDelete,
                                 std::function<void(const TableModel &)> onEdit, bool active, QWidget *parent)
    : QWidget(parent), m_table(table), m_onDelete(std::move(onDelete)), m_onEdit(std::move(onEdit)), m_active(active)
{
    QHBoxLayout *row = desktopRow(this);

    auto *name = new QWidget;
    auto *nameRow = bareRow(name, 12);
    nameRow->addWidget(tableIconTile());
    QLabel *nameLabel = makeElidedLabel(table.tableName, {interFont(14, 700), tone::ink});
    nameRow->addWidget(nameLabel, 1);

    auto *duration = new QWidget;
    auto *durationRow = bareRow(duration);
    durationRow->addWidget(makeChip(durationText(table), tone::redTint, tone::red, 12, 600));
    durationRow->addStretch(1);

    m_editSlot = new QWidget;
    m_deleteSlot = new QWidget;
    // Each slot needs a layout before buildButtons runs, because it adds the buttons through
    // slot->layout().
    for (QWidget *slot : {m_editSlot, m_deleteSlot}) {
        slot->setFixedSize(32, 32);
        bareRow(slot);
    }
    tableColumns().layOut(row, {name, duration, syncDot(table.isSynced), actionsCell({m_editSlot, m_deleteSlot})});
    buildButtons();
}

void TableDesktopRow::setActive(bool active)
{
    // refreshRunning calls this for every row on each game change. The early return avoids
    // rebuilding buttons whose state has not changed.
    if (active == m_active)
        return;
    m_active = active;
    buildButtons();
}

QAbstractButton *TableDesktopRow::editTile() const
{
    // The button inside a slot is replaced by each buildButtons call, so it is looked up fresh
    // rather than stored.
    return m_editSlot->findChild<QAbstractButton *>();
}

QAbstractButton *TableDesktopRow::deleteTile() const
{
    return m_deleteSlot->findChild<QAbstractButton *>();
}

void TableDesktopRow::buildButtons()
{
    // Deleting the old direct children first keeps exactly one button per slot after each rebuild.
    for (QWidget *slot : {m_editSlot, m_deleteSlot})
        qDeleteAll(slot->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    QWidget *edit;
    QWidget *del;
    // While a game runs, both buttons only show a message and never call m_onEdit or m_onDelete.
    if (m_active) {
        edit = new ActionBtn(QStringLiteral("edit"), tone::faint, tone::softFill, [this] {
            MessageBarHost::show(this, m_table.tableName + QStringLiteral(" currently has an active game"),
                                 MessageBarOptions::warning());
        });
        del = new ActionBtn(QStringLiteral("delete"), tone::faint, tone::softFill, [this] {
            MessageBarHost::showError(this, QStringLiteral("Cannot delete ") + m_table.tableName +
                                                QStringLiteral(" while game is active"));
        });
    } else {
        edit = new ActionBtn(QStringLiteral("edit"), tone::blue, tone::blueTint, [this] {
            // A null callback makes the button do nothing.
            if (m_onEdit)
                m_onEdit(m_table);
        });
        del = new ActionBtn(QStringLiteral("delete"), tone::red, tone::redTint, [this] {
            if (m_onDelete)
                m_onDelete(m_table);
        });
    }
    edit->setToolTip(QStringLiteral("Edit table"));
    del->setToolTip(QStringLiteral("Delete table"));
    m_editSlot->layout()->addWidget(edit);
    m_deleteSlot->layout()->addWidget(del);
}

} // namespace table_control

using namespace table_control;

TableControlTab::TableControlTab(QWidget *parent) : ListTab(RecordNoun::tables, parent)
{
    setObjectName(QStringLiteral("tableControlTab"));
    logLine(QStringLiteral("TableControlTab.initState called"));
    pull()->setSpinnerColor(tone::color(PullToRefresh::kDarkGreen));
    // Table changes rebuild the whole body; game changes only recolour the rows that already
    // exist.
    connect(&tables(), &TableProvider::changed, this, &TableControlTab::scheduleRebuild);
    connect(&games(), &GameProvider::changed, this, &TableControlTab::refreshRunning);
    start();
}

TableControlHeader *TableControlTab::tableHeader() const
{
    // The cast holds because buildHeader always creates a TableControlHeader.
    return static_cast<TableControlHeader *>(header());
}

QList<TableDesktopRow *> TableControlTab::desktopRows() const
{
    QList<TableDesktopRow *> out;
    // Rows from a body that has since been destroyed leave null QPointers behind; these are
    // skipped.
    for (const auto &r : m_rows)
        if (r)
            out << r.data();
    return out;
}

QSet<qint64> TableControlTab::runningTableIds()
{
    QSet<qint64> ids;
    // Reads the game holder's last loaded list without fetching. For example, running games on
    // tables 3 and 7 give {3, 7}.
    for (const GameModel &g : games().games())
        if (g.isRunning())
            ids.insert(g.tableId);
    return ids;
}

QWidget *TableControlTab::buildHeader(bool desktop)
{
    const TableProvider &t = tables();
    // ListTab passes desktop; the header takes the opposite flag, narrow. The sync state given
    // here is only the initial one; updateHeader keeps it current.
    return new TableControlHeader(!desktop, [this] { openAdd(); }, t.unsyncedCount(), t.isSyncing(),
                                  [this] { onSyncTap(); });
}

void TableControlTab::updateHeader(QWidget *header)
{
    const TableProvider &t = tables();
    // Relies on header being the TableControlHeader made by buildHeader.
    static_cast<TableControlHeader *>(header)->setSyncState(t.unsyncedCount(), t.isSyncing());
}

QWidget *TableControlTab::buildBody(bool desktop)
{
    const TableProvider &t = tables();
    // m_rows is cleared before any body is built. After a shimmer or narrow body it stays empty,
    // and refreshRunning then returns at once.
    m_rows.clear();
    auto onDelete = [this](const TableModel &table) { handleDeleteTable(table); };
    auto onEdit = [this](const TableModel &table) { openEdit(table); };
    // The loading state takes precedence over both layouts.
    if (t.isLoading())
        return new ShimmerBody(!desktop);
    if (!desktop) {
        // The narrow cards never turn grey; delete asks the game holder at the tap.
        auto onNarrowDelete = [this](const TableModel &table) {
            // Asked at tap time because the narrow cards are never refreshed when games start or
            // stop.
            if (games().isTableActive(idOf(table))) {
                MessageBarHost::showError(this, QStringLiteral("Cannot delete ") + table.tableName +
                                                    QStringLiteral(" while game is active"));
                return;
            }
            handleDeleteTable(table);
        };
        return new TablesMobileList(t.tables(), onNarrowDelete, onEdit);
    }
    // m_rows is handed over to be filled with the new desktop rows.
    return new TablesDesktopTable(t.tables(), runningTableIds(), onDelete, onEdit, m_rows);
}

void TableControlTab::refreshRunning()
{
    // With no desktop rows there is nothing to update, so the running set is not even computed.
    if (m_rows.isEmpty())
        return;
    const QSet<qint64> running = runningTableIds();
    for (const auto &row : m_rows)
        if (row)
            row->setActive(running.contains(idOf(row->table())));
}

QCoro::Task<> TableControlTab::openAdd()
{
    // The dialog may call submit after the tab is gone, so the callback holds a QPointer and
    // checks it.
    QPointer<TableControlTab> self(this);
    AddTableDialog::OnSubmit submit = [self](QString name, qint64 minutes,
                                             std::optional<TableModel> existing) -> QCoro::Task<> {
        if (self)
            co_await self->addOrUpdateTable(std::move(name), minutes, std::move(existing));
    };
    co_await AddTableDialog::show(this, submit);
}

QCoro::Task<> TableControlTab::openEdit(TableModel table)
{
    QPointer<TableControlTab> self(this);
    AddTableDialog::OnSubmit submit = [self](QString name, qint64 minutes,
                                             std::optional<TableModel> existing) -> QCoro::Task<> {
        if (self)
            co_await self->addOrUpdateTable(std::move(name), minutes, std::move(existing));
    };
    // Passing table opens the dialog on that table, which arrives back in submit as existing.
    co_await AddTableDialog::show(this, submit, table);
}

QCoro::Task<> TableControlTab::addOrUpdateTable(QString name, qint64 minutes, std::optional<TableModel> existing)
{
    TableProvider &holder = tables();
    // Names are compared trimmed and case-folded, skipping the table being edited. For example,
    // "table 1" clashes with an existing "Table 1 ", but re-saving a table under its own name in
    // another case is allowed.
    const QString trimmed = name.trimmed();
    const QString key = trimmed.toLower();
    for (const TableModel &t : holder.tables()) {
        if (existing && t.id == existing->id)
            continue;
        if (t.tableName.trimmed().toLower() == key) {
            MessageBarHost::show(this, QStringLiteral("'") + name + QStringLiteral(" already exists'"));
            co_return;
        }
    }
    // Taken before the awaits, so the error below is shown only if the tab still exists.
    QPointer<TableControlTab> self(this);
    std::optional<TableModel> stored;
    if (!existing) {
        NewTable table{.tableName = trimmed, .defaultMinutes = minutes};
        stored = co_await holder.addTable(std::move(table));
    } else {
        TableModel changed = existing->copyWith({.tableName = trimmed, .defaultMinutes = minutes});
        stored = co_await holder.editTable(std::move(changed));
    }
    // An empty stored result means the add or edit failed.
    if (!stored && self) MessageBarHost::showError(self, kSaveFailed);
}

QCoro::Task<> TableControlTab::handleDeleteTable(TableModel table)
{
    QPointer<TableControlTab> self(this);
    // The games of the deleted table must move to another table, so every other table is a
    // possible target.
    QList<TableModel> candidates;
    for (const TableModel &t : tables().tables())
        if (t.id != table.id)
            candidates << t;
    // The only table cannot be deleted; a notice is shown and nothing changes.
    if (candidates.isEmpty()) {
        co_await OnlyTableNotice::show(this);
        co_return;
    }
    const std::optional<TableModel> target = co_await MigrateDeleteDialog::show(this, candidates, table);
    // No target means the dialog was cancelled.
    if (!target || !self)
        co_return;

    // The list may have changed while the dialog was open: the target must still exist, and
    // no game may have started on the table since its row was drawn.
    const qint64 from = idOf(table);
    // The target is checked against the current list, not against the candidates captured before
    // the dialog opened.
    const qint64 to = idOf(*target);
    bool targetExists = false;
    for (const TableModel &t : tables().tables())
        if (idOf(t) == to)
            targetExists = true;
    if (!targetExists) {
        MessageBarHost::showError(self, target->tableName + QStringLiteral(" no longer exists"));
        co_return;
    }
    bool moved = false;
    bool running = false;
    // The repository is asked directly for an active game rather than relying on the game holder's
    // cache. Any exception leaves moved false, so nothing is deleted.
    try {
        const std::optional<GameModel> active = co_await GameRepository::instance().getActiveByTableId(from);
        running = active.has_value();
        if (!running) {
            co_await GameRepository::instance().migrateGames(from, to);
            moved = true;
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[TABLES] Moving the games of ") + table.tableName + QStringLiteral(" to ")
                + target->tableName + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
    }
    // A game started since the row was drawn: the games are not moved and the table stays.
    if (running) {
        if (self)
            MessageBarHost::showError(self, QStringLiteral("Cannot delete ") + table.tableName +
                                                QStringLiteral(" while game is active"));
        co_return;
    }
    // Reached when the migration threw; the table is kept because its games are still on it.
    if (!moved) {
        if (self)
            MessageBarHost::showError(self, QStringLiteral("Games of ") + table.tableName +
                                                QStringLiteral(" could not be moved; nothing was deleted"));
        co_return;
    }
    // The games have moved: the table goes even if the tab has gone meanwhile.
    const bool removed = co_await tables().removeTable(table);
    if (!removed && self) MessageBarHost::showError(self, QStringLiteral("Could not delete ") + table.tableName);
    // Games are reloaded so their table ids reflect the migration; this is skipped if the tab is
    // gone.
    if (self)
        co_await games().loadGames();
}

QCoro::Task<> TableControlTab::onSyncTap()
{
    QPointer<TableControlTab> self(this);
    // syncNow yields a count of unreadable records. The reload's count is added, so both are
    // reported once. For example, 2 + 1 gives one notice for 3 tables.
    int unreadable = co_await tables().syncNow();
    if (self)
        unreadable += co_await self->silentRefresh();
    showUnreadableRecords(self, unreadable, RecordNoun::tables);
}

QCoro::Task<int> TableControlTab::silentRefresh()
{
    // The refresh reports exactly what loadTables returns, the unreadable count.
    co_return co_await tables().loadTables();
}

} // namespace dk
