#include "database/dao/game_dao.h"

#include "core/models/field_reader.h"
#include "core/models/table_model.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "core/utils/slices.h"
#include "core/utils/time_utils.h"
#include "database/dao/bill_payment.h"
#include "database/safeguards/creation_marks.h"
#include "database/dao/member_balance.h"
#include "database/database_helper.h"
#include "database/db_error.h"
#include "database/sql.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <exception>
#include <stdexcept>

#include <sqlite3.h>

namespace dk {

namespace {

const QString kPaid = QStringLiteral("paid");

// A bindable form of a row value: JSON/absent nulls become an SQL NULL.
QVariant bindable(const QVariant &v)
{
    if (isNullish(v)) return QVariant(QMetaType::fromType<QString>());
    return v;
}

// The row of a game as written: toJson() without "id".
OrderedMap rowOf(const GameModel &game)
{
    OrderedMap row = game.toJson();
    row.remove(QStringLiteral("id"));
    return row;
}

QList<GameModel> selectGames(QSqlDatabase &db, const QString &where, const QVariantList &values,
                             const QString &order, const QString &limit = {})
{
    QString stmt = QStringLiteral("SELECT * FROM games");
    if (!where.isEmpty()) stmt += QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty()) stmt += QStringLiteral(" ORDER BY ") + order;
    if (!limit.isEmpty()) stmt += QStringLiteral(" LIMIT ") + limit;
    QList<GameModel> games;
    sql::forEachRow(db, stmt, values, [&games](const FieldSource &row) { games.append(GameModel::fromFields(row)); });
    return games;
}

// The condition that a row still holds what `pushed` carried in the columns a local change
// can alter; its values are appended to `values`.
QString holdsAsPushed(const GameModel &pushed, QVariantList &values)
{
    const OrderedMap row = pushed.toJson();
    QStringList same;
    for (const char *key : {"table_id", "member_ids", "products", "end_time", "total_price", "status", "payment_mode",
                            "ticket_id"}) {
        same << QLatin1String(key) + QStringLiteral(" IS ?");
        values << bindable(row.value(QLatin1String(key)));
    }
    return same.join(QStringLiteral(" AND "));
}

// The local ids of the games marked "maybe stored".
QList<qint64> markedIds(QSqlDatabase &db)
{
    QList<qint64> ids;
    QSqlQuery q = sql::exec(db, QStringLiteral("SELECT id FROM games WHERE maybe_stored IS NOT NULL"));
    while (q.next()) ids << q.value(0).toLongLong();
    return ids;
}

std::optional<GameModel> firstOf(const QList<GameModel> &games)
{
    if (games.isEmpty()) return std::nullopt;
    return games.first();
}

// Runs fn(connection) on the database worker. The public operations are plain functions that
// build the job and hand it here: GCC 12 may destroy a temporary of a co_await expression
// twice when it captures a coroutine parameter, so no coroutine of this file has one.
template <typename F, typename R = std::invoke_result_t<F, QSqlDatabase &>>
QCoro::Task<R> onWorker(F fn)
{
    auto job = DatabaseHelper::instance().run(std::move(fn));
    if constexpr (std::is_void_v<R>) co_await job;
    else co_return co_await job;
}

QCoro::Task<> nothing() { co_return; }

// The text form of a stored value in the console dump.
QString valueText(const QVariant &v)
{
    if (isNullish(v)) return QStringLiteral("null");
    if (isRealVariant(v)) return money::shortest(v.toDouble());
    return v.toString();
}

template <typename T>
QString optionalText(const std::optional<T> &v)
{
    if (!v) return QStringLiteral("null");
    if constexpr (std::is_same_v<T, double>) return money::shortest(*v);
    else if constexpr (std::is_same_v<T, QString>) return *v;
    else return QString::number(*v);
}

QString listText(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids) parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// One stored game with a server id, as the merge needs to know it.
struct LocalRef
{
    qint64 id = 0;
    bool pending = false;
    bool paid = false;
    bool ended = false;
    std::optional<GameModel> stored; // as stored (none when the row cannot be read), without its local id
};

// Prepared once, executed per row.
class Prepared
{
public:
    Prepared(QSqlDatabase &db, const QString &statement) : m_query(db)
    {
        m_query.setForwardOnly(true);
        if (!m_query.prepare(statement)) throw DbError(m_query.lastError().text());
    }
    QSqlQuery &run(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i) m_query.bindValue(i, values[i]);
        if (!m_query.exec()) throw DbError(m_query.lastError().text());
        return m_query;
    }

private:
    QSqlQuery m_query;
};

QVariantList rowValues(const OrderedMap &row)
{
    QVariantList values;
    values.reserve(row.size() + 1);
    for (const auto &[k, v] : row.entries()) values << bindable(v);
    return values;
}

QString insertStatement(const OrderedMap &row)
{
    QStringList marks;
    for (int i = 0; i < row.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT OR REPLACE INTO games (%1) VALUES (%2)")
        .arg(row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

QString updateStatement(const OrderedMap &row)
{
    QStringList sets;
    for (const QString &k : row.keys()) sets << k + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE games SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", ")));
}

using StoredByServerId = QHash<qint64, QList<LocalRef>>; // rows in id order: the first is "the" local game

// The stored games that have a server id, by server id.
StoredByServerId storedByServerId(QSqlDatabase &db)
{
    StoredByServerId byServerId;
    sql::forEachRow(db, QStringLiteral("SELECT * FROM games WHERE server_id IS NOT NULL ORDER BY id"), {},
                    [&byServerId](const FieldSource &row) {
        LocalRef ref;
        ref.id = row.value(u"id").toLongLong();
        ref.pending = row.value(u"is_synced").toLongLong() == 0;
        ref.paid = row.value(u"status").toString() == kPaid;
        ref.ended = !row.value(u"end_time").isNull();
        if (!ref.pending) {
            try {
                ref.stored = GameModel::fromFields(row);
                ref.stored->id.reset();
            } catch (const std::exception &) {
                // Written over by the back-end's copy.
            }
        }
        byServerId[row.value(u"server_id").toLongLong()].append(std::move(ref));
    });
    return byServerId;
}

// Where the database stands: the rows written on this connection and the commits of other
// connections to the file. While it stays the same, what was read from it still holds.
struct StoreVersion
{
    const void *connection = nullptr;
    sqlite3_int64 ownChanges = 0;
    qint64 othersCommits = 0;
    bool operator==(const StoreVersion &) const = default;
};

std::optional<StoreVersion> versionOf(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return std::nullopt;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection) return std::nullopt;
    QSqlQuery q = sql::exec(db, QStringLiteral("PRAGMA data_version"));
    if (!q.next()) return std::nullopt;
    return StoreVersion{connection, sqlite3_total_changes64(connection), q.value(0).toLongLong()};
}

} // namespace

struct GameDao::StoredGames
{
    std::optional<StoreVersion> version;
    StoredByServerId byServerId;
    // Set by compareAhead: the list it compared (sharing its data) and, per game, whether it
    // is stored as listed.
    std::optional<QList<GameModel>> compared;
    QList<bool> same;
};

namespace {

// A game of the back-end as its row is to read back once stored synced (a list the game
// lacks is stored empty), to compare it with the stored one.
GameModel asSynced(const GameModel &server)
{
    GameModel synced = server;
    synced.id.reset();
    synced.isSynced = 1;
    synced.memberIdsRaw = synced.memberIdsRaw.value_or(QStringLiteral("[]"));
    synced.productsRaw = synced.productsRaw.value_or(QStringLiteral("[]"));
    return synced;
}

// Whether a game of the back-end is a synced game stored exactly as it is listed.
bool storedAsListed(const StoredByServerId &byServerId, const GameModel &server)
{
    if (!server.serverId) return false;
    const auto it = byServerId.constFind(*server.serverId);
    if (it == byServerId.cend() || it->isEmpty()) return false;
    const LocalRef &local = it->first();
    return !local.pending && local.stored && *local.stored == asSynced(server);
}

// The server ids of the back-end's records a push replaced, not yet deleted there.
QSet<qint64> replacedIn(QSqlDatabase &db)
{
    QSet<qint64> ids;
    QSqlQuery q = sql::exec(db, QStringLiteral("SELECT server_id FROM replaced_games"));
    while (q.next()) ids.insert(q.value(0).toLongLong());
    return ids;
}

// A record of the back-end that a later one replaced: it is deleted there, and skipped until then.
void keepReplaced(QSqlDatabase &db, qint64 serverId)
{
    sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO replaced_games (server_id) VALUES (?)"), {serverId});
}

// Whether nothing is waiting on the stored game here: no change, push or payment to go.
const QString kSettledGame = QStringLiteral("is_synced = 1 AND maybe_stored IS NULL AND "
                                            "id NOT IN (SELECT game_id FROM payments_here)");

// Other rows holding the very record the game `keeper` holds are the same game stored twice
// (a pull before this counter knew its back-end stored another counter's copy as a game of
// its own, and that row then took the record the other holds): those with nothing waiting
// go here. The record stays; answers how many went.
int dropTwinsOf(QSqlDatabase &db, qint64 keeper, qint64 serverId)
{
    int dropped = 0;
    for (const QVariantMap &twin : sql::select(db, QStringLiteral("SELECT id FROM games WHERE server_id = ? AND id <> ? AND ")
                                                       + kSettledGame,
                                               {serverId, keeper})) {
        const qint64 id = twin.value(QStringLiteral("id")).toLongLong();
        sql::exec(db, QStringLiteral("DELETE FROM games WHERE id = ?"), {id});
        ++dropped;
        logLine(QStringLiteral("[SYNC] Game %1 holds record %2, as game %3 does: it goes here").arg(id).arg(serverId).arg(keeper));
    }
    return dropped;
}

// A push of the stored game `localId` got another record than the one it named: the
// back-end makes a new record for every push. The earlier record is replaced, and the game's
// club is known to have such a back-end from now on.
void replacedByPush(QSqlDatabase &db, qint64 localId, qint64 earlier)
{
    keepReplaced(db, earlier);
    sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO record_per_push_clubs (snooker_club_id) "
                                 "SELECT COALESCE(snooker_club_id, 0) FROM games WHERE id = ?"),
              {localId});
}

// The stored games of clubs whose back-end makes a new record for every push, by table,
// start and game type: there, a listed record no game here holds that has a stored game's
// table, start and game type is another counter's copy of that game (both counters pushed
// it, each making a record of its own). On any other back-end there are none: two records of
// one table and start are two games.
class CopiesOfGames
{
public:
    struct Held
    {
        qint64 localId = 0;
        qint64 serverId = 0;
    };

    // A pull before this counter knew its back-end (before its own push was replaced) stored
    // another counter's copy as a game of its own: of the stored copies of one game, all but
    // the one with the later record go, their records replaced, when that record is in the
    // back-end's list (`listed`) and nothing is pending on them here (no change, push or
    // payment waiting); any other stays as it is. Rows holding one record (such a copy that
    // took the record another row holds) are one game stored twice: all but one go, the
    // record stays.
    CopiesOfGames(QSqlDatabase &db, const QList<GameModel> &listed)
    {
        if (sql::select(db, QStringLiteral("SELECT 1 FROM record_per_push_clubs LIMIT 1")).isEmpty()) return;
        for (const GameModel &g : listed)
            if (g.serverId) m_listed.insert(*g.serverId);
        struct Stored
        {
            Held held;
            bool settled = false;
        };
        struct Row
        {
            Stored stored;
            QString key;
        };
        QHash<qint64, QList<Row>> byRecord;
        QSqlQuery q = sql::exec(db, QStringLiteral("SELECT id, server_id, table_id, start_time, game_type, %1 FROM games "
                                                   "WHERE server_id IS NOT NULL AND COALESCE(snooker_club_id, 0) IN "
                                                   "(SELECT snooker_club_id FROM record_per_push_clubs) ORDER BY id")
                                        .arg(kSettledGame));
        while (q.next())
            byRecord[q.value(1).toLongLong()].append({{{q.value(0).toLongLong(), q.value(1).toLongLong()}, q.value(5).toBool()},
                                                      keyOf(q.value(2).toLongLong(), q.value(3).toString(), q.value(4).toString())});
        QHash<QString, QList<Stored>> stored;
        for (const QList<Row> &holders : std::as_const(byRecord)) {
            // Rows holding one record are one game stored twice: one with something waiting on
            // it stays (else the first), the others with nothing waiting go; the record stays.
            auto keeper = std::find_if(holders.cbegin(), holders.cend(), [](const Row &r) { return !r.stored.settled; });
            if (keeper == holders.cend()) keeper = holders.cbegin();
            if (holders.size() > 1) m_dropped += dropTwinsOf(db, keeper->stored.held.localId, keeper->stored.held.serverId);
            for (const Row &r : holders)
                if (&r == &*keeper || !r.stored.settled) stored[r.key].append(r.stored);
        }
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            QList<Stored> &copies = *it;
            const auto later = std::max_element(copies.cbegin(), copies.cend(), [](const Stored &x, const Stored &y) {
                return x.held.serverId < y.held.serverId;
            });
            const Held kept = later->held;
            copies.removeIf([&](const Stored &c) {
                // (Rows holding the kept record itself are no copies of it: its record stays.)
                if (c.held.serverId == kept.serverId || !c.settled || !m_listed.contains(kept.serverId)) return false;
                sql::exec(db, QStringLiteral("DELETE FROM games WHERE id = ?"), {c.held.localId});
                keepReplaced(db, c.held.serverId);
                ++m_dropped;
                logLine(QStringLiteral("[SYNC] Game %1 (record %2) is an earlier copy of game %3 (record %4) from "
                                       "another counter: it goes here, record %2 is replaced")
                            .arg(c.held.localId)
                            .arg(c.held.serverId)
                            .arg(kept.localId)
                            .arg(kept.serverId));
                return true;
            });
            for (const Stored &c : std::as_const(copies)) m_held[it.key()].append(c.held);
        }
    }

    // The one stored game that the listed record is another copy of (none when no stored
    // game, or more than one, has its table, start and game type).
    std::optional<Held> heldCopyOf(const GameModel &listed) const
    {
        if (m_held.isEmpty() || !listed.startTime) return std::nullopt;
        const auto it = m_held.constFind(keyOf(listed));
        if (it == m_held.cend() || it->size() != 1) return std::nullopt;
        return it->first();
    }

    // Whether the back-end's list holds the record.
    bool isListed(qint64 serverId) const { return m_listed.contains(serverId); }

    // How many stored copies went.
    int dropped() const { return m_dropped; }

    // The stored game took the listed record's server id.
    void took(const GameModel &listed)
    {
        auto it = m_held.find(keyOf(listed));
        if (it != m_held.end() && it->size() == 1) it->first().serverId = *listed.serverId;
    }

private:
    static QString keyOf(qint64 tableId, const QString &startTime, const QString &gameType)
    {
        return QString::number(tableId) + QChar(0x1f) + startTime + QChar(0x1f) + gameType;
    }
    static QString keyOf(const GameModel &g) { return keyOf(g.tableId, *g.startTime, g.gameType); }

    QHash<QString, QList<Held>> m_held;
    QSet<qint64> m_listed;
    int m_dropped = 0;
};

// A row that adopted a listed game and still holds what its push sent takes the game as
// listed (synced), so that what another counter did to it since (an end, a bill) stays and is
// not pushed over; a row changed here since stays pending, and its change goes out as an
// update. Answers whether the row took it.
bool takeListedIfUnchanged(QSqlDatabase &db, const MaybeStoredRows::Row &adopted, const GameModel &listed,
                           const GameSentMatch &sentMatch)
{
    if (!stillAsSent<GameModel>(db, QStringLiteral("games"), adopted, sentMatch)) return false;
    sql::update(db, QStringLiteral("games"), rowOf(asSynced(listed)), QStringLiteral("id = ?"), {adopted.localId});
    return true;
}

// Pushes of games the back-end already held (they have a server id) whose answer was lost: a
// back-end that makes a new record for every push may hold the record such a push made,
// unknown here. A listed record that no row claims, made while the push was out, of the
// game's table and start and holding exactly what was sent, is it: the row takes its server
// id (and its copy, when the row still holds what it sent), and the record the row held
// before is deleted as replaced. When exactly one cannot be shown and the list was read
// whole (`readWhole`), or more than one could be it, the mark goes and the row is pushed
// again as an update.
void settleLostUpdates(QSqlDatabase &db, const QList<GameModel> &listed, bool readWhole, const GameSentMatch &sentMatch)
{
    QList<MaybeStoredRows::Row> rows;
    QHash<qint64, qint64> heldIds; // local id -> the server id the row holds
    QSqlQuery q = sql::exec(db, QStringLiteral("SELECT id, server_id, maybe_stored, sent_at, sent_body FROM games "
                                               "WHERE server_id IS NOT NULL AND maybe_stored IS NOT NULL"));
    while (q.next()) {
        MaybeStoredRows::Row row;
        row.localId = q.value(0).toLongLong();
        heldIds.insert(row.localId, q.value(1).toLongLong());
        row.sent.identity = q.value(2).toString();
        if (!q.value(3).isNull()) row.sent.sentAt = parseStoredTime(q.value(3).toString());
        row.sent.body = bodyObject(q.value(4).toString().toUtf8());
        rows.append(std::move(row));
    }
    if (rows.isEmpty() || !sentMatch) return;
    QSet<qint64> claimed = replacedIn(db);
    QSqlQuery held = sql::exec(db, QStringLiteral("SELECT server_id FROM games WHERE server_id IS NOT NULL"));
    while (held.next()) claimed.insert(held.value(0).toLongLong());
    const QDateTime latest = Clock::now().addSecs(kClockDifferenceSecs);
    for (const MaybeStoredRows::Row &row : std::as_const(rows)) {
        QList<const GameModel *> candidates;
        for (const GameModel &g : listed) {
            if (!g.serverId || claimed.contains(*g.serverId) || !row.sent.sentAt) continue;
            const std::optional<QDateTime> created = g.createdAt ? parseStoredTime(*g.createdAt) : std::nullopt;
            if (!created || *created > latest || *created < row.sent.sentAt->addSecs(-kClockDifferenceSecs)) continue;
            if (sentMatch(g, row.sent) == SentMatch::Holds) candidates << &g;
        }
        if (candidates.size() == 1) {
            const qint64 earlier = heldIds.value(row.localId);
            const qint64 serverId = *candidates.first()->serverId;
            sql::exec(db, QStringLiteral("UPDATE games SET server_id = ?, %1 WHERE id = ?").arg(mark::kCleared),
                      {serverId, row.localId});
            replacedByPush(db, row.localId, earlier);
            takeListedIfUnchanged(db, row, *candidates.first(), sentMatch);
            claimed.insert(serverId);
            logLine(QStringLiteral("[SYNC] Game %1: its push whose answer was lost made record %2 on the server; "
                                   "record %3 is replaced")
                        .arg(row.localId)
                        .arg(serverId)
                        .arg(earlier));
        } else if (readWhole || candidates.size() > 1) {
            mark::clear(db, QStringLiteral("games"), row.localId);
        }
    }
}

// The whole merge, on the worker, inside the transaction its caller opened.
ServerMergeResult mergeRows(QSqlDatabase &db, const QList<GameModel> &serverGames, bool removeMissing,
                            const GameSentMatch &sentMatch, GameDao::StoredGames *readAhead,
                            const QSet<qint64> &unreadIds)
{
    ServerMergeResult result;
    settleLostUpdates(db, serverGames, removeMissing, sentMatch);
    CopiesOfGames copies(db, serverGames);
    result.copiesReplaced = copies.dropped();
    const OrderedMap shape = rowOf(GameModel{});
    // What was read ahead holds while nothing was written since; its comparison holds only
    // for the very list it compared.
    const bool readAheadHolds = readAhead && readAhead->version && readAhead->version == versionOf(db);
    const bool comparedAhead = readAheadHolds && readAhead->compared
                               && readAhead->compared->constData() == serverGames.constData()
                               && readAhead->compared->size() == serverGames.size();
    StoredByServerId readNow;
    if (!readAheadHolds) readNow = storedByServerId(db);
    StoredByServerId &byServerId = readAheadHolds ? readAhead->byServerId : readNow;
    // Records a push replaced are skipped until their deletion there has gone through.
    QSet<qint64> replaced = replacedIn(db);
    // The pushes whose reply was lost that listed games are shown to be.
    MaybeStoredRows maybeStored(db, QStringLiteral("games"), std::nullopt);
    MaybeStoredRows::Matching lost;
    if (!maybeStored.isEmpty()) {
        QSet<qint64> claimed = replaced;
        for (auto it = byServerId.cbegin(); it != byServerId.cend(); ++it)
            if (!it->isEmpty()) claimed.insert(it.key());
        lost = maybeStored.match(serverGames, claimed, sentMatch);
        for (const MaybeStoredRows::Row &row : lost.ambiguous) result.ambiguous << row.localId;
    }
    Prepared insert(db, insertStatement(shape));
    Prepared update(db, updateStatement(shape));
    QSet<qint64> listed;
    listed.reserve(serverGames.size());
    QSet<qint64> updated; // written over in this merge: what was compared ahead is past
    for (qsizetype i = 0; i < serverGames.size(); ++i) {
        const GameModel &server = serverGames[i];
        if (!server.serverId) throw std::runtime_error("a game from the back-end carries no server_id");
        const qint64 serverId = *server.serverId;
        listed.insert(serverId);
        if (replaced.contains(serverId)) {
            ++result.skippedReplaced;
            continue;
        }
        if (comparedAhead && readAhead->same[i] && !updated.contains(serverId)) {
            ++result.unchanged;
            continue;
        }
        const GameModel synced = asSynced(server);
        // Another counter's copy of a game held here: the later record (the higher id, the
        // later push) is the game, as a back-end that keeps ids keeps the last write.
        std::optional<CopiesOfGames::Held> copyOf;
        if (!lost.byServerId.contains(serverId) && byServerId.value(serverId).isEmpty())
            copyOf = copies.heldCopyOf(server);
        // An earlier copy goes only while the later record is there (the game is never left
        // without a record); once that is gone, the earlier is the one left of the game.
        if (copyOf && serverId < copyOf->serverId && copies.isListed(copyOf->serverId)) {
            keepReplaced(db, serverId);
            replaced.insert(serverId);
            ++result.skippedReplaced;
            ++result.copiesReplaced;
            logLine(QStringLiteral("[SYNC] Game %1 (record %2): record %3 on the server is an earlier copy of it "
                                   "from another counter; record %3 is replaced")
                        .arg(copyOf->localId)
                        .arg(copyOf->serverId)
                        .arg(serverId));
            continue;
        }
        if (copyOf) {
            // The game here takes that record, merged as any listed copy of it is: a change
            // made here and not pushed yet stays pending and goes out again.
            QList<LocalRef> held = byServerId.take(copyOf->serverId);
            sql::exec(db, QStringLiteral("UPDATE games SET server_id = ? WHERE id = ?"), {serverId, copyOf->localId});
            keepReplaced(db, copyOf->serverId);
            replaced.insert(copyOf->serverId);
            ++result.copiesReplaced;
            copies.took(server);
            byServerId.insert(serverId, std::move(held));
            logLine(QStringLiteral("[SYNC] Game %1 (record %2): record %3 on the server is %4 of it "
                                   "from another counter; the game takes record %3, record %2 is replaced")
                        .arg(copyOf->localId)
                        .arg(copyOf->serverId)
                        .arg(serverId)
                        .arg(serverId > copyOf->serverId ? QStringLiteral("a later copy") : QStringLiteral("the copy left")));
        }
        auto &refs = byServerId[serverId];

        if (refs.isEmpty()) {
            // A push whose reply was lost: the listed game is that row, not a new one.
            const auto own = lost.byServerId.constFind(serverId);
            if (own != lost.byServerId.cend()) {
                maybeStored.adopt(*own, serverId);
                if (takeListedIfUnchanged(db, *own, server, sentMatch))
                    refs.append({own->localId, false, synced.status == kPaid, synced.endTime.has_value(), synced});
                else
                    refs.append({own->localId, true, false, false, std::nullopt});
                ++result.adopted;
                continue;
            }
            const QVariant newId = insert.run(rowValues(rowOf(synced))).lastInsertId();
            refs.append({newId.toLongLong(), false, synced.status == kPaid, synced.endTime.has_value(), synced});
            ++result.inserted;
            continue;
        }
        LocalRef &local = refs.first();
        if (local.pending) {
            ++result.keptPending;
            continue;
        }
        const bool keepPayment = local.paid && server.status != kPaid;
        const bool keepEnd = local.ended && !server.endTime;
        // Nothing is written for a game the back-end holds as it is stored here.
        if (local.stored && *local.stored == synced) {
            ++result.unchanged;
            continue;
        }
        local.stored.reset();
        updated.insert(serverId);
        OrderedMap row = rowOf(synced);
        if (!keepPayment && !keepEnd) {
            QVariantList values = rowValues(row);
            values << local.id;
            update.run(values);
        } else {
            // The back-end holds an older copy: keep what it would undo, push again later.
            if (keepPayment) {
                for (const char *key : {"status", "payment_mode", "ticket_id"}) row.remove(QLatin1String(key));
            }
            if (keepEnd) {
                // A running game has no ticket: the bill it was put on here stays.
                for (const char *key : {"end_time", "total_price", "member_ids", "products", "ticket_id"})
                    row.remove(QLatin1String(key));
            }
            row.insert(QStringLiteral("is_synced"), 0);
            sql::update(db, QStringLiteral("games"), row, QStringLiteral("id = ?"), {local.id});
            local.pending = true;
        }
        local.paid = local.paid || server.status == kPaid;
        local.ended = local.ended || server.endTime.has_value();
        ++result.updated;
    }

    if (removeMissing && !serverGames.isEmpty()) {
        Prepared remove(db, QStringLiteral("DELETE FROM games WHERE id = ?"));
        for (auto it = byServerId.cbegin(); it != byServerId.cend(); ++it) {
            if (listed.contains(it.key()) || unreadIds.contains(it.key())) continue;
            const auto &refs = it.value();
            if (std::any_of(refs.begin(), refs.end(), [](const LocalRef &r) { return r.pending; })) continue;
            for (const LocalRef &r : refs) {
                remove.run({r.id});
                ++result.deleted;
            }
        }
    }
    return result;
}

} // namespace

QCoro::Task<qint64> GameDao::insertOrReplace(GameModel game)
{
    return onWorker([game = std::move(game)](QSqlDatabase &db) {
        return sql::insert(db, QStringLiteral("games"), rowOf(game), true);
    });
}

QCoro::Task<QList<GameModel>> GameDao::getAll()
{
    return onWorker([](QSqlDatabase &db) { return selectGames(db, {}, {}, QStringLiteral("id DESC")); });
}

QCoro::Task<QList<GameModel>> GameDao::getByTableId(qint64 tableId)
{
    return onWorker([tableId](QSqlDatabase &db) {
        return selectGames(db, QStringLiteral("table_id = ?"), {tableId}, QStringLiteral("id DESC"));
    });
}

QCoro::Task<std::optional<GameModel>> GameDao::getByServerId(qint64 serverId)
{
    return onWorker([serverId](QSqlDatabase &db) {
        return firstOf(selectGames(db, QStringLiteral("server_id = ?"), {serverId}, {}));
    });
}

QCoro::Task<std::optional<GameModel>> GameDao::getActiveByTableId(qint64 tableId)
{
    return onWorker([tableId](QSqlDatabase &db) {
        return firstOf(selectGames(db, QStringLiteral("table_id = ? AND end_time IS NULL"), {tableId},
                                   QStringLiteral("id DESC"), QStringLiteral("1")));
    });
}

QCoro::Task<QList<GameModel>> GameDao::getUnpaidGames()
{
    struct Read {
        QStringList rawLines;
        QList<GameModel> games;
    };
    auto job = onWorker([](QSqlDatabase &db) {
        Read r;
        QSqlQuery q = sql::exec(db, QStringLiteral("SELECT * FROM games WHERE status = ? ORDER BY id DESC"),
                                {QStringLiteral("unpaid")});
        const QSqlRecord rec = q.record();
        QVariantMap row;
        while (q.next()) {
            QStringList parts;
            for (int i = 0; i < rec.count(); ++i) {
                parts << rec.fieldName(i) + QStringLiteral(": ") + valueText(q.value(i));
                row.insert(rec.fieldName(i), q.value(i));
            }
            r.rawLines << QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
            r.games.append(GameModel::fromJson(row));
        }
        return r;
    });
    const Read read = co_await job;
    logLine(QStringLiteral("===== RAW DB ROWS ====="));
    for (const QString &line : read.rawLines) logLine(line);
    logLine(QStringLiteral("===== PARSED GAMES ====="));
    for (const GameModel &g : read.games) {
        logLine(QStringLiteral("ID: %1, Table: %2, Total: %3, Members: %4, Products: %5, Start: %6, End: %7")
                    .arg(optionalText(g.id), QString::number(g.tableId), optionalText(g.totalPrice),
                         listText(g.memberIdsList()), QString::number(g.productsList().size()),
                         optionalText(g.startTime), optionalText(g.endTime)));
    }
    co_return read.games;
}

QCoro::Task<bool> GameDao::endGame(qint64 id, QString endTime, QString memberIdsJson, QString productsJson,
                                   double totalPrice)
{
    return onWorker([=](QSqlDatabase &db) {
        const OrderedMap row{{"end_time", endTime},
                             {"total_price", totalPrice},
                             {"status", QStringLiteral("unpaid")},
                             {"ticket_id", QVariant()},
                             {"payment_mode", QVariant()},
                             {"member_ids", memberIdsJson},
                             {"products", productsJson},
                             {"is_synced", 0}};
        return sql::update(db, QStringLiteral("games"), row,
                           QStringLiteral("id = ? AND end_time IS NULL AND (status IS NULL OR status <> ?)"),
                           {id, kPaid}) > 0;
    });
}

QCoro::Task<> GameDao::updateMemberIds(qint64 id, QList<qint64> memberIds)
{
    return onWorker([=](QSqlDatabase &db) {
        sql::update(db, QStringLiteral("games"), OrderedMap{{"member_ids", GameModel::memberIdsText(memberIds)}},
                    QStringLiteral("id = ?"), {id});
    });
}

QCoro::Task<> GameDao::assignTicket(QList<qint64> ids, qint64 ticketId)
{
    if (ids.isEmpty()) return nothing();
    return onWorker([=](QSqlDatabase &db) {
        QStringList marks;
        QVariantList values;
        for (qint64 id : ids) {
            marks << QStringLiteral("?");
            values << id;
        }
        sql::update(db, QStringLiteral("games"), OrderedMap{{"ticket_id", ticketId}, {"is_synced", 0}},
                    QStringLiteral("status = 'unpaid' AND id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                    values);
    });
}

QCoro::Task<> GameDao::markTicketPaid(QString paymentMode, qint64 ticketId)
{
    return onWorker([=](QSqlDatabase &db) {
        sql::transaction(db, [&] {
            QList<qint64> ids;
            for (const QVariantMap &r : sql::select(db, QStringLiteral("SELECT id FROM games WHERE ticket_id = ? AND status = 'unpaid'"),
                                                    {ticketId}))
                ids << r.value(QStringLiteral("id")).toLongLong();
            BillPayment payment;
            payment.ticketId = ticketId;
            payment.paymentMode = paymentMode;
            bill_payment::keepTakenHere(db, ids, payment);
            sql::update(db, QStringLiteral("games"),
                        OrderedMap{{"status", kPaid}, {"payment_mode", paymentMode}, {"is_synced", 0}},
                        QStringLiteral("ticket_id = ? AND status = 'unpaid'"), {ticketId});
        });
    });
}

QCoro::Task<> GameDao::migrateTableId(qint64 oldTableId, qint64 newTableId)
{
    return onWorker([=](QSqlDatabase &db) {
        sql::update(db, QStringLiteral("games"), OrderedMap{{"table_id", newTableId}, {"is_synced", 0}},
                    QStringLiteral("table_id = ?"), {oldTableId});
    });
}

QCoro::Task<> GameDao::deleteById(qint64 id)
{
    return onWorker([id](QSqlDatabase &db) { sql::exec(db, QStringLiteral("DELETE FROM games WHERE id = ?"), {id}); });
}

QCoro::Task<> GameDao::deleteByServerId(qint64 serverId)
{
    return onWorker([serverId](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("DELETE FROM games WHERE server_id = ?"), {serverId});
    });
}

QCoro::Task<QSet<qint64>> GameDao::getAllServerIds()
{
    return onWorker([](QSqlDatabase &db) {
        QSet<qint64> ids;
        QSqlQuery q = sql::exec(db, QStringLiteral("SELECT server_id FROM games"));
        while (q.next()) {
            if (!q.value(0).isNull()) ids.insert(q.value(0).toLongLong());
        }
        return ids;
    });
}

QCoro::Task<> GameDao::updateFromServer(qint64 localId, GameModel game)
{
    return onWorker([localId, game = std::move(game)](QSqlDatabase &db) {
        OrderedMap row = rowOf(game);
        row.insert(QStringLiteral("is_synced"), 1);
        row.insert(QStringLiteral("server_id"), orNull(game.serverId));
        sql::update(db, QStringLiteral("games"), row, QStringLiteral("id = ?"), {localId});
    });
}

QCoro::Task<> GameDao::markSynced(qint64 localId, qint64 serverId)
{
    return onWorker([=](QSqlDatabase &db) {
        sql::update(db, QStringLiteral("games"),
                    OrderedMap{{"server_id", serverId}, {"is_synced", 1}, {"maybe_stored", QVariant()},
                               {"sent_at", QVariant()}, {"sent_body", QVariant()}},
                    QStringLiteral("id = ?"), {localId});
    });
}

QCoro::Task<> GameDao::markSynced(qint64 localId, qint64 serverId, GameModel pushed)
{
    return onWorker([=](QSqlDatabase &db) {
        sql::transaction(db, [&] {
            QVariantList values{serverId};
            const QString same = holdsAsPushed(pushed, values);
            values << localId;
            sql::exec(db,
                      QStringLiteral("UPDATE games SET server_id = ?, %1, "
                                     "is_synced = CASE WHEN %2 THEN 1 ELSE is_synced END WHERE id = ?")
                          .arg(mark::kCleared, same),
                      values);
            if (pushed.serverId && *pushed.serverId != serverId) replacedByPush(db, localId, *pushed.serverId);
            if (pushed.status == kPaid) sql::exec(db, QStringLiteral("DELETE FROM payments_here WHERE game_id = ?"), {localId});
        });
    });
}

QCoro::Task<QHash<qint64, PaymentHere>> GameDao::paymentsHere()
{
    return onWorker([](QSqlDatabase &db) {
        QHash<qint64, PaymentHere> payments;
        for (const QVariantMap &r : sql::select(db, QStringLiteral("SELECT * FROM payments_here"))) {
            PaymentHere p;
            p.ticketId = r.value(QStringLiteral("ticket_id")).toLongLong();
            p.mode = r.value(QStringLiteral("payment_mode")).toString();
            p.amount = r.value(QStringLiteral("amount")).toDouble();
            const QVariant debtor = r.value(QStringLiteral("debtor_id"));
            if (!debtor.isNull()) p.debtorId = debtor.toLongLong();
            p.sent = !r.value(QStringLiteral("sent_at")).isNull();
            payments.insert(r.value(QStringLiteral("game_id")).toLongLong(), p);
        }
        return payments;
    });
}

QCoro::Task<> GameDao::markPaymentSent(qint64 localId)
{
    return onWorker([localId](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("UPDATE payments_here SET sent_at = ? WHERE game_id = ? AND sent_at IS NULL"),
                  {isoNow(), localId});
    });
}

QCoro::Task<std::optional<PaidElsewhere>> GameDao::takePaidElsewhere(qint64 localId, GameModel pushed, GameModel serverCopy)
{
    return onWorker([=](QSqlDatabase &db) {
        return sql::transaction(db, [&]() -> std::optional<PaidElsewhere> {
            const auto kept = sql::select(db, QStringLiteral("SELECT * FROM payments_here WHERE game_id = ?"), {localId});
            QVariantList values{localId};
            const QString same = holdsAsPushed(pushed, values);
            const auto held = sql::select(db, QStringLiteral("SELECT id FROM games WHERE id = ? AND ") + same, values);
            if (held.isEmpty()) return std::nullopt;
            const QVariantMap payment = kept.isEmpty() ? QVariantMap() : kept.first();

            PaidElsewhere paid;
            paid.gameId = localId;
            paid.amount = payment.value(QStringLiteral("amount")).toDouble();
            paid.modeHere = payment.value(QStringLiteral("payment_mode")).toString();
            paid.ticketHere = payment.value(QStringLiteral("ticket_id")).toLongLong();
            paid.modeThere = serverCopy.paymentMode.value_or(QString());
            paid.ticketThere = serverCopy.ticketId.value_or(0);
            const auto table = sql::select(db, QStringLiteral("SELECT table_name FROM tables WHERE id = ?"), {pushed.tableId});
            paid.tableName = table.isEmpty() ? TableModel::unknownName(pushed.tableId)
                                             : table.first().value(QStringLiteral("table_name")).toString();

            // The khata bill taken here is undone: the other counter's payment stands.
            const QVariant debtor = payment.value(QStringLiteral("debtor_id"));
            if (paid.modeHere == QStringLiteral("khata") && !debtor.isNull()) {
                const std::optional<MemberModel> member =
                    member_balance::addDebtIn(db, debtor.toLongLong(), -paid.amount, isoNow());
                if (member) paid.debtorName = member->name;
            }
            OrderedMap row = rowOf(serverCopy);
            row.insert(QStringLiteral("is_synced"), 1);
            row.insert(QStringLiteral("server_id"), orNull(serverCopy.serverId));
            sql::update(db, QStringLiteral("games"), row, QStringLiteral("id = ?"), {localId});
            sql::exec(db, QStringLiteral("DELETE FROM payments_here WHERE game_id = ?"), {localId});
            if (serverCopy.serverId) dropTwinsOf(db, localId, *serverCopy.serverId);
            return paid;
        });
    });
}

QCoro::Task<QSet<qint64>> GameDao::replacedServerIds()
{
    return onWorker([](QSqlDatabase &db) { return replacedIn(db); });
}

QCoro::Task<bool> GameDao::makesRecordPerPush(qint64 localId)
{
    return onWorker([localId](QSqlDatabase &db) {
        return !sql::select(db, QStringLiteral("SELECT 1 FROM games WHERE id = ? AND COALESCE(snooker_club_id, 0) IN "
                                               "(SELECT snooker_club_id FROM record_per_push_clubs)"),
                            {localId})
                    .isEmpty();
    });
}

QCoro::Task<> GameDao::forgetReplaced(qint64 serverId)
{
    return onWorker([serverId](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("DELETE FROM replaced_games WHERE server_id = ?"), {serverId});
    });
}

QCoro::Task<> GameDao::markBeingSent(qint64 localId, QString identity, QByteArray body)
{
    return onWorker([localId, identity = std::move(identity), body = std::move(body)](QSqlDatabase &db) {
        // A push of a game the back-end holds is marked too: one that makes a new record for
        // every push may hold one more.
        sql::exec(db, QStringLiteral("UPDATE games SET maybe_stored = ?, sent_at = ?, sent_body = ? WHERE id = ?"),
                  {identity, isoNow(), QString::fromUtf8(body), localId});
    });
}

QCoro::Task<> GameDao::clearMark(qint64 localId)
{
    return onWorker([localId](QSqlDatabase &db) { mark::clear(db, QStringLiteral("games"), localId); });
}

QCoro::Task<QSet<qint64>> GameDao::maybeStoredIds()
{
    return onWorker([](QSqlDatabase &db) {
        const QList<qint64> marked = markedIds(db);
        return QSet<qint64>(marked.cbegin(), marked.cend());
    });
}

QCoro::Task<bool> GameDao::hasMaybeStored()
{
    return onWorker([](QSqlDatabase &db) {
        return !sql::select(db, QStringLiteral("SELECT 1 FROM games WHERE maybe_stored IS NOT NULL LIMIT 1")).isEmpty();
    });
}

QCoro::Task<AdoptResult> GameDao::adoptFromServer(QList<GameModel> serverGames, QList<UnreadableItem> unreadable,
                                                  GameSentMatch sentMatch)
{
    return onWorker([games = std::move(serverGames), unreadable = std::move(unreadable),
                     sentMatch = std::move(sentMatch)](QSqlDatabase &db) mutable {
        // A replaced record is no lost push's.
        const QSet<qint64> replaced = replacedIn(db);
        if (!replaced.isEmpty())
            games.removeIf([&](const GameModel &g) { return g.serverId && replaced.contains(*g.serverId); });
        sql::transaction(db, [&] { settleLostUpdates(db, games, unreadable.isEmpty(), sentMatch); });
        AdoptResult result = adoptListedIn<GameModel>(db, QStringLiteral("games"), std::nullopt, games, unreadable,
                                                      sentMatch, [&](const MaybeStoredRows::Row &row, const GameModel &listed) {
                                                          takeListedIfUnchanged(db, row, listed, sentMatch);
                                                      });
        result.unknown = markedIds(db);
        return result;
    });
}

QCoro::Task<QList<GameModel>> GameDao::getPendingSync()
{
    return onWorker([](QSqlDatabase &db) {
        return selectGames(db, QStringLiteral("is_synced = ?"), {0}, QStringLiteral("id ASC"));
    });
}

QCoro::Task<qint64> GameDao::getMaxTicketId()
{
    return onWorker([](QSqlDatabase &db) {
        const auto rows = sql::select(db, QStringLiteral("SELECT MAX(ticket_id) AS ticket FROM games"));
        return rows.isEmpty() ? qint64(0) : rows.first().value(QStringLiteral("ticket")).toLongLong();
    });
}

QCoro::Task<int> GameDao::getPendingSyncCount()
{
    return onWorker([](QSqlDatabase &db) {
        const auto rows = sql::select(db, QStringLiteral("SELECT COUNT(*) as count FROM games WHERE is_synced = 0"));
        return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("count")).toInt();
    });
}

QCoro::Task<std::shared_ptr<GameDao::StoredGames>> GameDao::readForMerge()
{
    return onWorker([](QSqlDatabase &db) {
        auto stored = std::make_shared<StoredGames>();
        stored->version = versionOf(db);
        stored->byServerId = storedByServerId(db);
        return stored;
    });
}

void GameDao::compareAhead(StoredGames &stored, const QList<GameModel> &serverGames)
{
    stored.same.resize(serverGames.size());
    const StoredByServerId &byServerId = stored.byServerId;
    bool *same = stored.same.data();
    inSlices(serverGames.size(), 1000, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) same[i] = storedAsListed(byServerId, serverGames[i]);
    });
    stored.compared = serverGames;
}

void GameDao::forgetComparison(StoredGames &stored)
{
    stored.compared.reset();
    stored.same = {};
}

QCoro::Task<ServerMergeResult> GameDao::mergeFromServer(QList<GameModel> serverGames, bool removeMissing,
                                                        GameSentMatch sentMatch,
                                                        std::shared_ptr<StoredGames> readAhead,
                                                        QSet<qint64> unreadIds)
{
    return onWorker([games = std::move(serverGames), removeMissing, sentMatch = std::move(sentMatch),
                     readAhead = std::move(readAhead), unreadIds = std::move(unreadIds)](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        ServerMergeResult result;
        std::exception_ptr failure;
        try {
            result = mergeRows(db, games, removeMissing, sentMatch, readAhead.get(), unreadIds);
        } catch (...) {
            failure = std::current_exception();
        }
        // What was written before a failure stays written.
        try {
            sql::exec(db, QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        if (failure) std::rethrow_exception(failure);
        return result;
    });
}

QCoro::Task<std::optional<GameModel>> GameDao::getById(qint64 id)
{
    return onWorker([id](QSqlDatabase &db) {
        return firstOf(selectGames(db, QStringLiteral("id = ?"), {id}, QStringLiteral("id DESC"), QStringLiteral("1")));
    });
}

QCoro::Task<QList<GameModel>> GameDao::getRunning()
{
    return onWorker([](QSqlDatabase &db) {
        return selectGames(db, QStringLiteral("end_time IS NULL"), {}, QStringLiteral("id DESC"));
    });
}

QCoro::Task<bool> GameDao::updateRunningLines(qint64 id, QString memberIdsJson, QString productsJson)
{
    return onWorker([=](QSqlDatabase &db) {
        return sql::update(db, QStringLiteral("games"),
                           OrderedMap{{"member_ids", memberIdsJson}, {"products", productsJson}, {"is_synced", 0}},
                           QStringLiteral("id = ? AND end_time IS NULL"), {id}) > 0;
    });
}

} // namespace dk
