#pragma once
// A club member with the ledger of the member's credit account (khata).
#include "core/utils/ordered_map.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace dk {

class FieldSource;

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

// A member's ledger. A ledger read from the store stays as its stored text until its lines
// are first asked for (most members are listed without their ledger ever being opened); the
// text is read once, whichever copy of the member asks first, from any thread.
class MemberLedger
{
public:
    MemberLedger();
    MemberLedger(QList<HistoryEntry> entries);
    MemberLedger(std::initializer_list<HistoryEntry> entries);
    // The stored "history_log" value: a JSON text (read on first use) or a list.
    static MemberLedger fromStored(const QVariant &value);

    // The lines; empty when the ledger could not be read. Any failure gives an empty ledger
    // for the whole member, never a partial one.
    const QList<HistoryEntry> &entries() const;
    // The stored text when it could not be read (the lines are then empty).
    const std::optional<QString> &unreadableText() const;
    // The "history_log" value: compact JSON of the lines ("[]" when empty), or the
    // unreadable stored text unchanged.
    QString text() const;

    bool isEmpty() const { return entries().isEmpty(); }
    qsizetype size() const { return entries().size(); }
    const HistoryEntry &at(qsizetype i) const { return entries().at(i); }
    const HistoryEntry &first() const { return entries().first(); }
    const HistoryEntry &last() const { return entries().last(); }
    auto begin() const { return entries().cbegin(); }
    auto end() const { return entries().cend(); }

    bool operator==(const MemberLedger &other) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

struct MemberModel
{
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> snookerClubId;
    QString name;
    std::optional<QString> number; // phone number
    double currentBalance = 0;     // positive = dues owed to the club, negative = credit
    // An unreadable stored ledger is written back as it was, so that reading and saving a
    // member never wipes a ledger.
    MemberLedger history;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    qint64 isSynced = 0;
    qint64 isDeleted = 0;

    // The fields copyWith replaces; one left out keeps the old value. Each starts empty ({}),
    // so that a designated initialiser names only the fields it changes.
    struct Changes
    {
        std::optional<qint64> id{};
        std::optional<QString> name{};
        std::optional<QString> number{};
        std::optional<double> currentBalance{};
        std::optional<QString> updatedAt{};
        std::optional<qint64> isSynced{};
    };

    static MemberModel fromJson(const QVariantMap &map);
    // The same from a map or from a database row.
    static MemberModel fromFields(const FieldSource &fields);
    OrderedMap toJson() const;
    MemberModel copyWith(const Changes &changes) const;

    // The "history_log" value: compact JSON of the ledger ("[]" when empty), or the
    // unreadable stored text unchanged.
    QString historyLogText() const;

    bool operator==(const MemberModel &) const = default;
};

} // namespace dk
