#pragma once
// A map that keeps its keys in insertion order: records' toJson() results, request bodies
// whose key order the back-end sees, and database rows written column by column.
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <utility>
#include <vector>

namespace dk {

class OrderedMap
{
public:
    using Entry = std::pair<QString, QVariant>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries);

    // Replaces the value of an existing key in place, else appends.
    OrderedMap &insert(const QString &key, const QVariant &value);
    bool remove(const QString &key);
    bool contains(const QString &key) const;
    QVariant value(const QString &key, const QVariant &fallback = {}) const;

    QStringList keys() const;
    const std::vector<Entry> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    QVariantMap toVariantMap() const;
    // Compact JSON text in key order; reals always carry a fraction (150.0).
    QByteArray toJson() const;

    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }

private:
    std::vector<Entry> m_entries;
};

// Compact JSON text of a value: OrderedMap, QVariantMap, QVariantList, text, numbers, bool,
// null. Integers are written plainly, reals always with a fraction ("150.0"), with the
// shortest text that reads back to the same double.
QByteArray writeJson(const QVariant &value);
// The same text for a value as received (a value read with jsonToVariant writes the same).
QByteArray writeJson(const QJsonValue &value);
QString formatJsonReal(double d);
// A text value as it is, any other value as its compact JSON text (a server's "message").
QString textOrJson(const QVariant &value);

} // namespace dk

Q_DECLARE_METATYPE(dk::OrderedMap)
