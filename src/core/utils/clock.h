#pragma once
// The one source of "now" for timers, today's sales, periods and tickets. Tests set and
// advance it; in real use it follows the system clock.
//
// Beside the wall clock there is a steady clock: milliseconds that only move forward, at one
// pace, whatever is done to the computer's clock. Times played are measured on it while the
// process lives; the wall clock is for what is written down and shown.
#include <QDateTime>
#include <optional>

namespace dk {

class Clock
{
public:
    static QDateTime now();
    static qint64 nowMs();
    // Milliseconds on the steady clock (only differences mean anything).
    static qint64 steadyMs();

    // How far the wall clock moved against the steady clock since the previous call (the
    // first call only takes its reading): a change of the computer's clock.
    static qint64 takeWallShift();
    // Changes whenever a test freezes the clock or lets it go again: a reading of another
    // clock taken before means nothing after.
    static quint64 epoch() { return s_epoch; }

    // Test seam: freeze the clock at a given local time (advance with advance()). Setting
    // it again is time passing: the steady clock moves by as much.
    static void setFixed(const QDateTime &t);
    // Moves the frozen wall clock and the steady clock alike: time passes.
    static void advance(qint64 ms);
    // Moves the wall clock alone, frozen or not, as setting the computer's clock does.
    static void moveWall(qint64 ms);
    static void reset();

private:
    static std::optional<QDateTime> s_fixed;
    static qint64 s_fixedSteady;
    static qint64 s_wallShift;
    static std::optional<qint64> s_lastWallMinusSteady;
    static quint64 s_epoch;
};

// A wall-clock reading that runs on the steady clock from a given moment: a change of the
// computer's clock after `at` does not move it.
class SteadyWall
{
public:
    // From now; or from an earlier `start`, read as that long ago.
    static SteadyWall fromNow();
    static SteadyWall from(const QDateTime &start);
    // A reading of another clock taken now.
    static SteadyWall at(const QDateTime &reading);

    QDateTime now() const { return m_wall.addMSecs(Clock::steadyMs() - m_steady); }
    qint64 nowMs() const { return m_wallMs + (Clock::steadyMs() - m_steady); }

private:
    SteadyWall(const QDateTime &wall, qint64 steady) : m_wall(wall), m_wallMs(wall.toMSecsSinceEpoch()), m_steady(steady) {}
    QDateTime m_wall;
    qint64 m_wallMs = 0;
    qint64 m_steady = 0;
};

} // namespace dk
