/*
 * Writes the back-end's copy of a game over its stored row, but only while the row is still in the
 * state the caller acted on, then describes the row for the operator. takeIn checks that state and
 * writes; describeIn reads the row back with its table's name, whether a payment waits here and
 * its first member's name.
 */
#include "database/safeguards/ended_elsewhere.h"

#include "core/constants/record_texts.h"
#include "core/models/table_model.h"
#include "database/dao/game_dao.h"
#include "database/sql.h"

namespace dk::ended_elsewhere {

std::optional<EndedThere> takeIn(QSqlDatabase &db, qint64 localId, const GameModel &copy, bool forStop)
{
    // A STOP needs the row still without an end time. A payment needs its status still unpaid,
    // bound as the second value after the id.
    const QString still = forStop ? QStringLiteral("end_time IS NULL") : QStringLiteral("status = ?");
    QVariantList values{localId};
    if (!forStop) values << GameStatus::unpaid;
    if (sql::select(db, QStringLiteral("SELECT id FROM games WHERE id = ? AND ") + still, values).isEmpty())
        return std::nullopt;
    game_rows::writeSynced(db, localId, copy);
    return describeIn(db, localId);
}

std::optional<EndedThere> describeIn(QSqlDatabase &db, qint64 localId)
{
    const QList<GameModel> rows = game_rows::select(db, QStringLiteral("id = ?"), {localId}, QStringLiteral("id"));
    if (rows.isEmpty()) return std::nullopt;
    EndedThere ended;
    ended.game = rows.first();
    const auto table = sql::select(db, QStringLiteral("SELECT table_name FROM tables WHERE id = ?"), {ended.game.tableId});
    // A table no longer stored here falls back to a name built from its id.
    ended.tableName = table.isEmpty() ? TableModel::unknownName(ended.game.tableId)
                                      : table.first().value(QStringLiteral("table_name")).toString();
    ended.paidHere = !sql::select(db, QStringLiteral("SELECT game_id FROM payments_here WHERE game_id = ?"), {localId}).isEmpty();
    const QList<qint64> members = ended.game.memberIdsList();
    if (!members.isEmpty()) {
        const auto member = sql::select(db, QStringLiteral("SELECT name FROM members WHERE id = ?"), {members.first()});
        if (!member.isEmpty()) ended.memberName = member.first().value(QStringLiteral("name")).toString();
    }
    return ended;
}

} // namespace dk::ended_elsewhere
