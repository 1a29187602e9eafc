/*
 * Builds expense records from a map or a result row, writes them back as an ordered key map, and
 * makes altered copies. fromJson goes through fromFields, so both sources share one set of rules.
 * A missing or mistyped club id, name, cost or date throws ConversionError, while the optional
 * fields may be absent or null.
 */
#include "core/models/expense_model.h"

#include "core/models/field_reader.h"

namespace dk {

ExpenseModel ExpenseModel::fromJson(const QVariantMap &map) { return fromFields(map); }

ExpenseModel ExpenseModel::fromFields(const FieldSource &fields)
{
    const FieldReader f(fields, "ExpenseModel");
    ExpenseModel e;
    e.id = f.optionalInt("id");
    e.serverId = f.optionalInt("server_id");
    e.snookerClubId = f.requiredInt("snooker_club_id");
    e.name = f.requiredText("name");
    e.cost = f.requiredNumber("cost");
    e.date = f.requiredText("date");
    e.createdAt = f.optionalText("created_at");
    e.updatedAt = f.optionalText("updated_at");
    // An absent or null is_synced reads as 0, but a present value that is not a whole number still
    // throws.
    e.isSynced = f.intOr("is_synced", 0);
    return e;
}

OrderedMap ExpenseModel::toJson() const
{
    // Absent optionals are written as null rather than left out, so every key appears in this
    // order.
    return {{"id", orNull(id)},
            {"server_id", orNull(serverId)},
            {"snooker_club_id", snookerClubId},
            {"name", name},
            {"cost", cost},
            {"date", date},
            {"created_at", orNull(createdAt)},
            {"updated_at", orNull(updatedAt)},
            {"is_synced", isSynced}};
}

ExpenseModel ExpenseModel::copyWith(const Changes &c) const
{
    // Starting from a full copy means the fields Changes lacks (server id, club id, created time)
    // carry over unchanged.
    ExpenseModel e = *this;
    replaceIfGiven(e.id, c.id);
    replaceIfGiven(e.name, c.name);
    replaceIfGiven(e.cost, c.cost);
    replaceIfGiven(e.date, c.date);
    replaceIfGiven(e.updatedAt, c.updatedAt);
    replaceIfGiven(e.isSynced, c.isSynced);
    return e;
}

} // namespace dk
