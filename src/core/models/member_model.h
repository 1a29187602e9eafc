#pragma once
// A club member with the ledger of the member's credit account (khata).
#include "core/utils/ordered_map.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace dk {

// One ledger line, as the back-end writes it.
struct HistoryEntry
{
    QString date;
    QString type;
    double amount = 0;
    QString description;
    double balanceAfter = 0;

    static HistoryEntry fromJson(const QVariantMap &map);
    OrderedMap toJson() const;
    bool operator==(const HistoryEntry &) const = default;
};

struct MemberModel
{
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> snookerClubId;
    QString name;
    std::optional<QString> number; // phone number
    double currentBalance = 0;     // positive = dues owed to the club, negative = credit
    QList<HistoryEntry> history;
    // The stored ledger when it could not be read (history is then empty). It is written
    // back as it was, so that reading and saving a member never wipes a ledger.
    std::optional<QString> unreadableHistoryLog;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    qint64 isSynced = 0;
    qint64 isDeleted = 0;

    struct Changes
    {
        std::optional<qint64> id;
        std::optional<QString> name;
        std::optional<QString> number;
        std::optional<double> currentBalance;
        std::optional<QString> updatedAt;
        std::optional<qint64> isSynced;
    };

    static MemberModel fromJson(const QVariantMap &map);
    OrderedMap toJson() const;
    MemberModel copyWith(const Changes &changes) const;

    // The "history_log" value: compact JSON of the ledger ("[]" when empty), or the
    // unreadable stored text unchanged.
    QString historyLogText() const;

    bool operator==(const MemberModel &) const = default;
};

} // namespace dk
