/*
 * Records which creations may already be on the back-end and settles them against its list, all on
 * the database worker. Identity texts describe each kind's record before it has a server id, and
 * mark::beingSent and mark::clear write and empty the three mark columns. MaybeStoredRows loads
 * one table's marked rows once, then adopts a server id for a row, forgets a row's mark, or clears
 * the marks of rows no unreadable item could be, removing each handled row from its list. Sent and
 * listed bodies are compared key by key through fieldsDiffering and sameValue.
 */
#include "database/safeguards/creation_marks.h"

#include "core/network/server_clock.h"
#include "core/utils/log.h"
#include "core/utils/time_utils.h"
#include "database/sql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace dk {

namespace {

bool sameValue(const QJsonValue &a, const QJsonValue &b)
{
    // Numbers within 1e-9 count as equal, so a cost sent as 12 and listed as 12.0 matches; mixed
    // kinds, such as a number against a string, fall to plain equality below and differ.
    if (a.isDouble() && b.isDouble()) return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x.at(i), y.at(i))) return false;
        return true;
    }
    // Nested objects recurse, and they match only when no key differs.
    if (a.isObject() && b.isObject()) return fieldsDiffering(a.toObject(), b.toObject()) == 0;
    return a == b;
}

// Fields joined by a separator that none of them is expected to hold.
QString joined(std::initializer_list<QString> parts) { return QStringList(parts).join(QChar(0x1f)); }

// A text that reads back as the same number.
QString numberText(double v) { return QString::number(v, 'g', 17); }

} // namespace

QString identityOf(const TableModel &t) { return t.tableName; }

QString identityOf(const PriceListModel &p) { return p.gameType; }

QString identityOf(const ExpenseModel &e) { return joined({e.name, e.date, numberText(e.cost)}); }

// The "number" or "name" prefix keeps a member sent with number "7" apart from one sent without a
// number whose name is "7".
QString identityOf(const MemberModel &m)
{
    // A creation sends the number only when there is one.
    if (m.number && !m.number->isEmpty()) return joined({QStringLiteral("number"), *m.number});
    return joined({QStringLiteral("name"), m.name});
}

QString identityOf(const ProductModel &p) { return p.name; }

QString gameIdentity(qint64 wireTableId, const std::optional<QString> &startTime)
{
    return joined({QString::number(wireTableId), startTime.value_or(QString())});
}

void mark::beingSent(QSqlDatabase &db, const QString &table, qint64 localId, const QString &identity,
                     const QByteArray &body)
{
    // The server_id IS NULL condition leaves a row that already holds its server id unmarked.
    // sent_at takes ServerClock's stamp so that it can be set against the back-end's created_at.
    sql::exec(db, QStringLiteral("UPDATE %1 SET maybe_stored = ?, sent_at = ?, sent_body = ? "
                                 "WHERE id = ? AND server_id IS NULL").arg(table),
              {identity, ServerClock::instance().stamp(), QString::fromUtf8(body), localId});
}

void mark::clear(QSqlDatabase &db, const QString &table, qint64 localId)
{
    sql::exec(db, QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, kCleared), {localId});
}

int fieldsDiffering(const QJsonObject &a, const QJsonObject &b)
{
    int differing = 0;
    // A key missing from b reads as an undefined value and so always counts here. Example: a =
    // {name: "x", cost: 5}, b = {name: "y", cost: 5.0, note: ""} gives 1 here (name) plus 1 below
    // (note), so 2.
    for (auto it = a.begin(); it != a.end(); ++it)
        if (!sameValue(it.value(), b.value(it.key()))) ++differing;
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key())) ++differing;
    return differing;
}

QJsonObject bodyObject(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

MaybeStoredRows::MaybeStoredRows(QSqlDatabase &db, const QString &table, std::optional<qint64> club)
    : m_db(db), m_table(table)
{
    QVariantList values;
    // Games have no deletion flag.
    const QString deleted = table == QLatin1String("games") ? QStringLiteral("0") : QStringLiteral("is_deleted");
    // %1 is the table and %2 the deletion column; both are filled by the arg call when the query
    // runs.
    QString statement = QStringLiteral("SELECT id, maybe_stored, sent_at, sent_body, %2 FROM %1 WHERE ");
    if (club) {
        statement += QStringLiteral("snooker_club_id = ? AND ");
        values << *club;
    }
    statement += QStringLiteral("server_id IS NULL AND maybe_stored IS NOT NULL ORDER BY id ASC");
    QSqlQuery q = sql::exec(db, statement.arg(table, deleted), values);
    while (q.next()) {
        Row row;
        row.localId = q.value(0).toLongLong();
        row.sent.identity = q.value(1).toString();
        // A null sent_at leaves the window empty, and sentWhileCreated then rejects every record
        // for this row.
        if (!q.value(2).isNull()) row.sent.window = SendWindow::of(q.value(2).toString());
        row.sent.body = bodyObject(q.value(3).toString().toUtf8());
        row.deleted = q.value(4).toInt() == 1;
        m_rows.append(std::move(row));
    }
}

bool MaybeStoredRows::sentWhileCreated(const Row &row, const QDateTime &created)
{
    // Without a send time nothing shows the record was made by this request.
    return row.sent.window && row.sent.window->holds(created);
}

bool MaybeStoredRows::holds(SentMatch match, const QDateTime &created, const std::optional<QString> &updatedAt)
{
    switch (match) {
    case SentMatch::Holds: return true;
    case SentMatch::Differs: return false;
    case SentMatch::HoldsIfEdited: break;
    }
    // An edit explains a difference only when updated_at parses and is later than created_at; a
    // record never touched since its creation must hold exactly what was sent.
    const std::optional<QDateTime> updated = updatedAt ? parseStoredTime(*updatedAt) : std::nullopt;
    return updated && *updated > created;
}

void MaybeStoredRows::drop(qint64 localId)
{
    m_rows.removeIf([localId](const Row &r) { return r.localId == localId; });
}

void MaybeStoredRows::adopt(const Row &row, qint64 serverId)
{
    // is_synced is set to 0 so that the row, now holding the server id, sends what it holds as an
    // update.
    sql::exec(m_db, QStringLiteral("UPDATE %1 SET server_id = ?, %2, is_synced = 0 WHERE id = ?").arg(m_table, mark::kCleared),
              {serverId, row.localId});
    drop(row.localId);
}

void MaybeStoredRows::forget(qint64 localId)
{
    mark::clear(m_db, m_table, localId);
    drop(localId);
}

QList<qint64> MaybeStoredRows::remaining() const
{
    QList<qint64> ids;
    for (const Row &r : m_rows) ids << r.localId;
    return ids;
}

bool MaybeStoredRows::couldBe(const UnreadableItem &item, const Row &row, const QSet<qint64> &claimed)
{
    // An item whose id a row already holds is that row's record, not this creation. A readable
    // created_at outside the send window rules it out as well.
    if (item.serverId && claimed.contains(*item.serverId)) return false;
    if (item.createdAt && !sentWhileCreated(row, *item.createdAt)) return false;
    // A game's identity is never edited: one of another table or start is another game.
    return !item.tableId || !item.startTime || gameIdentity(*item.tableId, item.startTime) == row.sent.identity;
}

QList<MaybeStoredRows::Row> MaybeStoredRows::forgetRemaining(const QList<UnreadableItem> &unreadable,
                                                             const QSet<qint64> &claimed)
{
    QList<Row> forgotten;
    for (const Row &r : std::as_const(m_rows)) {
        const bool couldBeIt = std::any_of(unreadable.begin(), unreadable.end(),
                                           [&](const UnreadableItem &item) { return couldBe(item, r, claimed); });
        if (couldBeIt) continue;
        mark::clear(m_db, m_table, r.localId);
        forgotten << r;
    }
    // Rows are dropped only after the loop, because dropping inside it would change m_rows while
    // it is being iterated.
    for (const Row &r : std::as_const(forgotten)) drop(r.localId);
    return forgotten;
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

void LostCreations::logSentAsOwn(const QList<qint64> &ambiguous, const QList<qint64> &notFound) const
{
    // Each row gets its own line, ambiguous rows first and rows with no match after.
    for (const qint64 localId : ambiguous)
        logLine(QStringLiteral("[SYNC] %1: more than one %2 on the server could be its lost %3; %4 as its own")
                    .arg(m_words.row.arg(localId), m_words.listed, m_words.lost, m_words.sentAgain));
    for (const qint64 localId : notFound)
        logLine(QStringLiteral("[SYNC] %1: no %2 on the server can be shown to be its lost %3; %4 as its own")
                    .arg(m_words.row.arg(localId), m_words.listed, m_words.lost, m_words.sentAgain));
}

} // namespace dk
