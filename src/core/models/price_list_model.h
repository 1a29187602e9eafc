#pragma once
// The pricing rule of one game type.
#include "core/utils/ordered_map.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace dk {

class FieldSource;

struct PriceListModel
{
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 snookerClubId = 0;
    QString gameType;
    double cost = 0;
    QString rateType; // "fixed" (a price per game) or "per_minute"
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    qint64 isSynced = 0;

    // The fields copyWith replaces; one left out keeps the old value. Each starts empty ({}),
    // so that a designated initialiser names only the fields it changes.
    struct Changes
    {
        std::optional<qint64> id{};
        std::optional<QString> gameType{};
        std::optional<double> cost{};
        std::optional<QString> rateType{};
        std::optional<QString> updatedAt{};
        std::optional<qint64> isSynced{};
    };

    static PriceListModel fromJson(const QVariantMap &map);
    // The same from a map or from a database row.
    static PriceListModel fromFields(const FieldSource &fields);
    OrderedMap toJson() const;
    PriceListModel copyWith(const Changes &changes) const;

    bool operator==(const PriceListModel &) const = default;
};

} // namespace dk
