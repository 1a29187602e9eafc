/*
 * Converts a canteen product between a key-value source (a JSON map or a stored row) and an
 * ordered JSON map, and makes changed copies. fromJson only forwards to fromFields, so both
 * sources are read by one set of keys. toJson writes those same keys, with each optional member
 * passed through orNull.
 */
#include "core/models/product_model.h"

#include "core/models/field_reader.h"

namespace dk {

// The map is handed on unchanged, so a JSON reply and a database row go through the same checks.
ProductModel ProductModel::fromJson(const QVariantMap &map) { return fromFields(map); }

ProductModel ProductModel::fromFields(const FieldSource &fields)
{
    const FieldReader f(fields, "ProductModel");
    ProductModel p;
    p.id = f.optionalInt("id");
    p.serverId = f.optionalInt("server_id");
    p.snookerClubId = f.requiredInt("snooker_club_id");
    p.name = f.requiredText("name");
    p.cost = f.requiredNumber("cost");
    p.category = f.requiredText("category");
    p.quantity = f.requiredInt("quantity");
    p.createdAt = f.optionalText("created_at");
    p.updatedAt = f.optionalText("updated_at");
    // A missing is_synced reads as 0 instead of failing the read.
    p.isSynced = f.intOr("is_synced", 0);
    return p;
}

OrderedMap ProductModel::toJson() const
{
    return {{"id", orNull(id)},
            {"server_id", orNull(serverId)},
            {"snooker_club_id", snookerClubId},
            {"name", name},
            {"cost", cost},
            {"category", category},
            {"quantity", quantity},
            {"created_at", orNull(createdAt)},
            {"updated_at", orNull(updatedAt)},
            {"is_synced", isSynced}};
}

// The copy starts whole; serverId, snookerClubId and createdAt have no entry in Changes, so every
// copy keeps them.
ProductModel ProductModel::copyWith(const Changes &c) const
{
    ProductModel p = *this;
    replaceIfGiven(p.id, c.id);
    replaceIfGiven(p.name, c.name);
    replaceIfGiven(p.cost, c.cost);
    replaceIfGiven(p.category, c.category);
    replaceIfGiven(p.quantity, c.quantity);
    replaceIfGiven(p.updatedAt, c.updatedAt);
    replaceIfGiven(p.isSynced, c.isSynced);
    return p;
}

} // namespace dk
