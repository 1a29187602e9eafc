#pragma once
// A game another counter has ended (and maybe paid) while this counter still shows it
// running or unpaid: before a STOP or a payment of a game the back-end holds, its copy there
// is read (see GameRepository::takeEndedThere). When the back-end holds it ended (for a
// payment: paid), the row takes that copy in one write, only while it still runs (a STOP) or
// is still unpaid (a payment): no second bill is made and none is paid twice. What the other
// counter did is described for the operator.
#include "core/models/game_model.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace dk {

// A game as the other counter left it: its row (the back-end's copy), its table's name and
// the name of its first member, as known here.
struct EndedThere
{
    GameModel game;
    QString tableName;
    QString memberName;
    bool paidHere = false; // its payment was taken here and the back-end does not hold it yet
};

namespace ended_elsewhere {

// On the database worker, in the caller's transaction: the row takes `copy` (synced) while it
// still runs (`forStop`) or is still unpaid; nothing when it changed meanwhile.
std::optional<EndedThere> takeIn(QSqlDatabase &db, qint64 localId, const GameModel &copy, bool forStop);
// The stored row described (nothing when it is gone).
std::optional<EndedThere> describeIn(QSqlDatabase &db, qint64 localId);

} // namespace ended_elsewhere

} // namespace dk
