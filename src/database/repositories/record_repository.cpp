#include "database/repositories/record_repository.h"

#include "core/utils/operator_notices.h"

#include "core/models/conversion_error.h"
#include "core/network/api_exception.h"
#include "core/network/connectivity_service.h"
#include "core/session/session_manager.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/time_utils.h"
#include "database/db_error.h"
#include "database/safeguards/deleted_elsewhere.h"

#include <QJsonValue>
#include <QSet>

namespace dk {

namespace {

// A DELETE the back-end answers with "not found": the record is gone there already.
bool isAlreadyGone(const ApiException &e) { return e.status == 404; }

// How long the back-end's list read before the pushes of a run is built on at least.
constexpr qint64 kReadBeforeFreshMs = 1000;

} // namespace

template <typename M>
RecordRepository<M>::RecordRepository(std::unique_ptr<RecordDao<M>> dao, const RecordService &service,
                                      QString kindName)
    : m_dao(std::move(dao)), m_service(service), m_kindName(std::move(kindName)),
      m_connectivity(ConnectivityService::instance()),
      m_lost(m_kindName, {m_kindName + QStringLiteral(" %1"), QStringLiteral("record"), QStringLiteral("creation"),
                          QStringLiteral("created")})
{
}

template <typename M>
qint64 RecordRepository<M>::clubId()
{
    return SessionPass::current().club;
}

template <typename M>
QCoro::Task<typename RecordRepository<M>::Listed> RecordRepository<M>::list()
{
    const SessionPass pass = SessionPass::current();
    const qint64 club = pass.club;
    Listed listed;
    listed.rows = co_await m_dao->getAll(club);
    if (!listed.rows.isEmpty()) co_return listed;
    // Rows that all wait for their deletion to be pushed do not make an empty store.
    const bool pendingDeletions = co_await m_dao->hasRows(club);
    if (pendingDeletions) co_return listed;
    listed.unreadable = co_await sharedFill(pass);
    listed.rows = co_await m_dao->getAll(club);
    co_return listed;
}

template <typename M>
QCoro::Task<int> RecordRepository<M>::sharedFill(SessionPass pass)
{
    std::shared_ptr<PendingFetch> run = _pendingFetch;
    if (run && run->generation == pass.generation) {
        co_await run->done.wait();
    } else {
        run = std::make_shared<PendingFetch>();
        run->generation = pass.generation;
        _pendingFetch = run;
        try {
            run->unreadable = co_await _fetchFromServerAndSave(pass);
        } catch (...) {
            run->error = std::current_exception();
        }
        if (_pendingFetch == run) _pendingFetch.reset();
        run->done.set();
    }
    if (run->error) std::rethrow_exception(run->error);
    const int unreadable = run->unreadable; // a copy: every caller of this fetch reads it
    co_return unreadable;
}

template <typename M>
typename RecordRepository<M>::ReadItems RecordRepository<M>::readItems(const QVariantList &items, qint64 club,
                                                                         ServerReading reading, bool logsUnreadable) const
{
    ReadItems read;
    read.records.reserve(items.size());
    for (const QVariant &item : items) {
        try {
            const QVariantMap object = server_item::objectOf(item);
            const qint64 id = server_item::requiredId(object, QStringLiteral("id"));
            // Of items repeating an id, the first stands (readable or not).
            if (read.listed.contains(id)) {
                ++read.unreadable;
                read.unreadableItems << UnreadableItem::of(QJsonValue::fromVariant(item), QStringLiteral("id"));
                continue;
            }
            read.listed.insert(id);
            read.records.append(fromServer(object, club, reading));
        } catch (const std::exception &) {
            ++read.unreadable;
            read.unreadableItems << UnreadableItem::of(QJsonValue::fromVariant(item), QStringLiteral("id"));
        }
    }
    if (read.unreadable > 0 && logsUnreadable)
        logLine(QStringLiteral("[SYNC] %1 %2 from the server could not be read and were skipped")
                    .arg(read.unreadable)
                    .arg(m_kindName));
    return read;
}

template <typename M>
QCoro::Task<int> RecordRepository<M>::_fetchFromServerAndSave(SessionPass pass)
{
    const auto turn = co_await pushLock().acquire();
    const qint64 club = pass.club;
    // A synchronisation that ran while this fill waited may have filled the store.
    if (co_await m_dao->hasRows(club)) co_return 0;
    const QVariantList items = co_await m_service.fetchList(pass);
    ReadItems read = readItems(items, club, ServerReading::FirstFill);
    if (!read.records.isEmpty()) {
        const MergeResult merged = co_await m_dao->mergeFromServer(std::move(read.records), club, std::nullopt, sentMatch());
        m_lost.logSentAsOwn(merged.ambiguous);
    }
    co_return read.unreadable;
}

template <typename M>
QCoro::Task<M> RecordRepository<M>::create(M record)
{
    const SessionPass pass = SessionPass::current();
    const qint64 localId = co_await m_dao->insert(record);
    record.id = localId;
    _bgCreate(localId, pass);
    co_return record;
}

template <typename M>
QCoro::Task<M> RecordRepository<M>::update(M record)
{
    const SessionPass pass = SessionPass::current();
    typename M::Changes changes;
    changes.updatedAt = isoNow();
    changes.isSynced = 0;
    M copy = record.copyWith(changes);
    co_await m_dao->update(copy);
    if (!copy.id) co_return copy;
    const qint64 localId = *copy.id;
    _bgUpdate(localId, pass);
    // The stored row, with the server id it may hold although the copy had none.
    const auto stored = co_await m_dao->getRow(localId);
    if (stored) co_return stored->record;
    co_return copy;
}

template <typename M>
QCoro::Task<M> RecordRepository<M>::pushStored(qint64 localId)
{
    const auto stored = co_await m_dao->getRow(localId);
    if (!stored || stored->isDeleted) throw DbError(QStringLiteral("The record is not stored"));
    _bgUpdate(localId, SessionPass::current());
    co_return stored->record;
}

template <typename M>
QCoro::Task<> RecordRepository<M>::remove(M record)
{
    if (!record.id) throw DbError(QStringLiteral("The record has no local id"));
    const SessionPass pass = SessionPass::current();
    co_await m_dao->softDelete(*record.id);
    _bgDelete(*record.id, pass);
}

template <typename M>
QCoro::Task<std::optional<M>> RecordRepository<M>::stored(qint64 localId)
{
    const auto row = co_await m_dao->getRow(localId);
    if (!row || row->isDeleted) co_return std::nullopt;
    co_return row->record;
}

template <typename M>
QCoro::Task<> RecordRepository<M>::whenIdle()
{
    const auto turn = co_await pushLock().acquire();
}

template <typename M>
bool RecordRepository<M>::pushableUnder(const SessionPass &pass, const M &row)
{
    return pass.isCurrent() && std::optional<qint64>(row.snookerClubId) == pass.club;
}

template <typename M>
QCoro::Task<> RecordRepository<M>::pushCreation(const M &row, const SessionPass &pass)
{
    // Marked before it leaves, so that a kill while it is out leaves a row that is looked for
    // on the back-end before it is sent again.
    OrderedMap body = createBody(row);
    QString identity = identityOf(row);
    co_await m_dao->markBeingSent(*row.id, std::move(identity), body.toJson());
    qint64 serverId = 0;
    std::exception_ptr failure;
    try {
        serverId = co_await m_service.create(pass, std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Refused: not on the back-end. Otherwise it may be: the mark stays.
        if (isRefusal(failure)) co_await m_dao->clearMark(*row.id);
        std::rethrow_exception(failure);
    }
    if (createCarriesAll(row)) {
        co_await m_dao->markPushed(row, serverId);
        co_return;
    }
    // The back-end knows the record now but not all of it: keep the server id, stay pending
    // (a pull leaves the row alone) and send the rest.
    co_await m_dao->storeServerId(*row.id, serverId);
    M created = row;
    created.serverId = serverId;
    co_await pushChange(created, pass);
}

template <typename M>
QCoro::Task<std::optional<M>> RecordRepository<M>::readBefore(qint64 serverId, const SessionPass &pass)
{
    // The read goes stale while the pushes built on it take their time: another counter's
    // push landing meanwhile would be written over. It is read again once those pushes have
    // taken a second, or as long as the read itself took (so that reading again costs at
    // most about what the pushes do).
    if (m_readBefore && m_readBefore->age.hasExpired(std::max(kReadBeforeFreshMs, m_readBefore->readingMs)))
        m_readBefore.reset();
    if (!m_readBefore) {
        QElapsedTimer reading;
        reading.start();
        const QVariantList items = co_await m_service.fetchList(pass);
        ReadItems read = readItems(items, pass.club, ServerReading::Pull, false);
        ReadBefore copies;
        copies.readingMs = reading.elapsed();
        copies.age.start();
        copies.byId.reserve(read.records.size());
        for (M &r : read.records) copies.byId.insert(*r.serverId, std::move(r));
        copies.listed = std::move(read.listed);
        m_readBefore = std::move(copies);
    }
    const auto it = m_readBefore->byId.constFind(serverId);
    if (it != m_readBefore->byId.cend()) co_return std::optional<M>(*it);
    // Listed, but not readable: what the back-end holds is not known, so nothing can be sent
    // on top of it (a stock as it stands here would write over the other counters' sales).
    if (m_readBefore->listed.contains(serverId)) {
        logLine(QStringLiteral("[SYNC] %1: the server's copy of record %2 could not be read; the change made here waits")
                    .arg(m_kindName)
                    .arg(serverId));
        throw ConversionError(QStringLiteral("The server's copy could not be read"));
    }
    co_return std::nullopt;
}

template <typename M>
QCoro::Task<> RecordRepository<M>::settlePush(const M &row, const shared_copy::PushInDoubt &push, const M &server)
{
    using Seen = shared_copy::PushInDoubt::Seen;
    const QString &table = m_dao->shape().table;
    const Seen seen = push.seenIn(sharedFields(), shared_copy::valuesOf(server, sharedFields()), server.updatedAt.value_or(QString()));
    // Unclear: another counter's count was written since, on top of this push or not; it is
    // taken as received rather than counted twice.
    if (seen == Seen::NotTaken) co_await shared_copy::pushNotTaken(table, *row.id);
    else co_await shared_copy::pushTaken(table, sharedFields(), *row.id, push.pushed, push.sent);
    // What it moved, for whoever reads the console: another counter's change of the same
    // size landing while it was out looks the same as its arrival.
    const QJsonObject now = shared_copy::valuesOf(server, sharedFields());
    QStringList figures;
    for (const shared_copy::Field &f : sharedFields())
        if (f.counted)
            figures << QStringLiteral("%1: %2 read before, %3 sent, %4 there now")
                           .arg(f.column)
                           .arg(push.before.value(f.column).toInteger())
                           .arg(push.sent.value(f.column).toInteger())
                           .arg(now.value(f.column).toInteger());
    const QString shown = figures.join(QStringLiteral("; "));
    const QString outcome = seen == Seen::Taken    ? QStringLiteral("found on the server (%1)").arg(shown)
                            : seen == Seen::NotTaken ? QStringLiteral("not found on the server (%1)").arg(shown)
                                                     : QStringLiteral("not clear from the server's copy (%1), taken as received").arg(shown);
    logLine(QStringLiteral("[SYNC] %1 %2 sent at %3: %4").arg(m_kindName).arg(*row.id).arg(push.sentAt, outcome));
}

template <typename M>
QCoro::Task<> RecordRepository<M>::pushChange(const M &row, const SessionPass &pass)
{
    const QString &table = m_dao->shape().table;
    const shared_copy::Fields &fields = sharedFields();
    const qint64 localId = *row.id;
    M current = row;
    shared_copy::Kept kept = co_await shared_copy::keptOf(table, localId);
    // Without a copy shared with the back-end (a change waiting since before they were kept),
    // or when the back-end does not list the record, the row goes as it stands.
    std::optional<M> server;
    if (kept.shared || kept.push) server = co_await readBefore(*row.serverId, pass);
    if (server && kept.push) {
        // A push of a count whose answer was lost: found out first, never sent twice.
        co_await settlePush(current, *kept.push, *server);
        const auto now = co_await m_dao->getRow(localId);
        if (!now || now->isDeleted || now->record.isSynced == 1) co_return;
        current = now->record;
        kept = co_await shared_copy::keptOf(table, localId);
    }
    if (!server || !kept.shared) {
        if (kept.push) co_await shared_copy::pushNotTaken(table, localId);
        co_await m_service.update(pass, *current.serverId, updateBody(current));
        co_await m_dao->markPushed(current, *current.serverId);
        co_return;
    }

    const QJsonObject theirs = shared_copy::valuesOf(*server, fields);
    const QJsonObject pushed = shared_copy::valuesOf(current, fields);
    const shared_copy::Merge merged = shared_copy::merge(fields, theirs, *kept.shared, pushed);
    for (const QString &field : merged.bothChanged)
        logLine(QStringLiteral("[SYNC] %1 %2: %3 was changed here and on the server; the change made here stands")
                    .arg(m_kindName)
                    .arg(localId)
                    .arg(field));
    // A push that moves a count is on file before it leaves.
    bool counts = false;
    for (const shared_copy::Field &f : fields)
        if (f.counted && !shared_copy::same(merged.sent.value(f.column), theirs.value(f.column))) counts = true;
    if (counts) {
        shared_copy::PushInDoubt push;
        push.before = theirs;
        push.beforeUpdatedAt = server->updatedAt.value_or(QString());
        push.sent = merged.sent;
        push.pushed = pushed;
        co_await shared_copy::recordPush(table, localId, std::move(push));
    }
    const OrderedMap body = updateBody(shared_copy::withFields(current, merged.sent));
    std::exception_ptr failure;
    try {
        co_await m_service.update(pass, *current.serverId, body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && counts) {
        // Refused: the back-end holds none of it. Otherwise it may: looked at at once (before
        // another counter's count is written over it, which would make it unclear), and on
        // file until that look has been taken.
        if (isRefusal(failure)) {
            co_await shared_copy::pushNotTaken(table, localId);
        } else if (co_await lookAtLostPush(current, pass)) {
            co_return;
        }
    }
    if (failure) std::rethrow_exception(failure);
    co_await shared_copy::pushTaken(table, fields, localId, pushed, merged.sent);
}

template <typename M>
QCoro::Task<bool> RecordRepository<M>::lookAtLostPush(const M &row, const SessionPass &pass)
{
    try {
        m_readBefore.reset();
        const std::optional<M> server = co_await readBefore(*row.serverId, pass);
        const shared_copy::Kept kept = co_await shared_copy::keptOf(m_dao->shape().table, *row.id);
        if (!server || !kept.push) co_return false;
        co_await settlePush(row, *kept.push, *server);
    } catch (...) {
        co_return false;
    }
    const auto now = co_await m_dao->getRow(*row.id);
    co_return now && now->record.isSynced == 1;
}

template <typename M>
QCoro::Task<> RecordRepository<M>::pushRow(const M &row, const SessionPass &pass)
{
    bool gone = false;
    try {
        co_await pushChange(row, pass);
    } catch (const ApiException &e) {
        if (!isAlreadyGone(e)) throw;
        gone = true;
    }
    if (gone) co_await deletedElsewhere(row, pass);
}

template <typename M>
QCoro::Task<> RecordRepository<M>::deletedElsewhere(const M &row, const SessionPass &pass)
{
    using deleted_elsewhere::Outcome;
    const Outcome outcome = co_await deleted_elsewhere::settle(m_dao->shape().table, *row.id, *row.serverId);
    if (outcome == Outcome::Unchanged) co_return;
    if (outcome == Outcome::Dropped) {
        logLine(QStringLiteral("[SYNC] %1 %2 was deleted on another counter; the change made here is dropped")
                    .arg(m_kindName)
                    .arg(*row.id));
        co_return;
    }
    logLine(QStringLiteral("[SYNC] %1 %2 was deleted on another counter; kept with what it holds and created again")
                .arg(m_kindName)
                .arg(*row.id));
    const auto kept = co_await m_dao->getRow(*row.id);
    if (!kept || kept->isDeleted) co_return;
    OperatorNotices::instance().add(OperatorNotices::Kind::KeptRecord, keptNotice(kept->record));
    co_await pushCreation(kept->record, pass);
}

template <typename M>
QCoro::Task<> RecordRepository<M>::pushDeletion(const M &row, const SessionPass &pass)
{
    try {
        co_await m_service.remove(pass, *row.serverId);
    } catch (const ApiException &e) {
        if (!isAlreadyGone(e)) throw;
    }
    co_await m_dao->hardDelete(*row.id);
}

// Each background push takes its turn, then works on the row as it is now: the push or
// synchronisation before it may already have carried the change. A push whose session has
// ended since leaves the row to that club's next synchronisation.
template <typename M>
QCoro::Task<> RecordRepository<M>::_bgCreate(qint64 localId, SessionPass pass)
{
    try {
        const auto turn = co_await pushLock().acquire();
        const auto row = co_await m_dao->getRow(localId);
        if (!row || row->isDeleted || row->record.serverId || row->record.isSynced == 1) co_return;
        if (!pushableUnder(pass, row->record)) co_return;
        // Sent before without a known outcome: the next synchronisation looks for it first.
        if (row->maybeStored) co_return;
        if (!co_await m_connectivity.isConnected()) co_return;
        co_await pushCreation(row->record, pass);
        emit m_pushes.ended(localId);
    } catch (...) {
        // Left for the next synchronisation.
    }
}

template <typename M>
QCoro::Task<> RecordRepository<M>::_bgUpdate(qint64 localId, SessionPass pass)
{
    try {
        const auto turn = co_await pushLock().acquire();
        if (!pass.isCurrent() || !co_await m_connectivity.isConnected()) co_return;
        co_await settleOutcomes(pass);
        const auto row = co_await m_dao->getRow(localId);
        // A row without server id is created by the next synchronisation.
        if (!row || row->isDeleted || !row->record.serverId || row->record.isSynced == 1) co_return;
        if (!pushableUnder(pass, row->record) || heldBack(row->record)) co_return;
        m_readBefore.reset();
        co_await pushRow(row->record, pass);
        m_readBefore.reset();
        emit m_pushes.ended(localId);
    } catch (...) {
    }
}

template <typename M>
QCoro::Task<> RecordRepository<M>::_bgDelete(qint64 localId, SessionPass pass)
{
    try {
        const auto turn = co_await pushLock().acquire();
        const auto row = co_await m_dao->getRow(localId);
        if (!row || !row->isDeleted || !pushableUnder(pass, row->record)) co_return;
        // The back-end never knew a row without server id (unless its creation's reply was
        // lost: the next synchronisation finds out first).
        if (!row->record.serverId) {
            if (!row->maybeStored) co_await m_dao->hardDelete(localId);
            co_return;
        }
        if (!co_await m_connectivity.isConnected()) co_return;
        co_await settleOutcomes(pass);
        if (heldBack(row->record)) co_return;
        co_await pushDeletion(row->record, pass);
    } catch (...) {
    }
}

template <typename M>
SentMatch RecordRepository<M>::matchSent(const M &listed, const SentCreation &sent) const
{
    switch (fieldsDiffering(bodyObject(createBody(listed).toJson()), sent.body)) {
    case 0: return SentMatch::Holds;
    case 1: return SentMatch::HoldsIfEdited;
    default: return SentMatch::Differs;
    }
}

template <typename M>
SentMatchOf<M> RecordRepository<M>::sentMatch() const
{
    return [this](const M &listed, const SentCreation &sent) { return matchSent(listed, sent); };
}

template <typename M>
QCoro::Task<LostCreations::Listed<M>> RecordRepository<M>::listForMarks(SessionPass pass)
{
    const QVariantList items = co_await m_service.fetchList(pass);
    ReadItems read = readItems(items, pass.club, ServerReading::Pull);
    LostCreations::Listed<M> listed;
    listed.records = std::move(read.records);
    listed.unreadable = std::move(read.unreadableItems);
    co_return listed;
}

template <typename M>
QCoro::Task<bool> RecordRepository<M>::settleMaybeStored(const SessionPass &pass)
{
    LostCreations::Steps<M> steps;
    const qint64 club = pass.club;
    steps.anyMarked = [this, club] { return m_dao->hasMaybeStored(club); };
    steps.list = [this, pass] { return listForMarks(pass); };
    steps.adopt = [this, club](QList<M> records, QList<UnreadableItem> holding) {
        return m_dao->adoptFromServer(std::move(records), club, std::move(holding), sentMatch());
    };
    return m_lost.settle(std::move(steps));
}

template <typename M>
QCoro::Task<> RecordRepository<M>::pushLocalChanges(SessionPass pass)
{
    const qint64 club = pass.club;
    co_await settleOutcomes(pass);
    // Creations sent before without a known outcome are looked for on the back-end first;
    // those it may still hold unseen (its list could not be read) wait for another time.
    const bool settled = co_await settleMaybeStored(pass);
    co_await m_dao->purgeUnpushedDeletes(club);
    for (const M &row : co_await m_dao->getPendingDeletes(club)) {
        // The run ends with its session: the rest stays pending for its club.
        if (!pass.isCurrent()) co_return;
        if (heldBack(row)) continue;
        try {
            co_await pushDeletion(row, pass);
        } catch (...) {
            // Stays pending.
        }
    }
    m_readBefore.reset();
    for (const M &row : co_await m_dao->getUnsynced(club)) {
        if (!pass.isCurrent()) co_return;
        if (heldBack(row)) continue;
        try {
            if (row.serverId) {
                co_await pushRow(row, pass);
            } else {
                if (!settled) {
                    const auto stored = co_await m_dao->getRow(*row.id);
                    if (stored && stored->maybeStored) continue;
                }
                co_await pushCreation(row, pass);
            }
        } catch (...) {
            // Stays unsynced.
        }
    }
    m_readBefore.reset();
}

template <typename M>
QCoro::Task<> RecordRepository<M>::pushPending(SessionPass pass)
{
    const auto turn = co_await pushLock().acquire();
    try {
        if (!pass.isCurrent() || !co_await m_connectivity.isConnected()) co_return;
        co_await pushLocalChanges(pass);
    } catch (...) {
        // What could not be pushed stays pending.
    }
}

template <typename M>
QCoro::Task<int> RecordRepository<M>::syncWithServer()
{
    const SessionPass pass = SessionPass::current();
    const auto turn = co_await pushLock().acquire();
    int unreadable = 0;
    try {
        if (!pass.isCurrent() || !co_await m_connectivity.isConnected()) co_return 0;
        const qint64 club = pass.club;

        co_await pushLocalChanges(pass);

        const QVariantList items = co_await m_service.fetchList(pass);
        ReadItems read = readItems(items, club, ServerReading::Pull);
        unreadable = read.unreadable;
        // A row that an unreadable item could be may still be on the back-end: it has not
        // vanished; nothing has, from a list without one readable item. (Named, not built
        // inside the co_await expression: GCC 12 destroys such a temporary twice.)
        std::optional<QSet<qint64>> vanishedCheck =
            UnreadableStreak::notVanished(std::move(read.listed), m_lost.unreadable().afterPull(read.unreadableItems));
        if (read.records.isEmpty()) vanishedCheck.reset();
        // A record held back stays as it is here (it is still listed, so not vanished).
        read.records.removeIf([this](const M &record) { return heldBack(record); });
        const MergeResult merged =
            co_await m_dao->mergeFromServer(std::move(read.records), club, std::move(vanishedCheck), sentMatch());
        for (const qint64 localId : merged.keptPending) keptLocalChange(localId);
        m_lost.logSentAsOwn(merged.ambiguous);
    } catch (...) {
        // Ends quietly; what was done so far stays done.
    }
    co_return unreadable;
}

template class RecordRepository<TableModel>;
template class RecordRepository<PriceListModel>;
template class RecordRepository<ExpenseModel>;
template class RecordRepository<MemberModel>;
template class RecordRepository<ProductModel>;

} // namespace dk
