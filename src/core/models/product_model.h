#pragma once
// A canteen product.
#include "core/utils/ordered_map.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace dk {

class FieldSource;

struct ProductModel
{
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 snookerClubId = 0;
    QString name;
    double cost = 0; // unit price
    QString category;
    qint64 quantity = 0; // units in stock
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    qint64 isSynced = 0;

    // The fields copyWith replaces; one left out keeps the old value. Each starts empty ({}),
    // so that a designated initialiser names only the fields it changes.
    struct Changes
    {
        std::optional<qint64> id{};
        std::optional<QString> name{};
        std::optional<double> cost{};
        std::optional<QString> category{};
        std::optional<qint64> quantity{};
        std::optional<QString> updatedAt{};
        std::optional<qint64> isSynced{};
    };

    static ProductModel fromJson(const QVariantMap &map);
    // The same from a map or from a database row.
    static ProductModel fromFields(const FieldSource &fields);
    OrderedMap toJson() const;
    ProductModel copyWith(const Changes &changes) const;

    bool operator==(const ProductModel &) const = default;
};

} // namespace dk
