#include "core/network/json_list.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace dk {

namespace {

const QByteArrayView kListKey("data");

// Finds where the values of a JSON text begin and end. Only strings and brackets are
// followed: whatever lies between is checked when the value is parsed.
class Scanner
{
public:
    explicit Scanner(const QByteArray &text) : s(text.constData()), n(text.size()) {}

    qsizetype space(qsizetype i) const
    {
        while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
        return i;
    }
    bool at(qsizetype i, char c) const { return i < n && s[i] == c; }
    // From an opening quote: just after its closing quote, or -1.
    qsizetype afterString(qsizetype i) const
    {
        for (++i; i < n; ++i) {
            if (s[i] == '\\') ++i;
            else if (s[i] == '"') return i + 1;
        }
        return -1;
    }
    // From the first character of a value: just after it, or -1.
    qsizetype afterValue(qsizetype i) const
    {
        int depth = 0;
        for (; i < n; ++i) {
            const char c = s[i];
            if (c == '"') {
                i = afterString(i);
                if (i < 0) return -1;
                if (depth == 0) return i;
                --i;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0) return i;
                if (--depth == 0) return i + 1;
            } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
                return i;
            }
        }
        return depth == 0 ? n : -1;
    }
    QByteArrayView view(qsizetype begin, qsizetype end) const { return QByteArrayView(s + begin, end - begin); }
    qsizetype size() const { return n; }

private:
    const char *s;
    qsizetype n;
};

} // namespace

JsonList::JsonList(const QJsonObject &reply) : m_frame(reply)
{
    const QJsonValue data = reply.value(QLatin1StringView(kListKey));
    m_isList = data.isArray();
    if (m_isList) m_parsed = data.toArray();
}

std::optional<JsonList> JsonList::split(const QByteArray &body)
{
    const Scanner scan(body);
    qsizetype i = scan.space(0);
    if (!scan.at(i, '{')) return std::nullopt;
    i = scan.space(i + 1);
    qsizetype open = -1, close = -1;
    // The members of the object: a plain name, ":", a value, then "," or the end. (What is
    // wrong outside the list is found when the frame is parsed.)
    while (!scan.at(i, '}')) {
        if (!scan.at(i, '"')) return std::nullopt;
        const qsizetype nameEnd = scan.afterString(i);
        if (nameEnd < 0) return std::nullopt;
        const QByteArrayView name = scan.view(i + 1, nameEnd - 1);
        if (name.contains('\\')) return std::nullopt;
        i = scan.space(nameEnd);
        if (!scan.at(i, ':')) return std::nullopt;
        i = scan.space(i + 1);
        const qsizetype valueEnd = scan.afterValue(i);
        if (valueEnd <= i) return std::nullopt;
        if (name == kListKey) {
            if (open >= 0 || !scan.at(i, '[')) return std::nullopt;
            open = i;
            close = valueEnd - 1;
        }
        i = scan.space(valueEnd);
        if (scan.at(i, ',')) i = scan.space(i + 1);
        else if (!scan.at(i, '}')) return std::nullopt;
    }
    if (open < 0 || scan.space(i + 1) != scan.size()) return std::nullopt;

    JsonList list;
    list.m_isList = true;
    // The items: values separated by ",", none after the last.
    qsizetype at = scan.space(open + 1);
    while (at < close) {
        const qsizetype end = scan.afterValue(at);
        if (end <= at || end > close) return std::nullopt;
        list.m_items.append({at, end - at});
        at = scan.space(end);
        if (at == close) break;
        if (!scan.at(at, ',')) return std::nullopt;
        at = scan.space(at + 1);
        if (at == close) return std::nullopt;
    }
    // The frame, its list emptied, must read as an object.
    QJsonParseError error{};
    const QByteArray frame = body.left(open + 1) + body.mid(close);
    const QJsonDocument doc = QJsonDocument::fromJson(frame, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    list.m_frame = doc.object();
    list.m_text = body;
    return list;
}

std::optional<QJsonValue> JsonList::at(qsizetype i, QString *problem) const
{
    if (m_parsed) return m_parsed->at(i);
    const Span item = m_items.at(i);
    const char first = m_text.at(item.begin);
    const bool container = first == '{' || first == '[';
    // An object or a list is parsed in place; any other value inside a list of its own.
    const QByteArray text = container ? QByteArray::fromRawData(m_text.constData() + item.begin, item.size)
                                      : '[' + m_text.mid(item.begin, item.size) + ']';
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        if (problem) *problem = error.errorString();
        return std::nullopt;
    }
    if (doc.isObject()) return doc.object();
    const QJsonArray array = doc.array();
    if (container) return array;
    return array.at(0);
}

} // namespace dk
