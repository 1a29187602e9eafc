#pragma once
// On the database worker: the rows whose creation was sent with an unknown outcome (a reply
// lost, a time-out, a kill while it was out) and so are "maybe stored" on the back-end, and
// their adoption of the record the back-end lists for them. Shared by the game store and the
// record stores.
//
// The mark is written in its own committed write before a creation leaves and cleared once
// its outcome is known (an id, a refusal), so a row that still has it after a restart may be
// on the back-end. It keeps the identity the creation was sent with (maybe_stored), when it
// was sent (sent_at, local ISO-8601 time) and the body it sent (sent_body, JSON text).
#include "database/sql.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace dk {

namespace mark {

// The SET clause that clears the mark and what it keeps.
inline const QString kCleared = QStringLiteral("maybe_stored = NULL, sent_at = NULL, sent_body = NULL");

// Marks the row of `table` (while it has no server id) as being sent now with `identity` and
// `body`.
void beingSent(QSqlDatabase &db, const QString &table, qint64 localId, const QString &identity,
               const QByteArray &body);
// The creation was answered (refused): the row is not on the back-end.
void clear(QSqlDatabase &db, const QString &table, qint64 localId);

} // namespace mark

class MaybeStoredRows
{
public:
    struct Row {
        qint64 localId = 0;
        bool deleted = false;
    };

    // The rows of `table` without server id that carry a mark, by the identity they were
    // sent with, lowest local id first: only `club`'s rows when given (the record kinds),
    // else every row (games, which have no deletion flag). Cheap when there are none.
    MaybeStoredRows(QSqlDatabase &db, const QString &table, std::optional<qint64> club);

    bool isEmpty() const { return m_rows.isEmpty(); }
    // The first row sent with this identity, taken out.
    std::optional<Row> take(const QString &identity);
    // The row takes the server id of the record it turned out to be and loses its mark; it
    // stays pending, so that what it holds goes out as an update.
    void adopt(const Row &row, qint64 serverId);
    // Each record of `listed` (with its server id) that no row claims and whose identity is
    // that of a marked row is adopted by it. Answers the local ids that adopted.
    template <typename M, typename IdentityOf>
    QList<qint64> adoptListed(const QList<M> &listed, QSet<qint64> claimed, IdentityOf identityOf);
    // The rows not taken: after a list that was read whole, they were not stored, and lose
    // their marks. Answers their local ids.
    QList<qint64> forgetRemaining();
    QList<qint64> remaining() const;

private:
    QSqlDatabase &m_db;
    QString m_table;
    QHash<QString, QList<Row>> m_rows;
};

// The server ids some row of `table` holds (only `club`'s rows when given).
QSet<qint64> claimedServerIds(QSqlDatabase &db, const QString &table, std::optional<qint64> club);

// What matching the back-end's list against the "maybe stored" creations did.
struct AdoptResult
{
    QList<qint64> adopted;      // local ids that took a listed record's server id
    QList<qint64> unknown;      // local ids still "maybe stored" (the list was not all readable)
};

// In one transaction: the marked rows of `table` (of `club` when given) adopt the records of
// `listed` as adoptListed does. When `complete` (every item of the list was read), the rows
// left unmatched were not stored and lose their mark; otherwise they stay marked (unknown).
template <typename M, typename IdentityOf>
AdoptResult adoptListedIn(QSqlDatabase &db, const QString &table, std::optional<qint64> club,
                          const QList<M> &listed, bool complete, IdentityOf identityOf)
{
    return sql::transaction(db, [&] {
        AdoptResult result;
        MaybeStoredRows maybeStored(db, table, club);
        if (maybeStored.isEmpty()) return result;
        result.adopted = maybeStored.adoptListed(listed, claimedServerIds(db, table, club), identityOf);
        if (complete) maybeStored.forgetRemaining();
        else result.unknown = maybeStored.remaining();
        return result;
    });
}

template <typename M, typename IdentityOf>
QList<qint64> MaybeStoredRows::adoptListed(const QList<M> &listed, QSet<qint64> claimed, IdentityOf identityOf)
{
    QList<qint64> adopted;
    for (const M &record : listed) {
        if (m_rows.isEmpty()) break;
        if (!record.serverId || claimed.contains(*record.serverId)) continue;
        const std::optional<Row> row = take(identityOf(record));
        if (!row) continue;
        adopt(*row, *record.serverId);
        claimed.insert(*record.serverId);
        adopted << row->localId;
    }
    return adopted;
}

} // namespace dk
