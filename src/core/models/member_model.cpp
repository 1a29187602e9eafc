/*
 * Converts members and their ledger lines. The ledger lives in a MemberLedger whose State sits
 * behind a shared_ptr, so copies of a member share one ledger. fromStored keeps a text value
 * unread, and the first call to entries or unreadableText reads it through State::read exactly
 * once via call_once. A ledger that fails to read keeps its original text in unreadable, so text()
 * and toJson write it back unchanged. Equality tries the shared state first, then equal stored
 * text, and only then compares read contents.
 */
#include "core/models/member_model.h"

#include "core/models/conversion_error.h"
#include "core/models/field_reader.h"
#include "core/utils/json_value.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <mutex>

namespace dk {

namespace {

// Every element must be a map. The first one that is not, or whose fields fail, throws, so callers
// get all lines or none.
QList<HistoryEntry> entriesOf(const QVariantList &list)
{
    QList<HistoryEntry> out;
    out.reserve(list.size());
    for (const QVariant &e : list) {
        if (e.typeId() != QMetaType::QVariantMap)
            throw ConversionError(QStringLiteral("HistoryEntry: a ledger line must be an object"));
        out.append(HistoryEntry::fromJson(e.toMap()));
    }
    return out;
}

} // namespace

struct MemberLedger::State
{
    std::optional<QString> stored; // the text still to read, when read lazily
    std::once_flag once;
    QList<HistoryEntry> entries;
    std::optional<QString> unreadable;

    void read()
    {
        // "" and "[]" leave the lines empty without parsing and without marking the text
        // unreadable.
        const QString text = *stored;
        if (text.isEmpty() || text == QStringLiteral("[]")) return;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        try {
            if (error.error == QJsonParseError::NoError && doc.isArray()) {
                entries = entriesOf(jsonToVariant(QJsonValue(doc.array())).toList());
                return;
            }
        } catch (const ConversionError &) {
        }
        // Reached on a parse error, non-array JSON, or a line that fails conversion. The lines are
        // cleared so no partial list survives, and the text is kept to be written back.
        entries.clear();
        unreadable = text;
    }
    void ensureRead()
    {
        // A ledger built from lines or from a list has no stored text, so nothing is read.
        // call_once makes copies sharing this state read it only once, even when they ask
        // concurrently.
        if (stored) std::call_once(once, [this] { read(); });
    }
};

MemberLedger::MemberLedger() : m_state(std::make_shared<State>()) {}

// Delegating to the default constructor first creates m_state before the lines are moved in.
MemberLedger::MemberLedger(QList<HistoryEntry> entries) : MemberLedger()
{
    m_state->entries = std::move(entries);
}

MemberLedger::MemberLedger(std::initializer_list<HistoryEntry> entries) : MemberLedger(QList<HistoryEntry>(entries)) {}

MemberLedger MemberLedger::fromStored(const QVariant &value)
{
    MemberLedger ledger;
    // Text is kept unread and a list is converted at once. Any other value, such as null or a
    // number, gives an empty ledger.
    if (isTextVariant(value)) {
        ledger.m_state->stored = value.toString();
    } else if (value.typeId() == QMetaType::QVariantList) {
        try {
            ledger.m_state->entries = entriesOf(value.toList());
        } catch (const ConversionError &) {
            // A list that fails conversion is kept as its compact JSON, so saving the member
            // writes it back rather than an empty ledger.
            ledger.m_state->unreadable = QString::fromUtf8(writeJson(value));
        }
    }
    return ledger;
}

const QList<HistoryEntry> &MemberLedger::entries() const
{
    m_state->ensureRead();
    return m_state->entries;
}

const std::optional<QString> &MemberLedger::unreadableText() const
{
    m_state->ensureRead();
    return m_state->unreadable;
}

QString MemberLedger::text() const
{
    // Unreadable text such as "oops" comes back verbatim; otherwise the read lines are written as
    // compact JSON.
    if (const std::optional<QString> &kept = unreadableText()) return *kept;
    QVariantList list;
    list.reserve(entries().size());
    for (const HistoryEntry &e : entries()) list.append(QVariant::fromValue(e.toJson()));
    return QString::fromUtf8(writeJson(list));
}

bool MemberLedger::operator==(const MemberLedger &other) const
{
    if (m_state == other.m_state) return true;
    // The same stored text reads the same way.
    if (m_state->stored && other.m_state->stored && *m_state->stored == *other.m_state->stored) return true;
    // Otherwise both ledgers are read and compared by lines and by kept unreadable text.
    return entries() == other.entries() && unreadableText() == other.unreadableText();
}

HistoryEntry HistoryEntry::fromJson(const QVariantMap &map)
{
    const FieldReader f(map, "HistoryEntry");
    HistoryEntry e;
    e.date = f.textOr("date", QString());
    e.type = f.textOr("type", QString());
    // A missing or null amount becomes 0; a present text amount throws.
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

MemberModel MemberModel::fromJson(const QVariantMap &map) { return fromFields(map); }

MemberModel MemberModel::fromFields(const FieldSource &fields)
{
    const FieldReader f(fields, "MemberModel");
    MemberModel m;
    m.id = f.optionalInt("id");
    m.serverId = f.optionalInt("server_id");
    m.snookerClubId = f.optionalInt("snooker_club_id");
    m.name = f.textOr("name", QString());
    m.number = f.optionalText("number");
    m.currentBalance = f.looseDouble("current_balance");
    // history_log is taken raw, and fromStored decides whether it is text, a list or nothing.
    m.history = MemberLedger::fromStored(f.raw("history_log"));
    m.createdAt = f.optionalText("created_at");
    m.updatedAt = f.optionalText("updated_at");
    m.isSynced = f.intOr("is_synced", 0);
    m.isDeleted = f.intOr("is_deleted", 0);
    return m;
}

QString MemberModel::historyLogText() const { return history.text(); }

OrderedMap MemberModel::toJson() const
{
    OrderedMap m;
    // id is left out entirely when absent, while the other optionals are written as null.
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
    // The copy shares the original's ledger state, since copying a MemberLedger copies its
    // shared_ptr.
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
