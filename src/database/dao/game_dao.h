#pragma once
// Data access of the `games` table (only GameRepository and the synchronisation wing,
// database/safeguards/, call it). Games have no soft deletion: every row is visible to every
// read. Each operation runs one statement on the database worker with bound values, or one
// transaction; the wing's steps of a write (a payment kept as taken here, a record replaced)
// are its own (see game_payments.h, replaced_games.h).
//
// Reads take an optional club id: when given, only that club's rows are seen, so that the
// games another account left on this computer are never shown, counted, pushed or merged.
#include "core/models/game_model.h"
#include "core/utils/ordered_map.h"
#include "database/safeguards/creation_marks.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

namespace dk {

// On the database worker: the reads and writes of game rows that the wing's transactions share.
namespace game_rows {

// The row of a game as written: toJson() without "id".
OrderedMap rowOf(const GameModel &game);
// The row's values as bound (JSON and absent nulls become an SQL NULL), in its key order.
QVariantList valuesOf(const OrderedMap &row);
// INSERT OR REPLACE, and UPDATE by id, of the row's columns.
QString insertStatement(const OrderedMap &row);
QString updateStatement(const OrderedMap &row);
// A game of the back-end as its row is to read back once stored synced (a list the game lacks
// is stored empty), to compare it with the stored one.
GameModel asSynced(const GameModel &server);
QList<GameModel> select(QSqlDatabase &db, const QString &where, const QVariantList &values, const QString &order,
                        const QString &limit = {});
// The condition that a row still holds what `pushed` carried in the columns a local change
// can alter; its values are appended to `values`.
QString holdsAsPushed(const GameModel &pushed, QVariantList &values);
// The row takes the back-end's copy, synced, with its server id.
void writeSynced(QSqlDatabase &db, qint64 localId, const GameModel &copy);
// The row takes the listed game as stored synced (see asSynced).
void takeListed(QSqlDatabase &db, qint64 localId, const GameModel &listed);
// The local ids of the games marked "maybe stored" (of `club` when given).
QList<qint64> markedIds(QSqlDatabase &db, std::optional<qint64> club = std::nullopt);
// "" or " AND snooker_club_id = ?", with the value appended.
QString clubClause(std::optional<qint64> club, QVariantList &values);

// The games a session was billed for at its STOP, one row each in play order (type, mode,
// price, start, end), kept with the session's games row on this computer alone: the bill
// and the receipt list them game by game. They go with their games row.
QString sessionGamesTable();
QString sessionGamesTrigger();

} // namespace game_rows

class GameDao
{
public:
    // INSERT OR REPLACE of game.toJson() without "id"; returns the new row id.
    QCoro::Task<qint64> insertOrReplace(GameModel game);
    // Newest first.
    QCoro::Task<QList<GameModel>> getAll(std::optional<qint64> club = std::nullopt);
    QCoro::Task<QList<GameModel>> getByTableId(qint64 tableId, std::optional<qint64> club = std::nullopt);
    QCoro::Task<std::optional<GameModel>> getByServerId(qint64 serverId);
    // The table's newest running game.
    QCoro::Task<std::optional<GameModel>> getActiveByTableId(qint64 tableId, std::optional<qint64> club = std::nullopt);
    // Unpaid games, newest first; also prints a dump of the rows to the console.
    QCoro::Task<QList<GameModel>> getUnpaidGames(std::optional<qint64> club = std::nullopt);

    // Ends a running game: end time, bill, members and canteen lines, unpaid, no ticket, no
    // payment mode, pending; with it, in the same transaction, the session's games the bill
    // is made of ({"type", "mode", "cost", "start", "end"} each, in play order). A game that
    // already has an end time or is paid is left as it is (an end never reopens a bill);
    // returns whether the game was ended.
    QCoro::Task<bool> endGame(qint64 id, QString endTime, QString memberIdsJson, QString productsJson,
                              double totalPrice, QList<QVariantMap> sessionGames = {});
    // The session's games kept at the STOP of each of these games that has them, by game id.
    QCoro::Task<QHash<qint64, QList<QVariantMap>>> getSessionGames(QList<qint64> gameIds);
    // Sets only member_ids (compact JSON of the list, "[]" when empty).
    QCoro::Task<> updateMemberIds(qint64 id, QList<qint64> memberIds);
    // Gives the unpaid ones of the games the ticket and makes them pending (a paid game keeps
    // its ticket); nothing at all for an empty list.
    QCoro::Task<> assignTicket(QList<qint64> ids, qint64 ticketId);
    // Marks the ticket's unpaid games paid in that mode and makes them pending; their payment
    // is kept as taken here (see game_payments.h) in the same write. Answers those games.
    QCoro::Task<QList<qint64>> markTicketPaid(QString paymentMode, qint64 ticketId);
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
    // was under way stays pending). In the same write, the wing takes the answer: a record
    // `pushed` had that the back-end replaced with another id is kept among the replaced
    // ones, and a paid game's payment kept as taken here goes (the back-end holds it).
    QCoro::Task<> markSynced(qint64 localId, qint64 serverId, GameModel pushed);
    // --- Pushes whose outcome is unknown ("maybe stored") ---
    // Before a game is pushed: marks it as sent now with that identity and body, outcome
    // unknown until its answer clears the mark (see creation_marks.h). A game the back-end holds
    // is marked too: a back-end that makes a record for every push may hold one more, which
    // a pull or the next push looks for.
    QCoro::Task<> markBeingSent(qint64 localId, QString identity, QByteArray body);
    // The push was refused: the back-end does not hold the game.
    QCoro::Task<> clearMark(qint64 localId);
    // The local ids of the games so marked.
    QCoro::Task<QSet<qint64>> maybeStoredIds(std::optional<qint64> club = std::nullopt);
    // Whether a game is so marked.
    QCoro::Task<bool> hasMaybeStored(std::optional<qint64> club = std::nullopt);
    // The highest ticket id any game carries, 0 when none has one.
    QCoro::Task<qint64> getMaxTicketId();
    // Games waiting for a push, oldest first.
    QCoro::Task<QList<GameModel>> getPendingSync(std::optional<qint64> club = std::nullopt);
    QCoro::Task<int> getPendingSyncCount(std::optional<qint64> club = std::nullopt);

    // The row with that local id, or nothing.
    QCoro::Task<std::optional<GameModel>> getById(qint64 id);
    // Every running game (no end time), newest first.
    QCoro::Task<QList<GameModel>> getRunning(std::optional<qint64> club = std::nullopt);
    // Keeps a running game's member ids and canteen lines up to date while it runs. The row
    // becomes pending: the back-end has not seen them, so no pull may put its older copy
    // over them (a pushed running game would lose its lines and member). An ended game is
    // left as it is; returns whether the row was written.
    QCoro::Task<bool> updateRunningLines(qint64 id, QString memberIdsJson, QString productsJson);
};

} // namespace dk
