/*
 * Converts games and their canteen lines between maps, JSON objects or result rows and ordered key
 * maps. It also decodes the member and product lists that a game keeps as JSON text. fromFields
 * reads ids and prices with the loose readers, which never throw, but a present value of the wrong
 * kind read by the optional or text readers throws ConversionError. listText turns an incoming
 * list into compact text, and productsList and memberIdsList decode that text again on every call.
 * duration and durationDisplay derive the play time from the two stored timestamps through
 * parseStoredTime.
 */
#include "core/models/game_model.h"

#include "core/models/conversion_error.h"
#include "core/models/field_reader.h"
#include "core/utils/json_value.h"
#include "core/utils/time_utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dk {

namespace {

// A list is kept as its compact JSON text, a text as it is; anything else is dropped.
std::optional<QString> listText(const FieldReader &f, const char *key)
{
    // (A list received as JSON is written without being converted first.)
    if (const std::optional<QJsonValue> received = f.received(key)) {
        // A received array is written as compact text and a string is kept verbatim. A number,
        // object or boolean gives none, so toJson later writes "[]".
        if (received->isArray()) return QString::fromUtf8(writeJson(*received));
        if (received->isString()) return received->toString();
        return std::nullopt;
    }
    // Only map and row sources reach here, because received gives none for them.
    const QVariant v = f.raw(key);
    if (v.typeId() == QMetaType::QVariantList) return QString::fromUtf8(writeJson(v));
    if (isTextVariant(v)) return v.toString();
    return std::nullopt;
}

// The stored text decoded as a JSON list; absent for empty, unreadable or non-list text.
std::optional<QJsonArray> decodeList(const std::optional<QString> &text)
{
    // Empty text, unparsable text and non-array JSON such as "{}" all give none, which callers
    // turn into an empty list.
    if (!text || text->isEmpty()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    return doc.array();
}

} // namespace

GameProduct GameProduct::fromJson(const QVariantMap &map)
{
    const FieldReader f(map, "GameProduct");
    GameProduct p;
    // Product lines are read tolerantly: numbers go through parseInt/parseDouble, and name must
    // only be text when present.
    p.productId = f.looseInt("productId");
    p.name = f.textOr("name", QString());
    p.quantity = f.looseInt("quantity");
    p.unitCost = f.looseDouble("unit_cost");
    p.totalCost = f.looseDouble("total_cost");
    return p;
}

OrderedMap GameProduct::toJson() const
{
    return {{"productId", productId}, {"name", name}, {"quantity", quantity},
            {"unit_cost", unitCost}, {"total_cost", totalCost}};
}

GameModel GameModel::fromJson(const QVariantMap &map) { return fromFields(map); }

GameModel GameModel::fromFields(const FieldSource &fields)
{
    const FieldReader f(fields, "GameModel");
    GameModel g;
    g.id = f.optionalInt("id");
    g.serverId = f.optionalInt("server_id");
    g.tableId = f.looseInt("table_id");
    g.snookerClubId = f.looseInt("snooker_club_id");
    g.memberIdsRaw = listText(f, "member_ids");
    g.productsRaw = listText(f, "products");
    g.gameType = f.textOr("game_type", QString());
    g.playerMode = f.textOr("player_mode", QString());
    g.startTime = f.optionalText("start_time");
    g.endTime = f.optionalText("end_time");
    g.pricePerMinute = f.looseDouble("price_per_minute");
    // total_price stays absent when missing or null instead of being parsed, so toJson writes null
    // for it again.
    if (const QVariant total = f.raw("total_price"); !isNullish(total)) g.totalPrice = parseDouble(total);
    g.createdAt = f.optionalText("created_at");
    g.updatedAt = f.optionalText("updated_at");
    g.isSynced = f.looseInt("is_synced");
    // A game with no status reads as unpaid.
    g.status = f.textOr("status", GameStatus::unpaid);
    g.paymentMode = f.optionalText("payment_mode");
    g.ticketId = f.optionalInt("ticket_id");
    return g;
}

OrderedMap GameModel::toJson() const
{
    OrderedMap m;
    // id is left out entirely when absent, unlike the other optionals, which are written as null.
    if (id) m.insert("id", *id);
    m.insert("server_id", orNull(serverId));
    m.insert("table_id", tableId);
    m.insert("snooker_club_id", snookerClubId);
    // Absent lists are written as "[]", so decodeList of the written value gives an empty list.
    m.insert("member_ids", memberIdsRaw.value_or(QStringLiteral("[]")));
    m.insert("products", productsRaw.value_or(QStringLiteral("[]")));
    m.insert("game_type", gameType);
    m.insert("player_mode", playerMode);
    m.insert("start_time", orNull(startTime));
    m.insert("end_time", orNull(endTime));
    m.insert("price_per_minute", pricePerMinute);
    m.insert("total_price", orNull(totalPrice));
    m.insert("created_at", orNull(createdAt));
    m.insert("updated_at", orNull(updatedAt));
    m.insert("is_synced", isSynced);
    m.insert("status", status);
    m.insert("payment_mode", orNull(paymentMode));
    m.insert("ticket_id", orNull(ticketId));
    return m;
}

GameModel GameModel::copyWith(const Changes &c) const
{
    // The fields Changes lacks (server id, table, club, game type, player mode, price per minute,
    // payment mode, ticket) carry over from the copy.
    GameModel g = *this;
    replaceIfGiven(g.id, c.id);
    replaceIfGiven(g.memberIdsRaw, c.memberIdsRaw);
    replaceIfGiven(g.productsRaw, c.productsRaw);
    replaceIfGiven(g.startTime, c.startTime);
    replaceIfGiven(g.endTime, c.endTime);
    replaceIfGiven(g.totalPrice, c.totalPrice);
    replaceIfGiven(g.createdAt, c.createdAt);
    replaceIfGiven(g.updatedAt, c.updatedAt);
    replaceIfGiven(g.isSynced, c.isSynced);
    replaceIfGiven(g.status, c.status);
    return g;
}

QList<GameProduct> GameModel::productsList() const
{
    const auto list = decodeList(productsRaw);
    if (!list) return {};
    QList<GameProduct> out;
    // Elements that are not objects are skipped. One object that fails conversion empties the
    // whole result rather than keeping the lines read so far.
    try {
        for (const QJsonValue &e : *list) {
            if (e.isObject()) out.append(GameProduct::fromJson(jsonObjectToMap(e.toObject())));
        }
    } catch (const ConversionError &) {
        return {};
    }
    return out;
}

QList<qint64> GameModel::memberIdsList() const
{
    const auto list = decodeList(memberIdsRaw);
    if (!list) return {};
    QList<qint64> out;
    // Each element goes through parseInt, so a non-numeric element adds parseInt's result instead
    // of failing the list.
    for (const QJsonValue &e : *list) out.append(parseInt(jsonToVariant(e)));
    return out;
}

QString GameModel::memberIdsText(const QList<qint64> &ids)
{
    QVariantList list;
    list.reserve(ids.size());
    // Example: {3, 7} is written as "[3,7]", and an empty list as "[]".
    for (qint64 id : ids) list << id;
    return QString::fromUtf8(writeJson(list));
}

std::optional<qint64> GameModel::duration() const
{
    if (!startTime || !endTime) return std::nullopt;
    const auto start = parseStoredTime(*startTime);
    const auto end = parseStoredTime(*endTime);
    if (!start || !end) return std::nullopt;
    // msecsTo gives a negative count when the end lies before the start.
    return start->msecsTo(*end);
}

QString GameModel::durationDisplay() const
{
    const auto ms = duration();
    if (!ms) return QStringLiteral("--");
    // Example: 3,725,000 ms is 3725 s, so h = 1, m = 2 and s = 5, which shows "1h 2m" (seconds are
    // dropped once hours show). 65,000 ms shows "1m 5s".
    const qint64 totalSeconds = *ms / 1000;
    const qint64 h = totalSeconds / 3600;
    const qint64 m = (totalSeconds / 60) % 60;
    const qint64 s = totalSeconds % 60;
    if (h > 0) return QStringLiteral("%1h %2m").arg(h).arg(m);
    if (m > 0) return QStringLiteral("%1m %2s").arg(m).arg(s);
    return QStringLiteral("%1s").arg(s);
}

} // namespace dk
