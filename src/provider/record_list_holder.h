#pragma once
// The common shape of the record holders (tables, pricing rules, expenses, members, canteen
// products): one list of records in memory with a loading and a syncing flag, changed only
// through the kind's repository.
//
// - load: sets the loading flag (notifies), takes the repository's list, clears the flag
//   (notifies); a list the repository fetches from the back-end clears the flag after a
//   look's budget at the latest (OperatorLook::budget) and notifies again when it comes;
// - add / edit: the same flag around the repository call; the stored record is put into the
//   list; the answer is the stored record, or nothing when it could not be stored;
// - remove: no flag; the repository call, then the record leaves the list; notifies; the
//   answer tells whether the removal was stored;
// - sync: refused while one runs; the syncing flag around the repository's synchronisation
//   and a fresh list;
// - a background push that ended: the row is read back and put in place of its entries (its
//   server id, "synced"); one notification when that changed them, no reload of the list;
// - a background pull (beside a pull of the games): no flag; the repository's
//   synchronisation and a fresh list, one notification when the list changed; refused while
//   a sync or another such pull runs.
// Failures of the repository never leave the holder: the list keeps what it had, the flags
// are cleared as on success, and the kind may keep the failure's text (failed()).
// A load and a sync answer how many items of the back-end's list they met that could not be
// read (skipped), so that the screen that asked can say so.
#include "provider/record_list.h"
#include "provider/state_holder.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

namespace dk {

template <typename M>
class RecordRepository;

template <typename M>
class RecordListHolder : public StateHolder
{
public:
    bool isLoading() const { return m_isLoading; }
    bool isSyncing() const { return m_isSyncing; }
    // The records in the list whose change has not reached the back-end.
    int unsyncedCount() const { return record_list::countUnsynced(m_records); }
    // The first record of the list with that local id.
    std::optional<M> getById(qint64 localId) const { return record_list::findByLocalId(m_records, localId); }
    // The record a game names by that id (see record_list::findNamedByGame).
    std::optional<M> namedByGame(qint64 ref) const { return record_list::findNamedByGame(m_records, ref); }
    // Sets the loading flag and notifies.
    void setLoading(bool value);

    // The background pull (see above). Never fails.
    QCoro::Task<> pullInBackground();
    // A screen shows this list while `shown` answers true (for as long as `view` lives).
    void addView(QObject *view, std::function<bool()> shown);
    // Some screen shows the list now.
    bool isShown() const;

protected:
    // Where the kinds differ.
    struct Rules
    {
        bool newAtFront = false;         // a new record goes first (else last)
        bool notifyAfterLoad = false;    // once more as soon as a load has set the list
        bool notifyAfterAdd = false;     // once more after a new record was put in the list
        bool notifyAfterReplace = false; // once more after an edit replaced a record
        record_list::Removal removal = record_list::Removal::LocalOrServerId;
    };

    RecordListHolder(RecordRepository<M> &repository, Rules rules, QObject *parent);

    const QList<M> &records() const { return m_records; }
    QList<M> &records() { return m_records; }

    QCoro::Task<int> loadRecords();
    // `create` makes the repository's creation call (the kinds take different arguments).
    QCoro::Task<std::optional<M>> addRecord(std::function<QCoro::Task<M>()> create);
    QCoro::Task<std::optional<M>> editRecord(M record);
    QCoro::Task<bool> removeRecord(M record);
    QCoro::Task<int> syncRecords();

    // A load or a sync has set the list.
    virtual void listTaken() {}
    // The text of a failure the holder dropped.
    virtual void failed(const QString & /*text*/) {}

private:
    // Replaces the list with the repository's; `byLoad` for a load (not a sync).
    QCoro::Task<int> takeList(bool byLoad);
    // Puts the row as stored now in place of the entries with its local id.
    QCoro::Task<> takeStoredRow(qint64 localId);

    struct View
    {
        QPointer<QObject> view;
        std::function<bool()> shown;
    };

    RecordRepository<M> &m_repository;
    Rules m_rules;
    QList<M> m_records;
    QList<View> m_views;
    bool m_isLoading = false;
    bool m_isSyncing = false;
    bool m_pulling = false;
    quint64 m_changes = 0; // records added, changed or removed here
    quint64 m_loads = 0; // loads begun
};

} // namespace dk
