/*
 * Implements a map that keeps insertion order as a vector of key-value pairs searched linearly,
 * and a compact JSON writer. writeJson walks either a QVariant tree or a QJsonValue tree and
 * writes no whitespace. In a QVariant tree an OrderedMap writes its keys in insertion order and a
 * QVariantMap in sorted order. Integers stay integers, reals always carry a point or an exponent,
 * and non-finite reals become null. textOrJson passes strings through and writes everything else
 * as JSON.
 */
#include "core/utils/ordered_map.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/utils/json_value.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <charconv>
#include <cstdio>
#include <cmath>

namespace dk {

OrderedMap::OrderedMap(std::initializer_list<Entry> entries)
{
    // Goes through insert, so a repeated key keeps its first position and its last value:
    // {a:1},{b:2},{a:3} gives a:3 then b:2.
    for (const auto &e : entries) insert(e.first, e.second);
}

OrderedMap &OrderedMap::insert(const QString &key, const QVariant &value)
{
    for (auto &e : m_entries) {
        // The value is replaced in place, so the key keeps its original position.
        if (e.first == key) { e.second = value; return *this; }
    }
    m_entries.emplace_back(key, value);
    return *this;
}

bool OrderedMap::remove(const QString &key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // insert keeps keys unique, so the first match is the only one; erase keeps the order of
        // the rest.
        if (it->first == key) { m_entries.erase(it); return true; }
    }
    return false;
}

bool OrderedMap::contains(const QString &key) const
{
    for (const auto &e : m_entries) if (e.first == key) return true;
    return false;
}

QVariant OrderedMap::value(const QString &key, const QVariant &fallback) const
{
    for (const auto &e : m_entries) if (e.first == key) return e.second;
    return fallback;
}

QStringList OrderedMap::keys() const
{
    QStringList k;
    k.reserve(size());
    for (const auto &e : m_entries) k << e.first;
    return k;
}

QVariantMap OrderedMap::toVariantMap() const
{
    QVariantMap m;
    // A QVariantMap sorts its keys, so the insertion order is lost here.
    for (const auto &e : m_entries) m.insert(e.first, e.second);
    return m;
}

// Wrapped in a QVariant it takes writeValue's OrderedMap branch, which keeps insertion order.
QByteArray OrderedMap::toJson() const { return writeJson(QVariant::fromValue(*this)); }

QString formatJsonReal(double d)
{
    if (!std::isfinite(d)) return QStringLiteral("null");
    char buf[64];
    // to_chars with no format gives the shortest text that reads back as the same double: 0.1
    // gives "0.1" and 1e21 gives "1e+21".
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    // A whole value such as 450 comes out as "450", so ".0" marks it as real; "1e+21" already
    // reads as real.
    if (!s.contains('.') && !s.contains('e') && !s.contains('E')) s += QStringLiteral(".0");
    return s;
}

static void writeString(QByteArray &out, const QString &s)
{
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    // Works byte by byte on UTF-8: every byte of a multi-byte character is 0x80 or above and
    // passes through unchanged.
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

static void writeValue(QByteArray &out, const QVariant &v)
{
    // Absent and null values write null before any type is looked at.
    if (isNullish(v)) { out += "null"; return; }
    // An OrderedMap in a QVariant has a user type, so it is tested before the switch on built-in
    // types.
    if (v.userType() == qMetaTypeId<OrderedMap>()) {
        const auto m = v.value<OrderedMap>();
        out += '{';
        bool first = true;
        for (const auto &e : m.entries()) {
            if (!first) out += ',';
            first = false;
            writeString(out, e.first);
            out += ':';
            writeValue(out, e.second);
        }
        out += '}';
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: out += v.toBool() ? "true" : "false"; return;
    case QMetaType::QString: writeString(out, v.toString()); return;
    case QMetaType::QVariantMap: {
        const auto m = v.toMap();
        out += '{';
        bool first = true;
        // A QVariantMap iterates in sorted key order, so its keys come out sorted.
        for (auto it = m.begin(); it != m.end(); ++it) {
            if (!first) out += ',';
            first = false;
            writeString(out, it.key());
            out += ':';
            writeValue(out, it.value());
        }
        out += '}';
        return;
    }
    case QMetaType::QVariantList:
    // A QStringList turns through toList into a list of string variants and is written as a JSON
    // array.
    case QMetaType::QStringList: {
        const auto l = v.toList();
        out += '[';
        for (int i = 0; i < l.size(); ++i) {
            if (i) out += ',';
            writeValue(out, l[i]);
        }
        out += ']';
        return;
    }
    default: break;
    }
    // These come after the switch because several built-in types share each test: an int 3 writes
    // 3, a double 3.0 writes 3.0.
    if (isIntegerVariant(v)) { out += QByteArray::number(v.toLongLong()); return; }
    if (isRealVariant(v)) { out += formatJsonReal(v.toDouble()).toLatin1(); return; }
    // Any other type is written as its string form in quotes.
    writeString(out, v.toString());
}

static void writeValue(QByteArray &out, const QJsonValue &v)
{
    switch (v.type()) {
    // Undefined, as a missing key gives, writes null too.
    case QJsonValue::Null: case QJsonValue::Undefined: out += "null"; return;
    case QJsonValue::Bool: out += v.toBool() ? "true" : "false"; return;
    case QJsonValue::String: writeString(out, v.toString()); return;
    case QJsonValue::Double: {
        // An integer literal stays an integer, as jsonToVariant reads it.
        const QVariant n = v.toVariant();
        if (n.typeId() == QMetaType::LongLong) out += QByteArray::number(n.toLongLong());
        else out += formatJsonReal(v.toDouble()).toLatin1();
        return;
    }
    case QJsonValue::Array: {
        const QJsonArray array = v.toArray();
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i) out += ',';
            writeValue(out, array.at(i));
        }
        out += ']';
        return;
    }
    case QJsonValue::Object: {
        // In key order, as a QVariantMap holds them.
        const QJsonObject object = v.toObject();
        out += '{';
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it != object.constBegin()) out += ',';
            writeString(out, it.key());
            out += ':';
            writeValue(out, it.value());
        }
        out += '}';
        return;
    }
    }
}

// Writes a QJsonValue tree; a QJsonObject's keys come out in its sorted order.
QByteArray writeJson(const QJsonValue &value)
{
    QByteArray out;
    writeValue(out, value);
    return out;
}

QByteArray writeJson(const QVariant &value)
{
    QByteArray out;
    writeValue(out, value);
    return out;
}

QString textOrJson(const QVariant &value)
{
    // Strings come back as they are, unquoted; anything else comes back as compact JSON, for
    // example 5 gives 5 and a list of 1 and "a" gives [1,"a"].
    return isTextVariant(value) ? value.toString() : QString::fromUtf8(writeJson(value));
}

} // namespace dk
