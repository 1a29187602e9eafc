#pragma once
// Data access of the `games` table. Every read and write of stored games goes through here
// (only GameRepository calls it). Games have no soft deletion: every row is visible to every
// read. Each operation runs one statement on the database worker with bound values, except
// mergeFromServer, which writes a whole pull in one transaction.
#include "core/models/game_model.h"
#include "database/safeguards/creation_marks.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace dk {

// What one merge of the back-end's games changed.
struct ServerMergeResult
{
    int inserted = 0;
    int updated = 0;
    int unchanged = 0;     // synced games the back-end holds as stored here: not written
    int keptPending = 0;   // local games with a pending change, left alone
    int deleted = 0;
    int adopted = 0;       // "maybe stored" pushes that turned out to be a listed game
    int skippedReplaced = 0; // listed records a push replaced, whose deletion is still to go
    int copiesReplaced = 0;  // records of games held here that another counter's copy replaced
    QList<qint64> ambiguous; // "maybe stored" games that more than one listed game could be: they
                             // lost their mark, to be pushed as their own
};

// A payment taken here that the back-end does not hold yet (kept from the payment until a
// push carrying it is answered): its ticket and mode, the game's share of the amount taken,
// the member whose khata took it, and whether a push carrying it has left.
struct PaymentHere
{
    qint64 ticketId = 0;
    QString mode;
    double amount = 0;
    std::optional<qint64> debtorId;
    bool sent = false;
};

// A game this counter took a payment for that the back-end holds paid by another counter:
// the game now holds the back-end's ticket and payment; a khata share taken here was taken
// off the member again.
struct PaidElsewhere
{
    qint64 gameId = 0;
    QString tableName;
    double amount = 0;        // taken here
    QString modeHere;
    qint64 ticketHere = 0;
    QString modeThere;
    qint64 ticketThere = 0;
    QString debtorName;       // the member whose khata bill was undone (khata here), else empty
};

// How a listed game holds what a push whose outcome is unknown sent (see creation_marks.h).
using GameSentMatch = SentMatchOf<GameModel>;

class GameDao
{
public:
    // INSERT OR REPLACE of game.toJson() without "id"; returns the new row id.
    QCoro::Task<qint64> insertOrReplace(GameModel game);
    // Newest first.
    QCoro::Task<QList<GameModel>> getAll();
    QCoro::Task<QList<GameModel>> getByTableId(qint64 tableId);
    QCoro::Task<std::optional<GameModel>> getByServerId(qint64 serverId);
    // The table's newest running game.
    QCoro::Task<std::optional<GameModel>> getActiveByTableId(qint64 tableId);
    // Unpaid games, newest first; also prints a dump of the rows to the console.
    QCoro::Task<QList<GameModel>> getUnpaidGames();

    // Ends a running game: end time, bill, members and canteen lines, unpaid, no ticket, no
    // payment mode, pending. A game that already has an end time or is paid is left as it
    // is (an end never reopens a bill); returns whether the game was ended.
    QCoro::Task<bool> endGame(qint64 id, QString endTime, QString memberIdsJson, QString productsJson,
                              double totalPrice);
    // Sets only member_ids (compact JSON of the list, "[]" when empty).
    QCoro::Task<> updateMemberIds(qint64 id, QList<qint64> memberIds);
    // Gives the unpaid ones of the games the ticket and makes them pending (a paid game keeps
    // its ticket); nothing at all for an empty list.
    QCoro::Task<> assignTicket(QList<qint64> ids, qint64 ticketId);
    // Marks the ticket's unpaid games paid in that mode and makes them pending.
    QCoro::Task<> markTicketPaid(QString paymentMode, qint64 ticketId);
    // Moves every game of the old table to the new one; they become pending.
    QCoro::Task<> migrateTableId(qint64 oldTableId, qint64 newTableId);
    QCoro::Task<> deleteById(qint64 id);
    QCoro::Task<> deleteByServerId(qint64 serverId);
    // The non-null server ids of all rows.
    QCoro::Task<QSet<qint64>> getAllServerIds();
    // Overwrites the row with the back-end's game (synced, with its server id).
    QCoro::Task<> updateFromServer(qint64 localId, GameModel game);
    // Records the server id of a pushed game and marks it synced.
    QCoro::Task<> markSynced(qint64 localId, qint64 serverId);
    // The same after a push of `pushed`: the server id is recorded always, but the row is
    // marked synced only while it still holds what was pushed (a change made while the push
    // was under way stays pending). When the back-end answered with another id than the one
    // `pushed` had, that earlier record is kept among the replaced ones, in the same write;
    // a paid game's payment kept as taken here goes (the back-end holds it).
    QCoro::Task<> markSynced(qint64 localId, qint64 serverId, GameModel pushed);
    // --- Payments taken here that the back-end does not hold yet ---
    // By local game id.
    QCoro::Task<QHash<qint64, PaymentHere>> paymentsHere();
    // A push carrying the payment is about to leave (its own committed write): from now on the
    // back-end holding it under this ticket and mode may be this counter's own push.
    QCoro::Task<> markPaymentSent(qint64 localId);
    // The back-end holds the game paid by another counter (`serverCopy`): while the row still
    // holds what was to be pushed (`pushed`), it takes the back-end's copy (synced) and the
    // payment taken here goes, a khata share with it off the member's balance, in one
    // transaction (a game without a payment here: the copy alone, amount 0). Nothing when the
    // row changed meanwhile.
    QCoro::Task<std::optional<PaidElsewhere>> takePaidElsewhere(qint64 localId, GameModel pushed, GameModel serverCopy);
    // --- The back-end's records of games that a push replaced with another id ---
    // To be deleted there; until then no pull or lost push takes one for a game.
    QCoro::Task<QSet<qint64>> replacedServerIds();
    // Deleted on the back-end (or gone there already).
    QCoro::Task<> forgetReplaced(qint64 serverId);
    // Whether the game's club is known to have a back-end that makes a new record for every
    // push (a push of a game there was answered with another id).
    QCoro::Task<bool> makesRecordPerPush(qint64 localId);
    // --- Pushes whose outcome is unknown ("maybe stored") ---
    // Before a game is pushed: marks it as sent now with that identity and body, outcome
    // unknown until its answer clears the mark (see creation_marks.h). A game the back-end holds
    // is marked too: a back-end that makes a record for every push may hold one more, which
    // a pull or the next push looks for.
    QCoro::Task<> markBeingSent(qint64 localId, QString identity, QByteArray body);
    // The push was refused: the back-end does not hold the game.
    QCoro::Task<> clearMark(qint64 localId);
    // The local ids of the games so marked.
    QCoro::Task<QSet<qint64>> maybeStoredIds();
    // Whether a game is so marked.
    QCoro::Task<bool> hasMaybeStored();
    // Before they are pushed again: every listed game shown to be a marked game's push (see
    // creation_marks.h) is adopted by it (the row takes its server id and stays pending); a
    // marked game that more than one listed game could be loses its mark. The marked games
    // left unmatched that none of the list's `unreadable` items could be lose their mark
    // (they were not stored). `unknown`: every game still marked.
    QCoro::Task<AdoptResult> adoptFromServer(QList<GameModel> serverGames, QList<UnreadableItem> unreadable,
                                             GameSentMatch sentMatch);

    // The highest ticket id any game carries, 0 when none has one.
    QCoro::Task<qint64> getMaxTicketId();
    // Games waiting for a push, oldest first.
    QCoro::Task<QList<GameModel>> getPendingSync();
    QCoro::Task<int> getPendingSyncCount();

    // Writes the back-end's games, in their order, in one transaction: a game unknown here
    // is adopted by the "maybe stored" game it is shown to be (by `sentMatch`, when given),
    // or else inserted synced; a synced local game is overwritten when it differs (nothing is written
    // for one stored as the back-end holds it), except that a local payment
    // and a local end are never undone by an older server copy (the game then keeps them
    // and becomes pending, so the next push repairs the back-end); a game with a pending
    // change is left alone. With removeMissing (and a non-empty list), synced games whose
    // server id is not in the list (nor among `unreadIds`, the ids of its items that could
    // not be read) are deleted. Server ids are looked up once.
    // A failure (a server game without server id included) stops the merge; what was
    // written before it is committed, then the failure is thrown.
    // `readAhead` (from readForMerge) spares the merge reading the stored games again when
    // nothing was written to the database since they were read.
    struct StoredGames;
    QCoro::Task<ServerMergeResult> mergeFromServer(QList<GameModel> serverGames, bool removeMissing,
                                                   GameSentMatch sentMatch = {},
                                                   std::shared_ptr<StoredGames> readAhead = {},
                                                   QSet<qint64> unreadIds = {});
    // The stored games as a merge compares them, read while the back-end's list is on its way.
    QCoro::Task<std::shared_ptr<StoredGames>> readForMerge();
    // Compares the back-end's games with what was read ahead, before the merge and on any
    // thread (nothing else may touch `stored` meanwhile): a merge of that same list then
    // writes only the games that differ.
    static void compareAhead(StoredGames &stored, const QList<GameModel> &serverGames);
    // Lets go of what compareAhead compared (the list is not to be merged).
    static void forgetComparison(StoredGames &stored);

    // The row with that local id, or nothing.
    QCoro::Task<std::optional<GameModel>> getById(qint64 id);
    // Every running game (no end time), newest first.
    QCoro::Task<QList<GameModel>> getRunning();
    // Keeps a running game's member ids and canteen lines up to date while it runs. The row
    // becomes pending: the back-end has not seen them, so no pull may put its older copy
    // over them (a pushed running game would lose its lines and member). An ended game is
    // left as it is; returns whether the row was written.
    QCoro::Task<bool> updateRunningLines(qint64 id, QString memberIdsJson, QString productsJson);
};

} // namespace dk
