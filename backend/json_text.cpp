/*
 * Turns reply values into compact JSON by appending straight to one byte buffer. appendJson
 * dispatches on the variant's type, recursing for lists and objects. appendObject writes keys
 * through appendString and values back through appendJson. Text is escaped byte by byte over its
 * UTF-8 form, copying unescaped runs in one piece.
 */
#include "json_text.h"

#include "core/utils/json_value.h"
#include "core/utils/ordered_map.h"

namespace dk::backend {

namespace {

void appendString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray bytes = text.toUtf8();
    out += '"';
    // Bytes from run up to the current index still need copying. Only bytes that need an escape
    // break the run and flush it.
    qsizetype run = 0;   // start of the bytes not yet copied
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto u = static_cast<unsigned char>(bytes[i]);
        // UTF-8 bytes at or above 0x80 are not control characters, so they pass through unchanged
        // and non-ASCII text stays as raw UTF-8.
        if (u >= 0x20 && u != '"' && u != '\\') continue;
        out.append(bytes.constData() + run, i - run);
        run = i + 1;
        out += '\\';
        switch (u) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\n': out += 'n'; break;
        case '\r': out += 'r'; break;
        case '\t': out += 't'; break;
        case '\b': out += 'b'; break;
        case '\f': out += 'f'; break;
        default: out += "u00"; out += hex[u >> 4]; out += hex[u & 0xf]; break;
        }
    }
    out.append(bytes.constData() + run, bytes.size() - run);
    out += '"';
}

template <typename Entries>
void appendObject(QByteArray &out, const Entries &entries)
{
    out += '{';
    bool first = true;
    for (const auto &[key, value] : entries) {
        if (!first) out += ',';
        first = false;
        appendString(out, key);
        out += ':';
        appendJson(out, value);
    }
    out += '}';
}

} // namespace

void appendJson(QByteArray &out, const QVariant &value)
{
    // Null-like values are tested first, so they never reach the type switch.
    if (isNullish(value)) { out += "null"; return; }
    // OrderedMap is a custom meta type, so it is matched by userType before the switch. Its
    // entries come out in insertion order.
    if (value.userType() == qMetaTypeId<OrderedMap>()) {
        appendObject(out, static_cast<const OrderedMap *>(value.constData())->entries());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: out += value.toBool() ? "true" : "false"; return;
    case QMetaType::QString: appendString(out, value.toString()); return;
    // A QVariantMap comes out in QMap order, which is ascending by key, not in insertion order.
    case QMetaType::QVariantMap: appendObject(out, value.toMap().asKeyValueRange()); return;
    case QMetaType::QVariantList: {
        out += '[';
        bool first = true;
        for (const QVariant &v : value.toList()) {
            if (!first) out += ',';
            first = false;
            appendJson(out, v);
        }
        out += ']';
        return;
    }
    default: break;
    }
    // Integer-like values are written through toLongLong and real ones through formatJsonReal.
    // Anything else falls back to its string form in quotes.
    if (isIntegerVariant(value)) out += QByteArray::number(value.toLongLong());
    else if (isRealVariant(value)) out += formatJsonReal(value.toDouble()).toLatin1();
    else appendString(out, value.toString());
}

QByteArray jsonText(const QVariant &value)
{
    QByteArray out;
    appendJson(out, value);
    return out;
}

} // namespace dk::backend
