#include "provider/record_list_holder.h"

#include "database/repositories/record_repositories.h"

#include <QPointer>

namespace dk {

template <typename M>
RecordListHolder<M>::RecordListHolder(RecordRepository<M> &repository, Rules rules, QObject *parent)
    : StateHolder(parent), m_repository(repository), m_rules(rules)
{
}

template <typename M>
void RecordListHolder<M>::setLoading(bool value)
{
    m_isLoading = value;
    notify();
}

template <typename M>
QCoro::Task<> RecordListHolder<M>::takeList(bool byLoad)
{
    QPointer<StateHolder> self(this);
    try {
        QList<M> fresh = co_await m_repository.list();
        if (!self) co_return;
        m_records = std::move(fresh);
        if (byLoad && m_rules.notifyAfterLoad) notify();
    } catch (...) {
        // The list keeps what it had.
    }
}

template <typename M>
QCoro::Task<> RecordListHolder<M>::loadRecords()
{
    QPointer<StateHolder> self(this);
    setLoading(true);
    co_await takeList(true);
    if (self) setLoading(false);
}

template <typename M>
QCoro::Task<std::optional<M>> RecordListHolder<M>::addRecord(std::function<QCoro::Task<M>()> create)
{
    QPointer<StateHolder> self(this);
    setLoading(true);
    std::optional<M> stored;
    try {
        stored = co_await create();
    } catch (...) {
    }
    if (!self) co_return stored;
    if (stored) {
        if (m_rules.newAtFront) m_records.prepend(*stored);
        else m_records.append(*stored);
        if (m_rules.notifyAfterAdd) notify();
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
    try {
        stored = co_await m_repository.update(std::move(record));
    } catch (...) {
    }
    if (!self) co_return stored;
    if (stored && record_list::replaceFirst(m_records, *stored) && m_rules.notifyAfterReplace) notify();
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
    if (removed) record_list::removeMatching(m_records, record, m_rules.removal);
    notify();
    co_return removed;
}

template <typename M>
QCoro::Task<> RecordListHolder<M>::syncRecords()
{
    if (m_isSyncing) co_return;
    QPointer<StateHolder> self(this);
    m_isSyncing = true;
    notify();
    try {
        co_await m_repository.syncWithServer();
    } catch (...) {
    }
    if (!self) co_return;
    co_await takeList(false);
    if (!self) co_return;
    m_isSyncing = false;
    notify();
}

template class RecordListHolder<TableModel>;
template class RecordListHolder<PriceListModel>;
template class RecordListHolder<ExpenseModel>;

} // namespace dk
