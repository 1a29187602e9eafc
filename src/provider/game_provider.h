#pragma once
// The observable state of games for every screen: all stored games, the unpaid games, the
// games of the table whose history is open, the number waiting for a push, the flags and
// error text of running operations, the one-shot requests of the keyboard shortcuts and the
// member picker, and the live table sessions. Created once by the application root.
#include "core/models/game_model.h"
#include "core/models/member_model.h"
#include "core/models/payment_mode.h"
#include "core/network/operator_look.h"
#include "core/utils/coalesced.h"
#include "core/utils/ordered_map.h"
#include "database/safeguards/ended_elsewhere.h"
#include "database/safeguards/game_payments.h"
#include "provider/table_session.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>

namespace dk {

class GameRepository;

class GameProvider : public QObject
{
    Q_OBJECT
public:
    static inline const QString kNoActiveGame = QStringLiteral("No active game found for table");
    static inline const QString kDeleteFailed = QStringLiteral("Delete failed (check internet)");
    static inline const QString kNothingSynced = QStringLiteral("No games synced (check internet)");

    explicit GameProvider(QObject *parent = nullptr);
    ~GameProvider() override;

    // --- state ---
    QList<GameModel> games() const { return m_games; }
    // The stored games have been read at least once; how many times the list was read from
    // the store since (each read of the local games counts).
    bool hasLoaded() const { return m_reads > 0; }
    qint64 reads() const { return m_reads; }
    QList<GameModel> unpaidGames() const { return m_unpaidGames; }
    // The games each unpaid game's session was billed for at its STOP here, in play order
    // ({"type", "mode", "cost", "start", "end"}), by game id; none for a game ended on another
    // counter or before they were kept.
    const QHash<qint64, QList<QVariantMap>> &sessionGames() const { return m_sessionGames; }
    QList<GameModel> tableHistory() const { return m_tableHistory; }
    // The table whose games tableHistory holds (none before a table's were read).
    std::optional<qint64> tableHistoryTable() const { return m_historyListed; }
    bool isLoading() const { return m_isLoading; }
    bool isSyncing() const { return m_isSyncing; }
    std::optional<QString> error() const { return m_error; }
    int pendingSyncCount() const { return m_pendingSyncCount; }
    bool hasPendingSync() const { return m_pendingSyncCount > 0; }
    // Some stored game, on any table, is running.
    bool hasActiveGames() const;
    bool isTableActive(qint64 tableId) const;
    // The bills of the games that ended today (local calendar date).
    double todaySales() const;

    std::optional<qint64> selectedTable() const { return m_selectedTable; }
    std::optional<qint64> startTrigger() const { return m_startTrigger; }
    std::optional<qint64> stopTrigger() const { return m_stopTrigger; }
    std::optional<qint64> assignMemberTable() const { return m_assignMemberTable; }
    std::optional<qint64> assignMemberId() const { return m_assignMemberId; }

    // --- games ---
    // Stores a new game and puts it first in games and unpaid games; nothing on failure
    // (error set).
    QCoro::Task<std::optional<GameModel>> createGame(GameModel game);
    // Ends a running game with its bill, and keeps with it the session's games the bill is
    // made of. A game that has already ended or been paid is left as it is; returns whether
    // the game was ended.
    QCoro::Task<bool> endGame(QString endTime, qint64 gameId, QString memberIdsJson, QString productsJson,
                              double totalPrice, QList<QVariantMap> sessionGames = {});
    // Local games at once, then again after a pull from the back-end (with the unpaid games
    // and the open table history, one notification). Answers how many items of the back-end's
    // list could not be read (skipped).
    //
    // Whatever else brings the back-end's games into the store (the synchronisation of all
    // records, a table's history, a push that found the back-end's copy, the look before a
    // stop or a payment), the lists are read again once it has and the holder notifies once.
    QCoro::Task<int> loadGames();
    QCoro::Task<> loadUnpaidGames();
    // The table's games as stored (at once, one notification), then after a refresh from the
    // back-end; answers as loadGames.
    QCoro::Task<int> loadTableHistory(qint64 tableId);
    // Gives the games one new ticket (strictly greater than every ticket issued before) and
    // returns it: the time in milliseconds, now or (a payment's) when it was confirmed
    // (`at`). Failures reach the caller.
    QCoro::Task<qint64> mergeGames(QList<qint64> gameIds, std::optional<QDateTime> at = std::nullopt);
    // Marks the ticket's games paid (PaymentModeText::cash or ::khata) and reloads. A failure of the
    // marking reaches the caller.
    QCoro::Task<> finalizePayment(QString paymentMode, qint64 ticketId);
    // Pays one bill as it was shown: the khata debt (khata: on `debtor`, by `amount`) and the
    // paid mark of exactly `gameIds`, all on `ticketId`, in one transaction; only when every
    // game is still unpaid on that ticket. Afterwards the unpaid games are reloaded (awaited)
    // and the games (with their pull, not awaited). Throws when nothing was stored; answers
    // the debtor's stored row after a khata payment. `at`: when the payment was confirmed
    // (none: now).
    QCoro::Task<std::optional<MemberModel>> payBill(QList<qint64> gameIds, qint64 ticketId, LocalPaymentMode mode,
                                                    std::optional<MemberModel> debtor, double amount,
                                                    std::optional<QDateTime> at = std::nullopt);
    QCoro::Task<> assignMemberToGame(qint64 tableId, qint64 memberId);
    // Stores a running game's member ids and canteen lines (the game becomes pending, so no
    // pull replaces them); a failure is logged.
    QCoro::Task<> storeRunningLines(qint64 gameId, QString memberIdsJson, QString productsJson);
    QCoro::Task<bool> deleteGame(GameModel game);
    // Deletes a game that had not reached the back-end when it was shown; should it have
    // reached it meanwhile, it is deleted there too. Answers whether it is gone (on false the
    // error is "Delete failed (check internet)" or the failure's own text).
    QCoro::Task<bool> deleteLocalOnly(GameModel game);
    // Pushes the pending games, then pulls the back-end's (as loadGames does); ignored while
    // a push runs. A bill whose payment taken here turns out to have been taken on another
    // counter too is told (notices). The operator waits for it at most one REST time-out,
    // and only the look's budget while the back-end is remembered as not answering (see
    // OperatorLook::SyncWait): past that it ends, what it could not send stays pending and
    // the unsent notice says so; a push out then goes on in the background.
    //
    // A STOP's bill (endGame) and a payment (payBill, finalizePayment) do not wait for it:
    // their games' push starts as soon as they are stored, and nobody waits for it; what it
    // finds is told the same way. A new game, a moved one and a merge's ticket wait for it.
    QCoro::Task<> syncPending();
    // What the operator has to be told of the pushes goes to the operator's notices
    // (OperatorNotices, from this holder): a bill found paid on another counter too
    // (PaidTwice), and, after a push of the pending games that could not send some for want
    // of an answer or a connection, how many were not sent and why (Unsent: "2 games not
    // sent: the server did not answer.").
    // A bill found paid on another counter when it was paid here (a push found it) or was
    // about to be (the look before the payment): kept, oldest first, until the operator closes
    // it. `text` names the table, the amount and what to do.
    struct PaidThere
    {
        qint64 gameId = 0;
        QString text;
        bool operator==(const PaidThere &) const = default;
    };
    QList<PaidThere> paidThere() const { return m_paidThere; }
    void closePaidThere(qint64 gameId);
    // The text of a bill found paid there before it was paid here.
    static QString notPaidHereText(const EndedThere &ended);
    // The text that tells of a payment taken here that another counter had taken too.
    static QString paidElsewhereText(const PaidElsewhere &paid);
    // Before a STOP (`forStop`) or a payment, one look at the back-end for all the games,
    // within the operator's budget (see GameRepository::takeEndedThere): each game another
    // counter has ended there (for a payment: paid) takes the back-end's copy (no bill is made
    // or paid here), and the answer tells of the first what the other counter did ("Table 2
    // was stopped and billed on another counter: khata, Bilal, PKR 186", endedElsewhereText).
    // Nothing when none was, or when that cannot be known now (offline, no answer within the
    // budget). The lists follow as after a pull.
    QCoro::Task<std::optional<EndedThere>> endedElsewhere(QList<qint64> gameIds, bool forStop);
    // After a payment was refused: what became of the bill's games when one of them has been
    // paid on another counter meanwhile (a pull brought that payment in: not paid here, nor on
    // the bill's own ticket `ticketId`), as endedElsewhere tells it.
    QCoro::Task<std::optional<QString>> paidMeanwhile(QList<qint64> gameIds, std::optional<qint64> ticketId);
    static QString endedElsewhereText(const EndedThere &ended);
    // The running games taken up from another counter (their table's session was started
    // there, or there is none here): the back-end may know them ended.
    QList<qint64> runningTakenUp() const;
    // Before the close guard refuses for such games: one look at the back-end for those the
    // other counter has ended meanwhile (each takes the back-end's copy, as before a STOP);
    // answers whether a game still runs here once the lists follow.
    QCoro::Task<bool> stillRunningAfterLook();
    void clearError();

    // --- requests for a table card ---
    void triggerStartFromShortcut(qint64 tableId);
    void clearStartTrigger();
    void triggerStopFromShortcut(qint64 tableId);
    void clearStopTrigger();
    void triggerAssignMember(qint64 tableId, qint64 memberId);
    void clearAssignMemberTrigger(); // does not notify
    void setSelectedTable(qint64 tableId);
    void clearSelectedTable();

    // --- live table sessions ---
    void startSession(qint64 tableId, const QString &gameType, double price, const QString &mode);
    void addGame(qint64 tableId, const QString &gameType, double price, const QString &mode = QStringLiteral("Single"));
    // The same with the game's rate type (and, for a new session, its own start).
    void startSession(qint64 tableId, const SessionGame &game);
    void addGame(qint64 tableId, const SessionGame &game);
    void finalizeSession(qint64 tableId);
    void markStartedElsewhere(qint64 tableId) { m_sessions.markStartedElsewhere(tableId); }
    // The table's session time stands still from a STOP until it is let go (TableSessions).
    void holdSessionClock(qint64 tableId) { m_sessions.holdClock(tableId); }
    void releaseSessionClock(qint64 tableId) { m_sessions.releaseClock(tableId); }
    QCoro::Task<> clearSession(qint64 tableId);
    QCoro::Task<> saveSession(qint64 tableId);
    QCoro::Task<> loadSession(qint64 tableId);
    // The session of a table whose game moved to another table goes with it (only to a table
    // without one); false when nothing moved.
    bool moveSession(qint64 fromTableId, qint64 toTableId) { return m_sessions.moveSession(fromTableId, toTableId); }
    qint64 getGameCount(qint64 tableId) const { return m_sessions.getGameCount(tableId); }
    double getTotalCost(qint64 tableId) const { return m_sessions.getTotalCost(tableId); }
    QStringList getGameTypes(qint64 tableId) const { return m_sessions.getGameTypes(tableId); }
    QList<QVariantMap> getSessionBreakdown(qint64 tableId) const { return m_sessions.getSessionBreakdown(tableId); }
    const TableSessions &sessions() const { return m_sessions; }
    static QString formatTime(const QDateTime &t);
    static void log(const QString &title, const OrderedMap &values);

signals:
    void changed();
    // A pull of the back-end's games begins (loadGames, syncPending): whatever else the screens
    // bill by may be pulled beside it.
    void pulling();

private:
    void notify() { emit changed(); }
    QCoro::Task<> refreshPendingCount();
    // The pull of the back-end's games, then the lists as stored; answers as loadGames. With
    // `wait`, the pull of the operator's Sync: the lists are read once it has ended or the
    // wait is spent (it then goes on in the background).
    QCoro::Task<int> pullGames(std::optional<OperatorLook::SyncWait> wait = std::nullopt);
    // Starts the push of games whose bill or payment was just stored (not awaited).
    QCoro::Task<> pushStored(QList<qint64> gameIds);
    // The texts of the bills the pushes found paid on another counter since the last call
    // (each kept until the operator closes it, see paidThere).
    QStringList takePaidElsewhere();
    void keepPaidThere(qint64 gameId, const QString &text);
    void setLoading(bool value);
    void setError(const std::exception &e);
    void removeLocally(qint64 localId);
    void takeStored(QList<GameModel> games);
    // The store took games from the back-end: the lists are read again (once, after the
    // holder's own pull or push when one runs).
    void storeChanged();
    void reloadAfterStoreChange();
    // All games, the unpaid games and the open table history as stored now, with the pending
    // count; no notification. Failures reach the caller.
    QCoro::Task<> readStored();
    // The unpaid games as read, with the session games kept for them. Failures reach the caller.
    QCoro::Task<> takeUnpaid(QList<GameModel> unpaid);
    // The same, then one notification (a failure is kept in error).
    QCoro::Task<> reloadStored();
    qint64 nextTicketId(qint64 atMs);
    // The text of the Unsent notice; `failure` is the last line failure (ApiClient).
    static QString unsentText(int games, const QString &failure);

    TableSessions m_sessions;
    GameRepository &m_repository;
    std::optional<qint64> m_startTrigger;
    std::optional<qint64> m_stopTrigger;
    std::optional<qint64> m_assignMemberTable;
    std::optional<qint64> m_assignMemberId;
    std::optional<qint64> m_selectedTable;
    QList<GameModel> m_games;
    qint64 m_reads = 0;
    QList<GameModel> m_tableHistory;
    std::optional<qint64> m_historyTable; // the table whose history was last loaded
    std::optional<qint64> m_historyListed; // the table whose games m_tableHistory holds
    int m_ownPulls = 0;           // this holder's pulls and pushes under way
    bool m_storeChanged = false;  // the store took games since the lists were read
    // The reading again after the store took games, once per turn.
    Coalesced m_reload{this, [this] { reloadAfterStoreChange(); }};
    bool m_isLoading = false;
    bool m_isSyncing = false;
    std::optional<QString> m_error;
    QList<PaidThere> m_paidThere;
    int m_pendingSyncCount = 0;
    QList<GameModel> m_unpaidGames;
    QHash<qint64, QList<QVariantMap>> m_sessionGames;

    qint64 m_lastTicketId = 0;
    bool m_ticketFloorRead = false;
};

} // namespace dk
