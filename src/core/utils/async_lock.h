#pragma once
// Coroutine helpers for the UI loop: a lock that lets one holder at a time through (the
// others wait their turn, in arrival order), a step to the event loop's next turn and a
// one-shot signal several coroutines wait on.
// Waiters are resumed from the event loop, never from inside the call that released them.
#include <coroutine>
#include <deque>
#include <memory>
#include <vector>

namespace dk {

namespace detail {
void resumeLater(std::coroutine_handle<> h);
} // namespace detail

class AsyncLock
{
    // What a holder and the waiters share. It outlives the lock while a holder keeps it, so
    // that a coroutine handed the lock after its owner went (it finds its owner gone and
    // returns) can still let go of it.
    struct State
    {
        bool held = false;
        std::deque<std::coroutine_handle<>> waiters;

        void release()
        {
            if (waiters.empty()) {
                held = false;
                return;
            }
            // Hand the lock straight to the next waiter; it stays held meanwhile.
            const auto next = waiters.front();
            waiters.pop_front();
            detail::resumeLater(next);
        }
    };

public:
    // Releases the lock when it goes out of scope.
    class Guard
    {
    public:
        explicit Guard(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        Guard(Guard &&o) noexcept = default;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        Guard &operator=(Guard &&) = delete;
        ~Guard() { if (m_state) m_state->release(); }

    private:
        std::shared_ptr<State> m_state;
    };

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() noexcept
        {
            if (state->held) return false;
            state->held = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        Guard await_resume() noexcept { return Guard(state); }
    };

    // co_await lock.acquire() gives a Guard once the lock is this caller's.
    Awaiter acquire() { return Awaiter{m_state}; }
    bool isHeld() const { return m_state->held; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// co_await nextTurn(): goes on from the event loop, once what this pass of it runs has run.
struct NextTurn
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { detail::resumeLater(h); }
    void await_resume() const noexcept {}
};
inline NextTurn nextTurn() { return {}; }

// Set once; every coroutine waiting on it (and every later one) goes on.
class AsyncEvent
{
public:
    struct Awaiter
    {
        AsyncEvent *event;
        bool await_ready() const noexcept { return event->m_set; }
        void await_suspend(std::coroutine_handle<> h) { event->m_waiters.push_back(h); }
        void await_resume() const noexcept {}
    };

    Awaiter wait() { return Awaiter{this}; }
    void set()
    {
        m_set = true;
        auto waiters = std::move(m_waiters);
        m_waiters.clear();
        for (auto h : waiters) detail::resumeLater(h);
    }
    bool isSet() const { return m_set; }

private:
    bool m_set = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace dk
