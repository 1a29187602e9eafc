/*
 * Builds price list entries from a map or a result row, writes them back as an ordered key map,
 * and makes altered copies. fromJson goes through fromFields, so both sources follow one set of
 * rules. The club id, game type and rate type are required and throw ConversionError when missing
 * or of the wrong kind.
 */
#include "core/models/price_list_model.h"

#include "core/models/field_reader.h"

namespace dk {

PriceListModel PriceListModel::fromJson(const QVariantMap &map) { return fromFields(map); }

PriceListModel PriceListModel::fromFields(const FieldSource &fields)
{
    const FieldReader f(fields, "PriceListModel");
    PriceListModel p;
    p.id = f.optionalInt("id");
    p.serverId = f.optionalInt("server_id");
    p.snookerClubId = f.requiredInt("snooker_club_id");
    p.gameType = f.requiredText("game_type");
    // cost is read loosely, so a missing or text cost never throws, unlike an expense's cost.
    p.cost = f.looseDouble("cost");
    p.rateType = f.requiredText("rate_type");
    p.createdAt = f.optionalText("created_at");
    p.updatedAt = f.optionalText("updated_at");
    p.isSynced = f.intOr("is_synced", 0);
    return p;
}

OrderedMap PriceListModel::toJson() const
{
    // Absent optionals are written as null, so every key appears in this order.
    return {{"id", orNull(id)},
            {"server_id", orNull(serverId)},
            {"snooker_club_id", snookerClubId},
            {"game_type", gameType},
            {"cost", cost},
            {"rate_type", rateType},
            {"created_at", orNull(createdAt)},
            {"updated_at", orNull(updatedAt)},
            {"is_synced", isSynced}};
}

PriceListModel PriceListModel::copyWith(const Changes &c) const
{
    // The fields Changes lacks (server id, club id, created time) carry over from the copy
    // unchanged.
    PriceListModel p = *this;
    replaceIfGiven(p.id, c.id);
    replaceIfGiven(p.gameType, c.gameType);
    replaceIfGiven(p.cost, c.cost);
    replaceIfGiven(p.rateType, c.rateType);
    replaceIfGiven(p.updatedAt, c.updatedAt);
    replaceIfGiven(p.isSynced, c.isSynced);
    return p;
}

} // namespace dk
