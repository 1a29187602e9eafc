#pragma once
// Reading the items of the back-end's list replies. An item that cannot be read is never
// written over a stored row: each reader throws ConversionError for it, and the caller
// skips the item.
#include "core/models/field_reader.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace dk {

// What could be read of an item of the back-end's list that could not be read whole: enough
// to tell which stored rows it could be.
struct UnreadableItem
{
    std::optional<qint64> serverId;     // its id, when that reads
    std::optional<QDateTime> createdAt; // when the back-end made it, when that reads
    std::optional<qint64> tableId;      // a game's table (the back-end's id), when it reads
    std::optional<QString> startTime;   // a game's start, when it reads
    QByteArray fingerprint;             // the item as it came, to know it again

    // What reads of a list item that could not be read whole, its id under `idKey`.
    static UnreadableItem of(const QJsonValue &item, const QString &idKey);

    // How the console names it.
    QString name() const;
};

} // namespace dk

namespace dk::server_item {

// An element of a list reply as an object; any other value fails (ConversionError).
QVariantMap objectOf(const QVariant &element);
// The value's text read as an integer (a JSON integer, or a text of digits); none otherwise.
std::optional<qint64> integerOf(const QVariant &value);

// The item's id under `key`: a positive integer (a JSON integer or a text of digits).
qint64 requiredId(const FieldSource &item, const QString &key);

// How a money or stock field may be written.
struct Amount
{
    bool textAllowed = true;              // a text holding a decimal number is read as that number
    std::optional<double> minimum = 0.0;  // below it: out of range (none: any finite value)
};

// A money field: a finite number (or, where allowed, a text holding one) within range.
// Absent, null, anything else: the item cannot be read.
double money(const FieldSource &item, const QString &key, Amount rule = {});
// A stock count: a whole number (or a text of digits), not negative.
qint64 stock(const FieldSource &item, const QString &key);

} // namespace dk::server_item
