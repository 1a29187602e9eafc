#pragma once
// Offline-first repositories of the club's synchronised records. Every change is written to
// the local store first and returned at once; a background push that nobody awaits then
// carries it to the back-end. A list is read from the local store, and fetched from the
// back-end only while the store holds nothing of that kind. syncWithServer brings a kind
// into line with the back-end in both directions.
//
// One generic repository does the work; each kind gives it its store, its service, how a
// back-end object becomes a record and which fields its requests carry.
//
// Guarantees beyond a plain write-then-push:
// - one push at a time per kind: background pushes, a tab's synchronisation and the full
//   synchronisation take turns, and each re-reads the row before sending it, so a record
//   reaches the back-end once;
// - a row is marked synced only while it still holds what was pushed, and only once the
//   back-end has received all of it (a creation that cannot carry every field is followed
//   by an update);
// - a pull never overwrites a row whose own change or deletion is still unpushed;
// - a creation is marked "maybe stored" in its own committed write before it leaves, and a
//   readable answer (its id, or a refusal) clears the mark; a row that keeps it (a reply lost,
//   a 5xx, the process killed while the request was out) may be on the back-end: before it is
//   sent again, and in every pull, a listed record shown to be its creation (claimed by no
//   row, created while the request was out, holding what it sent: see creation_marks.h) is
//   taken to be it: the row takes its server id instead of becoming a second record. When
//   more than one record could be it, or none can be shown to be it, the row is sent as its
//   own and the console says so;
// - an item of the back-end's list that cannot be read (no id, a money or stock field
//   missing or unreadable, a value of the wrong kind) is skipped, never written; of items
//   repeating an id the first stands; a skipped item holds back only what it could be: a
//   row with its id (any row, when its id cannot be read) is not taken for vanished, and a
//   creation it could be stays unknown, until it has come unreadable on three pulls in a
//   row (see unreadable_streak.h); each list with skipped items writes one console line
//   with their count;
// - an update carries only this counter's changes: the back-end's copy is read first (its
//   list, once per push run and again once that read is a second old) and sent with the
//   fields changed here since the copy both last shared, a count (stock) as the back-end's
//   figure plus the change here (see shared_copy.h); while the list shows the record's copy
//   unreadable, the change waits;
// - a record deleted on another counter while it changed here (its update answered "not
//   found") is not left pending: kept as a new record when it holds what this counter added,
//   else dropped here (see deleted_elsewhere.h);
// - the server id stored in a row survives updates and deletions made from older copies;
// - only the signed-in club's rows are listed and pushed;
// - a push or a pull belongs to the session that started it (a background push: the session
//   of the change), and only that session's club's rows go out, under its token (see
//   SessionPass); once it has ended, what it has not sent stays pending for that club.
#include "core/models/server_item.h"
#include "core/utils/async_lock.h"
#include "core/utils/ordered_map.h"
#include "database/dao/record_dao.h"
#include "database/repositories/record_pushes.h"
#include "database/safeguards/creation_marks.h"
#include "database/safeguards/shared_copy.h"
#include "services/record_service.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantMap>
#include <exception>
#include <memory>

namespace dk {

class ConnectivityService;

// Which reading rules turn a back-end object into a record: those of the first fill of an
// empty store, or those of a synchronisation's pull.
enum class ServerReading { FirstFill, Pull };

template <typename M>
class RecordRepository
{
public:
    virtual ~RecordRepository() = default;

    // The club's rows; when the store holds none of this kind (not even a deletion waiting
    // to be pushed), first the back-end's list, fetched once for all callers waiting on it.
    // With the number of the back-end's items that could not be read (and were skipped) when
    // this call waited for the back-end's list; 0 otherwise.
    struct Listed
    {
        QList<M> rows;
        int unreadable = 0;
    };
    QCoro::Task<Listed> list();
    // Stores a new record (isSynced 0) and starts its background creation.
    QCoro::Task<M> create(M record);
    // Stores the record (update time now, isSynced 0) and starts its background push.
    // Returns the stored row.
    QCoro::Task<M> update(M record);
    // Starts the background push of a row whose change is already stored (a difference
    // applied where it is stored, such as stock sold); answers the row as stored. Fails when
    // there is no such row.
    QCoro::Task<M> pushStored(qint64 localId);
    // Marks the record's row deleted and starts the background deletion. Fails when the
    // record has no local id.
    QCoro::Task<> remove(M record);
    // Pushes the pending deletions and changes, then pulls the back-end's list. Never fails.
    // Answers the number of the list's items that could not be read (skipped).
    QCoro::Task<int> syncWithServer();
    // Only the pushes of syncWithServer (so that what refers to these records can name them
    // by their server ids), for the session given. Never fails.
    QCoro::Task<> pushPending(SessionPass pass = SessionPass::current());

    // The row with this local id as stored now; none when it is gone or marked deleted.
    QCoro::Task<std::optional<M>> stored(qint64 localId);
    // Tells of every background creation or change that reached the back-end.
    RecordPushes &pushes() { return m_pushes; }

    // Test seam: completes once every push of this kind started so far has finished.
    QCoro::Task<> whenIdle();

    // The club id written into new rows and used to scope every read: the signed-in user's
    // id, 0 when none is stored.
    static qint64 clubId();

protected:
    // `kindName`: the kind in the plural, as console lines name it ("tables").
    RecordRepository(std::unique_ptr<RecordDao<M>> dao, const RecordService &service, QString kindName);

    // The kind's own rules. fromServer throws ConversionError for an item it cannot read.
    virtual M fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const = 0;
    virtual OrderedMap createBody(const M &record) const = 0;
    virtual OrderedMap updateBody(const M &record) const = 0;
    // A pulled record was not written because the local row's change is unpushed.
    virtual void keptLocalChange(qint64 /*localId*/) const {}
    // Whether the creation request carries everything the record holds; when it does not,
    // the rest follows at once by an update, and the row stays pending until that is done.
    virtual bool createCarriesAll(const M & /*record*/) const { return true; }
    // Before the kind talks to the back-end about its rows (a push or a pull, in the kind's
    // turn): finds out what the kind must know first (the outcome of a write whose answer
    // was lost).
    virtual QCoro::Task<> settleOutcomes(const SessionPass & /*pass*/) { co_return; }
    // A row (by local id) or a pulled record (by server id) that neither a push nor a pull
    // may touch yet: what the back-end holds of it is not known.
    virtual bool heldBack(const M & /*record*/) const { return false; }
    // How a listed record holds what a "maybe stored" creation sent: what a creation of it
    // would send is compared with that; differing in one field, it is that creation only if
    // it was edited since. Called on the database worker.
    virtual SentMatch matchSent(const M &listed, const SentCreation &sent) const;

    RecordDao<M> &dao() const { return *m_dao; }
    const RecordService &service() const { return m_service; }
    ConnectivityService &connectivity() const { return m_connectivity; }
    // Held by every step that talks to the back-end about this kind.
    AsyncLock &pushLock() { return m_lost.lane(); }

    // The background pushes, for the session the change was made in: each is started by
    // pushInBackground, which writes a failure to the console ("[SYNC] <kind> <id>: the push
    // in the background failed: <text>"); the change stays pending for the next
    // synchronisation.
    void pushInBackground(QCoro::Task<> push, qint64 localId);
    QCoro::Task<> _bgCreate(qint64 localId, SessionPass pass);
    QCoro::Task<> _bgUpdate(qint64 localId, SessionPass pass);
    QCoro::Task<> _bgDelete(qint64 localId, SessionPass pass);
    // The first fill of an empty store; answers the number of items that could not be read.
    QCoro::Task<int> _fetchFromServerAndSave(SessionPass pass);

    // Sends the update of a row that has a server id and marks it synced when unchanged.
    virtual QCoro::Task<> pushChange(const M &row, const SessionPass &pass);
    // The same, and a row whose record another counter deleted is kept or dropped (see
    // deleted_elsewhere.h).
    QCoro::Task<> pushRow(const M &row, const SessionPass &pass);
    // What the operator is told of a row kept after another counter deleted its record; the
    // kinds that keep none have none.
    virtual QString keptNotice(const M & /*row*/) const { return {}; }
    // The fields a push carries field by field.
    const shared_copy::Fields &sharedFields() const { return shared_copy::fieldsOf(m_dao->shape().table); }

private:
    struct PendingFetch {
        quint64 generation = 0;
        AsyncEvent done;
        std::exception_ptr error;
        int unreadable = 0;
    };

    // The readable items of a list reply, the first of each id, and the count of the others
    // with what reads of them.
    struct ReadItems {
        QList<M> records;
        QSet<qint64> listed;
        int unreadable = 0;
        QList<UnreadableItem> unreadableItems;
    };
    ReadItems readItems(const QVariantList &items, qint64 club, ServerReading reading, bool logsUnreadable = true) const;
    // The back-end's copy of a record as its list read in this push run shows it; none
    // when it is not listed. Throws ConversionError when it is listed but cannot be read.
    QCoro::Task<std::optional<M>> readBefore(qint64 serverId, const SessionPass &pass);
    // What a stored push of a count says when the back-end's copy is read (see
    // shared_copy.h): taken, its changes count from what it sent.
    QCoro::Task<> settlePush(const M &row, const shared_copy::PushInDoubt &push, const M &server);
    // A push of a count without an answer, looked at at once; answers whether the row is
    // synced since (the back-end took it and nothing changed here meanwhile).
    QCoro::Task<bool> lookAtLostPush(const M &row, const SessionPass &pass);
    QCoro::Task<> deletedElsewhere(const M &row, const SessionPass &pass);

    // Matches the back-end's list against the creations sent with an unknown outcome; answers
    // whether none is left unknown (false also when the list could not be fetched).
    QCoro::Task<bool> settleMaybeStored(const SessionPass &pass);
    // The back-end's list as that look reads it.
    QCoro::Task<LostCreations::Listed<M>> listForMarks(SessionPass pass);
    SentMatchOf<M> sentMatch() const;
    // Deletions, then creations and changes, in the kind's turn.
    QCoro::Task<> pushLocalChanges(SessionPass pass);
    // The row is one the session's background push may send: the session lasts, and the row
    // is of its club.
    static bool pushableUnder(const SessionPass &pass, const M &row);

    QCoro::Task<int> sharedFill(SessionPass pass);
    QCoro::Task<> pushDeletion(const M &row, const SessionPass &pass);
    QCoro::Task<> pushCreation(const M &row, const SessionPass &pass);

    std::unique_ptr<RecordDao<M>> m_dao;
    const RecordService &m_service;
    QString m_kindName;
    ConnectivityService &m_connectivity;
    LostCreations m_lost;
    RecordPushes m_pushes;
    std::shared_ptr<PendingFetch> _pendingFetch;
    // The back-end's list as read before the pushes of one run (reset by each run, read again
    // once stale): the readable copies, and the ids listed (readable or not).
    struct ReadBefore {
        QHash<qint64, M> byId;
        QSet<qint64> listed;
        qint64 readingMs = 0; // how long the read took
        QElapsedTimer age;    // since it was read
    };
    std::optional<ReadBefore> m_readBefore;
};

extern template class RecordRepository<TableModel>;
extern template class RecordRepository<PriceListModel>;
extern template class RecordRepository<ExpenseModel>;
extern template class RecordRepository<MemberModel>;
extern template class RecordRepository<ProductModel>;

} // namespace dk
