#include "provider/record_list_holder.h"

#include "core/network/operator_look.h"
#include "core/utils/background.h"
#include "database/repositories/record_repositories.h"
#include "provider/failure_text.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace dk {

template <typename M>
RecordListHolder<M>::RecordListHolder(RecordRepository<M> &repository, Rules rules, QObject *parent)
    : StateHolder(parent), m_repository(repository), m_rules(rules)
{
    connect(&repository.pushes(), &RecordPushes::ended, this, [this](qint64 localId) {
        detach(takeStoredRow(localId), QStringLiteral("[RECORDS] Reading a pushed record again"));
    });
}

template <typename M>
QCoro::Task<> RecordListHolder<M>::takeStoredRow(qint64 localId)
{
    if (!record_list::findByLocalId(m_records, localId)) co_return;
    // A failure leaves the list's copy until the next load.
    const std::optional<M> stored = co_await guarded(this, m_repository.stored(localId));
    // (An edit stored after this read puts its own, newer copy in the list after it.)
    if (!stored) co_return;
    bool changed = false;
    for (M &m : m_records) {
        if (record_list::sameLocalId(m, *stored) && !(m == *stored)) {
            m = *stored;
            changed = true;
        }
    }
    if (changed) notify();
}

template <typename M>
void RecordListHolder<M>::setLoading(bool value)
{
    m_isLoading = value;
    notify();
}

template <typename M>
QCoro::Task<int> RecordListHolder<M>::takeList(bool byLoad)
{
    QPointer<StateHolder> self(this);
    std::optional<typename RecordRepository<M>::Listed> fresh;
    std::optional<QString> failure;
    try {
        fresh = co_await m_repository.list();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self) co_return 0;
    if (failure) {
        failed(*failure); // the list keeps what it had
        co_return 0;
    }
    m_records = std::move(fresh->rows);
    listTaken();
    if (byLoad && m_rules.notifyAfterLoad) notify();
    co_return fresh->unreadable;
}

template <typename M>
QCoro::Task<int> RecordListHolder<M>::loadRecords()
{
    QPointer<StateHolder> self(this);
    setLoading(true);
    // A list fetched from the back-end (the store holds none of the kind) is waited for at
    // most a look's budget: the screen then shows the list as it is, and the back-end's once it
    // has come (its fetch keeps the full time-out).
    const quint64 load = ++m_loads;
    QTimer::singleShot(OperatorLook::budget(), this, [this, load] {
        if (m_loads == load && m_isLoading) setLoading(false);
    });
    const int unreadable = co_await takeList(true);
    if (self) setLoading(false);
    co_return unreadable;
}

template <typename M>
QCoro::Task<std::optional<M>> RecordListHolder<M>::addRecord(std::function<QCoro::Task<M>()> create)
{
    QPointer<StateHolder> self(this);
    setLoading(true);
    std::optional<M> stored;
    std::optional<QString> failure;
    try {
        stored = co_await create();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self) co_return stored;
    if (stored) {
        ++m_changes;
        if (m_rules.newAtFront) m_records.prepend(*stored);
        else m_records.append(*stored);
        if (m_rules.notifyAfterAdd) notify();
    } else {
        failed(*failure);
    }
    setLoading(false);
    co_return stored;
}

template <typename M>
QCoro::Task<std::optional<M>> RecordListHolder<M>::editRecord(M record)
{
    QPointer<StateHolder> self(this);
    setLoading(true);
    std::optional<M> stored;
    std::optional<QString> failure;
    try {
        stored = co_await m_repository.update(std::move(record));
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self) co_return stored;
    if (stored) {
        ++m_changes;
        if (record_list::replaceFirst(m_records, *stored) && m_rules.notifyAfterReplace) notify();
    } else {
        failed(*failure);
    }
    setLoading(false);
    co_return stored;
}

template <typename M>
QCoro::Task<bool> RecordListHolder<M>::removeRecord(M record)
{
    QPointer<StateHolder> self(this);
    bool removed = false;
    try {
        co_await m_repository.remove(record);
        removed = true;
    } catch (...) {
        // The record stays in the list.
    }
    if (!self) co_return removed;
    if (removed) {
        ++m_changes;
        record_list::removeMatching(m_records, record, m_rules.removal);
    }
    notify();
    co_return removed;
}

template <typename M>
QCoro::Task<int> RecordListHolder<M>::syncRecords()
{
    if (m_isSyncing) co_return 0;
    QPointer<StateHolder> self(this);
    m_isSyncing = true;
    notify();
    std::optional<QString> failure;
    int unreadable = 0;
    try {
        unreadable = co_await m_repository.syncWithServer();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self) co_return unreadable;
    if (failure) failed(*failure);
    unreadable += co_await takeList(false);
    if (!self) co_return unreadable;
    m_isSyncing = false;
    notify();
    co_return unreadable;
}

template <typename M>
QCoro::Task<> RecordListHolder<M>::pullInBackground()
{
    if (m_isSyncing || m_pulling) co_return; // the one running brings the same list
    m_pulling = true;
    // A pull that failed leaves the store as it was: the list is read all the same. (A wait
    // ends here when the holder went: OwnerGone is no std::exception.)
    try {
        co_await guarded(this, m_repository.syncWithServer());
    } catch (const std::exception &) {
    }
    // A record added, changed or removed here while the list was being read is read again
    // with it (the list read before it would undo it).
    std::optional<typename RecordRepository<M>::Listed> fresh;
    for (;;) {
        const quint64 changes = m_changes;
        try {
            fresh = co_await guarded(this, m_repository.list());
        } catch (const std::exception &) {
            fresh.reset();
        }
        if (m_changes == changes) break;
    }
    m_pulling = false;
    if (!fresh || fresh->rows == m_records) co_return;
    m_records = std::move(fresh->rows);
    listTaken();
    notify();
}

template <typename M>
void RecordListHolder<M>::addView(QObject *view, std::function<bool()> shown)
{
    m_views.removeIf([](const View &v) { return !v.view; });
    m_views.append({view, std::move(shown)});
}

template <typename M>
bool RecordListHolder<M>::isShown() const
{
    return std::any_of(m_views.begin(), m_views.end(), [](const View &v) { return v.view && v.shown(); });
}

template class RecordListHolder<TableModel>;
template class RecordListHolder<PriceListModel>;
template class RecordListHolder<ExpenseModel>;
template class RecordListHolder<MemberModel>;
template class RecordListHolder<ProductModel>;

} // namespace dk
