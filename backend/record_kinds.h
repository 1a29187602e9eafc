#pragma once
// The kinds of club records the stand-in keeps, described as data: their paths, the fields
// a request body carries and the item every reply gives back. Tables, pricing rules,
// expenses, canteen products and members share one create/read/update/delete shape;
// games use the same field reading with routes of their own.
#include "core/utils/ordered_map.h"
#include "store.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace dk::backend {

enum class FieldType { Text, Integer, Real, List };

enum class WhenAbsent {
    Required,   // missing, null or blank: the request is refused (422)
    Fallback,   // missing or null: the fallback value (null unless given)
    Keep,       // missing: an update keeps the stored value (a creation takes the fallback)
    ServerOnly, // never taken from a body; the server keeps it (starts as the fallback)
};

struct Field {
    QString key;              // key in the stored record and in reply items
    FieldType type;
    WhenAbsent absent = WhenAbsent::Fallback;
    QVariant fallback = {};   // null when not given
    QString bodyKey = {};     // key in request bodies when it differs from key
    // Lists of objects: the keys of each element, written in this order with these types
    // (other keys follow as they are).
    const QList<Field> *itemFields = nullptr;
};

struct RecordKind {
    QString kind;             // stored kind tag, e.g. "tables"
    QString label;            // "Table", for reply messages
    QString listPath;         // GET
    QString createPath;       // POST
    QString updatePrefix;     // PUT prefix + id
    QString deletePrefix;     // DELETE prefix + id
    QList<Field> fields;
    // Called before a record is stored (before is null on creation); may change the record.
    std::function<void(const QVariantMap *before, QVariantMap &after)> beforeSave = {};
};

// The five kinds that share the generic routes.
const QList<RecordKind> &recordKinds();
// The game kind: stored like the others, served by the game routes.
const RecordKind &gameKind();
const RecordKind &memberKind();

// Reads a request body into the record to store. `before` is the stored record on an
// update, null on a creation. On a refusal returns nothing and sets `error`.
std::optional<QVariantMap> readFields(const RecordKind &kind, const QJsonObject &body,
                                      const QVariantMap *before, QString *error);

// The reply item: "id", "snooker_club_id", the fields in order, "created_at", "updated_at".
// Games also carry "server_id" and "table_id" after "id".
OrderedMap itemOf(const RecordKind &kind, const StoredRecord &record, qint64 clubId);

// Appends one ledger line to a member record and sets its balance.
void addLedgerEntry(QVariantMap &member, const QString &type, double amount,
                    const QString &description, double balanceAfter);

} // namespace dk::backend
