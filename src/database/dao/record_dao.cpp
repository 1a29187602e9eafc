/*
 * Implements the generic record store. Each public method copies the StoreShape into a lambda
 * handed to onWorker, so the SQL runs on the database worker and the DAO keeps no state between
 * calls. Statements are built from the shape's table name and the record's toJson map.
 * newRowOf/updateRowOf give the columns and valuesOf gives the bound values in the same map order,
 * so placeholders and values line up. mergeFromServer and adoptFromServer fold the back-end's list
 * into the stored rows. They use the "maybe stored" marks of creation_marks to recognise creations
 * whose reply was lost. The explicit instantiations and kind classes at the end bind each model to
 * its shape.
 */
#include "database/dao/record_dao.h"

#include "database/database_helper.h"
#include "database/safeguards/creation_marks.h"
#include "database/sql.h"

#include <QHash>
#include <QSqlQuery>

namespace dk {

namespace {

// Tables and pricing rules list by local id. An insert carrying a known server id overwrites the
// visible row that has it.
const StoreShape kTables{QStringLiteral("tables"), QStringLiteral("id ASC"),
                         StoreShape::InsertRule::OverwriteVisibleRow};
const StoreShape kPricelists{QStringLiteral("pricelists"), QStringLiteral("id ASC"),
                             StoreShape::InsertRule::OverwriteVisibleRow};
// Expenses list newest date first, with the local id breaking ties. Every insert adds a row, even
// when it carries a server id.
const StoreShape kExpenses{QStringLiteral("expenses"), QStringLiteral("date DESC, id DESC"),
                           StoreShape::InsertRule::AlwaysNewRow};
// For members, the two trailing flags mean the record map holds is_deleted itself and getAll shows
// one row per server id. MergeAnyRow lets a back-end copy restore a soft-deleted member.
const StoreShape kMembers{QStringLiteral("members"), QStringLiteral("id ASC"),
                          StoreShape::InsertRule::MergeAnyRow, true, true};
const StoreShape kProducts{QStringLiteral("products"), QStringLiteral("id ASC"),
                           StoreShape::InsertRule::AlwaysNewRow};

// True only for models with an isDeleted member. The if constexpr branches below use it to touch
// that field only on those kinds.
template <typename M>
constexpr bool kCarriesDeleted = requires(M m) { m.isDeleted; };

// "" or " AND snooker_club_id = ?", with the value appended.
QString clubClause(std::optional<qint64> club, QVariantList &values)
{
    if (!club) return {};
    values << *club;
    return QStringLiteral(" AND snooker_club_id = ?");
}

// The club clause is appended after `where`, so its value goes after the caller's values, in
// placeholder order.
template <typename M>
QList<M> selectRecords(QSqlDatabase &db, const StoreShape &s, const QString &where, QVariantList values,
                       std::optional<qint64> club, const QString &order = {})
{
    QString stmt = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(s.table, where) + clubClause(club, values);
    if (!order.isEmpty()) stmt += QStringLiteral(" ORDER BY ") + order;
    QList<M> out;
    sql::forEachRow(db, stmt, values, [&out](const FieldSource &row) { out.append(M::fromFields(row)); });
    return out;
}

// The row of a new record: every column of its map (only members carry is_deleted
// themselves) but the id, which the table's key gives; not deleted.
template <typename M>
OrderedMap newRowOf(const M &record)
{
    // Every new row starts as not deleted.
    OrderedMap row = record.toJson();
    row.remove(QStringLiteral("id"));
    row.insert(QStringLiteral("is_deleted"), 0);
    return row;
}

QVariantList valuesOf(const OrderedMap &row)
{
    QVariantList values;
    values.reserve(row.size());
    // Values come in the map's order, the same order as keys() used by insertStatement and
    // updateStatement.
    for (const auto &[k, v] : row.entries()) values << v;
    return values;
}

QString insertStatement(const StoreShape &s, const OrderedMap &row)
{
    QStringList marks;
    for (int i = 0; i < row.size(); ++i) marks << QStringLiteral("?");
    // With the id removed, the table assigns the key. For example, a three-column row gives
    // "(a,b,c) VALUES (?,?,?)".
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
        .arg(s.table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// UPDATE of every column of the row but the id; a null server id keeps the stored one, and
// (unless `mayRestore`) a row's pending deletion is kept whatever deletion flag the record
// carries, so that an edit made from an older copy does not bring a deleted member back.
QString updateStatement(const StoreShape &s, const OrderedMap &row, bool mayRestore = false)
{
    QStringList sets;
    for (const QString &k : row.keys()) {
        // A null bound to COALESCE keeps the stored server id. MAX lets a stored 1 outlive a bound
        // 0 unless mayRestore is set.
        if (k == QLatin1String("server_id")) sets << QStringLiteral("server_id = COALESCE(?, server_id)");
        else if (k == QLatin1String("is_deleted") && !mayRestore) sets << QStringLiteral("is_deleted = MAX(?, is_deleted)");
        else sets << QStringLiteral("%1 = ?").arg(k);
    }
    // The id placeholder comes last, which is why writeUpdate appends localId after the row's
    // values.
    return QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(s.table, sets.join(QStringLiteral(", ")));
}

template <typename M>
OrderedMap updateRowOf(const M &record)
{
    OrderedMap row = record.toJson();
    row.remove(QStringLiteral("id"));
    return row;
}

template <typename M>
void writeUpdate(QSqlDatabase &db, const StoreShape &s, const M &record, qint64 localId, bool mayRestore = false)
{
    const OrderedMap row = updateRowOf(record);
    sql::exec(db, updateStatement(s, row, mayRestore), valuesOf(row) << localId);
}

template <typename M>
qint64 writeNew(QSqlDatabase &db, const StoreShape &s, const M &record)
{
    const OrderedMap row = newRowOf(record);
    // lastInsertId is the local id the table gave the new row.
    return sql::exec(db, insertStatement(s, row), valuesOf(row)).lastInsertId().toLongLong();
}

// A record as compared with what is stored: everything but the id and the two flags.
template <typename M>
M contentOf(M m)
{
    // Blanks the id, server id, sync flag and deletion flag, so two copies compare on content
    // alone, as markPushed needs.
    m.id.reset();
    m.serverId.reset();
    m.isSynced = 0;
    if constexpr (kCarriesDeleted<M>) m.isDeleted = 0;
    return m;
}

template <typename M>
std::optional<qint64> clubOf(const M &record)
{
    return std::optional<qint64>(record.snookerClubId);
}

// A row that adopted a listed record and still holds what its creation sent takes the
// record as listed (synced; see stillAsSent).
template <typename M>
void takeListedIfUnchanged(QSqlDatabase &db, const StoreShape &s, const MaybeStoredRows::Row &adopted,
                           const M &listed, const SentMatchOf<M> &sentMatch)
{
    // A row edited since its creation was sent keeps its own values and stays pending, so they go
    // out as an update. writeUpdate runs without mayRestore, so a pending deletion survives the
    // isDeleted = 0 below.
    if (!stillAsSent<M>(db, s.table, adopted, sentMatch)) return;
    M record = listed;
    record.id = adopted.localId;
    record.isSynced = 1;
    if constexpr (kCarriesDeleted<M>) record.isDeleted = 0;
    writeUpdate(db, s, record, adopted.localId);
}

} // namespace

template <typename M>
QCoro::Task<QList<M>> RecordDao<M>::getAll(std::optional<qint64> club) const
{
    return onWorker([s = m_shape, club](QSqlDatabase &db) {
        QList<M> all = selectRecords<M>(db, s, QStringLiteral("is_deleted = 0"), {}, club, s.listOrder);
        // Rows come ordered by the list order. For members that is ascending id, so the kept row
        // of a duplicated server id is the one with the lowest local id. Rows without a server id
        // are all kept.
        if (!s.listsFirstOfEachServerId) return all;
        QList<M> firsts;
        QSet<qint64> seen;
        for (M &r : all) {
            if (r.serverId) {
                if (seen.contains(*r.serverId)) continue;
                seen.insert(*r.serverId);
            }
            firsts.append(std::move(r));
        }
        return firsts;
    });
}

template <typename M>
QCoro::Task<QList<M>> RecordDao<M>::getUnsynced(std::optional<qint64> club) const
{
    return onWorker([s = m_shape, club](QSqlDatabase &db) {
        // No ORDER BY is given, so the order is whatever the database returns.
        return selectRecords<M>(db, s, QStringLiteral("is_synced = 0 AND is_deleted = 0"), {}, club);
    });
}

template <typename M>
QCoro::Task<QList<M>> RecordDao<M>::getPendingDeletes(std::optional<qint64> club) const
{
    return onWorker([s = m_shape, club](QSqlDatabase &db) {
        // A deleted row without a server id is not listed, since the back-end has nothing to
        // delete. purgeUnpushedDeletes removes such rows instead.
        return selectRecords<M>(db, s, QStringLiteral("is_deleted = 1 AND server_id IS NOT NULL"), {}, club);
    });
}

template <typename M>
QCoro::Task<std::optional<M>> RecordDao<M>::getByServerId(qint64 serverId, std::optional<qint64> club) const
{
    return onWorker([s = m_shape, serverId, club](QSqlDatabase &db) -> std::optional<M> {
        const QString where = QStringLiteral("server_id = ? AND is_deleted = 0");
        QVariantList values{serverId};
        // clubClause runs while the statement is built and appends the club after serverId,
        // matching the placeholder order.
        const QString stmt = QStringLiteral("SELECT * FROM %1 WHERE %2%3 LIMIT 1")
                                 .arg(s.table, where, clubClause(club, values));
        const auto rows = sql::select(db, stmt, values);
        if (rows.isEmpty()) return std::nullopt;
        return M::fromJson(rows.first());
    });
}

template <typename M>
QCoro::Task<qint64> RecordDao<M>::insert(M record) const
{
    return onWorker([s = m_shape, record = std::move(record)](QSqlDatabase &db) mutable {
        // A record without a server id, or any record of an AlwaysNewRow kind, goes straight to
        // writeNew.
        if (record.serverId && s.insertRule != StoreShape::InsertRule::AlwaysNewRow) {
            QVariantList values{*record.serverId};
            QString where = QStringLiteral("server_id = ?");
            if (s.insertRule == StoreShape::InsertRule::OverwriteVisibleRow) where += QStringLiteral(" AND is_deleted = 0");
            where += clubClause(clubOf(record), values);
            // Takes the lowest local id when several rows share the server id, the same row getAll
            // and mergeFromServer treat as first.
            const auto found = sql::select(db, QStringLiteral("SELECT id FROM %1 WHERE %2 ORDER BY id ASC LIMIT 1")
                                                   .arg(s.table, where), values);
            if (!found.isEmpty()) {
                const qint64 id = found.first().value(QStringLiteral("id")).toLongLong();
                record.id = id;
                if constexpr (kCarriesDeleted<M>) record.isDeleted = 0;
                // mayRestore plus isDeleted 0 brings back a soft-deleted member found under
                // MergeAnyRow. Kinds whose map lacks is_deleted leave that column as stored.
                writeUpdate(db, s, record, id, true);
                return id;
            }
        }
        return writeNew(db, s, record);
    });
}

template <typename M>
QCoro::Task<> RecordDao<M>::update(M record) const
{
    return onWorker([s = m_shape, record = std::move(record)](QSqlDatabase &db) {
        // A record without a local id matches no row.
        if (record.id) writeUpdate(db, s, record, *record.id);
    });
}

template <typename M>
QCoro::Task<> RecordDao<M>::markSynced(qint64 localId, qint64 serverId) const
{
    return onWorker([s = m_shape, localId, serverId](QSqlDatabase &db) {
        // creation_marks' kCleared fragment is spliced into the same SET, so storing the server id
        // also ends any "maybe stored" state.
        sql::exec(db, QStringLiteral("UPDATE %1 SET server_id = ?, is_synced = 1, %2 WHERE id = ?")
                          .arg(s.table, mark::kCleared),
                  {serverId, localId});
    });
}

template <typename M>
QCoro::Task<> RecordDao<M>::softDelete(qint64 localId) const
{
    return onWorker([s = m_shape, localId](QSqlDatabase &db) {
        // Clearing is_synced makes the deletion a change that waits to be pushed.
        sql::exec(db, QStringLiteral("UPDATE %1 SET is_deleted = 1, is_synced = 0 WHERE id = ?").arg(s.table), {localId});
    });
}

template <typename M>
QCoro::Task<> RecordDao<M>::hardDelete(qint64 localId) const
{
    return onWorker([s = m_shape, localId](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(s.table), {localId});
    });
}

template <typename M>
QCoro::Task<std::optional<StoredRow<M>>> RecordDao<M>::getRow(qint64 localId) const
{
    return onWorker([s = m_shape, localId](QSqlDatabase &db)
                                                     -> std::optional<StoredRow<M>> {
        // There is no is_deleted filter, so callers can see deleted rows and their pending mark. A
        // null maybe_stored becomes no mark.
        const auto rows = sql::select(db, QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(s.table), {localId});
        if (rows.isEmpty()) return std::nullopt;
        const QVariant mark = rows.first().value(QStringLiteral("maybe_stored"));
        return StoredRow<M>{M::fromJson(rows.first()), rows.first().value(QStringLiteral("is_deleted")).toInt() == 1,
                            mark.isNull() ? std::nullopt : std::optional<QString>(mark.toString())};
    });
}

template <typename M>
QCoro::Task<bool> RecordDao<M>::hasRows(qint64 club) const
{
    return onWorker([s = m_shape, club](QSqlDatabase &db) {
        // A deleted row still counts while its deletion must reach the back-end, which it knows
        // because the row has a server id.
        return !sql::select(db, QStringLiteral("SELECT id FROM %1 WHERE snooker_club_id = ? "
                                               "AND (is_deleted = 0 OR server_id IS NOT NULL) LIMIT 1").arg(s.table),
                            {club}).isEmpty();
    });
}

template <typename M>
QCoro::Task<> RecordDao<M>::purgeUnpushedDeletes(qint64 club) const
{
    return onWorker([s = m_shape, club](QSqlDatabase &db) {
        // A row whose creation may have been stored stays, because deleting it locally would lose
        // track of a record the back-end may hold.
        sql::exec(db, QStringLiteral("DELETE FROM %1 WHERE snooker_club_id = ? AND is_deleted = 1 "
                                     "AND server_id IS NULL AND maybe_stored IS NULL").arg(s.table), {club});
    });
}

template <typename M>
QCoro::Task<bool> RecordDao<M>::markPushed(M pushed, qint64 serverId) const
{
    return onWorker([s = m_shape, pushed = std::move(pushed), serverId](QSqlDatabase &db) {
        if (!pushed.id) return false;
        const auto rows = sql::select(db, QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(s.table), {*pushed.id});
        if (rows.isEmpty()) return false;
        const bool deleted = rows.first().value(QStringLiteral("is_deleted")).toInt() == 1;
        // Example: the push sent name "A" while the user renamed the row to "B". The contents
        // differ, so the server id is stored but is_synced stays 0 and "B" goes out later as an
        // update.
        const bool unchanged = !deleted && contentOf(M::fromJson(rows.first())) == contentOf(pushed);
        sql::exec(db, QStringLiteral("UPDATE %1 SET server_id = ?, %2%3 WHERE id = ?")
                          .arg(s.table, mark::kCleared, unchanged ? QStringLiteral(", is_synced = 1") : QString()),
                  {serverId, *pushed.id});
        return unchanged;
    });
}

template <typename M>
QCoro::Task<> RecordDao<M>::storeServerId(qint64 localId, qint64 serverId) const
{
    return onWorker([s = m_shape, localId, serverId](QSqlDatabase &db) {
        // Unlike markSynced, is_synced is not touched.
        sql::exec(db, QStringLiteral("UPDATE %1 SET server_id = ?, %2 WHERE id = ?").arg(s.table, mark::kCleared),
                  {serverId, localId});
    });
}

template <typename M>
QCoro::Task<> RecordDao<M>::markBeingSent(qint64 localId, QString identity, QByteArray body) const
{
    return onWorker([s = m_shape, localId, identity = std::move(identity), body = std::move(body)](QSqlDatabase &db) {
        mark::beingSent(db, s.table, localId, identity, body);
    });
}

template <typename M>
QCoro::Task<> RecordDao<M>::clearMark(qint64 localId) const
{
    return onWorker([s = m_shape, localId](QSqlDatabase &db) { mark::clear(db, s.table, localId); });
}

template <typename M>
QCoro::Task<bool> RecordDao<M>::hasMaybeStored(qint64 club) const
{
    return onWorker([s = m_shape, club](QSqlDatabase &db) {
        // A marked row that already adopted a server id no longer counts.
        return !sql::select(db, QStringLiteral("SELECT id FROM %1 WHERE snooker_club_id = ? AND server_id IS NULL "
                                               "AND maybe_stored IS NOT NULL LIMIT 1").arg(s.table),
                            {club}).isEmpty();
    });
}

template <typename M>
QCoro::Task<AdoptResult> RecordDao<M>::adoptFromServer(QList<M> records, qint64 club,
                                                       QList<UnreadableItem> unreadable,
                                                       SentMatchOf<M> sentMatch) const
{
    return onWorker([s = m_shape, records = std::move(records), club, unreadable = std::move(unreadable),
                                  sentMatch = std::move(sentMatch)](QSqlDatabase &db) {
        // The matching is done by adoptListedIn from creation_marks. This DAO only supplies how an
        // adopted row takes a listed record.
        return adoptListedIn<M>(db, s.table, club, records, unreadable, sentMatch,
                                [&](const MaybeStoredRows::Row &row, const M &record) {
                                    takeListedIfUnchanged(db, s, row, record, sentMatch);
                                });
    });
}

template <typename M>
QCoro::Task<MergeResult> RecordDao<M>::mergeFromServer(QList<M> records, qint64 club,
                                                       std::optional<QSet<qint64>> listedIds,
                                                       SentMatchOf<M> sentMatch) const
{
    return onWorker([s = m_shape, records = std::move(records), club, listedIds = std::move(listedIds),
                                  sentMatch = std::move(sentMatch)](QSqlDatabase &db) mutable {
        // The whole merge is one transaction, so a failure part-way leaves the store as it was.
        return sql::transaction(db, [&] {
            struct Known {
                qint64 localId;
                bool deleted;
                bool synced;
                std::optional<M> record; // absent when the stored row cannot be read
            };
            MergeResult result;
            // byServerId keeps only the lowest-id row of each server id (rows come in id order).
            // withServerId keeps every row, duplicates included, for the removal pass.
            QHash<qint64, Known> byServerId; // the first row of each server id
            QList<std::pair<qint64, Known>> withServerId;
            byServerId.reserve(records.size());
            // (Each row read in place: no map is built per row.)
            sql::forEachRow(db, QStringLiteral("SELECT * FROM %1 WHERE snooker_club_id = ? "
                                               "AND server_id IS NOT NULL ORDER BY id ASC").arg(s.table),
                            {club}, [&](const FieldSource &row) {
                Known k{row.value(u"id").toLongLong(), row.value(u"is_deleted").toInt() == 1,
                        row.value(u"is_synced").toInt() == 1, std::nullopt};
                try {
                    k.record = M::fromFields(row);
                } catch (const std::exception &) {
                    // Overwritten by the back-end's copy below.
                }
                const qint64 serverId = row.value(u"server_id").toLongLong();
                withServerId.append({serverId, k});
                if (!byServerId.contains(serverId)) byServerId.insert(serverId, std::move(k));
            });

            // The creations whose reply was lost that listed records are shown to be.
            MaybeStoredRows maybeStored(db, s.table, club);
            MaybeStoredRows::Matching lost;
            if (!maybeStored.isEmpty()) {
                QSet<qint64> claimed;
                // Every server id that already has a row of the club goes to match, so those are
                // known to be taken.
                for (const auto &[serverId, k] : withServerId) claimed.insert(serverId);
                lost = maybeStored.match(records, claimed, sentMatch);
                for (const MaybeStoredRows::Row &row : lost.ambiguous)
                    if (!row.deleted) result.ambiguous << row.localId;
            }
            // The statements are prepared lazily from the first record that needs them. Every
            // record of a kind must therefore yield the same columns.
            std::optional<sql::Prepared> insert, update;
            for (M &record : records) {
                record.isSynced = 1;
                if (record.serverId) {
                    const auto it = byServerId.find(*record.serverId);
                    if (it != byServerId.end()) {
                        // An unpushed deletion or an unpushed change wins over the back-end's copy
                        // until it is pushed.
                        if (it->deleted) { result.keptDeleted << it->localId; continue; }
                        if (!it->synced) { result.keptPending << it->localId; continue; }
                        record.id = it->localId;
                        if constexpr (kCarriesDeleted<M>) record.isDeleted = 0;
                        // Skipping equal rows avoids a write per unchanged record.
                        if (it->record && *it->record == record) continue;
                        const OrderedMap row = updateRowOf(record);
                        if (!update) update.emplace(db, updateStatement(s, row));
                        update->run(valuesOf(row) << it->localId);
                        // Remembers the written copy, so a later listed record with the same
                        // server id is compared against it.
                        it->record = record;
                        ++result.updated;
                        continue;
                    }
                }
                if (record.serverId) {
                    // A creation whose reply was lost: the record is that row, not a new one.
                    const auto own = lost.byServerId.constFind(*record.serverId);
                    if (own != lost.byServerId.cend()) {
                        const MaybeStoredRows::Row row = *own;
                        maybeStored.adopt(row, *record.serverId);
                        takeListedIfUnchanged(db, s, row, record, sentMatch);
                        // The adopted row is entered as not synced, so a later listed record
                        // repeating this server id lands in keptPending instead of overwriting it.
                        byServerId.insert(*record.serverId, Known{row.localId, row.deleted, false, std::nullopt});
                        result.adopted << row.localId;
                        continue;
                    }
                }
                // The key comes from the table, not from any id the record carried.
                record.id.reset();
                const OrderedMap row = newRowOf(record);
                if (!insert) insert.emplace(db, insertStatement(s, row));
                const qint64 id = insert->run(valuesOf(row)).lastInsertId().toLongLong();
                ++result.inserted;
                if (record.serverId) {
                    record.id = id;
                    // Registering the new row makes a repeated server id in the list update this
                    // row instead of adding a duplicate.
                    byServerId.insert(*record.serverId, Known{id, false, true, record});
                }
            }

            // A missing or empty id list removes nothing, so an empty or partial answer cannot
            // wipe the store. withServerId was read before the loop, so rows added or adopted in
            // this merge are never removed.
            if (listedIds && !listedIds->isEmpty()) {
                std::optional<sql::Prepared> remove;
                for (const auto &[serverId, k] : withServerId) {
                    // Pending and deleted rows stay. Every duplicate row of an unlisted server id
                    // is removed, not just the first.
                    if (!k.synced || k.deleted || listedIds->contains(serverId)) continue;
                    if (!remove) remove.emplace(db, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(s.table));
                    remove->run({k.localId});
                    ++result.removed;
                }
            }
            return result;
        });
    });
}

// Instantiating here lets these bodies serve the extern template declarations in the header.
template class RecordDao<TableModel>;
template class RecordDao<PriceListModel>;
template class RecordDao<ExpenseModel>;
template class RecordDao<MemberModel>;
template class RecordDao<ProductModel>;

// Each kind class only fixes its shape.
TableDao::TableDao() : RecordDao(kTables) {}
PricelistDao::PricelistDao() : RecordDao(kPricelists) {}
ExpenseDao::ExpenseDao() : RecordDao(kExpenses) {}
MemberDao::MemberDao() : RecordDao(kMembers) {}
ProductDao::ProductDao() : RecordDao(kProducts) {}

} // namespace dk
