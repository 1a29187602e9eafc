/*
 * Reads the signed-in user from a map and writes it back under the same keys. Most text fields
 * take a fallback value instead of failing when absent, so a sparse login reply still gives a
 * model.
 */
#include "core/models/user_model.h"

#include "core/models/field_reader.h"

namespace dk {

UserModel UserModel::fromJson(const QVariantMap &map)
{
    // There is no fromFields here, so only a map is read.
    const FieldReader f(map, "UserModel");
    UserModel u;
    u.id = f.optionalInt("id");
    u.serverId = f.optionalInt("server_id");
    u.username = f.textOr("username", QString());
    u.email = f.textOr("email", QString());
    u.phone = f.textOr("phone", QString());
    // password and pin stay empty when absent, and orNull in toJson turns that empty state into
    // null.
    u.password = f.optionalText("password");
    u.pin = f.optionalText("pin");
    // These fallbacks, "user" and "active", match the defaults of the members in the header.
    u.role = f.textOr("role", QStringLiteral("user"));
    u.status = f.textOr("status", QStringLiteral("active"));
    u.createdAt = f.optionalText("created_at");
    u.updatedAt = f.optionalText("updated_at");
    u.isSynced = f.intOr("is_synced", 0);
    return u;
}

OrderedMap UserModel::toJson() const
{
    return {{"id", orNull(id)},
            {"server_id", orNull(serverId)},
            {"username", username},
            {"email", email},
            {"phone", phone},
            {"password", orNull(password)},
            {"pin", orNull(pin)},
            {"role", role},
            {"status", status},
            {"created_at", orNull(createdAt)},
            {"updated_at", orNull(updatedAt)},
            {"is_synced", isSynced}};
}

} // namespace dk
