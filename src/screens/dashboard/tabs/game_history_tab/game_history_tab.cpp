/*
 * Keeps a HistoryIndex of the providers' games and tables and a HistoryModel over the row numbers
 * that pass the filters, and shows them through whichever layout ResponsiveSwitch has built,
 * desktop or narrow. Provider change signals restart a zero-interval single-shot timer, so a burst
 * of notifications ends in one redraw. Redraw compares the lists with the ones last seen to choose
 * between reindexing, refiltering and only relabelling. The search, table and period controls
 * refilter the rows. The delete flow asks in a modal, then removes the games one at a time through
 * GameProvider and stops at the first refusal.
 */
#include "screens/dashboard/tabs/game_history_tab/game_history_tab.h"

#include "app/app_providers.h"
#include "core/utils/clock.h"
#include "provider/game_provider.h"
#include "provider/table_provider.h"
#include "screens/dashboard/tabs/game_history_tab/history_layout.h"
#include "screens/dashboard/tabs/game_history_tab/history_table_view.h"
#include "screens/dashboard/tabs/game_history_tab/notice_card.h"
#include "screens/dashboard/tabs/game_history_tab/plain_dropdown.h"
#include "screens/dashboard/tabs/game_history_tab/ticket_details_dialog.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/responsive_switch.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace dk {

using namespace game_history;

GameHistoryTab::GameHistoryTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GameHistoryTab"));
    // The model reads its rows from m_index, a member that lives as long as the tab.
    m_model = new HistoryModel(m_index, this);
    auto *l = bareColumn(this);
    m_switch = new ResponsiveSwitch([this](bool desktop) -> QWidget * {
        auto *layout = new HistoryLayout(this, desktop);
        // Queued, so it runs after the factory has returned and the switch holds the new layout;
        // only then can layoutOf find it and fill it.
        QTimer::singleShot(0, this, [this] { refreshNow(); });
        return layout;
    });
    l->addWidget(m_switch);
    // Single-shot with a zero interval: every changed signal within one pass of the event loop
    // restarts the same timer, giving one refreshNow.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &GameHistoryTab::refreshNow);
    if (AppProviders *p = AppProviders::current()) {
        connect(&p->games(), &GameProvider::changed, this, &GameHistoryTab::scheduleRefresh);
        connect(&p->tables(), &TableProvider::changed, this, &GameHistoryTab::scheduleRefresh);
        // The first load once the tab's first frame is out.
        QTimer::singleShot(0, this, [self = QPointer<GameHistoryTab>(this)] {
            AppProviders *p = AppProviders::current();
            // Guards against the tab being destroyed before the queued call runs. It also guards
            // against a second start of the first load.
            if (!self || !p || self->m_loadStarted) return;
            self->m_loadStarted = true;
            p->games().loadGames();
        });
    }
}

GameHistoryTab::~GameHistoryTab() = default;

QWidget *GameHistoryTab::layoutWidget() const { return m_switch->current(); }

bool GameHistoryTab::isDesktopLayout() const { return m_switch->isDesktopLayout(); }

// Yields null when there is no current widget or it is not a HistoryLayout, so each accessor below
// returns nullptr instead.
static HistoryLayout *layoutOf(const ResponsiveSwitch *s) { return dynamic_cast<HistoryLayout *>(s->current()); }

QLineEdit *GameHistoryTab::searchField() const { return layoutOf(m_switch) ? layoutOf(m_switch)->m_search : nullptr; }
QAbstractButton *GameHistoryTab::searchButton() const
{
    return layoutOf(m_switch) ? layoutOf(m_switch)->m_searchButton : nullptr;
}
QComboBox *GameHistoryTab::tableDropdown() const { return layoutOf(m_switch) ? layoutOf(m_switch)->m_tables : nullptr; }
QComboBox *GameHistoryTab::periodDropdown() const { return layoutOf(m_switch) ? layoutOf(m_switch)->m_periods : nullptr; }
PullToRefresh *GameHistoryTab::pullToRefresh() const { return layoutOf(m_switch) ? layoutOf(m_switch)->m_pull : nullptr; }

QCoro::Task<int> GameHistoryTab::reloadGames()
{
    AppProviders *p = AppProviders::current();
    // Without providers nothing is loaded and 0 is reported.
    if (!p) co_return 0;
    co_return co_await p->games().loadGames();
}

QAbstractItemView *GameHistoryTab::rowsView() const { return layoutOf(m_switch) ? layoutOf(m_switch)->m_view : nullptr; }

QRect GameHistoryTab::actionRect(int shownRow, int which) const
{
    HistoryLayout *l = layoutOf(m_switch);
    return l && l->m_table ? l->m_table->actionRect(shownRow, which) : QRect();
}

void GameHistoryTab::scheduleRefresh() { m_refresh.start(); }

void GameHistoryTab::refreshNow() { redraw(false); }

void GameHistoryTab::redraw(bool filtersChanged)
{
    // Stopping the timer keeps an already queued coalesced refresh from repeating this work.
    m_refresh.stop();
    AppProviders *p = AppProviders::current();
    const QList<GameModel> games = p ? p->games().games() : QList<GameModel>();
    const QList<TableModel> tables = p ? p->tables().tables() : QList<TableModel>();
    // The holders hand out shared copies of their lists: the same storage, the same records.
    const bool gamesChanged = !m_indexed || games.constData() != m_gamesSeen.constData() || games.size() != m_gamesSeen.size();
    const bool tablesChanged =
        !m_indexed || tables.constData() != m_tablesSeen.constData() || tables.size() != m_tablesSeen.size();
    if (gamesChanged) {
        // Stored times are read against the current clock here, once per new game list.
        m_index.setGames(games, Clock::now());
        m_gamesSeen = games;
    }
    if (gamesChanged || tablesChanged) {
        // Runs after setGames whenever either list changed, and the table options are rebuilt from
        // the index each time.
        m_index.setTables(tables);
        m_tablesSeen = tables;
        m_options = m_index.tableOptions();
    }
    m_indexed = true;
    // Example: "Table 3" is chosen and then removed. The options lack it, so the choice falls back
    // to all tables and the rows are filtered again.
    const bool fellBack = !m_options.contains(m_selectedTable);
    if (fellBack) m_selectedTable = kAllTables;
    // A change of names alone keeps the rows when no table is chosen.
    if (filtersChanged || gamesChanged || fellBack || m_selectedTable != kAllTables || m_selectedPeriod != kAllTime)
        refilter();
    else if (tablesChanged) m_model->relabel();

    if (HistoryLayout *l = layoutOf(m_switch)) {
        // The ring shows only while loading with no games yet; rows already on screen stay visible
        // during a reload.
        const bool ring = p && p->games().isLoading() && games.isEmpty();
        l->present(ring, p ? p->games().error() : std::nullopt);
    }
}

void GameHistoryTab::refilter()
{
    // filter returns row numbers into the index. total sums the rows in that list, and the model
    // takes the list by move.
    std::vector<int> rows = m_index.filter(m_searchText, m_selectedTable, m_selectedPeriod, Clock::now());
    m_total = m_index.total(rows);
    m_model->setRows(std::move(rows));
    if (HistoryLayout *l = layoutOf(m_switch)) l->showRows();
}

void GameHistoryTab::setSearchText(const QString &text)
{
    // Applies the text as typed, untrimmed, on each change; only confirmSearch trims.
    m_fieldText = text;
    m_searchText = text;
    refilter();
}

void GameHistoryTab::confirmSearch()
{
    // Without a field, the last text set is used.
    if (QLineEdit *f = searchField()) m_fieldText = f->text();
    m_searchText = m_fieldText.trimmed();
    refilter();
}

// Every choice rebuilds the rows and the total, also one back to "All".
void GameHistoryTab::chooseTable(const QString &entry)
{
    m_selectedTable = entry;
    // true forces a refilter even when the choice goes back to "All", where redraw would otherwise
    // keep the rows.
    redraw(true);
}

void GameHistoryTab::choosePeriod(const QString &entry)
{
    m_selectedPeriod = entry;
    redraw(true);
}

void GameHistoryTab::showDetails(const GameModel &row)
{
    QHash<qint64, QString> names;
    // Without providers the name map stays empty, and the dialog still opens.
    if (AppProviders *p = AppProviders::current()) names = TableProvider::namesForGames(p->tables().tables());
    auto *dialog = new TicketDetailsDialog(getTicketGames(row, m_index.games()), names);
    ModalHost::show(this, dialog);
}

QString GameHistoryTab::deleteQuestion(const GameModel &row, int ticketGames)
{
    // Example: ticket 12 with 3 games gives "Delete ticket T#12 (3 sessions)?". A single game, or
    // a game without a ticket, is named by its gameType.
    if (ticketGames >= 2 && row.ticketId)
        return QStringLiteral("Delete ticket T#%1 (%2 sessions)?").arg(*row.ticketId).arg(ticketGames);
    return QStringLiteral("Delete \"%1\" session?").arg(row.gameType);
}

QCoro::Task<> GameHistoryTab::confirmDelete(GameModel row)
{
    // A ticket row stands for every game of its ticket.
    QList<GameModel> games = row.ticketId ? getTicketGames(row, m_index.games()) : QList<GameModel>{row};
    // A ticket lookup that finds nothing falls back to the row itself.
    if (games.isEmpty()) games = {row};
    const bool ticket = games.size() >= 2;
    // A ticket counts as running when any of its games lacks an endTime; a single game counts only
    // its own.
    const bool running = ticket ? std::any_of(games.begin(), games.end(), [](const GameModel &g) { return !g.endTime; })
                                : !row.endTime.has_value();
    if (running) {
        QPushButton *ok =
            flatButton(QStringLiteral("Got it"),
                       QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;}")
                           .arg(tone::color(tone::green).name(), tone::color(tone::white).name()));
        ok->setObjectName(QStringLiteral("gotIt"));
        ModalRoute::markDefault(ok);
        QWidget *notice = noticeCard(
            QStringLiteral("GameStillRunning"), QStringLiteral("timer"), QStringLiteral("Game Still Running"),
            QStringLiteral("This game is currently active on the table. Stop the game first, then you can delete it from history."),
            {ok});
        // The notice is the connection's context, so the connection goes away with it. "Got it"
        // closes without an answer.
        connect(ok, &QPushButton::clicked, notice, [notice] { ModalHost::close(notice); });
        ModalHost::show(this, notice);
        co_return;
    }
    // A ticket lookup that found one game is replaced by the clicked row.
    if (!ticket) games = {row};

    QPushButton *yes = flatButton(QStringLiteral("YES, DELETE"),
                                  QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;}")
                                      .arg(tone::color(tone::red).name(), tone::color(tone::white).name()));
    yes->setObjectName(QStringLiteral("confirmDelete"));
    ModalRoute::markDestructive(yes);
    const QString outlined =
        QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:10px;}")
            .arg(tone::color(tone::white).name(), tone::color(tone::muted).name(), tone::color(tone::hintGrey).name());
    QPushButton *no = flatButton(QStringLiteral("CANCEL"), outlined);
    no->setObjectName(QStringLiteral("cancelDelete"));
    QWidget *dialog = noticeCard(QStringLiteral("DeleteDialog"), QStringLiteral("warning_amber"),
                                 QStringLiteral("Delete Session?"),
                                 deleteQuestion(row, int(games.size())) + QStringLiteral("\nThis action cannot be undone."),
                                 {yes, no});
    // The answer is true for yes and false for cancel. Any other way of closing gives an invalid
    // answer, which the callback treats as a cancel.
    connect(yes, &QPushButton::clicked, dialog, [dialog] { ModalHost::close(dialog, true); });
    connect(no, &QPushButton::clicked, dialog, [dialog] { ModalHost::close(dialog, false); });
    QPointer<GameHistoryTab> self(this);
    // games is captured by value, and self is checked because the tab may be gone when the modal
    // answers.
    ModalHost::show(this, dialog, [self, games](const QVariant &answer) {
        if (!self || !answer.isValid() || !answer.toBool()) return;
        self->deleteRows(games);
    });
}

QString GameHistoryTab::partialDeletionText(const QList<GameModel> &games, int deleted,
                                            const std::optional<QString> &error)
{
    // Some of a ticket's sessions are gone on both sides already: say so, not "failed".
    if (deleted > 0 && games.first().ticketId)
        return QStringLiteral("Deleted %1 of %2 sessions of T#%3; the rest could not be deleted (check internet)")
            .arg(deleted)
            .arg(games.size())
            .arg(*games.first().ticketId);
    // The holder's error text is used when it is present and not empty; otherwise a generic text
    // is shown.
    return error && !error->isEmpty() ? *error : QStringLiteral("Delete failed");
}

QCoro::Task<> GameHistoryTab::deleteRows(QList<GameModel> games)
{
    QPointer<GameHistoryTab> self(this);
    AppProviders *p = AppProviders::current();
    if (!p) co_return;
    GameProvider &holder = p->games();
    // Checked after each await together with self, because either object may be destroyed while a
    // deletion is pending.
    QPointer<GameProvider> holderAlive(&holder);
    // The games the back-end holds go first, one at a time; the first refusal stops the
    // deletion and the games that never reached it stay with the rest of their ticket.
    QList<GameModel> pushed, local;
    // Example: a ticket of A (server), B (local) and C (server) is deleted in the order A, C, B.
    for (const GameModel &g : games) (g.serverId ? pushed : local) << g;
    int deletedCount = 0;
    for (const GameModel &g : pushed + local) {
        bool deleted = false;
        if (g.serverId) deleted = co_await holder.deleteGame(g);
        else deleted = co_await holder.deleteLocalOnly(g);
        // Stops without emitting deletionEnded, since the tab or the holder is gone.
        if (!self || !holderAlive) co_return;
        if (!deleted) {
            // A game that never reached the back-end failed here: its text stays in the
            // banner, with no bar.
            if (!g.serverId && deletedCount == 0) {
                // Listeners still learn that the deletion ended, even though nothing was deleted
                // and no bar is shown.
                emit deletionEnded();
                co_return;
            }
            // Example: 2 of 3 games of T#12 went, so the bar reads "Deleted 2 of 3 sessions of
            // T#12…".
            const QString text = partialDeletionText(games, deletedCount, holder.error());
            // What went is gone: the banner does not go on saying that the deletion failed.
            if (deletedCount > 0) holder.clearError();
            MessageBarHost::showError(this, text);
            emit deletionEnded();
            co_return;
        }
        // The count of games already gone chooses between the partial text and the plain error.
        ++deletedCount;
    }
    // Every game went, so no bar is shown.
    emit deletionEnded();
}

} // namespace dk
