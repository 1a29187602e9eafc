#pragma once
// The one source of "now" for timers, today's sales, periods and tickets. Tests set and
// advance it; in real use it follows the system clock.
#include <QDateTime>
#include <optional>

namespace dk {

class Clock
{
public:
    static QDateTime now();
    static qint64 nowMs();

    // Test seam: freeze the clock at a given local time (advance with advance()).
    static void setFixed(const QDateTime &t);
    static void advance(qint64 ms);
    static void reset();

private:
    static std::optional<QDateTime> s_fixed;
};

} // namespace dk
