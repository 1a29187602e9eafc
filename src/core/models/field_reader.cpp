/*
 * Reads typed fields out of three kinds of record source, either strictly or tolerantly.
 * FieldSource::value dispatches on whichever pointer its constructor set: a map lookup, an
 * in-place JSON object lookup converted by jsonToVariant, or a scan of a row's column names.
 * FieldReader's strict readers look each field up once and accept or reject it by the variant's
 * kind. Each rejection goes through fail, which throws ConversionError naming the record, the key,
 * the expected kind and what was found. The optional and fallback readers treat absent and null
 * alike.
 */
#include "core/models/field_reader.h"

#include "core/utils/json_value.h"

#include <cmath>

namespace dk {

namespace {

// Examples: 7 and 7.0 both give 7, while 7.5, infinity or 1e19 give none.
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

// These overloads let key.visit pass each view kind held by a QAnyStringView straight to
// QJsonObject::value.
QLatin1StringView toLookup(QLatin1StringView key) { return key; }
QStringView toLookup(QStringView key) { return key; }
// Field names are plain ASCII, which reads the same as Latin-1.
QLatin1StringView toLookup(QUtf8StringView key) { return QLatin1StringView(key.data(), key.size()); }

} // namespace

QVariant FieldSource::value(QAnyStringView key) const
{
    if (m_map) return m_map->value(key.toString());
    if (m_object) {
        // (Looked up in place: no key text is built.)
        return key.visit([this](auto view) { return jsonToVariant(m_object->value(toLookup(view))); });
    }
    // The row scan wraps around from m_from, so columns read in order match on the first compare.
    // With 4 columns and m_from 2, it checks 2, 3, 0, 1.
    const qsizetype n = m_columns->size();
    for (qsizetype step = 0; step < n; ++step) {
        const qsizetype i = (m_from + step) % n;
        if (QAnyStringView::equal(key, m_columns->at(i))) {
            m_from = i;
            // A matched name with no value beside it (fewer values than names) reads as null.
            return i < m_values->size() ? m_values->at(i) : QVariant();
        }
    }
    // The name is not a column of this row.
    return {};
}

std::optional<QJsonValue> FieldSource::received(QAnyStringView key) const
{
    // Only a JSON object source keeps received values; map and row sources give none.
    if (!m_object) return std::nullopt;
    return key.visit([this](auto view) { return m_object->value(toLookup(view)); });
}

bool FieldReader::has(QAnyStringView key) const { return !isNullish(m_source.value(key)); }

void FieldReader::fail(QAnyStringView key, const char *expected) const
{
    // The value is looked up again to report what was found: null or absent reads as "missing",
    // anything else by its type name. Example: ExpenseModel: "cost" must be a number, found a
    // QString.
    const QVariant v = m_source.value(key);
    const QString found = isNullish(v) ? QStringLiteral("missing")
                                       : QStringLiteral("a %1").arg(QString::fromLatin1(v.typeName()));
    throw ConversionError(QStringLiteral("%1: \"%2\" must be %3, found %4")
                              .arg(QString::fromLatin1(m_record), key.toString(), QString::fromLatin1(expected), found));
}

// Each reader looks its field up once: a lookup in a JSON object converts the value.

qint64 FieldReader::requiredInt(QAnyStringView key) const
{
    // Absent, null, text and fractional values all fail here alike.
    if (const auto n = asInteger(m_source.value(key))) return *n;
    fail(key, "an integer");
}

std::optional<qint64> FieldReader::optionalInt(QAnyStringView key) const
{
    const QVariant v = m_source.value(key);
    if (isNullish(v)) return std::nullopt;
    if (const auto n = asInteger(v)) return *n;
    fail(key, "an integer");
}

qint64 FieldReader::intOr(QAnyStringView key, qint64 fallback) const
{
    // Absent or null gives the fallback, but a present non-integer still throws through
    // optionalInt.
    return optionalInt(key).value_or(fallback);
}

QString FieldReader::requiredText(QAnyStringView key) const
{
    const QVariant v = m_source.value(key);
    if (isTextVariant(v)) return v.toString();
    fail(key, "a text");
}

std::optional<QString> FieldReader::optionalText(QAnyStringView key) const
{
    const QVariant v = m_source.value(key);
    if (isNullish(v)) return std::nullopt;
    if (isTextVariant(v)) return v.toString();
    fail(key, "a text");
}

QString FieldReader::textOr(QAnyStringView key, const QString &fallback) const
{
    // The same rule as intOr: only absent or null falls back, and a present non-text value throws.
    return optionalText(key).value_or(fallback);
}

double FieldReader::requiredNumber(QAnyStringView key) const
{
    const QVariant v = m_source.value(key);
    if (isNumberVariant(v)) return v.toDouble();
    fail(key, "a number");
}

double FieldReader::numberOr(QAnyStringView key, double fallback) const
{
    const QVariant v = m_source.value(key);
    // A missing amount becomes the fallback, while a present text value throws.
    if (isNullish(v)) return fallback;
    if (isNumberVariant(v)) return v.toDouble();
    fail(key, "a number");
}

// Both loose readers hand the raw value to parseInt or parseDouble and never throw.
qint64 FieldReader::looseInt(QAnyStringView key) const { return parseInt(m_source.value(key)); }

double FieldReader::looseDouble(QAnyStringView key) const { return parseDouble(m_source.value(key)); }

} // namespace dk
