#pragma once
// Starting work nobody waits for, and waiting inside a QObject's coroutine while the object may
// go away.
//
// - detach(task, what): the task runs on; a failure is written to the console under `what`
//   ("<what> failed: <text>"). A task whose owner went (OwnerGone) ends quietly.
// - co_await guarded(owner, task): the task's answer, or, when `owner` was destroyed while it
//   ran, the coroutine ends there: OwnerGone is thrown, which no handler of failures takes (it
//   is no std::exception), so nothing after the wait touches the object that went; a failure
//   of the task that comes after that ends it the same way. Whoever
//   awaits such a coroutine sees OwnerGone too; a detached one ends quietly.
// - ScopedCount: a count of the owner's (work under way) raised for as long as it lives,
//   lowered again however the scope is left, and only while the owner is there.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace dk {

// The owner of a guarded wait was destroyed while it waited.
struct OwnerGone
{
};

namespace detail {
// The line detach writes for a failure that reached it.
void logDetachedFailure(const QString &what, std::exception_ptr failure);

template <typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const OwnerGone &) {
    } catch (...) {
        logDetachedFailure(what, std::current_exception());
    }
}
} // namespace detail

template <typename T>
void detach(QCoro::Task<T> task, const QString &what)
{
    // The task runs on by itself once its handle is dropped here.
    detail::runDetached(std::move(task), what);
}

template <typename T>
QCoro::Task<T> guarded(QObject *owner, QCoro::Task<T> task)
{
    const QPointer<QObject> alive(owner);
    // A failure that comes once the owner went ends the coroutine the same way.
    if constexpr (std::is_void_v<T>) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!alive) throw OwnerGone{};
            throw;
        }
        if (!alive) throw OwnerGone{};
    } else {
        std::optional<T> answer;
        try {
            answer.emplace(co_await std::move(task));
        } catch (...) {
            if (!alive) throw OwnerGone{};
            throw;
        }
        if (!alive) throw OwnerGone{};
        co_return std::move(*answer);
    }
}

class ScopedCount
{
public:
    ScopedCount(QObject *owner, int &count) : m_owner(owner), m_count(count) { ++m_count; }
    ~ScopedCount()
    {
        if (m_owner) --m_count;
    }
    ScopedCount(const ScopedCount &) = delete;
    ScopedCount &operator=(const ScopedCount &) = delete;

private:
    QPointer<QObject> m_owner;
    int &m_count;
};

} // namespace dk
