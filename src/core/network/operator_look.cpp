/*
 * Keeps the process-wide memory of whether the back-end answers, and runs operator looks and
 * operator-asked synchronisations as races between their body and one or two single-shot timers.
 * Each race shares a Race: the side that sets `settled` first wins, and the other side finds it
 * set and does nothing, so `inTime` is true only when the body ended first. The note functions
 * flip the flags that within, SyncWait::spent and the budget timer read, so a time-out seen by any
 * request shortens the next look or wait.
 */
#include "core/network/operator_look.h"

#include "core/network/api_client.h"
#include "core/utils/async_lock.h"
#include "core/utils/error_text.h"
#include "core/utils/log.h"

#include <QTimer>

namespace dk {

namespace {

// Set by noteNotAnswered and cleared by noteAnswered; while it is set, within skips its look at
// once and a SyncWait is spent from the budget on.
bool s_remembered = false;
bool s_timedOut = false;
// Counts every noteTimedOut since the start; resetForTests leaves it as it is.
quint64 s_timeOuts = 0;
std::optional<std::chrono::milliseconds> s_budgetForTests;

// What a look and its budget's timer share: whichever ends first settles it.
struct Race
{
    AsyncEvent settled;
    bool inTime = false;
};

// The body's exceptions are logged here and not rethrown. A body that throws still settles the
// race as ended in time, so run then returns its answer unset.
QCoro::Task<> runBody(std::function<QCoro::Task<>(OperatorLook::Budget)> body, OperatorLook::Budget budget,
                      QString what, std::shared_ptr<Race> race)
{
    try {
        QCoro::Task<> looking = body(budget);
        co_await std::move(looking);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[LOOK] %1 failed: %2").arg(what, errorText(e)));
    }
    if (race->settled.isSet()) co_return; // let go at its budget: what it found is not used
    race->inTime = true;
    race->settled.set();
}

// Same race as runBody, except that a failure is logged as a sync error and nothing of the body's
// result is kept.
QCoro::Task<> runSynchronisation(std::function<QCoro::Task<>()> body, std::shared_ptr<Race> race)
{
    try {
        QCoro::Task<> running = body();
        co_await std::move(running);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SYNC ERROR] ") + errorText(e));
    }
    if (race->settled.isSet()) co_return; // the operator was let go before
    race->inTime = true;
    race->settled.set();
}

} // namespace

std::chrono::milliseconds OperatorLook::budget() { return s_budgetForTests.value_or(kBudget); }

void OperatorLook::setBudgetForTests(std::optional<std::chrono::milliseconds> budget) { s_budgetForTests = budget; }

void OperatorLook::resetForTests()
{
    s_remembered = false;
    s_timedOut = false;
    s_budgetForTests.reset();
}

bool OperatorLook::isRemembered() { return s_remembered; }

bool OperatorLook::hasTimedOut() { return s_timedOut; }

quint64 OperatorLook::timeOuts() { return s_timeOuts; }

void OperatorLook::noteAnswered()
{
    s_timedOut = false;
    if (!s_remembered) return;
    s_remembered = false;
    logLine(QStringLiteral("[LOOK] The server answers again: the looks before a STOP or a payment are made again"));
}

void OperatorLook::noteNotAnswered()
{
    if (s_remembered) return;
    s_remembered = true;
    logLine(QStringLiteral("[LOOK] The server did not answer: STOP and payments go ahead without looking until it answers again"));
}

void OperatorLook::noteTimedOut()
{
    noteNotAnswered();
    s_timedOut = true;
    ++s_timeOuts;
}

OperatorLook::SyncWait::SyncWait() : m_state(std::make_shared<State>()) { m_state->pressed.start(); }

bool OperatorLook::SyncWait::spent() const
{
    if (m_state->letGo) return true;
    const qint64 waited = m_state->pressed.elapsed();
    // Example with the 2000 ms budget: 2500 ms after the press the wait is spent if the back-end
    // is remembered as not answering, and otherwise only once the REST client's time-out has
    // passed.
    return waited >= ApiClient::instance().timeout().count() || (waited >= budget().count() && s_remembered);
}

QCoro::Task<bool> OperatorLook::waitFor(SyncWait wait, std::function<QCoro::Task<>()> body)
{
    if (wait.spent()) co_return false;
    auto race = std::make_shared<Race>();
    const std::shared_ptr<SyncWait::State> state = wait.m_state;
    auto letGo = [race, state] {
        if (race->settled.isSet()) return;
        state->letGo = true;
        race->settled.set();
    };
    // Both timers count from the press rather than from this call, so copies of one SyncWait share
    // a single deadline. Example: with a budget of 2000 ms and 1500 ms already waited, the budget
    // timer fires in 500 ms; with 3000 ms waited it is clamped to 0.
    const qint64 waited = state->pressed.elapsed();
    // At the budget: let go if the back-end is remembered as not answering (from before the
    // press, or since); at the time-out in any case. (The timers go with this wait.)
    QObject timers;
    const qint64 toBudget = std::max<qint64>(0, budget().count() - waited);
    QTimer::singleShot(std::chrono::milliseconds(toBudget), Qt::PreciseTimer, &timers, [letGo] {
        // Without a remembered failure, the budget passes unnoticed and only the time-out lets the
        // operator go.
        if (s_remembered) letGo();
    });
    const qint64 toTimeOut = std::max<qint64>(0, ApiClient::instance().timeout().count() - waited);
    QTimer::singleShot(std::chrono::milliseconds(toTimeOut), Qt::PreciseTimer, &timers, letGo);
    // Not awaited: the synchronisation goes on by itself, so after a let go it can finish in the
    // background while this wait returns false.
    runSynchronisation(std::move(body), race);
    co_await race->settled.wait();
    const bool inTime = race->inTime;
    co_return inTime;
}

QCoro::Task<bool> OperatorLook::within(QString what, std::function<QCoro::Task<>(Budget)> body)
{
    if (s_remembered) {
        logLine(QStringLiteral("[LOOK] %1 skipped: the server did not answer a moment ago").arg(what));
        co_return false;
    }
    const std::chrono::milliseconds total = budget();
    auto race = std::make_shared<Race>();
    // The timer has no context object, so it can fire after within has returned; the settled check
    // then makes it do nothing, and `race` keeps the shared state alive until then.
    QTimer::singleShot(total, Qt::PreciseTimer, [race, what, total] {
        if (race->settled.isSet()) return;
        logLine(QStringLiteral("[LOOK] %1: no answer within %2 ms; the action goes ahead without it").arg(what).arg(total.count()));
        noteNotAnswered();
        race->settled.set();
    });
    // The Budget's deadline starts here, together with the timer, so Budget::spent inside the body
    // and the timer agree on when the look is over.
    runBody(std::move(body), Budget(total), what, race);
    co_await race->settled.wait();
    const bool inTime = race->inTime;
    co_return inTime;
}

} // namespace dk
