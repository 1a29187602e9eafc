/*
 * Sorts QVariant values by type, reads numbers from them leniently, and turns Qt JSON values into
 * QVariant trees that keep integers apart from reals. parseInt and parseDouble share the null and
 * type checks and fall back to trimmed text. A bool reads as "true" or "false" there, so it parses
 * to 0. jsonToVariant and jsonObjectToMap call each other for nested arrays and objects.
 */
#include "core/utils/json_value.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace dk {

bool isNullish(const QVariant &v)
{
    // The Nullptr test covers the variant jsonToVariant makes for a JSON null.
    return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr;
}

bool isIntegerVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isRealVariant(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isNumberVariant(const QVariant &v) { return isIntegerVariant(v) || isRealVariant(v); }

bool isTextVariant(const QVariant &v) { return v.typeId() == QMetaType::QString; }

static QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Text is trimmed before parsing, so padding around the digits is dropped first.
    return v.toString().trimmed();
}

qint64 parseInt(const QVariant &value)
{
    if (isNullish(value)) return 0;
    if (isIntegerVariant(value)) return value.toLongLong();
    if (isRealVariant(value)) {
        const double d = value.toDouble();
        // NaN and infinities have no integer value and give 0; a finite real truncates, so -7.9
        // gives -7.
        if (!std::isfinite(d)) return 0;
        return static_cast<qint64>(std::trunc(d));
    }
    bool ok = false;
    // Base 10 only, so "0x1F" or "7.5" fails and gives 0.
    const qint64 n = textOf(value).toLongLong(&ok, 10);
    return ok ? n : 0;
}

double parseDouble(const QVariant &value)
{
    if (isNullish(value)) return 0;
    if (isRealVariant(value)) return value.toDouble();
    if (isIntegerVariant(value)) return static_cast<double>(value.toLongLong());
    bool ok = false;
    const double d = textOf(value).toDouble(&ok);
    return ok ? d : 0;
}

QVariant jsonToVariant(const QJsonValue &v)
{
    switch (v.type()) {
    // JSON null becomes a nullptr variant, unlike Undefined's invalid one; isNullish treats both
    // as null.
    case QJsonValue::Null: return QVariant::fromValue(nullptr);
    case QJsonValue::Undefined: return {};
    case QJsonValue::Bool: return v.toBool();
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
        // toVariant() tells an integer literal (LongLong) from a real (Double).
        const QVariant var = v.toVariant();
        if (var.typeId() == QMetaType::LongLong) return var.toLongLong();
        return v.toDouble();
    }
    case QJsonValue::Array: {
        // Read through a const array: a non-const one would be copied on first access.
        const QJsonArray array = v.toArray();
        QVariantList list;
        list.reserve(array.size());
        // Each element is converted recursively, so nested arrays and objects become nested lists
        // and maps.
        for (auto it = array.constBegin(); it != array.constEnd(); ++it) list.append(jsonToVariant(*it));
        return list;
    }
    case QJsonValue::Object: return jsonObjectToMap(v.toObject());
    }
    return {};
}

QVariantMap jsonObjectToMap(const QJsonObject &o)
{
    // The object's keys come sorted, as the map keeps them: each goes in at the end.
    QVariantMap m;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) m.insert(m.cend(), it.key(), jsonToVariant(it.value()));
    return m;
}

} // namespace dk
