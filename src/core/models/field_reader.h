#pragma once
// Reads the fields of one record's map (a database row or a back-end object) by kind.
// Strict readers throw ConversionError naming the record and key; tolerant number reading
// stays with dk::parseInt / dk::parseDouble.
#include "core/models/conversion_error.h"
#include "core/utils/ordered_map.h"

#include <QVariantMap>
#include <optional>

namespace dk {

class FieldReader
{
public:
    FieldReader(const QVariantMap &map, const char *record) : m_map(map), m_record(record) {}

    // Absent and null both count as "not given".
    bool has(const QString &key) const;
    QVariant raw(const QString &key) const { return m_map.value(key); }

    // Integers: a JSON/SQL integer, or a real without fraction (a REAL column holding 7.0).
    qint64 requiredInt(const QString &key) const;
    std::optional<qint64> optionalInt(const QString &key) const;
    qint64 intOr(const QString &key, qint64 fallback) const;

    QString requiredText(const QString &key) const;
    std::optional<QString> optionalText(const QString &key) const;
    QString textOr(const QString &key, const QString &fallback) const;

    // Numbers: integer or real, returned as a real.
    double requiredNumber(const QString &key) const;
    double numberOr(const QString &key, double fallback) const;

    // Tolerant readers (never fail).
    qint64 looseInt(const QString &key) const;
    double looseDouble(const QString &key) const;

private:
    [[noreturn]] void fail(const QString &key, const char *expected) const;

    const QVariantMap &m_map;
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
