#pragma once
// The database worker: one thread owns the SQLite connection; jobs run there one at a time,
// in the order they were sent, and their results come back to the awaiting thread's event
// loop. Every job receives the worker's open connection.
//
// Closing (at exit): jobs already sent still run, each to its end, but nobody is answered any
// more; a job sent afterwards is refused (its awaiter gets DbError at once); a last step runs
// on the worker after them all, then the thread ends.
#include "database/db_error.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QThread>

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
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

    // Queue a function on the worker thread (FIFO with every other job). False, and the
    // function dropped, once the worker is closing.
    bool post(std::function<void()> job);

    // Refuses new jobs, stops answering, waits until the jobs already sent have run and then
    // `last` (on the worker thread), and ends the thread. Called from any thread but the
    // worker's; a second call does nothing. The destructor closes a worker still open.
    void close(std::function<void()> last = {});
    bool isClosing() const;

    QThread *thread() const { return m_thread; }

    template <typename R>
    struct Awaitable {
        DbWorker *worker;
        std::function<R()> fn;
        std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
        std::exception_ptr error;

        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> h)
        {
            QPointer<QObject> back = detail::callerContext();
            const std::shared_ptr<Gate> gate = worker->m_gate;
            const bool sent = worker->post([this, h, back, gate] {
                try {
                    if constexpr (std::is_void_v<R>) { fn(); result = true; }
                    else result = fn();
                } catch (...) {
                    error = std::current_exception();
                }
                gate->answer(back, h);
            });
            if (sent) return true;
            error = std::make_exception_ptr(DbError(QStringLiteral("The database is closed")));
            return false; // resumes at once with the error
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
    // Whether the worker still takes jobs and answers them; shared with the jobs in flight.
    struct Gate
    {
        mutable QMutex mutex;
        bool closing = false;
        // Resumes the awaiter through its thread's event loop, unless the worker is closing
        // or the caller's context has gone.
        void answer(const QPointer<QObject> &back, std::coroutine_handle<> h);
    };

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr; // lives in m_thread
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    bool m_closed = false;
};

} // namespace dk
