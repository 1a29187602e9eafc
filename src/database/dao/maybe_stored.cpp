/*
 * Sets, reads and clears the "maybe stored" mark on rows of the table named by the caller; that
 * name is formatted into the SQL while the other values are bound. A MaybeStoredRows loads the
 * marked rows without a server id once, grouped by the identity they were sent with. The caller
 * then takes rows out by identity and adopts server ids for them, or clears the marks of the rows
 * left over. claimedServerIds supplies the server ids already held, so that adoption skips them.
 */
#include "database/dao/maybe_stored.h"

#include "core/utils/time_utils.h"
#include "database/sql.h"

#include <QSqlQuery>

namespace dk {

void mark::beingSent(QSqlDatabase &db, const QString &table, qint64 localId, const QString &identity,
                     const QByteArray &body)
{
    // A row that already has a server id is left unchanged.
    sql::exec(db, QStringLiteral("UPDATE %1 SET maybe_stored = ?, sent_at = ?, sent_body = ? "
                                 "WHERE id = ? AND server_id IS NULL").arg(table),
              {identity, isoNow(), QString::fromUtf8(body), localId});
}

void mark::clear(QSqlDatabase &db, const QString &table, qint64 localId)
{
    sql::exec(db, QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, kCleared), {localId});
}

MaybeStoredRows::MaybeStoredRows(QSqlDatabase &db, const QString &table, std::optional<qint64> club)
    : m_db(db), m_table(table)
{
    QVariantList values;
    // Without a club, the deleted flag is a constant 0, so every Row reads deleted = false.
    QString statement = club ? QStringLiteral("SELECT id, maybe_stored, is_deleted FROM %1 WHERE snooker_club_id = ? AND ")
                             : QStringLiteral("SELECT id, maybe_stored, 0 FROM %1 WHERE ");
    // Ascending id makes each identity's list oldest first: rows 4 and 9 sent as "x" are taken 4,
    // then 9.
    statement += QStringLiteral("server_id IS NULL AND maybe_stored IS NOT NULL ORDER BY id ASC");
    if (club) values << *club;
    QSqlQuery q = sql::exec(db, statement.arg(table), values);
    while (q.next()) m_rows[q.value(1).toString()].append({q.value(0).toLongLong(), q.value(2).toInt() == 1});
}

std::optional<MaybeStoredRows::Row> MaybeStoredRows::take(const QString &identity)
{
    const auto it = m_rows.find(identity);
    if (it == m_rows.end()) return std::nullopt;
    // Empty lists are erased at once, so every key still present holds at least one row.
    const Row row = it->takeFirst();
    if (it->isEmpty()) m_rows.erase(it);
    return row;
}

void MaybeStoredRows::adopt(const Row &row, qint64 serverId)
{
    // is_synced = 0 keeps the row pending.
    sql::exec(m_db, QStringLiteral("UPDATE %1 SET server_id = ?, %2, is_synced = 0 WHERE id = ?").arg(m_table, mark::kCleared),
              {serverId, row.localId});
}

QList<qint64> MaybeStoredRows::remaining() const
{
    QList<qint64> ids;
    // Hash order: ids come grouped by identity, not sorted overall.
    for (const QList<Row> &rows : m_rows)
        for (const Row &r : rows) ids << r.localId;
    return ids;
}

QList<qint64> MaybeStoredRows::forgetRemaining()
{
    const QList<qint64> ids = remaining();
    for (const qint64 id : ids) mark::clear(m_db, m_table, id);
    m_rows.clear();
    return ids;
}

QSet<qint64> claimedServerIds(QSqlDatabase &db, const QString &table, std::optional<qint64> club)
{
    QSet<qint64> ids;
    QString statement = QStringLiteral("SELECT server_id FROM %1 WHERE server_id IS NOT NULL").arg(table);
    QVariantList values;
    if (club) {
        statement += QStringLiteral(" AND snooker_club_id = ?");
        values << *club;
    }
    QSqlQuery q = sql::exec(db, statement, values);
    while (q.next()) ids.insert(q.value(0).toLongLong());
    return ids;
}

} // namespace dk
