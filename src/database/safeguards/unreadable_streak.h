#pragma once
// The items of one kind's list that the back-end keeps sending unreadable. An unreadable item
// holds back only the rows it could be (a creation whose outcome is unknown, a row that
// vanished from the list); one that comes back unreadable on three pulls in a row is taken
// to be none of them from then on, with a console line naming it, so that it never holds
// anything back for ever.
#include "core/models/server_item.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace dk {

class UnreadableStreak
{
public:
    static constexpr int kPullsInARow = 3;

    explicit UnreadableStreak(QString kindName) : m_kindName(std::move(kindName)) {}

    // After a pull of the whole list: counts its unreadable items and answers those that
    // still hold back what they could be.
    QList<UnreadableItem> afterPull(const QList<UnreadableItem> &items);
    // Another read of the list (not counted): the items that still hold back.
    QList<UnreadableItem> holdingBack(const QList<UnreadableItem> &items) const;

    // Which rows vanished from a list may be removed, given the items still holding back:
    // the ids listed and those of the unreadable items; nothing (no removal) when one of
    // them has no readable id, since it could be any row.
    static std::optional<QSet<qint64>> notVanished(QSet<qint64> listed, const QList<UnreadableItem> &holding);

private:
    QString m_kindName;
    QHash<QByteArray, int> m_pulls; // an item as it came -> pulls in a row it came unreadable
};

} // namespace dk
