/*
 * Keeps the clock's state in process-wide statics: an optional frozen wall time with its own
 * steady count, a shift added to the live wall clock, and the last wall-minus-steady gap for
 * spotting clock changes. The readers now, nowMs and steadyMs pick the frozen or live source, and
 * setFixed, advance, moveWall and reset change the state. The epoch rises whenever freezing starts
 * or ends. SteadyWall stores a wall reading with a steady reading and adds the steady time passed
 * since.
 */
#include "core/utils/clock.h"

#include <QElapsedTimer>

namespace dk {

std::optional<QDateTime> Clock::s_fixed;
qint64 Clock::s_fixedSteady = 0;
qint64 Clock::s_wallShift = 0;
std::optional<qint64> Clock::s_lastWallMinusSteady;
quint64 Clock::s_epoch = 0;

namespace {

qint64 processSteadyMs()
{
    // Started on the first call, so the steady count runs from the first reading rather than from
    // process start.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace

QDateTime Clock::now()
{
    if (s_fixed) return *s_fixed;
    const QDateTime t = QDateTime::currentDateTime();
    return s_wallShift ? t.addMSecs(s_wallShift) : t;
}

qint64 Clock::nowMs() { return s_fixed ? s_fixed->toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch() + s_wallShift; }

qint64 Clock::steadyMs() { return s_fixed ? s_fixedSteady : processSteadyMs(); }

qint64 Clock::takeWallShift()
{
    const qint64 wallMinusSteady = nowMs() - steadyMs();
    // Example: wall 1000 and steady 400 give a gap of 600; after 10 ms and the clock set back 50
    // ms, wall 960 and steady 410 give 550, so the shift is -50.
    const qint64 shift = s_lastWallMinusSteady ? wallMinusSteady - *s_lastWallMinusSteady : 0;
    s_lastWallMinusSteady = wallMinusSteady;
    return shift;
}

void Clock::setFixed(const QDateTime &t)
{
    // Setting a frozen clock again is time passing, as advance() is.
    if (s_fixed) {
        s_fixedSteady += s_fixed->msecsTo(t);
    } else {
        // The frozen steady count goes on from the live one, so steady differences across the
        // start of a freeze stay small.
        s_fixedSteady = processSteadyMs();
        ++s_epoch;
        // A gap taken before the freeze cannot be compared with frozen readings, so the next
        // takeWallShift starts afresh.
        s_lastWallMinusSteady.reset();
    }
    s_fixed = t;
}

void Clock::advance(qint64 ms)
{
    if (!s_fixed) return;
    s_fixed = s_fixed->addMSecs(ms);
    s_fixedSteady += ms;
}

void Clock::moveWall(qint64 ms)
{
    if (s_fixed) s_fixed = s_fixed->addMSecs(ms);
    else s_wallShift += ms;
}

void Clock::reset()
{
    if (s_fixed) ++s_epoch;
    s_fixed.reset();
    s_wallShift = 0;
    s_lastWallMinusSteady.reset();
}

SteadyWall SteadyWall::fromNow() { return at(Clock::now()); }

SteadyWall SteadyWall::at(const QDateTime &reading) { return SteadyWall(reading, Clock::steadyMs()); }

SteadyWall SteadyWall::from(const QDateTime &start)
{
    // The steady reading is pushed back by how long ago start was: a start 30 s ago gives steadyMs
    // minus 30000, so now() reads start plus the time since.
    return SteadyWall(start, Clock::steadyMs() - (Clock::nowMs() - start.toMSecsSinceEpoch()));
}

} // namespace dk
