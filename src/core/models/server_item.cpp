/*
 * Reads fields of back-end list items into checked values, throwing ConversionError through
 * unreadable when a field is missing, of the wrong kind or out of range. UnreadableItem::of
 * instead gathers whatever parts of a bad item still read, so its stored rows can still be
 * matched.
 */
#include "core/models/server_item.h"

#include "core/models/conversion_error.h"
#include "core/utils/json_value.h"

#include "core/utils/time_utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace dk {

UnreadableItem UnreadableItem::of(const QJsonValue &item, const QString &idKey)
{
    UnreadableItem read;
    // The item is wrapped in a one-element array because a QJsonDocument holds only an object or
    // an array, and the item may be a bare value.
    read.fingerprint = QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact);
    // A value that is not an object keeps only its fingerprint.
    if (!item.isObject()) return read;
    const QJsonObject object = item.toObject();
    const std::optional<qint64> id = server_item::integerOf(jsonToVariant(object.value(idKey)));
    // An id of zero or below is dropped, the same rule requiredId applies.
    if (id && *id > 0) read.serverId = id;
    const QJsonValue created = object.value(QLatin1StringView("created_at"));
    if (created.isString()) read.createdAt = parseStoredTime(created.toString());
    const std::optional<qint64> table = server_item::integerOf(jsonToVariant(object.value(QLatin1StringView("table_id"))));
    if (table && *table > 0) read.tableId = table;
    const QJsonValue start = object.value(QLatin1StringView("start_time"));
    // The start time is kept as the text that came, while created_at is parsed into a time.
    if (start.isString()) read.startTime = start.toString();
    return read;
}

QString UnreadableItem::name() const
{
    // Example: serverId 42 gives "the item with id 42".
    return serverId ? QStringLiteral("the item with id %1").arg(*serverId) : QStringLiteral("an item without a readable id");
}

} // namespace dk

namespace dk::server_item {

namespace {

[[noreturn]] void unreadable(const QString &key, const QVariant &value, const char *expected)
{
    // A nullish value is reported as missing; any other is named by its QVariant type, so a text
    // value reads "found a QString".
    const QString found = isNullish(value) ? QStringLiteral("missing")
                                           : QStringLiteral("a %1").arg(QString::fromLatin1(value.typeName()));
    throw ConversionError(QStringLiteral("A list item from the server: \"%1\" must be %2, found %3")
                              .arg(key, QString::fromLatin1(expected), found));
}

// Numbers pass as they are. Text counts only when textAllowed is set, and it is trimmed first, so
// " 12.50 " reads as 12.5. Text that does not parse gives none.
std::optional<double> numberOf(const QVariant &v, bool textAllowed)
{
    if (isNumberVariant(v)) return v.toDouble();
    if (!textAllowed || !isTextVariant(v)) return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

QVariantMap objectOf(const QVariant &element)
{
    // Only a QVariantMap passes; a value of any other type fails, even one holding keys.
    if (element.typeId() != QMetaType::QVariantMap)
        throw ConversionError(QStringLiteral("A list item from the server is not an object"));
    return element.toMap();
}

std::optional<qint64> integerOf(const QVariant &value)
{
    // A real value gives none here; stock accepts whole reals on its own.
    if (isIntegerVariant(value)) return value.toLongLong();
    if (!isTextVariant(value)) return std::nullopt;
    bool ok = false;
    const qint64 n = value.toString().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

qint64 requiredId(const FieldSource &item, const QString &key)
{
    const QVariant v = item.value(key);
    const std::optional<qint64> id = integerOf(v);
    // Example: "15" gives 15; "0", -4 or "abc" fail.
    if (!id || *id <= 0) unreadable(key, v, "a positive integer");
    return *id;
}

double money(const FieldSource &item, const QString &key, Amount rule)
{
    const QVariant v = item.value(key);
    const std::optional<double> n = numberOf(v, rule.textAllowed);
    // NaN and infinities fail like a value that is not a number at all.
    if (!n || !std::isfinite(*n)) unreadable(key, v, rule.textAllowed ? "a number" : "a JSON number");
    // With the default rule a negative amount fails; a rule whose minimum is empty skips this
    // check.
    if (rule.minimum && *n < *rule.minimum) unreadable(key, v, "a number in range");
    return *n;
}

qint64 stock(const FieldSource &item, const QString &key)
{
    const QVariant v = item.value(key);
    // The 9.2e18 bound below keeps the cast within the range of qint64.
    std::optional<qint64> n = integerOf(v);
    // A whole real (12.0) counts; a fraction does not.
    if (!n && isRealVariant(v) && std::trunc(v.toDouble()) == v.toDouble() && std::fabs(v.toDouble()) < 9.2e18)
        n = static_cast<qint64>(v.toDouble());
    // Example: 12.0 gives 12; 12.5 and -3 fail.
    if (!n || *n < 0) unreadable(key, v, "a whole number, not negative");
    return *n;
}

} // namespace dk::server_item
