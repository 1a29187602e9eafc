#pragma once
// The back-end's game records that a later push replaced with another id, and the clubs
// whose back-end makes a new record for every push.
//
// A back-end may answer a game's later push with a new record (another id): the game takes
// the new id and, in the same write, keeps the earlier one (replaced_games) to be deleted on
// the back-end, which is done in turn on the games' lane after the push and before each pull
// (for any still left); until then no pull or lost push takes that record for a game. Such a
// back-end is known from then on for the game's club (record_per_push_clubs).
//
// A push of a game the back-end held whose answer was lost may have made a record there that
// is unknown here: a listed record no row claims, made while the push was out, of the game's
// table and start and holding exactly what was sent, is it (see settleLostUpdates).
#include "core/models/game_model.h"
#include "core/session/session_pass.h"
#include "database/safeguards/creation_marks.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace dk {

namespace replaced_games {

// The schema of replaced_games (server_id; with the club whose record it is, snooker_club_id,
// added after) and of record_per_push_clubs (snooker_club_id).
QString table();
QString recordPerPushClubsTable();
QStringList clubOfReplaced();

// --- On the database worker ---
// The server ids of the club's records a push replaced, not yet deleted there.
QSet<qint64> in(QSqlDatabase &db, qint64 club);
// A record of the club's back-end that a later one replaced: it is deleted there, and skipped
// until then.
void keep(QSqlDatabase &db, qint64 serverId, qint64 club);
// A push of the game `localId` that held record `earlier` was answered with record `serverId`:
// when they differ, the back-end makes a new record for every push; the earlier record is
// replaced, and the game's club is known to have such a back-end from now on.
void afterPush(QSqlDatabase &db, qint64 localId, std::optional<qint64> earlier, qint64 serverId);
// Whether the club is known to have such a back-end.
bool makesRecordPerPush(QSqlDatabase &db, qint64 club);
// The club's pushes of games the back-end already held (they have a server id) whose answer was lost:
// a listed record that no row claims, made while the push was out, of the game's table and
// start and holding exactly what was sent, is the record such a push made: the row takes its
// server id (and its copy, when the row still holds what it sent), and the record the row
// held before is replaced. When exactly one cannot be shown and the list was read whole
// (`readWhole`), or more than one could be it, the mark goes and the row is pushed again as
// an update.
void settleLostUpdates(QSqlDatabase &db, qint64 club, const QList<GameModel> &listed, bool readWhole,
                       const GameSentMatch &sentMatch);

// --- Jobs ---
// The club's records a push replaced, not yet deleted there.
QCoro::Task<QSet<qint64>> ids(qint64 club);
// Deleted on the back-end (or gone there already).
QCoro::Task<> forget(qint64 serverId);
// Whether the game's club is known to have a back-end that makes a new record for every
// push (a push of a game there was answered with another id).
QCoro::Task<bool> makesRecordPerPush(qint64 localId);
// Deletes on the back-end the records a push replaced, those of the session's club, under that
// session (a record not found there is gone already); a failure leaves the record to the next
// push or pull. On the games' lane. Never fails.
QCoro::Task<> deleteOnServer(SessionPass under);

} // namespace replaced_games

} // namespace dk
