/*
 * Reads and writes the games table. Each GameDao method hands a closure to onWorker, which runs it
 * against a QSqlDatabase and yields the result as a QCoro task. game_rows holds the shared SQL
 * builders: a GameModel turned into a column map without its id, select, and the optional club
 * filter. Writes of several steps run inside sql::transaction: ending a game with its session
 * games, paying a ticket, and confirming a push. Sync state lives in is_synced (0 marks a local
 * change not yet pushed), server_id, and the maybe_stored/sent_at/sent_body mark set before a
 * push.
 */
#include "database/dao/game_dao.h"

#include "core/constants/record_texts.h"
#include "core/models/field_reader.h"
#include "core/network/server_clock.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "core/utils/time_utils.h"
#include "database/database_helper.h"
#include "database/safeguards/game_payments.h"
#include "database/safeguards/replaced_games.h"
#include "database/sql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace dk {

namespace {

const QString kGames = QStringLiteral("games");

// A bindable form of a row value: JSON/absent nulls become an SQL NULL.
QVariant bindable(const QVariant &v)
{
    if (isNullish(v)) return QVariant(QMetaType::fromType<QString>());
    return v;
}

// An empty list gives nullopt, otherwise the first game in the query's order.
std::optional<GameModel> firstOf(const QList<GameModel> &games)
{
    if (games.isEmpty()) return std::nullopt;
    return games.first();
}

// An already-finished task, so assignTicket can return without queueing work on the worker.
QCoro::Task<> nothing() { co_return; }

// The text form of a stored value in the console dump.
QString valueText(const QVariant &v)
{
    if (isNullish(v)) return QStringLiteral("null");
    if (isRealVariant(v)) return money::shortest(v.toDouble());
    return v.toString();
}

// Picks the text form at compile time: a double through money::shortest, a QString as it is, any
// other type through QString::number.
template <typename T>
QString optionalText(const std::optional<T> &v)
{
    if (!v) return QStringLiteral("null");
    if constexpr (std::is_same_v<T, double>) return money::shortest(*v);
    else if constexpr (std::is_same_v<T, QString>) return *v;
    else return QString::number(*v);
}

// Formats ids as "[1, 2, 3]"; an empty list gives "[]".
QString listText(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids) parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

namespace game_rows {

// The local id is left out of the written columns; callers name the row in their WHERE instead.
OrderedMap rowOf(const GameModel &game)
{
    OrderedMap row = game.toJson();
    row.remove(QStringLiteral("id"));
    return row;
}

QVariantList valuesOf(const OrderedMap &row)
{
    QVariantList values;
    values.reserve(row.size() + 1);
    // Values come in entries() order, the same order keys() gives to insertStatement and
    // updateStatement, so each value meets its column. The reserve leaves room for the trailing id
    // of an update.
    for (const auto &[k, v] : row.entries()) values << bindable(v);
    return values;
}

QString insertStatement(const OrderedMap &row)
{
    QStringList marks;
    for (int i = 0; i < row.size(); ++i) marks << QStringLiteral("?");
    // Column names go straight into the text from the row's keys. Example: {table_id, status}
    // gives "INSERT OR REPLACE INTO games (table_id,status) VALUES (?,?)".
    return QStringLiteral("INSERT OR REPLACE INTO games (%1) VALUES (%2)")
        .arg(row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

QString updateStatement(const OrderedMap &row)
{
    QStringList sets;
    for (const QString &k : row.keys()) sets << k + QStringLiteral(" = ?");
    // Example: {table_id, status} gives "UPDATE games SET table_id = ?, status = ? WHERE id = ?";
    // the id value is bound last.
    return QStringLiteral("UPDATE games SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", ")));
}

// Prepares a back-end game for local storage: no local id, is_synced set to 1, and absent member
// or product lists stored as "[]".
GameModel asSynced(const GameModel &server)
{
    GameModel synced = server;
    synced.id.reset();
    synced.isSynced = 1;
    synced.memberIdsRaw = synced.memberIdsRaw.value_or(QStringLiteral("[]"));
    synced.productsRaw = synced.productsRaw.value_or(QStringLiteral("[]"));
    return synced;
}

// An empty where, order or limit leaves that clause out. Each row is built through
// GameModel::fromFields.
QList<GameModel> select(QSqlDatabase &db, const QString &where, const QVariantList &values, const QString &order,
                        const QString &limit)
{
    QString stmt = QStringLiteral("SELECT * FROM games");
    if (!where.isEmpty()) stmt += QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty()) stmt += QStringLiteral(" ORDER BY ") + order;
    if (!limit.isEmpty()) stmt += QStringLiteral(" LIMIT ") + limit;
    QList<GameModel> games;
    sql::forEachRow(db, stmt, values, [&games](const FieldSource &row) { games.append(GameModel::fromFields(row)); });
    return games;
}

// Builds a condition that holds when eight columns still equal the pushed game's values. IS is
// used so that NULL matches NULL. The values are appended to the caller's list in condition order,
// so the caller must bind anything before the condition first.
QString holdsAsPushed(const GameModel &pushed, QVariantList &values)
{
    const OrderedMap row = pushed.toJson();
    QStringList same;
    for (const char *key : {"table_id", "member_ids", "products", "end_time", "total_price", "status", "payment_mode",
                            "ticket_id"}) {
        same << QLatin1String(key) + QStringLiteral(" IS ?");
        values << bindable(row.value(QLatin1String(key)));
    }
    return same.join(QStringLiteral(" AND "));
}

void writeSynced(QSqlDatabase &db, qint64 localId, const GameModel &copy)
{
    OrderedMap row = rowOf(copy);
    row.insert(QStringLiteral("is_synced"), 1);
    // server_id is written as NULL when the copy has none.
    row.insert(QStringLiteral("server_id"), orNull(copy.serverId));
    sql::update(db, kGames, row, QStringLiteral("id = ?"), {localId});
}

void takeListed(QSqlDatabase &db, qint64 localId, const GameModel &listed)
{
    sql::update(db, kGames, rowOf(asSynced(listed)), QStringLiteral("id = ?"), {localId});
}

QList<qint64> markedIds(QSqlDatabase &db, std::optional<qint64> club)
{
    QList<qint64> ids;
    QVariantList values;
    // Without a club the clause is empty and nothing is bound.
    QSqlQuery q = sql::exec(db, QStringLiteral("SELECT id FROM games WHERE maybe_stored IS NOT NULL") + clubClause(club, values),
                            values);
    while (q.next()) ids << q.value(0).toLongLong();
    return ids;
}

QString clubClause(std::optional<qint64> club, QVariantList &values)
{
    // Appends its value to the caller's list and returns an AND clause, so it must follow a
    // condition that is already there; callers with none use "1 = 1".
    if (!club) return {};
    values << *club;
    return QStringLiteral(" AND snooker_club_id = ?");
}

QString sessionGamesTable()
{
    // One row per session game, keyed by game and position; the price defaults to 0.
    return QStringLiteral("CREATE TABLE session_games (game_id INTEGER NOT NULL, position INTEGER NOT NULL, "
                          "game_type TEXT, player_mode TEXT, price REAL NOT NULL DEFAULT 0, start_time TEXT, "
                          "end_time TEXT, PRIMARY KEY (game_id, position))");
}

QString sessionGamesTrigger()
{
    // Once this trigger exists, deleting a games row also removes its session_games rows, so
    // deleteById and deleteByServerId need only one statement.
    return QStringLiteral("CREATE TRIGGER session_games_go_with_their_game AFTER DELETE ON games "
                          "BEGIN DELETE FROM session_games WHERE game_id = OLD.id; END");
}

} // namespace game_rows

QCoro::Task<qint64> GameDao::insertOrReplace(GameModel game)
{
    return onWorker([game = std::move(game)](QSqlDatabase &db) {
        return sql::insert(db, kGames, game_rows::rowOf(game), true);
    });
}

QCoro::Task<QList<GameModel>> GameDao::getAll(std::optional<qint64> club)
{
    return onWorker([club](QSqlDatabase &db) {
        QVariantList values;
        // "1 = 1" gives the club clause an AND to attach to. Results are ordered newest id first.
        const QString where = QStringLiteral("1 = 1") + game_rows::clubClause(club, values);
        return game_rows::select(db, where, values, QStringLiteral("id DESC"));
    });
}

QCoro::Task<QList<GameModel>> GameDao::getByTableId(qint64 tableId, std::optional<qint64> club)
{
    return onWorker([tableId, club](QSqlDatabase &db) {
        QVariantList values{tableId};
        const QString where = QStringLiteral("table_id = ?") + game_rows::clubClause(club, values);
        return game_rows::select(db, where, values, QStringLiteral("id DESC"));
    });
}

QCoro::Task<std::optional<GameModel>> GameDao::getByServerId(qint64 serverId)
{
    return onWorker([serverId](QSqlDatabase &db) {
        // With no order, if several rows share the server id, the first the database returns is
        // taken.
        return firstOf(game_rows::select(db, QStringLiteral("server_id = ?"), {serverId}, {}));
    });
}

QCoro::Task<std::optional<GameModel>> GameDao::getActiveByTableId(qint64 tableId, std::optional<qint64> club)
{
    return onWorker([tableId, club](QSqlDatabase &db) {
        QVariantList values{tableId};
        // A running game is one with no end_time; LIMIT 1 with id DESC takes the newest.
        const QString where = QStringLiteral("table_id = ? AND end_time IS NULL") + game_rows::clubClause(club, values);
        return firstOf(game_rows::select(db, where, values, QStringLiteral("id DESC"), QStringLiteral("1")));
    });
}

QCoro::Task<QList<GameModel>> GameDao::getUnpaidGames(std::optional<qint64> club)
{
    struct Read {
        QStringList rawLines;
        QList<GameModel> games;
    };
    auto job = onWorker([club](QSqlDatabase &db) {
        Read r;
        // The status is bound first, so the club value from clubClause follows it, matching the
        // marks.
        QVariantList values{GameStatus::unpaid};
        const QString where = QStringLiteral("status = ?") + game_rows::clubClause(club, values);
        QSqlQuery q = sql::exec(db, QStringLiteral("SELECT * FROM games WHERE %1 ORDER BY id DESC").arg(where), values);
        const QSqlRecord rec = q.record();
        // The map is reused across rows; each row sets every column of the same record, so nothing
        // carries over.
        QVariantMap row;
        while (q.next()) {
            QStringList parts;
            for (int i = 0; i < rec.count(); ++i) {
                parts << rec.fieldName(i) + QStringLiteral(": ") + valueText(q.value(i));
                row.insert(rec.fieldName(i), q.value(i));
            }
            r.rawLines << QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
            // Each game is parsed through fromJson from the column map. The dump text is built on
            // the worker, and the logging happens after the await.
            r.games.append(GameModel::fromJson(row));
        }
        return r;
    });
    const Read read = co_await job;
    logLine(QStringLiteral("===== RAW DB ROWS ====="));
    for (const QString &line : read.rawLines) logLine(line);
    logLine(QStringLiteral("===== PARSED GAMES ====="));
    for (const GameModel &g : read.games) {
        logLine(QStringLiteral("ID: %1, Table: %2, Total: %3, Members: %4, Products: %5, Start: %6, End: %7")
                    .arg(optionalText(g.id), QString::number(g.tableId), optionalText(g.totalPrice),
                         listText(g.memberIdsList()), QString::number(g.productsList().size()),
                         optionalText(g.startTime), optionalText(g.endTime)));
    }
    co_return read.games;
}

QCoro::Task<bool> GameDao::endGame(qint64 id, QString endTime, QString memberIdsJson, QString productsJson,
                                   double totalPrice, QList<QVariantMap> sessionGames)
{
    return onWorker([=](QSqlDatabase &db) {
        return sql::transaction(db, [&] {
            // Ending a game also resets it to unpaid with no ticket or payment mode, and marks it
            // for sync.
            const OrderedMap row{{"end_time", endTime},
                                 {"total_price", totalPrice},
                                 {"status", GameStatus::unpaid},
                                 {"ticket_id", QVariant()},
                                 {"payment_mode", QVariant()},
                                 {"member_ids", memberIdsJson},
                                 {"products", productsJson},
                                 {"is_synced", 0}};
            // Only a running game that is not paid is ended; when nothing matches, false is
            // returned and no session games are written.
            const bool ended = sql::update(db, kGames, row,
                                           QStringLiteral("id = ? AND end_time IS NULL AND (status IS NULL OR status <> ?)"),
                                           {id, GameStatus::paid}) > 0;
            if (!ended) return false;
            // The game's session games are replaced as a whole. Each position is its index in the
            // list. Input keys are type, mode, cost, start and end; a missing cost is stored as 0.
            sql::exec(db, QStringLiteral("DELETE FROM session_games WHERE game_id = ?"), {id});
            for (qsizetype i = 0; i < sessionGames.size(); ++i) {
                const QVariantMap &g = sessionGames[i];
                sql::exec(db,
                          QStringLiteral("INSERT INTO session_games (game_id, position, game_type, player_mode, price, "
                                         "start_time, end_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {id, i, bindable(g.value(QStringLiteral("type"))), bindable(g.value(QStringLiteral("mode"))),
                           g.value(QStringLiteral("cost")).toDouble(), bindable(g.value(QStringLiteral("start"))),
                           bindable(g.value(QStringLiteral("end")))});
            }
            return true;
        });
    });
}

QCoro::Task<QHash<qint64, QList<QVariantMap>>> GameDao::getSessionGames(QList<qint64> gameIds)
{
    return onWorker([gameIds = std::move(gameIds)](QSqlDatabase &db) {
        QHash<qint64, QList<QVariantMap>> out;
        // An empty id list returns an empty hash without a query.
        if (gameIds.isEmpty()) return out;
        QStringList marks;
        QVariantList values;
        for (qint64 id : gameIds) {
            marks << QStringLiteral("?");
            values << id;
        }
        const QString stmt = QStringLiteral("SELECT game_id, game_type, player_mode, price, start_time, end_time "
                                            "FROM session_games WHERE game_id IN (%1) ORDER BY game_id, position")
                                 .arg(marks.join(QLatin1Char(',')));
        // A NULL start or end comes back as a QVariant holding nullptr; any other value comes back
        // as text.
        const QVariant none = QVariant::fromValue(nullptr);
        for (const QVariantMap &r : sql::select(db, stmt, values)) {
            const auto text = [&](const char *column) {
                const QVariant v = r.value(QLatin1String(column));
                return v.isNull() ? none : QVariant(v.toString());
            };
            // Games are grouped by game id in position order, with the same keys endGame takes.
            out[r.value(QStringLiteral("game_id")).toLongLong()].append(
                QVariantMap{{"type", r.value(QStringLiteral("game_type")).toString()},
                            {"mode", r.value(QStringLiteral("player_mode")).toString()},
                            {"cost", r.value(QStringLiteral("price")).toDouble()},
                            {"start", text("start_time")},
                            {"end", text("end_time")}});
        }
        return out;
    });
}

QCoro::Task<> GameDao::updateMemberIds(qint64 id, QList<qint64> memberIds)
{
    return onWorker([=](QSqlDatabase &db) {
        // Only member_ids is written; is_synced is left as it is, unlike updateRunningLines.
        sql::update(db, kGames, OrderedMap{{"member_ids", GameModel::memberIdsText(memberIds)}},
                    QStringLiteral("id = ?"), {id});
    });
}

QCoro::Task<> GameDao::assignTicket(QList<qint64> ids, qint64 ticketId)
{
    if (ids.isEmpty()) return nothing();
    return onWorker([=](QSqlDatabase &db) {
        QStringList marks;
        // The status is bound before the ids, matching "status = ? AND id IN (...)". Only the
        // listed games that are unpaid take the ticket.
        QVariantList values{GameStatus::unpaid};
        for (qint64 id : ids) {
            marks << QStringLiteral("?");
            values << id;
        }
        sql::update(db, kGames, OrderedMap{{"ticket_id", ticketId}, {"is_synced", 0}},
                    QStringLiteral("status = ? AND id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                    values);
    });
}

QCoro::Task<QList<qint64>> GameDao::markTicketPaid(QString paymentMode, qint64 ticketId)
{
    return onWorker([=](QSqlDatabase &db) {
        return sql::transaction(db, [&] {
            QList<qint64> ids;
            // The ids of the ticket's unpaid games are collected first, so the caller gets exactly
            // the games this call marks paid.
            for (const QVariantMap &r : sql::select(db, QStringLiteral("SELECT id FROM games WHERE ticket_id = ? AND status = ?"),
                                                    {ticketId, GameStatus::unpaid}))
                ids << r.value(QStringLiteral("id")).toLongLong();
            BillPayment payment;
            payment.ticketId = ticketId;
            payment.paymentMode = paymentMode;
            // Payments are recorded before the update, while the games are still unpaid, with no
            // amount and no debtor.
            game_payments::keepTakenHere(db, ids, payment);
            sql::update(db, kGames,
                        OrderedMap{{"status", GameStatus::paid}, {"payment_mode", paymentMode}, {"is_synced", 0}},
                        QStringLiteral("ticket_id = ? AND status = ?"), {ticketId, GameStatus::unpaid});
            return ids;
        });
    });
}

QCoro::Task<> GameDao::migrateTableId(qint64 oldTableId, qint64 newTableId)
{
    return onWorker([=](QSqlDatabase &db) {
        // Moves every game of the old table, of any status.
        sql::update(db, kGames, OrderedMap{{"table_id", newTableId}, {"is_synced", 0}},
                    QStringLiteral("table_id = ?"), {oldTableId});
    });
}

QCoro::Task<> GameDao::deleteById(qint64 id)
{
    return onWorker([id](QSqlDatabase &db) { sql::exec(db, QStringLiteral("DELETE FROM games WHERE id = ?"), {id}); });
}

QCoro::Task<> GameDao::deleteByServerId(qint64 serverId)
{
    return onWorker([serverId](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("DELETE FROM games WHERE server_id = ?"), {serverId});
    });
}

QCoro::Task<QSet<qint64>> GameDao::getAllServerIds()
{
    return onWorker([](QSqlDatabase &db) {
        QSet<qint64> ids;
        QSqlQuery q = sql::exec(db, QStringLiteral("SELECT server_id FROM games"));
        while (q.next()) {
            // Games without a server id are skipped.
            if (!q.value(0).isNull()) ids.insert(q.value(0).toLongLong());
        }
        return ids;
    });
}

QCoro::Task<> GameDao::updateFromServer(qint64 localId, GameModel game)
{
    return onWorker([localId, game = std::move(game)](QSqlDatabase &db) {
        game_rows::writeSynced(db, localId, game);
    });
}

QCoro::Task<> GameDao::markSynced(qint64 localId, qint64 serverId)
{
    return onWorker([=](QSqlDatabase &db) {
        // Confirms unconditionally: the game takes the server id, is marked synced, and its sent
        // mark is cleared.
        sql::update(db, kGames,
                    OrderedMap{{"server_id", serverId}, {"is_synced", 1}, {"maybe_stored", QVariant()},
                               {"sent_at", QVariant()}, {"sent_body", QVariant()}},
                    QStringLiteral("id = ?"), {localId});
    });
}

QCoro::Task<> GameDao::markSynced(qint64 localId, qint64 serverId, GameModel pushed)
{
    return onWorker([=](QSqlDatabase &db) {
        sql::transaction(db, [&] {
            // Bound values run server id, the eight pushed values, then the local id, matching the
            // ? marks in order.
            QVariantList values{serverId};
            const QString same = game_rows::holdsAsPushed(pushed, values);
            values << localId;
            // is_synced becomes 1 only if the row still holds what was pushed. A change made
            // during the push stays pending for the next sync.
            sql::exec(db,
                      QStringLiteral("UPDATE games SET server_id = ?, %1, "
                                     "is_synced = CASE WHEN %2 THEN 1 ELSE is_synced END WHERE id = ?")
                          .arg(mark::kCleared, same),
                      values);
            // The replaced-game and payment bookkeeping for the push happens in the same
            // transaction as the confirmation.
            replaced_games::afterPush(db, localId, pushed.serverId, serverId);
            game_payments::afterPush(db, localId, pushed);
        });
    });
}

QCoro::Task<> GameDao::markBeingSent(qint64 localId, QString identity, QByteArray body)
{
    return onWorker([localId, identity = std::move(identity), body = std::move(body)](QSqlDatabase &db) {
        // A push of a game the back-end holds is marked too: one that makes a new record for
        // every push may hold one more.
        sql::exec(db, QStringLiteral("UPDATE games SET maybe_stored = ?, sent_at = ?, sent_body = ? WHERE id = ?"),
                  {identity, ServerClock::instance().stamp(), QString::fromUtf8(body), localId});
    });
}

QCoro::Task<> GameDao::clearMark(qint64 localId)
{
    return onWorker([localId](QSqlDatabase &db) { mark::clear(db, kGames, localId); });
}

QCoro::Task<QSet<qint64>> GameDao::maybeStoredIds(std::optional<qint64> club)
{
    return onWorker([club](QSqlDatabase &db) {
        const QList<qint64> marked = game_rows::markedIds(db, club);
        return QSet<qint64>(marked.cbegin(), marked.cend());
    });
}

QCoro::Task<bool> GameDao::hasMaybeStored(std::optional<qint64> club)
{
    return onWorker([club](QSqlDatabase &db) {
        QVariantList values;
        const QString where = QStringLiteral("maybe_stored IS NOT NULL") + game_rows::clubClause(club, values);
        // LIMIT 1 makes the query stop at the first marked game.
        return !sql::select(db, QStringLiteral("SELECT 1 FROM games WHERE %1 LIMIT 1").arg(where), values).isEmpty();
    });
}

QCoro::Task<QList<GameModel>> GameDao::getPendingSync(std::optional<qint64> club)
{
    return onWorker([club](QSqlDatabase &db) {
        QVariantList values{0};
        const QString where = QStringLiteral("is_synced = ?") + game_rows::clubClause(club, values);
        // Unsynced games are returned oldest first.
        return game_rows::select(db, where, values, QStringLiteral("id ASC"));
    });
}

QCoro::Task<qint64> GameDao::getMaxTicketId()
{
    return onWorker([](QSqlDatabase &db) {
        const auto rows = sql::select(db, QStringLiteral("SELECT MAX(ticket_id) AS ticket FROM games"));
        // MAX over no games yields a single NULL row, read as 0; an absent row also gives 0.
        return rows.isEmpty() ? qint64(0) : rows.first().value(QStringLiteral("ticket")).toLongLong();
    });
}

QCoro::Task<int> GameDao::getPendingSyncCount(std::optional<qint64> club)
{
    return onWorker([club](QSqlDatabase &db) {
        QVariantList values;
        const QString where = QStringLiteral("is_synced = 0") + game_rows::clubClause(club, values);
        const auto rows = sql::select(db, QStringLiteral("SELECT COUNT(*) as count FROM games WHERE ") + where, values);
        return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("count")).toInt();
    });
}

QCoro::Task<std::optional<GameModel>> GameDao::getById(qint64 id)
{
    return onWorker([id](QSqlDatabase &db) {
        return firstOf(game_rows::select(db, QStringLiteral("id = ?"), {id}, QStringLiteral("id DESC"), QStringLiteral("1")));
    });
}

QCoro::Task<QList<GameModel>> GameDao::getRunning(std::optional<qint64> club)
{
    return onWorker([club](QSqlDatabase &db) {
        QVariantList values;
        const QString where = QStringLiteral("end_time IS NULL") + game_rows::clubClause(club, values);
        return game_rows::select(db, where, values, QStringLiteral("id DESC"));
    });
}

QCoro::Task<bool> GameDao::updateRunningLines(qint64 id, QString memberIdsJson, QString productsJson)
{
    return onWorker([=](QSqlDatabase &db) {
        // Returns whether a running game was changed; an ended game is left as it is, and a
        // changed one is marked for sync.
        return sql::update(db, kGames,
                           OrderedMap{{"member_ids", memberIdsJson}, {"products", productsJson}, {"is_synced", 0}},
                           QStringLiteral("id = ? AND end_time IS NULL"), {id}) > 0;
    });
}

} // namespace dk
