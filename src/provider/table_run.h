#pragma once
// The running state of each club table, kept below the screens so that every view of a
// table (a card in the grid, a card in the narrow list, the keyboard actions) shows the same
// game, bills it once and sounds its alert once, and so that a running table survives a
// layout switch. TableRuns holds one TableRun per table id beside the game holder's live
// sessions; a run ticks once a second while a card of its table exists.
//
// A table's game, from START to STOP:
// - START opens a fresh live session and stores one unpaid `games` row (in the background);
// - "+ Game" adds games to the live session only;
// - canteen items and the member are kept on the run and written into the open row at each
//   change, so that a restart takes them back;
// - STOP (after the row is stored, if that is still under way) ends the row with the bill:
//   the session's cost now plus the canteen total; it then clears the live session.
// After a restart a run puts its table's open row (and live session) back once the session
// record and the stored running games have been read. No open row is left without a run
// that shows it, however it arrived (a restart, a pull of another counter's running game, a
// reinstall): an open row that comes in later (a pull) is taken up by its table's idle run;
// a row whose start cannot be read is timed from its live session's start (else from the
// restore); a further open row of the table comes onto the run after the STOP before it; a
// table that is not in the table list keeps a run of its own until its game is stopped
// (missingTables). The other way round, a run shows only a game that is open: one that
// ended or went away without its STOP here (another counter stopped or deleted it) leaves
// the run idle, and one that moved to another table goes to that table's run. Each of these
// is told to the operator (notices) and logged.
#include "core/models/game_model.h"
#include "core/models/member_model.h"
#include "core/models/player_mode.h"
#include "core/models/price_list_model.h"
#include "core/models/selected_canteen_item.h"
#include "core/models/table_model.h"
#include "core/utils/async_lock.h"
#include "core/utils/coalesced.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <memory>
#include <optional>

namespace dk {

class GameProvider;
class MemberProvider;
class PricelistProvider;
class TableProvider;
class TableRuns;

class TableRun : public QObject
{
    Q_OBJECT
public:
    static inline const QString kNotSaved = QStringLiteral("Game could not be saved. Please start again.");
    static inline const QString kNotStopped = QStringLiteral("Game could not be stopped. Please try again.");
    // What became of a game that left its run without a STOP here (see letGo).
    static inline const QString kEndedText = QStringLiteral("was stopped on another counter");
    static inline const QString kGoneText = QStringLiteral("was deleted on another counter");
    // What the bill of a session taken up from another counter's game says (in red).
    static inline const QString kStartedElsewhere =
        QStringLiteral("Started on another counter: games added there may be missing");

    qint64 tableId() const { return m_tableId; }
    TableRuns &runs() const { return m_runs; }
    const TableModel &table() const { return m_table; }
    void setTable(const TableModel &table);

    // --- the idle face's choice ---
    // The chosen rule as the pricing holder has it now (the first rule when none was chosen
    // or the chosen one is gone); nothing without rules.
    std::optional<PriceListModel> selectedRule() const;
    void selectRule(const PriceListModel &rule);
    PlayerMode playerMode() const { return m_playerMode; }
    void setPlayerMode(PlayerMode mode);

    // --- the running game ---
    // Where the run is between a restart and a START, STOP and the next START. Every move
    // goes through moveTo.
    enum class State {
        Restoring, // the table's stored open game of a restart is being looked for
        Idle,      // no game: START begins one
        Storing,   // a game started here whose row is being stored
        Running,   // a game with its row
        Stopping,  // STOP under way (first waiting for the row's store, if that is still on)
        Clearing,  // STOP has ended the game (or its store failed): the live session is
                   // cleared and the table's next open row is looked for
    };
    bool isRunning() const { return m_state == State::Storing || m_state == State::Running || m_state == State::Stopping; }
    std::optional<QDateTime> startedAt() const { return m_startedAt; }
    // Seconds played by the running game up to now (0 when idle).
    qint64 elapsedSeconds() const;
    QString gameType() const { return m_gameType; }
    QString modeLabel() const { return m_modeLabel; }
    double price() const { return m_price; }
    QString rateType() const { return m_rateType; }
    std::optional<MemberModel> assignedMember() const { return m_member; }
    QList<SelectedCanteenItem> canteenItems() const { return m_items; }
    std::optional<qint64> currentGameId() const { return m_gameId; }
    // The running game reached its table's time limit (its alert has sounded); a fact of the
    // game whatever the run is doing with it, so not a state of its own.
    bool timeUp() const { return m_timeUp; }
    bool blink() const { return m_blink; }
    // The row is being stored / the game is being stopped: STOP, "+ Game" and the pickers
    // do nothing meanwhile (STOP waits for a store under way).
    bool isCreatePending() const { return m_state == State::Storing || (m_state == State::Stopping && !m_gameId); }
    bool isStopping() const { return m_state == State::Stopping || m_state == State::Clearing; }
    // The stored game of a restart has been looked for; START does nothing before.
    bool isRestored() const { return m_state != State::Restoring; }
    // Whether the table takes new games at all: a table that is not in the table list has a
    // card only for its open game. Whether START would begin one now.
    bool takesNewGames() const;
    bool canStart() const { return m_state == State::Idle && takesNewGames(); }
    // Whether the running face's buttons act.
    bool acceptsChanges() const { return m_state == State::Storing || m_state == State::Running; }
    // Further open rows of this table, each to come onto the run after the STOP before it.
    qsizetype waitingRows() const { return m_waiting; }

    // The session's time now (its games' clock: see TableSessions::now).
    QDateTime now() const;
    // The session's cost now (per-minute games up to now), its game count, the canteen
    // total and the bill STOP would write now.
    double sessionCost() const;
    // Whether sessionCost changes as time goes on (a game billed by the minute runs).
    bool sessionCostRunsOn() const;
    qint64 gameCount() const;
    double canteenTotal() const { return dk::canteenTotal(m_items); }
    double billTotal() const { return sessionCost() + canteenTotal(); }
    // The session's games ({"type", "mode", "cost", "start", "end"}), each costed now.
    QList<QVariantMap> breakdown() const;
    // The session was taken up from a game another counter started: the games added there
    // ("+ Game") are not known here, so the bill may lack them (kStartedElsewhere).
    bool startedElsewhere() const;

    // --- operations ---
    // START with the chosen rule and mode; false when nothing was started.
    bool start();
    // "+ Game": a further game of this rule and mode in the live session; false when the
    // table is not running or is being stopped.
    bool addGame(const PriceListModel &rule, PlayerMode mode);
    // STOP; true when the game was stopped.
    QCoro::Task<bool> stop();
    // The member and canteen items of the running game (ignored while idle or stopping).
    bool assignMember(const MemberModel &member);
    bool addCanteenItems(const QList<SelectedCanteenItem> &items);
    // One tick of the clock: the time limit (alert) and the blink.
    void tick();

    // --- what TableRuns tells its runs ---
    // Made by TableRuns::run, which then begins the restart's restore (once).
    TableRun(TableRuns &runs, const TableModel &table);
    // - the restart: the table's open row, as stored, comes back onto the run (the session
    //   record and the games row reconciled on the restart's road; see the others below).
    QCoro::Task<> restore();
    // The game holder's games were read again: `row` is the run's game as that list holds it
    // (null: not in it, or no game), `freeRows` the table's open rows that no run shows
    // (newest first). An idle run takes up the oldest; a running one lets its game go when
    // it ended, went or moved, and takes in the lines another counter added to it.
    void followRow(const GameModel *row, const QList<GameModel> &freeRows, qint64 reads);
    // The member list changed: a member known only by id is looked up again.
    void resolveMember();

signals:
    void changed();
    // Once a second while the table has a card: the clock moved on (the time-up alert and
    // the blink of its border come with it); nothing else changed.
    void ticked();
    // A failure the operator must see (a red message bar).
    void failed(const QString &text);

private:
    // Moves the run to `next` and tells (changed); a move the run never makes is refused where
    // assertions are on (debug builds and the sanitizer run).
    void moveTo(State next);

    // The session record and the games row are reconciled on three roads, one function each:
    // - the restart (restore, above);
    // - another counter's row: an open row of this idle table that came in (a pull) is taken up;
    QCoro::Task<> takeUpPulledRow();
    // - STOP: once the game has ended, the table's next open row, if one waits, comes on.
    QCoro::Task<> takeUpNextRow();
    // Puts the oldest of this table's open rows among `running` (newest first) that no other
    // run shows on the run (Running), the further ones waiting after it; false when there is
    // none.
    bool takeUpOpenRow(const QList<GameModel> &running);
    // The row and its live session on the run, the table's further open rows (`waiting`,
    // oldest first) after it.
    void showRow(const GameModel &row, const QList<GameModel> &waiting);
    // No open row for the table: a live session left without its row would be billed with the
    // next game, so it goes.
    QCoro::Task<> dropLeftSession();
    // The run's game as the store holds it now is no longer its to show: ended or gone
    // (`what` says which, for the operator), or moved to another table.
    // `ended`: the row as the other counter ended it; what this run had that its bill lacks
    // (the games added here, canteen lines it does not hold) is told too.
    void letGo(const QString &what, const GameModel *ended = nullptr);
    // " Not in the bill made there: …." (empty when nothing is missing from it).
    QString notBilledText(const GameModel &ended) const;
    // The same, telling the operator `notice`.
    void release(const QString &notice);
    void handOver(const GameModel &row);
    // Reads the run's row once per read of the holder's games, when that list lacks it.
    QCoro::Task<> checkRow(qint64 reads);
    // The table's further open rows (oldest first) wait for this game's STOP.
    void setWaiting(const QList<GameModel> &rows);
    QCoro::Task<> storeRow(GameModel row, std::shared_ptr<AsyncEvent> done);
    void writeLines();
    QString memberIdsJson() const;
    QString linesJson() const;
    // The lines and member as the row holds them now (the store tells): another counter's
    // lines and member, pulled into the row, join the run's (see takeRowLines).
    QCoro::Task<> readRowLines();
    // Merges the row's lines into the run's, line by line against what the row held when the
    // run last saw or wrote it: a line added on either side is kept; a line changed on one
    // side is that side's change (here when changed on both); a line gone there and unchanged
    // here goes. The member likewise. What differs from the row is written back to it.
    void takeRowLines(const GameModel &row);
    void seeRowLines(const GameModel &row);
    bool rowLinesDiffer(const GameModel &row) const;
    // Forgets the game (the fields of the running face); the state is the caller's.
    void forgetGame();
    QCoro::Task<> clearSessionOf(qint64 tableId);
    void playAlert();
    GameProvider &games() const;

    TableRuns &m_runs;
    qint64 m_tableId;
    TableModel m_table;
    std::optional<qint64> m_ruleId;
    PlayerMode m_playerMode = PlayerMode::Single;

    State m_state = State::Restoring;
    std::optional<QDateTime> m_startedAt;
    qint64 m_startedAtMs = 0; // m_startedAt since the epoch, kept for the per-second clock
    QString m_gameType;
    QString m_modeLabel = QStringLiteral("Single");
    double m_price = 0;
    QString m_rateType;
    std::optional<MemberModel> m_member;
    std::optional<qint64> m_memberId; // known before the member list is (a restart)
    QList<SelectedCanteenItem> m_items;
    std::optional<qint64> m_gameId;
    QString m_rowStart; // the start the game's row holds, as stored
    // The row's lines and member as the run last saw or wrote them.
    QList<SelectedCanteenItem> m_rowItems;
    std::optional<qint64> m_rowMember;
    QString m_rowLinesText, m_rowMembersText;
    quint64 m_linesWrites = 0; // writes of the lines sent, so that a read can tell one came after it
    bool m_timeUp = false;
    bool m_blink = false;
    qsizetype m_waiting = 0;
    qint64 m_rowCheckedAt = -1; // the holder's read in which the row was last looked for
    std::shared_ptr<AsyncEvent> m_created; // set when the row's store has ended
};

class TableRuns : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;
    // A change of the computer's clock larger than this is written to the console.
    static constexpr qint64 kClockShiftToTellMs = 60 * 1000;

    // The runs of the game holder (made on first use, living as long as it), pricing games
    // by the rules of `pricelists` and finding members in `members`.
    static TableRuns &of(GameProvider &games, PricelistProvider &pricelists, MemberProvider &members);

    // The run of the table (made, and its restart restore begun, on first use).
    TableRun *run(const TableModel &table);
    TableRun *find(qint64 tableId) const { return m_runs.value(tableId); }
    QList<TableRun *> all() const { return m_runs.values(); }

    // A view of a table exists / went away: runs tick while some view of theirs exists.
    void attach(qint64 tableId);
    void detach(qint64 tableId);
    int views(qint64 tableId) const { return m_views.value(tableId); }

    // Ticks every run with a view now (the clock's timer does this once a second).
    void tickAll();

    // The table list that tells which tables are gone (none: no table counts as gone).
    void setTables(TableProvider *tables);
    // The tables with an open game (a stored one, or a run's) that the loaded table list does
    // not hold, in id order: each needs a card of its own until its game is stopped.
    QList<qint64> missingTables() const { return m_missing; }
    bool isMissing(qint64 tableId) const { return m_missing.contains(tableId); }
    // The table whose run shows the game: the one its row names, or, for a table that was
    // not known here when the game came in, the listed table the back-end knows by that id.
    qint64 tableOf(const GameModel &game) const;
    // Whether a run other than `by` shows that game.
    bool isHeldElsewhere(qint64 gameId, const TableRun *by) const;

    // --- for the runs ---
    // The stored running games as they are at least since this was asked, read once for the
    // restores of a start.
    QCoro::Task<QList<GameModel>> runningGames();
    // Logs `text` (with the game's local id) and keeps it for the operator (OperatorNotices,
    // from these runs).
    void notice(qint64 gameId, const QString &text);
    // The same, once for each further open row that waits for a STOP.
    void noticeWaiting(qint64 gameId, const QString &text);
    // After the holder's games changed: the open rows no run shows are taken up by their
    // tables' idle runs, and runs whose game ended, went or moved let it go.
    void scheduleFollow();

    GameProvider &games() const { return m_games; }
    PricelistProvider &pricelists() const { return m_pricelists; }
    MemberProvider &members() const { return m_members; }

signals:
    // After the runs' ticks of one second.
    void ticked();
    void failed(qint64 tableId, const QString &text);
    void missingTablesChanged();

private:
    TableRuns(GameProvider &games, PricelistProvider &pricelists, MemberProvider &members);
    // Tells of a change of the computer's clock since the last tick (it moves no running game).
    void noteClockChange();
    // The keyboard requests of the game holder, each taken by its table's run.
    void takeRequests();
    void findMissingTables();
    // Each run follows the holder's games (scheduleFollow).
    void followRows();
    // The table list read again (a game names a table it does not hold yet, e.g. one its
    // pull brought in); meanwhile no table is told to be missing.
    QCoro::Task<> reloadTables();

    GameProvider &m_games;
    PricelistProvider &m_pricelists;
    MemberProvider &m_members;
    QHash<qint64, TableRun *> m_runs;
    QHash<qint64, int> m_views;
    QTimer m_timer;
    Coalesced m_requests{this, [this] { takeRequests(); }};
    std::optional<QList<GameModel>> m_running;
    quint64 m_changes = 0;      // the game holder's notifications so far
    quint64 m_runningAsOf = 0;  // m_changes when m_running was read
    std::shared_ptr<AsyncEvent> m_runningRead; // the read of m_running under way
    QPointer<TableProvider> m_tables;
    QList<qint64> m_missing;
    QSet<qint64> m_toldMissing;
    QSet<qint64> m_toldWaiting; // open rows the operator was told wait for a STOP
    QSet<qint64> m_tablesAskedFor;
    bool m_tablesReloading = false;
    bool m_reloadAgain = false;
    Coalesced m_follow{this, [this] { followRows(); }};
};

} // namespace dk
