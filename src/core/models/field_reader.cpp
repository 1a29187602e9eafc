#include "core/models/field_reader.h"

#include "core/utils/json_value.h"

#include <cmath>

namespace dk {

namespace {

std::optional<qint64> asInteger(const QVariant &v)
{
    if (isIntegerVariant(v)) return v.toLongLong();
    if (isRealVariant(v)) {
        const double d = v.toDouble();
        // Only whole reals inside qint64's range count as integers.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18)
            return static_cast<qint64>(d);
    }
    return std::nullopt;
}

} // namespace

bool FieldReader::has(const QString &key) const { return !isNullish(m_map.value(key)); }

void FieldReader::fail(const QString &key, const char *expected) const
{
    const QVariant v = m_map.value(key);
    const QString found = isNullish(v) ? QStringLiteral("missing")
                                       : QStringLiteral("a %1").arg(QString::fromLatin1(v.typeName()));
    throw ConversionError(QStringLiteral("%1: \"%2\" must be %3, found %4")
                              .arg(QString::fromLatin1(m_record), key, QString::fromLatin1(expected), found));
}

qint64 FieldReader::requiredInt(const QString &key) const
{
    if (const auto n = asInteger(m_map.value(key))) return *n;
    fail(key, "an integer");
}

std::optional<qint64> FieldReader::optionalInt(const QString &key) const
{
    if (!has(key)) return std::nullopt;
    return requiredInt(key);
}

qint64 FieldReader::intOr(const QString &key, qint64 fallback) const
{
    return optionalInt(key).value_or(fallback);
}

QString FieldReader::requiredText(const QString &key) const
{
    const QVariant v = m_map.value(key);
    if (isTextVariant(v)) return v.toString();
    fail(key, "a text");
}

std::optional<QString> FieldReader::optionalText(const QString &key) const
{
    if (!has(key)) return std::nullopt;
    return requiredText(key);
}

QString FieldReader::textOr(const QString &key, const QString &fallback) const
{
    return optionalText(key).value_or(fallback);
}

double FieldReader::requiredNumber(const QString &key) const
{
    const QVariant v = m_map.value(key);
    if (isNumberVariant(v)) return v.toDouble();
    fail(key, "a number");
}

double FieldReader::numberOr(const QString &key, double fallback) const
{
    return has(key) ? requiredNumber(key) : fallback;
}

qint64 FieldReader::looseInt(const QString &key) const { return parseInt(m_map.value(key)); }

double FieldReader::looseDouble(const QString &key) const { return parseDouble(m_map.value(key)); }

} // namespace dk
