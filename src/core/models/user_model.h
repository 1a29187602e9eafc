/*
 * Holds the user described by the login reply. It is only read from a map and written back: there
 * is no copyWith, and the defaulted == compares every member, password and pin included.
 */
#pragma once
// The signed-in user as the login reply describes it.
#include "core/utils/ordered_map.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace dk {

struct UserModel
{
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString username;
    QString email;
    QString phone;
    std::optional<QString> password;
    std::optional<QString> pin;
    QString role = QStringLiteral("user");
    QString status = QStringLiteral("active");
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    qint64 isSynced = 0;

    static UserModel fromJson(const QVariantMap &map);
    OrderedMap toJson() const;

    bool operator==(const UserModel &) const = default;
};

} // namespace dk
