#pragma once
// The list of a reply ("data"), read one item at a time. A parsed JSON document takes
// several times the memory of its text, so a long list is kept as the text it came in and
// where each of its items lies; each item is parsed when it is read, and let go after.
//
// Only the reply's frame (the object around the list) is parsed at once. A reply written in
// any but the plain way (the list's key escaped or given twice, the list not a list) is
// parsed whole instead, as any other reply. The text and the parsed items read the same.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace dk {

class JsonList
{
public:
    JsonList() = default;
    // The list of a reply already parsed (none when its "data" is not a list).
    explicit JsonList(const QJsonObject &reply);

    // The list of a reply's text, without parsing its items: nothing when the text is not
    // a plainly written object with a list under "data" (then it is to be parsed whole).
    static std::optional<JsonList> split(const QByteArray &body);

    // The reply without its list: the frame of a text split, or the parsed reply.
    const QJsonObject &frame() const { return m_frame; }
    // Whether the reply's "data" is a list.
    bool isList() const { return m_isList; }
    qsizetype size() const { return m_isList ? (m_parsed ? m_parsed->size() : m_items.size()) : 0; }
    // Item i, parsed (safe on any thread); nothing when its text is not JSON, and then
    // `problem` says what is wrong with it.
    std::optional<QJsonValue> at(qsizetype i, QString *problem = nullptr) const;

private:
    struct Span
    {
        qsizetype begin = 0;
        qsizetype size = 0;
    };

    QJsonObject m_frame;
    bool m_isList = false;
    std::optional<QJsonArray> m_parsed; // a reply parsed whole
    QByteArray m_text;                  // a reply split: its text and its items' places
    QList<Span> m_items;
};

} // namespace dk
