#pragma once
// The one way the rest of the system reads and writes games: every change is stored locally
// first; the back-end is reached only by the push of pending games (syncPending, or
// pushGames for the games of one bill), the pull of all games (syncWithServer), the refresh
// of one table's games (getTableHistory) and the deletion of a game that has reached it
// (deleteGame). The repository starts no push itself: the game holder has a STOP's bill and
// a payment pushed as soon as they are stored (pushGames).
//
// They take turns on one lane: a push and a merge never interleave, so a pull never
// meets a game whose push reply (and with it the server id) is still on its way, and a
// deletion is never undone by a list fetched before it. A deletion takes its turn after any
// push of the game and then reads the server id the row holds by then.
//
// On the wire a game names its table, members and canteen products by the back-end's ids
// (see GameRefs); a game is pushed only once all of them have reached the back-end (their
// pushes go first). A new game is marked "maybe stored" in its own committed write before its
// push leaves, and a readable answer (its id, or a refusal) clears the mark; one that keeps it
// (a reply lost, a 5xx, a kill while it was out) may be on the back-end: before it is pushed
// again, and in every pull, a listed game shown to be it (see creation_marks.h) is taken to be
// it (the row takes its server id).
//
// A payment taken here is kept on file with its games until a push carrying it is answered.
// Before such a push goes for a game the back-end holds, the back-end's copy is read (its
// table's history): when it is already paid under another ticket or mode, or this counter
// never sent its own payment, another counter took it; the back-end's payment stands, the
// game takes it (a khata bill taken here is undone on the member), and the operator is told
// (takePaidElsewhere). When the copy cannot be read the push waits. The back-end holding this
// counter's own ticket and mode after a push of it left is that push's (a lost reply).
//
// Every read, merge, removal and adoption is of one club's games: the signed-in club's when
// the operation starts. A push, pull or deletion belongs to the session that started it (see
// SessionPass): it sends that session's token only while the session lasts, and what it has
// not sent by then stays pending for its club.
//
// A back-end may answer a game's later push with a new record (another id): the game takes
// the new id and, in the same write, keeps the earlier one to be deleted on the back-end,
// which is done in turn on the lane after the push (and before each pull, for any still
// left); until then no pull takes that record for a game.
#include "core/models/game_model.h"
#include "core/network/operator_look.h"
#include "core/session/session_pass.h"
#include "core/utils/async_lock.h"
#include "database/dao/game_dao.h"
#include "database/repositories/game_refs.h"
#include "database/safeguards/creation_marks.h"
#include "database/safeguards/ended_elsewhere.h"
#include "database/safeguards/game_payments.h"
#include "services/game_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace dk {

class GameRepository : public QObject
{
    Q_OBJECT
public:
    static GameRepository &instance();

    // Stores a copy with isSynced 0 and created/updated times (now) where it has none;
    // returns it with its new local id.
    QCoro::Task<GameModel> createGame(GameModel game);
    QCoro::Task<QList<GameModel>> getLocalGames();
    QCoro::Task<QList<GameModel>> getUnpaidGames();
    QCoro::Task<std::optional<GameModel>> getActiveByTableId(qint64 tableId);
    // False when the game had already ended or been paid (it is then left as it is). The
    // session's games the bill is made of are kept with it (GameDao::endGame).
    QCoro::Task<bool> endGame(qint64 gameId, QString endTime, QString memberIdsJson, QString productsJson,
                              double totalPrice, QList<QVariantMap> sessionGames = {});
    // The session's games kept at the STOP of these games, by game id (GameDao::getSessionGames).
    QCoro::Task<QHash<qint64, QList<QVariantMap>>> getSessionGames(QList<qint64> gameIds);
    QCoro::Task<> updateMemberIds(qint64 gameId, QList<qint64> memberIds);
    // A running game's member ids and canteen lines as the table holds them (the game becomes
    // pending); false when the game has ended.
    QCoro::Task<bool> updateRunningLines(qint64 gameId, QString memberIdsJson, QString productsJson);
    QCoro::Task<> assignTicket(QList<qint64> gameIds, qint64 ticketId);
    // Answers the games it marked paid.
    QCoro::Task<QList<qint64>> markTicketPaid(QString paymentMode, qint64 ticketId);
    // The bill's khata debt and paid mark in one transaction (BillNotPaid: nothing stored).
    QCoro::Task<BillPaid> payBill(BillPayment payment);
    // Deletes a game the operator thinks never reached the back-end: after any push of it
    // (its turn on the lane), a server id stored meanwhile (or a lost push found on the
    // back-end) makes it a deletion on the back-end too. False when that fails (offline,
    // refused, or a lost push that cannot be looked for); the row then stays. A failure of
    // the database reaches the caller.
    QCoro::Task<bool> deleteLocalGame(qint64 localId);
    // Every game of the old table moves to the new one and becomes pending.
    QCoro::Task<> migrateGames(qint64 oldTableId, qint64 newTableId);
    QCoro::Task<int> getPendingSyncCount();
    // The highest ticket id stored, 0 when none.
    QCoro::Task<qint64> getMaxTicketId();

    // Deletes on the back-end, then locally, after any push of the game (its turn on the
    // lane) and by the server id stored by then; false when offline, never pushed, or refused
    // (the local row then stays). Fails only when this computer's database does.
    QCoro::Task<bool> deleteGame(GameModel game);
    // Pushes the pending games oldest first; returns how many were pushed (or took the
    // back-end's copy, paid on another counter). A game that fails
    // is printed ("[SYNC ERROR] Game <id>: <error>") and stays pending. Never fails.
    // Tables, members and products a game names that have not reached the back-end are
    // pushed first; a game that still names one waits. A new game whose earlier push may
    // have been stored waits until the back-end's list says whether it was.
    QCoro::Task<int> syncPending();
    // The same as the operator's Sync makes it, waited for within `wait` (see
    // OperatorLook::SyncWait): once it is spent, no game more is sent (a game whose push is
    // out goes on, with the full time-out) and the rest stays pending; answers how many were
    // pushed by the time the operator was let go.
    QCoro::Task<int> syncPending(OperatorLook::SyncWait wait);
    // The same for these games only, as soon as their change is on file (a STOP's bill, a
    // payment): their turn on the lane is taken at once, so whatever is asked of the lane
    // after them finds them pushed. Offline, or once the session has ended: nothing.
    // When a request went the whole time-out unanswered while it waited for its turn, and
    // nothing has answered since (OperatorLook::hasTimedOut), nothing is sent: a line known to
    // be bad would hold every push queued behind for a time-out each. It stops at such a
    // time-out while it runs too. What it leaves goes with the next of these pushes that is
    // sent, or with Sync.
    QCoro::Task<int> pushGames(QList<qint64> localIds);
    // Test seam: completes once everything on the games' lane so far (pushes, pulls, looks)
    // has ended.
    QCoro::Task<> whenIdle();
    // Test seam: while a text is set, syncPending and syncWithServer fail at once with it (what
    // their callers meet should a step under them ever throw).
    void setSyncFailureForTests(std::optional<QString> text) { m_syncFailureForTests = std::move(text); }
    // The games whose payment taken here the pushes found taken on another counter since the
    // last call, oldest first.
    QList<PaidElsewhere> takePaidElsewhere() { return m_payments.takePaidElsewhere(); }
    // Pulls all games into the store in one transaction (see game_merge.h), then
    // removes synced games the back-end no longer lists (only when its list is not empty and
    // every item of it could be read). Offline: nothing. Never fails; a failure ends the
    // pull, keeping what was written. Answers how many of the list's items could not be read
    // (they are skipped; see GameService::gamesOf). A pull asked for while another of the
    // session waits for its turn on the lane joins that one.
    QCoro::Task<int> syncWithServer();
    // The same as the operator's Sync makes it: answers once it has ended or `wait` is spent
    // (the pull then goes on in the background, with the full time-out).
    QCoro::Task<int> syncWithServer(OperatorLook::SyncWait wait);
    // Refreshes the table's games from the back-end when online (pending games are left
    // alone), then returns the table's local games, newest first, with how many items of the
    // back-end's list could not be read.
    struct TableHistory
    {
        QList<GameModel> games;
        int unreadable = 0;
    };
    QCoro::Task<TableHistory> getTableHistory(qint64 tableId);
    // The table's local games, newest first (no refresh).
    QCoro::Task<QList<GameModel>> getLocalTableGames(qint64 tableId);

    // Before a STOP (`forStop`) or a payment of games the back-end holds: one look that the
    // operator waits for (see OperatorLook: one budget for all the games, skipped while the
    // back-end is remembered as not answering). Their copies there are read (each table's
    // history once, side by side, on the lane); each game another counter has ended there (for
    // a payment: paid) takes that copy (see ended_elsewhere.h) and the listeners are told.
    // Answers those games, in the order given: none when offline, never pushed, not readable,
    // past the budget, or held open (unpaid) there. Never fails.
    QCoro::Task<QList<EndedThere>> takeEndedThere(QList<qint64> localIds, bool forStop);
    // The stored game described as takeEndedThere describes it (nothing when gone).
    QCoro::Task<std::optional<EndedThere>> describeGame(qint64 localId);


    // The row with that local id, or nothing.
    QCoro::Task<std::optional<GameModel>> getById(qint64 gameId);
    // Every running game (no end time), newest first.
    QCoro::Task<QList<GameModel>> getRunning();

    // The club whose games are read, written and pushed: the signed-in user's id, 0 when none
    // is stored.
    static qint64 clubId();

signals:
    // Emitted (on the UI loop) each time games the back-end holds were written into the store
    // by a pull, a table's history, a push that found the back-end's copy or a look before a
    // stop or a payment: whoever shows games reads them again.
    void storeChanged();

private:
    GameRepository() = default;
    QCoro::Task<bool> online();
    // The club's references as stored once the pulls and pushes of tables, members and
    // products under way have finished.
    static QCoro::Task<GameRefs> settledRefs(qint64 club);
    // Looks for the games whose push may have been stored on the back-end's list; answers
    // whether none is left unknown. On the lane.
    QCoro::Task<bool> settleMaybeStored(const SessionPass &pass, const GameRefs &refs);
    // The look of takeEndedThere within its budget.
    QCoro::Task<QList<EndedThere>> lookForEnded(SessionPass pass, QList<GameModel> held, bool forStop,
                                                OperatorLook::Budget budget);
    // The back-end's list as that look reads it.
    QCoro::Task<LostCreations::Listed<GameModel>> listForMarks(SessionPass pass, GameRefs refs);
    // Deletes the row, on the back-end first when it has (or turns out to have) a server id.
    // On the lane.
    QCoro::Task<bool> deleteStored(SessionPass pass, qint64 localId, std::optional<qint64> knownServerId,
                                   bool localWhenUnpushed);

    // The pushes of syncPending, on the lane: the pending games, or only those of `only`.
    // Once `stop` answers true, no game more is sent.
    QCoro::Task<int> pushOnLane(SessionPass pass, std::optional<QSet<qint64>> only, std::function<bool()> stop = {});
    // Tells that the store took games from the back-end (storeChanged).
    void tellStoreChanged() { emit storeChanged(); }

    // Throws the failure set by setSyncFailureForTests.
    void failSyncForTests() const;

    GameDao m_dao;
    // The lane (held by every step that talks to the back-end about games) and the look for
    // lost pushes.
    LostCreations m_lost{QStringLiteral("games"),
                         {QStringLiteral("Game %1"), QStringLiteral("game"), QStringLiteral("push"), QStringLiteral("pushed")}};
    GamePayments m_payments; // the read before a push, and what it found paid elsewhere
    // The games of the pushes of pushGames that a line known to be bad left (local ids).
    QSet<qint64> m_leftOnBadLine;
    std::optional<QString> m_syncFailureForTests;

    // The pull that waits for its turn on the lane (see syncWithServer), and what it answered.
    struct WaitingPull
    {
        quint64 generation = 0; // its session
        AsyncEvent done;
        int unreadable = 0;
    };
    std::shared_ptr<WaitingPull> m_waitingPull;
    // At the end of a pull: those that joined it go on, and it no longer takes joiners.
    class PullEnd
    {
    public:
        PullEnd(std::shared_ptr<WaitingPull> &waiting, std::shared_ptr<WaitingPull> pull)
            : m_waiting(waiting), m_pull(std::move(pull)) {}
        ~PullEnd()
        {
            if (m_waiting == m_pull) m_waiting.reset();
            m_pull->done.set();
        }
        PullEnd(const PullEnd &) = delete;
        PullEnd &operator=(const PullEnd &) = delete;

    private:
        std::shared_ptr<WaitingPull> &m_waiting;
        std::shared_ptr<WaitingPull> m_pull;
    };
};

} // namespace dk
