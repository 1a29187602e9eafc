#pragma once
// Coroutine helpers for the UI loop: a lock that lets one holder at a time through (the
// others wait their turn, in arrival order) and a one-shot signal several coroutines wait on.
// Waiters are resumed from the event loop, never from inside the call that released them.
#include <coroutine>
#include <deque>
#include <vector>

namespace dk {

namespace detail {
void resumeLater(std::coroutine_handle<> h);
} // namespace detail

class AsyncLock
{
public:
    // Releases the lock when it goes out of scope.
    class Guard
    {
    public:
        explicit Guard(AsyncLock *lock) : m_lock(lock) {}
        Guard(Guard &&o) noexcept : m_lock(o.m_lock) { o.m_lock = nullptr; }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        Guard &operator=(Guard &&) = delete;
        ~Guard() { if (m_lock) m_lock->release(); }

    private:
        AsyncLock *m_lock;
    };

    struct Awaiter
    {
        AsyncLock *lock;
        bool await_ready() noexcept
        {
            if (lock->m_held) return false;
            lock->m_held = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { lock->m_waiters.push_back(h); }
        Guard await_resume() noexcept { return Guard(lock); }
    };

    // co_await lock.acquire() gives a Guard once the lock is this caller's.
    Awaiter acquire() { return Awaiter{this}; }
    bool isHeld() const { return m_held; }

private:
    void release()
    {
        if (m_waiters.empty()) {
            m_held = false;
            return;
        }
        // Hand the lock straight to the next waiter; it stays held meanwhile.
        const auto next = m_waiters.front();
        m_waiters.pop_front();
        detail::resumeLater(next);
    }

    bool m_held = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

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
