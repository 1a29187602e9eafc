/*
 * Keeps, in two tables, the back-end game records a later push replaced and the clubs whose
 * back-end answered a push with a new id, and settles game pushes whose answer was lost. afterPush
 * records both facts once a push is answered. in() and ids() give a club's replaced ids:
 * settleLostUpdates counts them as claimed, and deleteOnServer deletes them on the back-end,
 * forgetting each one that is deleted or already gone. settleLostUpdates matches each marked row
 * against the listed records through the row's send window and the caller's match function.
 */
#include "database/safeguards/replaced_games.h"

#include "core/network/api_exception.h"
#include "core/utils/error_text.h"
#include "core/utils/log.h"
#include "core/utils/time_utils.h"
#include "database/dao/game_dao.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "services/game_service.h"

#include <QHash>
#include <QSqlQuery>

namespace dk::replaced_games {

namespace {

// A marked row holding a record, the push it sent and the record it held.
struct LostUpdate
{
    MaybeStoredRows::Row row;
    // The server id the row held when its push went out, the record that push may have replaced.
    qint64 held = 0;
};

// The club's games the back-end holds whose push has no known outcome.
QList<LostUpdate> lostUpdates(QSqlDatabase &db, qint64 club)
{
    QList<LostUpdate> rows;
    // Only rows that already had a server id and still carry a maybe_stored mark are read; the
    // mark's text becomes the sent identity.
    QSqlQuery q = sql::exec(db, QStringLiteral("SELECT id, server_id, maybe_stored, sent_at, sent_body FROM games "
                                               "WHERE server_id IS NOT NULL AND maybe_stored IS NOT NULL "
                                               "AND snooker_club_id = ?"),
                            {club});
    while (q.next()) {
        LostUpdate lost;
        lost.row.localId = q.value(0).toLongLong();
        lost.held = q.value(1).toLongLong();
        lost.row.sent.identity = q.value(2).toString();
        // A null sent_at leaves the window empty, and recordsOf then finds no candidate for that
        // row.
        if (!q.value(3).isNull()) lost.row.sent.window = SendWindow::of(q.value(3).toString());
        lost.row.sent.body = bodyObject(q.value(4).toString().toUtf8());
        rows.append(std::move(lost));
    }
    return rows;
}

// The listed records the lost push of `row` could have made: claimed by no row, created while
// it was out (in its send window), holding what it sent.
QList<const GameModel *> recordsOf(const MaybeStoredRows::Row &row, const QList<GameModel> &listed,
                                   const QSet<qint64> &claimed, const GameSentMatch &sentMatch)
{
    QList<const GameModel *> candidates;
    for (const GameModel &g : listed) {
        // A record with no server id, or one already claimed by a row or kept as replaced, cannot
        // be what this push made.
        if (!g.serverId || claimed.contains(*g.serverId) || !row.sent.window) continue;
        // A missing or unreadable created_at rules the record out.
        const std::optional<QDateTime> created = g.createdAt ? parseStoredTime(*g.createdAt) : std::nullopt;
        if (!created || !row.sent.window->holds(*created)) continue;
        if (sentMatch(g, row.sent) == SentMatch::Holds) candidates << &g;
    }
    return candidates;
}

} // namespace

QString table()
{
    return QStringLiteral("CREATE TABLE replaced_games (server_id INTEGER PRIMARY KEY)");
}

QString recordPerPushClubsTable()
{
    return QStringLiteral("CREATE TABLE record_per_push_clubs (snooker_club_id INTEGER PRIMARY KEY)");
}

QStringList clubOfReplaced()
{
    // A record kept before its club was: the club, when only one is known to make a record for
    // every push; otherwise it stays unknown (any club's pull skips it, the first club's
    // synchronisation deletes it).
    return {QStringLiteral("ALTER TABLE replaced_games ADD COLUMN snooker_club_id INTEGER"),
            QStringLiteral("UPDATE replaced_games SET snooker_club_id = (SELECT snooker_club_id FROM record_per_push_clubs) "
                           "WHERE (SELECT COUNT(*) FROM record_per_push_clubs) = 1")};
}

QSet<qint64> in(QSqlDatabase &db, qint64 club)
{
    // A record stored with a null club belongs to every club here, so each club's pull skips it.
    QSet<qint64> ids;
    QSqlQuery q = sql::exec(db, QStringLiteral("SELECT server_id FROM replaced_games "
                                               "WHERE snooker_club_id IS NULL OR snooker_club_id = ?"),
                            {club});
    while (q.next()) ids.insert(q.value(0).toLongLong());
    return ids;
}

void keep(QSqlDatabase &db, qint64 serverId, qint64 club)
{
    // INSERT OR IGNORE: keeping the same record twice changes nothing, and the first club stored
    // stays.
    sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO replaced_games (server_id, snooker_club_id) VALUES (?, ?)"),
              {serverId, club});
}

void afterPush(QSqlDatabase &db, qint64 localId, std::optional<qint64> earlier, qint64 serverId)
{
    // No earlier id, as on a first push, or the same id answered back means nothing was replaced.
    if (!earlier || *earlier == serverId) return;
    // The club is read from the game row in the same statement; a game with no club stores null,
    // which in() then gives to every club.
    sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO replaced_games (server_id, snooker_club_id) "
                                 "SELECT ?, snooker_club_id FROM games WHERE id = ?"),
              {*earlier, localId});
    // A game with no club is stored under 0, the same value makesRecordPerPush(localId) compares
    // through COALESCE.
    sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO record_per_push_clubs (snooker_club_id) "
                                 "SELECT COALESCE(snooker_club_id, 0) FROM games WHERE id = ?"),
              {localId});
}

bool makesRecordPerPush(QSqlDatabase &db, qint64 club)
{
    return !sql::select(db, QStringLiteral("SELECT 1 FROM record_per_push_clubs WHERE snooker_club_id = ?"), {club})
                .isEmpty();
}

void settleLostUpdates(QSqlDatabase &db, qint64 club, const QList<GameModel> &listed, bool readWhole,
                       const GameSentMatch &sentMatch)
{
    const QList<LostUpdate> lost = lostUpdates(db, club);
    // Without a match function no record can be shown to be the push's, so every mark stays.
    if (lost.isEmpty() || !sentMatch) return;
    // Each settled row adds its new id to this set, so a second lost push in the same pass cannot
    // take the same record.
    QSet<qint64> claimed = in(db, club) + claimedServerIds(db, QStringLiteral("games"), club);
    for (const LostUpdate &update : lost) {
        const QList<const GameModel *> candidates = recordsOf(update.row, listed, claimed, sentMatch);
        // Exactly one candidate: a row that held record 7 and whose lost push made record 12 takes
        // id 12 with the mark::kCleared assignments in the same statement, and afterPush then
        // keeps record 7 as replaced.
        if (candidates.size() == 1) {
            const qint64 serverId = *candidates.first()->serverId;
            sql::exec(db, QStringLiteral("UPDATE games SET server_id = ?, %1 WHERE id = ?").arg(mark::kCleared),
                      {serverId, update.row.localId});
            afterPush(db, update.row.localId, update.held, serverId);
            // The listed copy goes into the row only while the row still holds what it sent; a
            // change made here since stays pending.
            if (stillAsSent<GameModel>(db, QStringLiteral("games"), update.row, sentMatch))
                game_rows::takeListed(db, update.row.localId, *candidates.first());
            claimed.insert(serverId);
            logLine(QStringLiteral("[SYNC] Game %1: its push whose answer was lost made record %2 on the server; "
                                   "record %3 is replaced")
                        .arg(update.row.localId)
                        .arg(serverId)
                        .arg(update.held));
        } else if (readWhole || candidates.size() > 1) {
            mark::clear(db, QStringLiteral("games"), update.row.localId);
        }
    }
}

QCoro::Task<QSet<qint64>> ids(qint64 club)
{
    return onWorker([club](QSqlDatabase &db) { return in(db, club); });
}

QCoro::Task<> forget(qint64 serverId)
{
    return onWorker([serverId](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("DELETE FROM replaced_games WHERE server_id = ?"), {serverId});
    });
}

QCoro::Task<bool> makesRecordPerPush(qint64 localId)
{
    return onWorker([localId](QSqlDatabase &db) {
        return !sql::select(db, QStringLiteral("SELECT 1 FROM games WHERE id = ? AND COALESCE(snooker_club_id, 0) IN "
                                               "(SELECT snooker_club_id FROM record_per_push_clubs)"),
                            {localId})
                    .isEmpty();
    });
}

QCoro::Task<> deleteOnServer(SessionPass under)
{
    // A failed read of the ids ends the run with a log line. Each record is then tried on its own,
    // so one failure leaves the rest to go ahead.
    QSet<qint64> replaced;
    try {
        replaced = co_await ids(under.club);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SYNC ERROR] Games: ") + errorText(e));
        co_return;
    }
    for (const qint64 serverId : std::as_const(replaced)) {
        try {
            try {
                co_await GameService::instance().deleteGame(under, serverId);
            } catch (const ApiException &e) {
                // Not found: gone already.
                if (e.status != 404) throw;
            }
            // An id is forgotten only after a delete that succeeded or answered 404; any other
            // failure keeps it for a later run.
            co_await forget(serverId);
            logLine(QStringLiteral("[SYNC] Game record %1 replaced by a later push: deleted on the server").arg(serverId));
        } catch (const ApiException &e) {
            logLine(QStringLiteral("[SYNC ERROR] Replaced game record %1: %2").arg(serverId).arg(e.message));
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[SYNC ERROR] Replaced game record %1: %2").arg(serverId).arg(errorText(e)));
        }
    }
}

} // namespace dk::replaced_games
