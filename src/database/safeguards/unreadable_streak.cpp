/*
 * Counts, for each item fingerprint, how many pulls in a row the item came back unreadable.
 * afterPull rebuilds the whole count table from the current pull, so a fingerprint missing from
 * one pull starts again at zero. holdingBack keeps the items still under kPullsInARow. notVanished
 * then adds their server ids to the listed ids.
 */
#include "database/safeguards/unreadable_streak.h"

#include "core/utils/log.h"

namespace dk {

QList<UnreadableItem> UnreadableStreak::afterPull(const QList<UnreadableItem> &items)
{
    QHash<QByteArray, int> pulls;
    for (const UnreadableItem &item : items) {
        // An item sent twice in one pull still counts once for that pull.
        if (pulls.contains(item.fingerprint)) continue; // one count per pull
        // The last count is read, or 0 if the fingerprint was not seen last time. Seen on pulls 1,
        // 2 and 3, the count reaches 3 and the line is logged once. On pull 4 the count is 4, so
        // nothing is logged again.
        const int inARow = m_pulls.value(item.fingerprint) + 1;
        pulls.insert(item.fingerprint, inARow);
        if (inARow == kPullsInARow)
            logLine(QStringLiteral("[SYNC] %1 from the server: %2 could not be read on %3 pulls in a row; "
                                   "settled without it")
                        .arg(m_kindName, item.name())
                        .arg(kPullsInARow));
    }
    // The table is replaced, not merged, so fingerprints absent from this pull are forgotten.
    m_pulls = std::move(pulls);
    return holdingBack(items);
}

QList<UnreadableItem> UnreadableStreak::holdingBack(const QList<UnreadableItem> &items) const
{
    QList<UnreadableItem> holding;
    for (const UnreadableItem &item : items)
        if (m_pulls.value(item.fingerprint) < kPullsInARow) holding << item;
    return holding;
}

std::optional<QSet<qint64>> UnreadableStreak::notVanished(QSet<qint64> listed, const QList<UnreadableItem> &holding)
{
    for (const UnreadableItem &item : holding) {
        // An item without a server id could be any row, so no removal set is answered.
        if (!item.serverId) return std::nullopt;
        listed.insert(*item.serverId);
    }
    return listed;
}

} // namespace dk
