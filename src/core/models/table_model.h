#pragma once
// A club table.
#include "core/utils/ordered_map.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace dk {

class FieldSource;

struct TableModel
{
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 snookerClubId = 0;
    QString tableName;
    std::optional<qint64> defaultMinutes; // time limit of a game; absent = no limit
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    qint64 isSynced = 0;

    // The fields copyWith replaces; one left out keeps the old value. Each starts empty ({}),
    // so that a designated initialiser names only the fields it changes.
    struct Changes
    {
        std::optional<qint64> id{};
        std::optional<QString> tableName{};
        std::optional<qint64> defaultMinutes{};
        std::optional<QString> updatedAt{};
        std::optional<qint64> isSynced{};
    };

    static TableModel fromJson(const QVariantMap &map);
    // The same from a map or from a database row.
    static TableModel fromFields(const FieldSource &fields);
    OrderedMap toJson() const;
    TableModel copyWith(const Changes &changes) const;

    // What a table a game names by `ref` is called when it is not (or no longer) known here,
    // on every screen, bill and receipt: "Table #" and its id (the back-end's for a table
    // never known here, see GameModel::shownId; never a negative number).
    static QString unknownName(qint64 ref);

    bool operator==(const TableModel &) const = default;
};

} // namespace dk
