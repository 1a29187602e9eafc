#include "core/models/member_model.h"

#include "core/models/conversion_error.h"
#include "core/models/field_reader.h"
#include "core/utils/json_value.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace dk {

namespace {

struct Ledger
{
    QList<HistoryEntry> entries;
    std::optional<QString> unreadable;
};

QList<HistoryEntry> entriesOf(const QVariantList &list)
{
    QList<HistoryEntry> out;
    for (const QVariant &e : list) {
        if (e.typeId() != QMetaType::QVariantMap)
            throw ConversionError(QStringLiteral("HistoryEntry: a ledger line must be an object"));
        out.append(HistoryEntry::fromJson(e.toMap()));
    }
    return out;
}

// Any failure gives an empty ledger for the whole member, never a partial one.
Ledger readLedger(const QVariant &value)
{
    if (isTextVariant(value)) {
        const QString text = value.toString();
        if (text.isEmpty() || text == QStringLiteral("[]")) return {};
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        try {
            if (error.error == QJsonParseError::NoError && doc.isArray())
                return {entriesOf(jsonToVariant(QJsonValue(doc.array())).toList()), std::nullopt};
        } catch (const ConversionError &) {
        }
        return {{}, text};
    }
    if (value.typeId() == QMetaType::QVariantList) {
        try {
            return {entriesOf(value.toList()), std::nullopt};
        } catch (const ConversionError &) {
            return {{}, QString::fromUtf8(writeJson(value))};
        }
    }
    return {};
}

} // namespace

HistoryEntry HistoryEntry::fromJson(const QVariantMap &map)
{
    const FieldReader f(map, "HistoryEntry");
    HistoryEntry e;
    e.date = f.textOr("date", QString());
    e.type = f.textOr("type", QString());
    e.amount = f.numberOr("amount", 0);
    e.description = f.textOr("description", QString());
    e.balanceAfter = f.numberOr("balance_after", 0);
    return e;
}

OrderedMap HistoryEntry::toJson() const
{
    return {{"date", date}, {"type", type}, {"amount", amount},
            {"description", description}, {"balance_after", balanceAfter}};
}

MemberModel MemberModel::fromJson(const QVariantMap &map)
{
    const FieldReader f(map, "MemberModel");
    MemberModel m;
    m.id = f.optionalInt("id");
    m.serverId = f.optionalInt("server_id");
    m.snookerClubId = f.optionalInt("snooker_club_id");
    m.name = f.textOr("name", QString());
    m.number = f.optionalText("number");
    m.currentBalance = f.looseDouble("current_balance");
    Ledger ledger = readLedger(f.raw("history_log"));
    m.history = std::move(ledger.entries);
    m.unreadableHistoryLog = std::move(ledger.unreadable);
    m.createdAt = f.optionalText("created_at");
    m.updatedAt = f.optionalText("updated_at");
    m.isSynced = f.intOr("is_synced", 0);
    m.isDeleted = f.intOr("is_deleted", 0);
    return m;
}

QString MemberModel::historyLogText() const
{
    if (unreadableHistoryLog) return *unreadableHistoryLog;
    QVariantList list;
    for (const HistoryEntry &e : history) list.append(QVariant::fromValue(e.toJson()));
    return QString::fromUtf8(writeJson(list));
}

OrderedMap MemberModel::toJson() const
{
    OrderedMap m;
    if (id) m.insert("id", *id);
    m.insert("server_id", orNull(serverId));
    m.insert("snooker_club_id", orNull(snookerClubId));
    m.insert("name", name);
    m.insert("number", orNull(number));
    m.insert("current_balance", currentBalance);
    m.insert("history_log", historyLogText());
    m.insert("created_at", orNull(createdAt));
    m.insert("updated_at", orNull(updatedAt));
    m.insert("is_synced", isSynced);
    m.insert("is_deleted", isDeleted);
    return m;
}

MemberModel MemberModel::copyWith(const Changes &c) const
{
    MemberModel m = *this;
    replaceIfGiven(m.id, c.id);
    replaceIfGiven(m.name, c.name);
    replaceIfGiven(m.number, c.number);
    replaceIfGiven(m.currentBalance, c.currentBalance);
    replaceIfGiven(m.updatedAt, c.updatedAt);
    replaceIfGiven(m.isSynced, c.isSynced);
    return m;
}

} // namespace dk
