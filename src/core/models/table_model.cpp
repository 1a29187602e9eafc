/*
 * Converts a club table between a key-value source (a JSON map or a stored row) and an ordered
 * JSON map, and makes changed copies. Both sources go through fromFields. default_minutes is read
 * as optional, so a table may have no time limit. unknownName builds the name shown for a table
 * that is not known here.
 */
#include "core/models/table_model.h"

#include "core/models/field_reader.h"
#include "core/models/game_model.h"

namespace dk {

TableModel TableModel::fromJson(const QVariantMap &map) { return fromFields(map); }

TableModel TableModel::fromFields(const FieldSource &fields)
{
    const FieldReader f(fields, "TableModel");
    TableModel t;
    t.id = f.optionalInt("id");
    t.serverId = f.optionalInt("server_id");
    t.snookerClubId = f.requiredInt("snooker_club_id");
    t.tableName = f.requiredText("table_name");
    // An absent value leaves the table without a time limit; it does not fall back to a number.
    t.defaultMinutes = f.optionalInt("default_minutes");
    t.createdAt = f.optionalText("created_at");
    t.updatedAt = f.optionalText("updated_at");
    t.isSynced = f.intOr("is_synced", 0);
    return t;
}

OrderedMap TableModel::toJson() const
{
    return {{"id", orNull(id)},
            {"server_id", orNull(serverId)},
            {"snooker_club_id", snookerClubId},
            {"table_name", tableName},
            {"default_minutes", orNull(defaultMinutes)},
            {"created_at", orNull(createdAt)},
            {"updated_at", orNull(updatedAt)},
            {"is_synced", isSynced}};
}

// serverId, snookerClubId and createdAt have no entry in Changes, so every copy keeps them.
TableModel TableModel::copyWith(const Changes &c) const
{
    TableModel t = *this;
    replaceIfGiven(t.id, c.id);
    replaceIfGiven(t.tableName, c.tableName);
    replaceIfGiven(t.defaultMinutes, c.defaultMinutes);
    replaceIfGiven(t.updatedAt, c.updatedAt);
    replaceIfGiven(t.isSynced, c.isSynced);
    return t;
}

// The number after "Table #" is whatever GameModel::shownId makes of ref, not ref itself.
QString TableModel::unknownName(qint64 ref) { return QStringLiteral("Table #") + QString::number(GameModel::shownId(ref)); }

} // namespace dk
