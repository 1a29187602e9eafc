#pragma once
// A look at the back-end that the operator waits for (before a STOP or a payment is taken):
// one budget for the whole look, however many reads it makes; past it the action goes ahead
// as it does offline (the next push finds what another counter did and tells the operator).
//
// A back-end that did not answer is remembered: after a look ran out of its budget, or any
// request through the REST client timed out, looks are skipped at once, until some request
// to the back-end is answered again (a background push or pull: they keep the REST client's
// full time-out), or the connectivity check finds the line back after it had found none. A
// refused connection is not remembered: it costs the operator nothing.
//
// A look let go at its budget ends on its own soon after: its requests carry the budget's
// time left as their deadline, and each of its steps stops once the budget is spent
// (Budget::spent), so that nothing it learns later is used.
//
// A request that went the REST client's whole time-out without a reply (not a look's shorter
// deadline) is remembered apart (hasTimedOut, counted by timeOuts), until some request is
// answered again: the background pushes of a STOP or a payment that were waiting their turn
// when it came leave their games pending, rather than each spend a whole time-out on a line
// known to be bad.
//
// A synchronisation the operator asked for (the monitoring screen's Sync, the dashboard's
// Sync all) is waited for within a SyncWait: at most the REST client's time-out in all from
// the press, and only the look's budget while the back-end is remembered as not answering.
// Past it the operator is let go and the synchronisation sends nothing more; what it has in
// flight goes on as a background request, with its full time-out.
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace dk {

class OperatorLook
{
public:
    static constexpr std::chrono::milliseconds kBudget{2000};

    // The time a look has left.
    class Budget
    {
    public:
        explicit Budget(std::chrono::milliseconds total) : m_deadline(total) {}
        bool spent() const { return m_deadline.hasExpired(); }
        // The deadline for a request of the look (at least 1 ms).
        std::chrono::milliseconds left() const
        {
            return std::max(std::chrono::milliseconds(1), std::chrono::milliseconds(m_deadline.remainingTime()));
        }

    private:
        QDeadlineTimer m_deadline;
    };

    // How long the operator waits for a synchronisation they asked for, from the moment it is
    // made (the press). Copies share it.
    class SyncWait
    {
    public:
        SyncWait();
        // The operator is (to be) let go: the REST client's time-out has passed since the
        // press, or the look's budget has while the back-end is remembered as not answering.
        // Each step of the synchronisation asks before it sends.
        bool spent() const;

    private:
        friend class OperatorLook;
        struct State
        {
            QElapsedTimer pressed;
            bool letGo = false;
        };
        std::shared_ptr<State> m_state;
    };

    // Runs `body` and waits until it ends or `wait` is spent, whichever comes first; true when
    // the body ended in time. A body let go goes on by itself (each of its steps asks
    // wait.spent()). Nothing is run when the wait is spent already.
    static QCoro::Task<bool> waitFor(SyncWait wait, std::function<QCoro::Task<>()> body);

    // Runs `look` (`what` names it in the console) within the budget: its answer; nothing
    // when the back-end is remembered as not answering (the look is not made), when the
    // budget ran out first (the back-end is then remembered), or when the look failed.
    template <typename T>
    static QCoro::Task<std::optional<T>> run(QString what, std::function<QCoro::Task<T>(Budget)> look);

    // What the REST client saw of a request: a reply came, or none came in time (within a
    // look's deadline, or within the client's whole time-out: noteTimedOut).
    static void noteAnswered();
    static void noteNotAnswered();
    static void noteTimedOut();
    // The back-end is remembered as not answering.
    static bool isRemembered();
    // A request went the whole time-out without a reply, and none has been answered since.
    static bool hasTimedOut();
    // How many requests went the whole time-out without a reply, since the start.
    static quint64 timeOuts();

    // Test seams: the budget of the looks from now on; forgetting what was remembered.
    static void setBudgetForTests(std::optional<std::chrono::milliseconds> budget);
    static std::chrono::milliseconds budget();
    static void resetForTests();

private:
    // Runs `body` within the budget; true when it ended in time.
    static QCoro::Task<bool> within(QString what, std::function<QCoro::Task<>(Budget)> body);
};

template <typename T>
QCoro::Task<std::optional<T>> OperatorLook::run(QString what, std::function<QCoro::Task<T>(Budget)> look)
{
    auto answer = std::make_shared<std::optional<T>>();
    std::function<QCoro::Task<>(Budget)> body = [look = std::move(look), answer](Budget budget) -> QCoro::Task<> {
        QCoro::Task<T> looking = look(budget);
        *answer = co_await std::move(looking);
    };
    const bool inTime = co_await within(std::move(what), std::move(body));
    if (!inTime) co_return std::nullopt;
    std::optional<T> out = std::move(*answer);
    co_return out;
}

} // namespace dk
