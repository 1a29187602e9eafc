#pragma once
// The copy of a record this counter last had in common with the back-end, so that a push
// carries only what was changed here. While a row is synced it is that copy; when a change
// makes it pending, a trigger keeps the fields as they were (shared_copy, JSON text). An
// update push reads the back-end's copy first and sends it with only the fields changed here
// since the shared copy: another counter's change of another field stands, and where both
// changed one field this counter's change (the later one) stands and the console names the
// field. A count (a product's stock) goes as a sum: the back-end's figure plus this counter's
// change since the shared copy (sales, deliveries), never a figure of this computer alone.
//
// A push that changes a count is stored in the row (push_sent) in its own committed write
// before it leaves; after a lost answer, a 5xx or a kill the back-end's copy is looked at
// before anything is sent again (see PushInDoubt::seenIn), so a sale is neither lost nor
// counted twice as far as that copy can tell. A row pending since before shared copies were
// kept has none: it goes out as it stands, once, as before.
#include "core/utils/ordered_map.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace dk::shared_copy {

// A field a push carries: its column (the same key in the record's map and the request's
// body) and whether it is a count that goes as a sum of changes.
struct Field
{
    QString column;
    bool counted = false;
};
using Fields = QList<Field>;

// The fields each record table's pushes carry this way: "tables", "pricelists", "expenses",
// "products" (the stock counted), "members" (name and number; its balance is a sum of its
// own, see member_balance.h).
const Fields &fieldsOf(const QString &table);

// The columns added to each of those tables, and the triggers that keep their shared copies.
inline const QString kColumns = QStringLiteral(", shared_copy TEXT, push_sent TEXT");
QStringList columnSteps();
QStringList triggers();

// A record's fields as a push carries them.
template <typename M>
QJsonObject valuesOf(const M &record, const Fields &fields)
{
    const OrderedMap map = record.toJson();
    QJsonObject o;
    for (const Field &f : fields) o.insert(f.column, QJsonValue::fromVariant(map.value(f.column)));
    return o;
}
// The record with those fields as given.
template <typename M>
M withFields(const M &record, const QJsonObject &values)
{
    QVariantMap map = record.toJson().toVariantMap();
    for (auto it = values.begin(); it != values.end(); ++it)
        map.insert(it.key(), it.value().isNull() ? QVariant() : it.value().toVariant());
    return M::fromJson(map);
}

// Two values of a field alike (numbers compared as numbers).
bool same(const QJsonValue &a, const QJsonValue &b);

// What a push sends: the back-end's copy `server` with the fields changed here (`local`
// against `shared`) on top; counted fields as the back-end's figure plus the change here (not
// below 0). `bothChanged`: the fields changed here and on the back-end to other values.
struct Merge
{
    QJsonObject sent;
    QStringList bothChanged;
};
Merge merge(const Fields &fields, const QJsonObject &server, const QJsonObject &shared, const QJsonObject &local);

// A push that changes a count, as stored in the row before it left.
struct PushInDoubt
{
    QJsonObject before;      // the back-end's copy read just before
    QString beforeUpdatedAt; // its update time then
    QJsonObject sent;        // what was sent
    QJsonObject pushed;      // the row's fields when it was sent
    QString sentAt;          // when (local ISO-8601 time)

    // What the back-end's copy read now says of it: taken when its counts are those sent;
    // not taken when they are those read before, or when nothing was written there since
    // (its update time unchanged); unclear otherwise (another counter's count written since,
    // on top of this push or not: the ledger-less record cannot tell). Counts found as sent may
    // also be another counter's change of as much, landing while this push was out: taken
    // all the same.
    enum class Seen { Taken, NotTaken, Unclear };
    Seen seenIn(const Fields &fields, const QJsonObject &server, const QString &serverUpdatedAt) const;
};

// What is kept beside a row.
struct Kept
{
    std::optional<QJsonObject> shared;
    std::optional<PushInDoubt> push;
};
QCoro::Task<Kept> keptOf(QString table, qint64 localId);
// Stores the push about to leave, in its own committed write.
QCoro::Task<> recordPush(QString table, qint64 localId, PushInDoubt push);
// The back-end does not hold the stored push: its changes wait here as before.
QCoro::Task<> pushNotTaken(QString table, qint64 localId);
// The back-end took `sent`, pushed from the row's `pushed` fields: each field the row still
// holds as pushed takes the sent value (a counted one adds what the back-end's figure moved),
// a field changed here since keeps its change; the sent copy becomes the shared one. When
// nothing changed since and `marksSynced`, the row is synced (it is the back-end's copy).
// Answers whether it was marked synced (false also when the row is gone or deleted).
QCoro::Task<bool> pushTaken(QString table, Fields fields, qint64 localId, QJsonObject pushed, QJsonObject sent,
                            bool marksSynced = true);

} // namespace dk::shared_copy
