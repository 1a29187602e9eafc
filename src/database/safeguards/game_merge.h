#pragma once
// The back-end's list of games taken into the store: the pull's merge and the look for the
// games' lost pushes, each one transaction on the database worker in which the wing's rules
// have their say, one method of the merger per rule. Each is of one club's list: it reads,
// adopts, overwrites and removes only that club's games.
#include "core/models/game_model.h"
#include "database/safeguards/creation_marks.h"
#include "database/safeguards/replaced_games.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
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

namespace game_merge {

// Writes the back-end's games, in their order, in one transaction: a game unknown here is
// adopted by the "maybe stored" game it is shown to be (by `sentMatch`, when given), or else
// inserted synced; a synced local game is overwritten when it differs (nothing is written for
// one stored as the back-end holds it), except that a local payment and a local end are never
// undone by an older server copy (the game then keeps them and becomes pending, so the next
// push repairs the back-end); a game with a pending change is left alone. Records a push
// replaced are skipped (see replaced_games.h), and another counter's copy of a game held here
// is merged as that game (see game_copies.h). With removeMissing (and a non-empty list),
// synced games whose server id is not in the list (nor among `unreadIds`, the ids of its items
// that could not be read) are deleted. Server ids are looked up once. A failure (a server game
// without server id included) stops the merge; what was written before it is committed, then
// the failure is thrown. `readAhead` (from readForMerge) spares the merge reading the stored
// games again when nothing was written to the database since they were read.
struct StoredGames;
QCoro::Task<ServerMergeResult> mergeFromServer(qint64 club, QList<GameModel> serverGames, bool removeMissing,
                                               GameSentMatch sentMatch = {},
                                               std::shared_ptr<StoredGames> readAhead = {},
                                               QSet<qint64> unreadIds = {});
// The club's stored games as a merge compares them, read while the back-end's list is on its
// way.
QCoro::Task<std::shared_ptr<StoredGames>> readForMerge(qint64 club);
// Compares the back-end's games with what was read ahead, before the merge and on any thread
// (nothing else may touch `stored` meanwhile): a merge of that same list then writes only the
// games that differ.
void compareAhead(StoredGames &stored, const QList<GameModel> &serverGames);
// Lets go of what compareAhead compared (the list is not to be merged).
void forgetComparison(StoredGames &stored);

// Before they are pushed again: every listed game shown to be a marked game's push (see
// creation_marks.h) is adopted by it (the row takes its server id and stays pending, or takes
// the listed copy while it still holds what it sent); a marked game that more than one listed
// game could be loses its mark. The marked games left unmatched that none of the list's
// `unreadable` items could be lose their mark (they were not stored). Lost pushes of games the
// back-end held are settled first (see replaced_games.h). `unknown`: every game still marked.
QCoro::Task<AdoptResult> adoptFromServer(qint64 club, QList<GameModel> serverGames, QList<UnreadableItem> unreadable,
                                         GameSentMatch sentMatch);

} // namespace game_merge

} // namespace dk
