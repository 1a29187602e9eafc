// The create/read/update/delete routes of the club's records, one set per kind of
// record_kinds.h, the member payment and single-member routes, and the game routes.
#include "core/constants/record_texts.h"
#include "core/utils/json_value.h"
#include "record_kinds.h"
#include "router.h"

namespace dk::backend {

namespace {

// The label makes the text, for example "Table not found." for the tables kind.
Reply notFound(const RecordKind &kind)
{
    return messageReply(404, QStringLiteral("%1 not found.").arg(kind.label));
}

// Each reply that carries one record has this shape: status true, the given message, and the
// record's item under "data".
Reply itemReply(int status, const QString &message, const RecordKind &kind, const StoredRecord &r, qint64 clubId)
{
    return jsonReply(status, OrderedMap{{"status", true}, {"message", message},
                                        {"data", QVariant::fromValue(itemOf(kind, r, clubId))}});
}

// Each record is turned into its reply item in the order the store returns them. An empty list
// still gives 200 with an empty "data".
Reply listReply(const RecordKind &kind, const QList<StoredRecord> &records, qint64 clubId)
{
    QList<OrderedMap> items;
    items.reserve(records.size());
    for (const auto &r : records) items << itemOf(kind, r, clubId);
    return jsonReply(200, OrderedMap{{"status", true}, {"data", itemList(items)}});
}

// A false result from the store, such as an unknown id or a record of another club or kind,
// becomes the kind's 404.
Reply deleteReply(Store &store, const RecordKind &kind, const Call &call)
{
    if (!store.deleteRecord(call.clubId, kind.kind, call.id)) return notFound(kind);
    return messageReply(200, QStringLiteral("%1 deleted.").arg(kind.label));
}

// Creates a record, or updates `existing` when given. `watch`: the kind's stock is watched.
Reply save(Store &store, const RecordKind &kind, const Call &call, const QJsonObject &body,
           std::optional<StoredRecord> existing, qint64 tableId = 0, StockWatch *watch = nullptr)
{
    // readFields needs the stored data on an update so that Keep and ServerOnly fields can take
    // the stored values. On a creation it gets null.
    QString error;
    const auto data = readFields(kind, body, existing ? &existing->data : nullptr, &error);
    // A refusal from readFields is passed on unchanged as a 422, and nothing is written.
    if (!data) return messageReply(422, error);
    if (existing) {
        // The stored record is copied before it is overwritten, because the stock watch must see
        // the old values after the update.
        const StoredRecord before = *existing;
        existing->data = *data;
        // A tableId of 0 keeps the stored table. For example, the generic PUT passes 0 and the
        // game push passes the path's table id.
        existing->tableId = tableId ? tableId : existing->tableId;
        const StoredRecord r = store.updateRecord(call.clubId, kind.kind, *existing);
        // The order matters: wrote() gets the record as it was before the update, then served()
        // gets what the store returned.
        if (watch) {
            watch->wrote(call.tokenDigest, call.clubId, before);
            watch->served(call.tokenDigest, call.clubId, r);
        }
        return itemReply(200, QStringLiteral("%1 updated.").arg(kind.label), kind, r, call.clubId);
    }
    // A new record is inserted with tableId 0 unless the caller passes one, as the game push does.
    const StoredRecord r = store.insertRecord(call.clubId, kind.kind, tableId, *data);
    if (watch) watch->served(call.tokenDigest, call.clubId, r);
    return itemReply(201, QStringLiteral("%1 created.").arg(kind.label), kind, r, call.clubId);
}

// The lambdas hold `kind` by reference, so the RecordKind must outlive the route table, as the
// references from recordKinds() and gameKind() do.
void addKindRoutes(QList<Route> &routes, Context &context, const RecordKind &kind)
{
    Store &store = *context.store;
    // Only the "products" kind has its stock watched. For every other kind, watch is null and the
    // save and list paths skip it.
    StockWatch *watch = kind.kind == QLatin1String("products") ? &context.stockWatch : nullptr;
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"),
                  put = QStringLiteral("PUT"), del = QStringLiteral("DELETE");
    routes.append({get, kind.listPath, Match::Exact, Access::Token, [&store, &kind, watch](const Call &call) {
        const QList<StoredRecord> records = store.records(call.clubId, kind.kind);
        // Every product sent in a list counts as served to this token, the same as a created or
        // updated product.
        if (watch)
            for (const StoredRecord &r : records) watch->served(call.tokenDigest, call.clubId, r);
        return listReply(kind, records, call.clubId);
    }});
    routes.append({post, kind.createPath, Match::Exact, Access::Token, [&store, &kind, watch](const Call &call) {
        const auto body = jsonBody(call);
        if (!body) return badJsonReply();
        // A body that is not valid JSON is refused before the transaction opens. A creation passes
        // no existing record and table 0.
        return store.transaction([&] { return save(store, kind, call, *body, std::nullopt, 0, watch); });
    }});
    routes.append({put, kind.updatePrefix, Match::Id, Access::Token, [&store, &kind, watch](const Call &call) {
        const auto body = jsonBody(call);
        if (!body) return badJsonReply();
        // The lookup and the write run in one store transaction, so the update is based on the
        // record as read inside it.
        return store.transaction([&] {
            auto existing = store.record(call.clubId, kind.kind, call.id);
            if (!existing) return notFound(kind);
            return save(store, kind, call, *body, existing, 0, watch);
        });
    }});
    // DELETE reads no body and does not tell the stock watch.
    routes.append({del, kind.deletePrefix, Match::Id, Access::Token, [&store, &kind](const Call &call) {
        return deleteReply(store, kind, call);
    }});
}

} // namespace

// Adds the generic routes of each kind from recordKinds(), then two member routes. Both member
// routes use the path's id as the member id within the signed-in club.
void addRecordRoutes(QList<Route> &routes, Context &context)
{
    Store &store = *context.store;
    for (const RecordKind &kind : recordKinds()) addKindRoutes(routes, context, kind);

    const RecordKind &members = memberKind();
    routes.append({QStringLiteral("GET"), QStringLiteral("/api/singlemember/"), Match::Id, Access::Token,
                   [&store, &members](const Call &call) {
        const auto member = store.record(call.clubId, members.kind, call.id);
        if (!member) return notFound(members);
        return jsonReply(200, OrderedMap{{"status", true},
                                         {"data", QVariant::fromValue(itemOf(members, *member, call.clubId))}});
    }});
    routes.append({QStringLiteral("POST"), QStringLiteral("/api/paymentmem/"), Match::Id, Access::Token,
                   [&store, &members](const Call &call) {
        const auto body = jsonBody(call);
        if (!body) return badJsonReply();
        // Only a JSON number above zero passes. A string such as "50", zero, a negative number or
        // a missing key gets the 422.
        const QJsonValue amountValue = body->value(QStringLiteral("amount"));
        if (!amountValue.isDouble() || !(amountValue.toDouble() > 0))
            return messageReply(422, QStringLiteral("The amount must be a number greater than 0."));
        const double amount = amountValue.toDouble();
        return store.transaction([&] {
            // The member is read inside the transaction, so the balance is computed from the
            // stored value and written in the same step.
            auto member = store.record(call.clubId, members.kind, call.id);
            if (!member) return notFound(members);
            // The payment lowers the balance. For example, a stored "current_balance" of 1200 and
            // an amount of 500 give 700, which is both stored and returned as "new_balance".
            const double balance = parseDouble(member->data.value("current_balance")) - amount;
            addLedgerEntry(member->data, LedgerEntryType::payment, amount,
                           QStringLiteral("Cash payment received"), balance);
            const StoredRecord r = store.updateRecord(call.clubId, members.kind, *member);
            return jsonReply(200, OrderedMap{{"status", true}, {"message", QStringLiteral("Payment recorded.")},
                                             {"new_balance", balance},
                                             {"data", QVariant::fromValue(itemOf(members, r, call.clubId))}});
        });
    }});
}

// The game kind has its own list, per-table history, push and delete routes, and no generic create
// or update route.
void addGameRoutes(QList<Route> &routes, Context &context)
{
    Store &store = *context.store;
    const RecordKind &games = gameKind();
    routes.append({QStringLiteral("GET"), games.listPath, Match::Exact, Access::Token, [&store, &games](const Call &call) {
        return listReply(games, store.records(call.clubId, games.kind), call.clubId);
    }});
    routes.append({QStringLiteral("GET"), QStringLiteral("/api/table-history/"), Match::Id, Access::Token,
                   [&store, &games](const Call &call) {
        // Unlike the plain list, this passes the path's id to the store to narrow the game
        // records.
        return listReply(games, store.records(call.clubId, games.kind, call.id), call.clubId);
    }});
    // The push of one game. A body whose "server_id" names a game of this club updates that
    // game, so a game pushed while running and again after its end stays one record; in the
    // record-per-push mode every push makes a new record all the same.
    routes.append({QStringLiteral("POST"), QStringLiteral("/api/gameend/"), Match::Id, Access::Token,
                   [&store, &games, &context](const Call &call) {
        const auto body = jsonBody(call);
        if (!body) return badJsonReply();
        // Match::Id accepts only digits, so call.id is never negative. Only a zero id, such as
        // "/api/gameend/0", is refused here.
        if (call.id <= 0) return messageReply(422, QStringLiteral("The table id must be a positive integer."));
        return store.transaction([&] {
            std::optional<StoredRecord> existing;
            // A missing, non-numeric or non-integer "server_id" reads as 0, so the push creates a
            // new game.
            const qint64 serverId = body->value(QStringLiteral("server_id")).toInteger(0);
            // A server_id that names no game of this club leaves `existing` empty, and the push
            // creates a new record.
            if (serverId > 0 && !context.recordPerPush) existing = store.record(call.clubId, games.kind, serverId);
            // The path's table id is passed as tableId, so an update also moves the game to that
            // table when the id differs.
            return save(store, games, call, *body, existing, call.id);
        });
    }});
    routes.append({QStringLiteral("DELETE"), games.deletePrefix, Match::Id, Access::Token,
                   [&store, &games](const Call &call) { return deleteReply(store, games, call); }});
}

} // namespace dk::backend
