/*
 * Declares which fields each record kind stores and how they move between request bodies, the
 * store and replies. readFields checks a JSON body against a kind's field list, applies each
 * field's absence rule and then the kind's beforeSave hook. itemOf writes a stored record back
 * out, re-typing values with output. Members keep a ledger in history_log that grows through
 * addLedgerEntry whenever their balance changes.
 */
#include "record_kinds.h"

#include "core/constants/record_texts.h"
#include "core/utils/json_value.h"
#include "core/utils/time_utils.h"
#include "stand_in_clock.h"

#include <QJsonArray>
#include <cmath>

namespace dk::backend {

namespace {

using T = FieldType;
using A = WhenAbsent;

const QVariant kNull = QVariant::fromValue(nullptr);

// The declared item fields of a game's products list, used by output to order and re-type each
// entry.
const QList<Field> kProductLine = {
    {"productId", T::Integer}, {"name", T::Text}, {"quantity", T::Integer},
    {"unit_cost", T::Real}, {"total_cost", T::Real},
};

const QList<Field> kLedgerEntry = {
    {"date", T::Text}, {"type", T::Text}, {"amount", T::Real},
    {"description", T::Text}, {"balance_after", T::Real},
};

void memberLedger(const QVariantMap *before, QVariantMap &after)
{
    // A new member counts as having had a balance of 0, so creating one with a balance of 40
    // records a change of +40.
    const double was = before ? parseDouble(before->value("current_balance")) : 0.0;
    const double now = parseDouble(after.value("current_balance"));
    const double change = now - was;
    // Changes smaller than 1e-9 are treated as none, so re-saving an unchanged balance adds no
    // ledger entry.
    if (std::abs(change) < 1e-9) return;
    // A rise is recorded as khata debt and a fall as an adjustment. Going from 100 to 150 adds a
    // khata entry of 50 with balance_after 150.
    addLedgerEntry(after, change > 0 ? LedgerEntryType::khata : LedgerEntryType::adjustment, change,
                   change > 0 ? QStringLiteral("Khata debt added") : QStringLiteral("Balance adjusted"), now);
}

void gameTotal(const QVariantMap *, QVariantMap &after)
{
    // A running game has no bill yet: its pushed total of 0 is kept as none.
    if (isNullish(after.value("end_time")) && parseDouble(after.value("total_price")) == 0.0)
        after.insert("total_price", kNull);
}

QList<RecordKind> makeKinds()
{
    // The kinds, in order: tables, pricelists, expenses, products and members. Only members has a
    // beforeSave hook, and its history_log is ServerOnly, so a body can never overwrite the
    // ledger.
    return {
        {"tables", "Table", "/api/tables", "/api/tables", "/api/tables/", "/api/tables/",
         {{"table_name", T::Text, A::Required}, {"default_minutes", T::Integer}}},
        {"pricelists", "Pricing rule", "/api/pricelists", "/api/pricelists", "/api/pricelists/", "/api/pricelists/",
         {{"game_type", T::Text, A::Required}, {"cost", T::Real, A::Required},
          {"rate_type", T::Text, A::Fallback, QStringLiteral("fixed")}}},
        {"expenses", "Expense", "/api/allexpenses", "/api/expenses", "/api/updateexpenses/", "/api/deleteexpenses/",
         {{"name", T::Text, A::Required}, {"cost", T::Real, A::Required}, {"date", T::Text, A::Required}}},
        {"products", "Product", "/api/products", "/api/products", "/api/products/", "/api/products/",
         {{"name", T::Text, A::Required}, {"cost", T::Real, A::Required},
          {"category", T::Text, A::Fallback, QStringLiteral("")}, {"quantity", T::Integer, A::Fallback, qint64(0)}}},
        {"members", "Member", "/api/allmembers", "/api/memcreate", "/api/updatemem/", "/api/deletemember/",
         {{"name", T::Text, A::Required}, {"number", T::Text},
          {"current_balance", T::Real, A::Keep, 0.0},
          {"history_log", T::List, A::ServerOnly, QVariantList(), {}, &kLedgerEntry}},
         memberLedger},
    };
}

RecordKind makeGameKind()
{
    // Games are built apart from the other kinds and reached through gameKind(). Two of their
    // route paths are empty, and gameTotal runs before each save.
    return {"games", "Game", "/api/all", {}, {}, "/api/delete/",
            {{"member_ids", T::List, A::Fallback, QVariantList()},
             {"products", T::List, A::Fallback, QVariantList(), {}, &kProductLine},
             {"game_type", T::Text, A::Fallback, QStringLiteral("")},
             {"player_mode", T::Text, A::Fallback, QStringLiteral("")},
             {"start_time", T::Text},
             {"end_time", T::Text, A::Keep},
             {"price_per_minute", T::Real, A::Fallback, 0.0},
             {"total_price", T::Real, A::Fallback, 0.0, QStringLiteral("game_total")},
             {"status", T::Text, A::Keep, GameStatus::unpaid},
             {"payment_mode", T::Text, A::Keep},
             {"ticket_id", T::Integer, A::Keep}},
            gameTotal};
}

QString typeError(const QString &key, FieldType type)
{
    switch (type) {
    case T::Text: return QStringLiteral("The %1 field must be a string.").arg(key);
    case T::Integer: return QStringLiteral("The %1 field must be an integer.").arg(key);
    case T::Real: return QStringLiteral("The %1 field must be a number.").arg(key);
    case T::List: return QStringLiteral("The %1 field must be an array.").arg(key);
    }
    return {};
}

// The stored form of a present, non-null body value; nothing when it has the wrong kind.
std::optional<QVariant> convert(const QJsonValue &v, FieldType type)
{
    switch (type) {
    case T::Text:
        if (v.isString()) return QVariant(v.toString());
        return std::nullopt;
    case T::Integer: {
        if (!v.isDouble()) return std::nullopt;
        const QVariant n = jsonToVariant(v);
        if (isIntegerVariant(n)) return QVariant(n.toLongLong());
        const double d = v.toDouble();
        // A whole number sent as a real, such as 42.0, is accepted as 42, while 42.5 is refused.
        // The 9e15 bound keeps the value within the range where doubles are exact integers.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.0e15) return QVariant(qint64(d));
        return std::nullopt;
    }
    case T::Real:
        if (v.isDouble() && std::isfinite(v.toDouble())) return QVariant(v.toDouble());
        return std::nullopt;
    case T::List:
        if (v.isArray()) return jsonToVariant(v);
        return std::nullopt;
    }
    return std::nullopt;
}

// A stored value as the reply writes it: integers as integers, reals with a fraction
// (JSON reading gives 50.0 back as an integer, so the field's type decides).
QVariant output(const QVariant &v, const Field &field)
{
    // Null-like stored values always come back as JSON null, whatever the field type.
    if (isNullish(v)) return kNull;
    switch (field.type) {
    case T::Text: return v.toString();
    case T::Integer: return parseInt(v);
    case T::Real: return parseDouble(v);
    case T::List: break;
    }
    // A list without declared item fields is returned as stored.
    if (!field.itemFields) return v;
    QVariantList items;
    for (const QVariant &element : v.toList()) {
        if (element.typeId() != QMetaType::QVariantMap) {
            items << element;
            continue;
        }
        const QVariantMap map = element.toMap();
        OrderedMap item;
        // Declared item fields come first in declaration order and are re-typed. The remaining
        // keys follow in QMap key order, and non-map elements pass through unchanged.
        for (const Field &f : *field.itemFields)
            if (map.contains(f.key)) item.insert(f.key, output(map.value(f.key), f));
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!item.contains(it.key())) item.insert(it.key(), it.value());
        items << QVariant::fromValue(item);
    }
    return items;
}

} // namespace

const QList<RecordKind> &recordKinds()
{
    // Built once on the first call; later calls return the same list.
    static const QList<RecordKind> kinds = makeKinds();
    return kinds;
}

const RecordKind &gameKind()
{
    // Always the same object, which lets itemOf recognise games by address.
    static const RecordKind kind = makeGameKind();
    return kind;
}

const RecordKind &memberKind()
{
    for (const auto &k : recordKinds())
        if (k.kind == QLatin1String("members")) return k;
    // The members entry is always in the table built by makeKinds, so the loop always returns
    // before this point.
    Q_UNREACHABLE();
}

std::optional<QVariantMap> readFields(const RecordKind &kind, const QJsonObject &body,
                                      const QVariantMap *before, QString *error)
{
    QVariantMap out;
    for (const Field &f : kind.fields) {
        // The error message names the body key, which may differ from the stored key.
        const QString bodyKey = f.bodyKey.isEmpty() ? f.key : f.bodyKey;
        const QVariant fallback = f.fallback.isValid() ? f.fallback : kNull;
        if (f.absent == A::ServerOnly) {
            // ServerOnly fields ignore the body: they copy the previous value, or use the fallback
            // on create.
            out.insert(f.key, before ? before->value(f.key, fallback) : fallback);
            continue;
        }
        const QJsonValue v = body.value(bodyKey);
        // A Keep field left out of an update keeps its old value, but an explicit null falls
        // through and gets the fallback.
        if (v.isUndefined() && f.absent == A::Keep && before) {
            out.insert(f.key, before->value(f.key, fallback));
            continue;
        }
        if (v.isUndefined() || v.isNull()) {
            if (f.absent == A::Required) {
                *error = QStringLiteral("The %1 field is required.").arg(bodyKey);
                return std::nullopt;
            }
            out.insert(f.key, fallback);
            continue;
        }
        const auto value = convert(v, f.type);
        if (!value) {
            *error = typeError(bodyKey, f.type);
            return std::nullopt;
        }
        // A required text field made only of spaces counts as missing, for example "table_name": "
        // ".
        if (f.absent == A::Required && f.type == T::Text && value->toString().trimmed().isEmpty()) {
            *error = QStringLiteral("The %1 field is required.").arg(bodyKey);
            return std::nullopt;
        }
        out.insert(f.key, *value);
    }
    // beforeSave runs on the fully assembled record. It gets null as before when a record is being
    // created.
    if (kind.beforeSave) kind.beforeSave(before, out);
    return out;
}

OrderedMap itemOf(const RecordKind &kind, const StoredRecord &record, qint64 clubId)
{
    OrderedMap item;
    item.insert("id", record.id);
    // Games also get server_id and table_id, right after id and before snooker_club_id. Then come
    // the declared fields in order, and finally the timestamps.
    if (&kind == &gameKind()) {
        item.insert("server_id", record.id);
        item.insert("table_id", record.tableId);
    }
    item.insert("snooker_club_id", clubId);
    for (const Field &f : kind.fields) item.insert(f.key, output(record.data.value(f.key), f));
    item.insert("created_at", record.createdAt);
    item.insert("updated_at", record.updatedAt);
    return item;
}

void addLedgerEntry(QVariantMap &member, const QString &type, double amount,
                    const QString &description, double balanceAfter)
{
    QVariantList history = member.value("history_log").toList();
    history.append(QVariant::fromValue(OrderedMap{
        {"date", formatGameTime(standInNow())},
        {"type", type},
        {"amount", amount},
        {"description", description},
        {"balance_after", balanceAfter},
    }));
    member.insert("history_log", history);
    // Setting current_balance here keeps the balance equal to the last ledger entry's
    // balance_after.
    member.insert("current_balance", balanceAfter);
}

} // namespace dk::backend
