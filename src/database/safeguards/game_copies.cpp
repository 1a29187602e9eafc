/*
 * Removes stored rows that duplicate a game, for clubs whose back-end makes a new record per push.
 * dropTwinsOf deletes extra rows with nothing waiting that hold the same record. CopiesOfGames,
 * built once per merge, groups the club's stored games by table, start and game type. It drops
 * twins and earlier copies, then answers heldCopyOf for each listed record; took updates that
 * answer after a game takes a listed id. Each dropped copy's record is passed to
 * replaced_games::keep.
 */
#include "database/safeguards/game_copies.h"

#include "core/utils/log.h"
#include "database/safeguards/replaced_games.h"
#include "database/sql.h"

#include <QSqlQuery>
#include <algorithm>

namespace dk {

namespace {

// Whether nothing is waiting on the stored game here: no change, push or payment to go.
const QString kSettledGame = QStringLiteral("is_synced = 1 AND maybe_stored IS NULL AND "
                                            "id NOT IN (SELECT game_id FROM payments_here)");

} // namespace

int game_copies::dropTwinsOf(QSqlDatabase &db, qint64 keeper, qint64 serverId)
{
    int dropped = 0;
    // The club is read from the keeper's own row. Only rows with nothing waiting match, so a
    // pending twin is never deleted.
    const QString twins = QStringLiteral("SELECT id FROM games WHERE server_id = ? AND id <> ? AND "
                                         "snooker_club_id = (SELECT snooker_club_id FROM games WHERE id = ?) AND ")
                          + kSettledGame;
    for (const QVariantMap &twin : sql::select(db, twins, {serverId, keeper, keeper})) {
        const qint64 id = twin.value(QStringLiteral("id")).toLongLong();
        sql::exec(db, QStringLiteral("DELETE FROM games WHERE id = ?"), {id});
        ++dropped;
        logLine(QStringLiteral("[SYNC] Game %1 holds record %2, as game %3 does: it goes here").arg(id).arg(serverId).arg(keeper));
    }
    return dropped;
}

CopiesOfGames::CopiesOfGames(QSqlDatabase &db, qint64 club, const QList<GameModel> &listed) : m_club(club)
{
    // On other back-ends nothing is read: m_held stays empty, so heldCopyOf answers none for every
    // listed game.
    if (!replaced_games::makesRecordPerPush(db, club)) return;
    // m_listed must be filled before dropEarlierCopies runs below, because it checks the kept
    // record against it.
    for (const GameModel &g : listed)
        if (g.serverId) m_listed.insert(*g.serverId);
    QHash<QString, QList<Stored>> stored = readStored(db, club);
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        dropEarlierCopies(db, *it);
        for (const Stored &c : std::as_const(*it)) m_held[it.key()].append(c.held);
    }
}

QHash<QString, QList<CopiesOfGames::Stored>> CopiesOfGames::readStored(QSqlDatabase &db, qint64 club)
{
    QHash<qint64, QList<Row>> byRecord;
    // The settled condition comes back as column 5. ORDER BY id puts each record's lowest local id
    // first.
    QSqlQuery q = sql::exec(db, QStringLiteral("SELECT id, server_id, table_id, start_time, game_type, %1 FROM games "
                                               "WHERE server_id IS NOT NULL AND snooker_club_id = ? ORDER BY id")
                                    .arg(kSettledGame),
                            {club});
    while (q.next())
        byRecord[q.value(1).toLongLong()].append({{{q.value(0).toLongLong(), q.value(1).toLongLong()}, q.value(5).toBool()},
                                                  keyOf(q.value(2).toLongLong(), q.value(3).toString(), q.value(4).toString())});
    QHash<QString, QList<Stored>> stored;
    for (const QList<Row> &holders : std::as_const(byRecord)) {
        // Rows holding one record are one game stored twice: one with something waiting on
        // it stays (else the first), the others with nothing waiting go; the record stays.
        auto keeper = std::find_if(holders.cbegin(), holders.cend(), [](const Row &r) { return !r.stored.settled; });
        // Example: rows 4 (settled) and 7 (pending) both hold record 50. Row 7 is kept and row 4
        // is deleted. With all rows settled, the first (row 4) is kept.
        if (keeper == holders.cend()) keeper = holders.cbegin();
        if (holders.size() > 1) m_dropped += game_copies::dropTwinsOf(db, keeper->stored.held.localId, keeper->stored.held.serverId);
        for (const Row &r : holders)
            if (&r == &*keeper || !r.stored.settled) stored[r.key].append(r.stored);
    }
    return stored;
}

void CopiesOfGames::dropEarlierCopies(QSqlDatabase &db, QList<Stored> &copies)
{
    const auto later = std::max_element(copies.cbegin(), copies.cend(), [](const Stored &x, const Stored &y) {
        return x.held.serverId < y.held.serverId;
    });
    // copies is never empty, since each key's list was created by an append. The copy with the
    // highest server id is taken as the game.
    const Held kept = later->held;
    copies.removeIf([&](const Stored &c) {
        // (Rows holding the kept record itself are no copies of it: its record stays.)
        if (c.held.serverId == kept.serverId || !c.settled || !m_listed.contains(kept.serverId)) return false;
        sql::exec(db, QStringLiteral("DELETE FROM games WHERE id = ?"), {c.held.localId});
        // Marks the dropped copy's record replaced, so merges skip it instead of inserting it
        // again.
        replaced_games::keep(db, c.held.serverId, m_club);
        ++m_dropped;
        logLine(QStringLiteral("[SYNC] Game %1 (record %2) is an earlier copy of game %3 (record %4) from "
                               "another counter: it goes here, record %2 is replaced")
                    .arg(c.held.localId)
                    .arg(c.held.serverId)
                    .arg(kept.localId)
                    .arg(kept.serverId));
        return true;
    });
}

std::optional<CopiesOfGames::Held> CopiesOfGames::heldCopyOf(const GameModel &listed) const
{
    // No start time means no key can be built.
    if (m_held.isEmpty() || !listed.startTime) return std::nullopt;
    const auto it = m_held.constFind(keyOf(listed));
    // Two or more stored games under one key are ambiguous, so none is chosen.
    if (it == m_held.cend() || it->size() != 1) return std::nullopt;
    return it->first();
}

void CopiesOfGames::took(const GameModel &listed)
{
    auto it = m_held.find(keyOf(listed));
    // Like heldCopyOf, this only updates a key held by exactly one game, and later lookups see the
    // new id. It dereferences listed.serverId, which must therefore be set.
    if (it != m_held.end() && it->size() == 1) it->first().serverId = *listed.serverId;
}

QString CopiesOfGames::keyOf(qint64 tableId, const QString &startTime, const QString &gameType)
{
    // The 0x1f separator between fields keeps table 1 with a start beginning "1" apart from table
    // 11.
    return QString::number(tableId) + QChar(0x1f) + startTime + QChar(0x1f) + gameType;
}

} // namespace dk
