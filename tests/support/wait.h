#pragma once
// Waits for a coroutine in a test. Unlike QCoro::waitFor (which loses an exception and then
// waits forever), an exception thrown by the task is rethrown here, and a task that does not
// finish within the limit fails the wait with std::runtime_error.
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace dk::test {

template <typename Awaitable>
auto await(Awaitable &&awaitable, int timeoutMs = 30000)
{
    using T = QCoro::detail::awaitable_return_type_t<Awaitable>;
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) { co_await std::forward<Awaitable>(awaitable); result = true; }
            else result = co_await std::forward<Awaitable>(awaitable);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto task = runner();
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.quit(); });
        loop.exec();
    }
    if (!done) throw std::runtime_error("the awaited task did not finish in time");
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

} // namespace dk::test
