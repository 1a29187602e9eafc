/*
 * Holds one process-wide list of notices tagged with kind and sender. Each sender is watched once,
 * so its notices go when it is destroyed. take removes the matching notices and returns their
 * texts in the order added.
 */
#include "core/utils/operator_notices.h"

namespace dk {

OperatorNotices &OperatorNotices::instance()
{
    static OperatorNotices notices;
    return notices;
}

void OperatorNotices::add(Kind kind, const QStringList &texts, const QObject *from)
{
    if (texts.isEmpty()) return;
    if (kind == Kind::Unsent)
        m_notices.removeIf([from](const Notice &n) { return n.kind == Kind::Unsent && n.from == from; });
    if (from && !m_watched.contains(from)) {
        m_watched.insert(from);
        // The watched set keeps this to one connection per sender, however many notices it adds.
        connect(from, &QObject::destroyed, this, [this, from] {
            m_watched.remove(from);
            m_notices.removeIf([from](const Notice &n) { return n.from == from; });
        });
    }
    for (const QString &text : texts) m_notices.append({kind, text, from});
    emit added();
}

QStringList OperatorNotices::take(Kind kind, const QObject *from)
{
    QStringList texts;
    m_notices.removeIf([&](const Notice &n) {
        // A null from matches every sender; a non-null one matches only its own notices.
        if (n.kind != kind || (from && n.from != from)) return false;
        texts << n.text;
        return true;
    });
    return texts;
}

} // namespace dk
