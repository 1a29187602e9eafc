#pragma once
// Reads the fields of one record (a back-end object, a database row) by kind.
// Strict readers throw ConversionError naming the record and key; tolerant number reading
// stays with dk::parseInt / dk::parseDouble.
#include "core/models/conversion_error.h"
#include "core/utils/ordered_map.h"

#include <QAnyStringView>
#include <QJsonObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace dk {

// Where a record's fields come from: a map from name to value, a JSON object as it was
// received, or one row of a result set (its column names and values side by side). The last
// two let long lists be read without building a map per item. A name that is absent gives a
// null QVariant in every case; a JSON value is given as jsonToVariant gives it. Refers to
// what it is given, which must outlive it.
class FieldSource
{
public:
    FieldSource(const QVariantMap &map) : m_map(&map) {}
    FieldSource(const QJsonObject &object) : m_object(&object) {}
    FieldSource(const QStringList &columns, const QVariantList &values) : m_columns(&columns), m_values(&values) {}

    QVariant value(QAnyStringView key) const;
    // The value as received, for a JSON object (none for the other sources).
    std::optional<QJsonValue> received(QAnyStringView key) const;

private:
    const QVariantMap *m_map = nullptr;
    const QJsonObject *m_object = nullptr;
    const QStringList *m_columns = nullptr;
    const QVariantList *m_values = nullptr;
    // Fields are mostly read in column order: the search for a name starts where the last
    // one was found.
    mutable qsizetype m_from = 0;
};

class FieldReader
{
public:
    FieldReader(const FieldSource &source, const char *record) : m_source(source), m_record(record) {}

    // Absent and null both count as "not given".
    bool has(QAnyStringView key) const;
    QVariant raw(QAnyStringView key) const { return m_source.value(key); }
    std::optional<QJsonValue> received(QAnyStringView key) const { return m_source.received(key); }

    // Integers: a JSON/SQL integer, or a real without fraction (a REAL column holding 7.0).
    qint64 requiredInt(QAnyStringView key) const;
    std::optional<qint64> optionalInt(QAnyStringView key) const;
    qint64 intOr(QAnyStringView key, qint64 fallback) const;

    QString requiredText(QAnyStringView key) const;
    std::optional<QString> optionalText(QAnyStringView key) const;
    QString textOr(QAnyStringView key, const QString &fallback) const;

    // Numbers: integer or real, returned as a real.
    double requiredNumber(QAnyStringView key) const;
    double numberOr(QAnyStringView key, double fallback) const;

    // Tolerant readers (never fail).
    qint64 looseInt(QAnyStringView key) const;
    double looseDouble(QAnyStringView key) const;

private:
    [[noreturn]] void fail(QAnyStringView key, const char *expected) const;

    FieldSource m_source;
    const char *m_record;
};

// An optional value as a map value: null when absent.
template <typename T>
QVariant orNull(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// A replacement taken from copyWith's arguments: the given value, else the old one.
template <typename T>
void replaceIfGiven(T &field, const std::optional<T> &given)
{
    if (given) field = *given;
}
template <typename T>
void replaceIfGiven(std::optional<T> &field, const std::optional<T> &given)
{
    if (given) field = given;
}

} // namespace dk
