#pragma once
// The database worker: one thread owns the SQLite connection; jobs run there one at a time,
// in the order they were sent, and their results come back to the awaiting thread's event
// loop. Every job receives the worker's open connection.
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QThread>

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace dk {

namespace detail {
// An object living in the calling thread, through which a finished job resumes its awaiter.
QObject *callerContext();
} // namespace detail

class DbWorker
{
public:
    DbWorker();
    ~DbWorker();
    DbWorker(const DbWorker &) = delete;
    DbWorker &operator=(const DbWorker &) = delete;

    // Queue a function on the worker thread (FIFO with every other job).
    void post(std::function<void()> job);

    QThread *thread() const { return m_thread; }
    bool isWorkerThread() const { return QThread::currentThread() == m_thread; }

    template <typename R>
    struct Awaitable {
        DbWorker *worker;
        std::function<R()> fn;
        std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
        std::exception_ptr error;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h)
        {
            QPointer<QObject> back = detail::callerContext();
            worker->post([this, h, back] {
                try {
                    if constexpr (std::is_void_v<R>) { fn(); result = true; }
                    else result = fn();
                } catch (...) {
                    error = std::current_exception();
                }
                if (back) QMetaObject::invokeMethod(back, [h] { h.resume(); }, Qt::QueuedConnection);
            });
        }
        R await_resume()
        {
            if (error) std::rethrow_exception(error);
            if constexpr (!std::is_void_v<R>) return std::move(*result);
        }
    };

    // Runs fn() on the worker and awaits its result; an exception thrown by fn reaches the
    // awaiter.
    template <typename F, typename R = std::invoke_result_t<F>>
    Awaitable<R> run(F fn) { return Awaitable<R>{this, std::function<R()>(std::move(fn)), {}, {}}; }

private:
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr; // lives in m_thread
};

} // namespace dk
