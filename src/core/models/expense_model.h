#pragma once
// An expense.
#include "core/utils/ordered_map.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace dk {

class FieldSource;

struct ExpenseModel
{
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 snookerClubId = 0;
    QString name;
    double cost = 0;
    QString date; // as the expense form gives it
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
        std::optional<QString> date{};
        std::optional<QString> updatedAt{};
        std::optional<qint64> isSynced{};
    };

    static ExpenseModel fromJson(const QVariantMap &map);
    // The same from a map or from a database row.
    static ExpenseModel fromFields(const FieldSource &fields);
    OrderedMap toJson() const;
    ExpenseModel copyWith(const Changes &changes) const;

    bool operator==(const ExpenseModel &) const = default;
};

} // namespace dk
