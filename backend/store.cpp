#include "store.h"

#include "core/utils/json_value.h"
#include "core/utils/ordered_map.h"
#include "database/db_error.h"
#include "database/sql.h"
#include "json_text.h"
#include "stand_in_clock.h"

#include <QAtomicInt>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>

namespace dk::backend {

namespace {

// Numbers each Store's connection name: Qt keeps named connections process-wide, and adding one
// under a name already in use replaces the earlier one. The atomic add keeps names apart across
// threads.
QAtomicInt s_connections;

// IF NOT EXISTS lets a reopened file keep its rows. The unique index on lower(email) refuses two
// clubs whose e-mails differ only in case.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS clubs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " email TEXT NOT NULL, password_hash TEXT NOT NULL,"
    " username TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '',"
    " club_name TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '',"
    " logo TEXT NOT NULL DEFAULT '', pin_hash TEXT NOT NULL DEFAULT '',"
    " role TEXT NOT NULL DEFAULT 'user', status TEXT NOT NULL DEFAULT 'active',"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS clubs_email ON clubs (lower(email))",
    "CREATE TABLE IF NOT EXISTS tokens ("
    " digest TEXT PRIMARY KEY, club_id INTEGER NOT NULL, created_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS records ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " club_id INTEGER NOT NULL, kind TEXT NOT NULL, table_id INTEGER NOT NULL DEFAULT 0,"
    " data TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS records_club_kind ON records (club_id, kind, table_id)",
};

// The text columns of clubs and the ClubRow members they fill (created_at last).
const std::pair<const char *, QString ClubRow::*> kClubTexts[] = {
    {"email", &ClubRow::email}, {"password_hash", &ClubRow::passwordHash},
    {"username", &ClubRow::username}, {"phone", &ClubRow::phone}, {"club_name", &ClubRow::clubName},
    {"address", &ClubRow::address}, {"logo", &ClubRow::logo}, {"pin_hash", &ClubRow::pinHash},
    {"role", &ClubRow::role}, {"status", &ClubRow::status}, {"updated_at", &ClubRow::updatedAt},
    {"created_at", &ClubRow::createdAt},
};

ClubRow clubFromRow(const QVariantMap &r)
{
    ClubRow c;
    c.id = r.value("id").toLongLong();
    for (const auto &[column, member] : kClubTexts) c.*member = r.value(QLatin1String(column)).toString();
    return c;
}

// Every text column but created_at (set once, on insert). Empty texts are stored as ''
// (the columns are NOT NULL), never as NULL.
OrderedMap clubColumns(const ClubRow &c, bool withCreatedAt = false)
{
    OrderedMap columns;
    for (const auto &[column, member] : kClubTexts) {
        if (!withCreatedAt && qstrcmp(column, "created_at") == 0) continue;
        const QString &value = c.*member;
        // Only a null QString needs swapping: it would bind as SQL NULL, while an empty but
        // non-null one already binds as ''.
        columns.insert(QLatin1String(column), value.isNull() ? QStringLiteral("") : value);
    }
    return columns;
}

StoredRecord recordFromQuery(const QSqlQuery &q)
{
    StoredRecord r;
    r.id = q.value(0).toLongLong();
    r.tableId = q.value(1).toLongLong();
    // Columns are read by position, matching the order of the SELECT lists in record and records.
    // Data that is not a JSON object becomes an empty map.
    const QJsonDocument doc = QJsonDocument::fromJson(q.value(2).toByteArray());
    r.data = jsonObjectToMap(doc.object());
    r.createdAt = q.value(3).toString();
    r.updatedAt = q.value(4).toString();
    return r;
}

} // namespace

Store::Store(const QString &filePath)
    : m_connection(QStringLiteral("dk_stand_in_%1").arg(s_connections.fetchAndAddRelaxed(1)))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(filePath);
    if (!m_db.open())
        throw DbError(QStringLiteral("cannot open %1: %2").arg(filePath, m_db.lastError().text()));
    // A stand-in: write-ahead log without a sync per commit keeps thousands of pushes fast
    // and the file consistent after a crash.
    sql::exec(m_db, QStringLiteral("PRAGMA journal_mode=WAL"));
    sql::exec(m_db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    for (const char *statement : kSchema) sql::exec(m_db, QString::fromLatin1(statement));
}

Store::~Store()
{
    m_db.close();
    // The handle is emptied first, since removeDatabase expects no QSqlDatabase of that name still
    // in use; closing alone does not release it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

void Store::begin()
{
    // Only the outermost begin opens SQLite's transaction, and IMMEDIATE takes the write lock at
    // once. Nested calls only move the depth, e.g. 0→1→2→1→0 with one BEGIN and one COMMIT.
    if (m_depth++ == 0) sql::exec(m_db, QStringLiteral("BEGIN IMMEDIATE"));
}

void Store::commit()
{
    if (--m_depth == 0) sql::exec(m_db, QStringLiteral("COMMIT"));
}

void Store::rollback()
{
    // An inner rollback only lowers the depth, and the ROLLBACK is sent when the depth returns to
    // 0. Its result goes unchecked, so the exception being rethrown is the one callers see.
    if (--m_depth == 0) QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

std::optional<ClubRow> Store::clubById(qint64 id)
{
    const auto rows = sql::select(m_db, QStringLiteral("SELECT * FROM clubs WHERE id = ?"), {id});
    if (rows.isEmpty()) return std::nullopt;
    return clubFromRow(rows.first());
}

std::optional<ClubRow> Store::clubByEmail(const QString &email)
{
    const auto rows = sql::select(m_db, QStringLiteral("SELECT * FROM clubs WHERE lower(email) = lower(?)"),
                                  {email.trimmed()});
    if (rows.isEmpty()) return std::nullopt;
    return clubFromRow(rows.first());
}

qint64 Store::insertClub(const ClubRow &club)
{
    return sql::insert(m_db, QStringLiteral("clubs"), clubColumns(club, true));
}

void Store::updateClub(const ClubRow &club)
{
    // created_at is left out; an id matching no row changes nothing.
    sql::update(m_db, QStringLiteral("clubs"), clubColumns(club), QStringLiteral("id = ?"), {club.id});
}

void Store::addToken(qint64 clubId, const QByteArray &digest)
{
    sql::exec(m_db, QStringLiteral("INSERT INTO tokens (digest, club_id, created_at) VALUES (?, ?, ?)"),
              {QString::fromLatin1(digest), clubId, standInIsoNow()});
}

std::optional<qint64> Store::clubForToken(const QByteArray &digest)
{
    QSqlQuery q = sql::exec(m_db, QStringLiteral("SELECT club_id FROM tokens WHERE digest = ?"),
                            {QString::fromLatin1(digest)});
    if (!q.next()) return std::nullopt;
    return q.value(0).toLongLong();
}

void Store::removeToken(const QByteArray &digest)
{
    sql::exec(m_db, QStringLiteral("DELETE FROM tokens WHERE digest = ?"), {QString::fromLatin1(digest)});
}

void Store::removeOtherTokens(qint64 clubId, const QByteArray &keepDigest)
{
    // Every token of this club but keepDigest goes; other clubs' tokens stay.
    sql::exec(m_db, QStringLiteral("DELETE FROM tokens WHERE club_id = ? AND digest <> ?"),
              {clubId, QString::fromLatin1(keepDigest)});
}

std::optional<StoredRecord> Store::record(qint64 clubId, const QString &kind, qint64 id)
{
    // Since club and kind must match as well, an id of another club or kind gives nullopt, like a
    // missing one.
    QSqlQuery q = sql::exec(m_db,
        QStringLiteral("SELECT id, table_id, data, created_at, updated_at FROM records"
                       " WHERE id = ? AND club_id = ? AND kind = ?"),
        {id, clubId, kind});
    if (!q.next()) return std::nullopt;
    return recordFromQuery(q);
}

QList<StoredRecord> Store::records(qint64 clubId, const QString &kind, std::optional<qint64> tableId)
{
    QString statement = QStringLiteral("SELECT id, table_id, data, created_at, updated_at FROM records"
                                       " WHERE club_id = ? AND kind = ?");
    QVariantList values{clubId, kind};
    // Set even to 0, tableId filters, to rows stored with table_id 0.
    if (tableId) {
        statement += QStringLiteral(" AND table_id = ?");
        values << *tableId;
    }
    // AUTOINCREMENT ids only rise, so id order is creation order.
    statement += QStringLiteral(" ORDER BY id");
    QSqlQuery q = sql::exec(m_db, statement, values);
    QList<StoredRecord> out;
    while (q.next()) out << recordFromQuery(q);
    return out;
}

qint64 Store::countRecords(qint64 clubId, const QString &kind)
{
    QSqlQuery q = sql::exec(m_db, QStringLiteral("SELECT count(*) FROM records WHERE club_id = ? AND kind = ?"),
                            {clubId, kind});
    return q.next() ? q.value(0).toLongLong() : 0;
}

StoredRecord Store::insertRecord(qint64 clubId, const QString &kind, qint64 tableId, const QVariantMap &data)
{
    StoredRecord r;
    r.tableId = tableId;
    r.data = data;
    // One timestamp serves both columns. The record returned holds the data as given, not as
    // re-read from the file.
    r.createdAt = r.updatedAt = standInIsoNow();
    r.id = sql::insert(m_db, QStringLiteral("records"), OrderedMap{
        {"club_id", clubId}, {"kind", kind}, {"table_id", tableId},
        {"data", QString::fromUtf8(jsonText(data))},
        {"created_at", r.createdAt}, {"updated_at", r.updatedAt},
    });
    return r;
}

StoredRecord Store::updateRecord(qint64 clubId, const QString &kind, const StoredRecord &record)
{
    StoredRecord r = record;
    // Only updated_at is refreshed. createdAt comes back as the caller passed it, and nothing
    // tells whether any row matched id, club and kind.
    r.updatedAt = standInIsoNow();
    sql::update(m_db, QStringLiteral("records"),
                OrderedMap{{"table_id", r.tableId}, {"data", QString::fromUtf8(jsonText(r.data))},
                           {"updated_at", r.updatedAt}},
                QStringLiteral("id = ? AND club_id = ? AND kind = ?"), {r.id, clubId, kind});
    return r;
}

bool Store::deleteRecord(qint64 clubId, const QString &kind, qint64 id)
{
    QSqlQuery q = sql::exec(m_db, QStringLiteral("DELETE FROM records WHERE id = ? AND club_id = ? AND kind = ?"),
                            {id, clubId, kind});
    // True only when a row of that club and kind went; deleting the same id again gives false.
    return q.numRowsAffected() > 0;
}

} // namespace dk::backend
