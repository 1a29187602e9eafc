/*
 * Builds a request's send window from its stored send stamp and tests the back-end's times against
 * it. It uses the server's clock when the stamp was measured or can be placed, and otherwise this
 * computer's clock with kClockDifferenceSecs allowed either side.
 */
#include "database/safeguards/send_window.h"

#include "core/network/server_clock.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/time_utils.h"

namespace dk {

std::optional<SendWindow> SendWindow::of(const QString &stamp)
{
    ServerClock &clock = ServerClock::instance();
    const bool measured = ServerClock::isMeasured(stamp);
    if (!measured)
        if (const std::optional<QDateTime> placed = clock.placed(stamp)) return SendWindow(placed->toLocalTime(), true);
    const std::optional<QDateTime> sent = parseStoredTime(stamp);
    if (!sent) return std::nullopt;
    if (!measured && clock.unplacedNoticeDue())
        logLine(QStringLiteral("[SYNC] The server's clock is not known for a request's send time: "
                               "the two clocks are taken to stand within %1 minutes of each other")
                    .arg(kClockDifferenceSecs / 60));
    return SendWindow(*sent, measured);
}

bool SendWindow::holds(const QDateTime &t) const
{
    // Unmeasured example: sent at 10:00, a time counts from 09:55 up to five minutes past now.
    if (!m_measured) return t >= m_sent.addSecs(-kClockDifferenceSecs) && t <= Clock::now().addSecs(kClockDifferenceSecs);
    const std::optional<QDateTime> serverNow = ServerClock::instance().nowAtLatest();
    const QDateTime latest = serverNow ? serverNow->addSecs(kMeasuredSlackSecs) : Clock::now().addSecs(kClockDifferenceSecs);
    return t >= m_sent.addSecs(-kMeasuredSlackSecs) && t <= latest;
}

bool SendWindow::before(const QDateTime &t) const
{
    if (m_measured) return t < m_sent.addSecs(-kMeasuredSlackSecs);
    QDateTime second = m_sent;
    // Drops the milliseconds: a record made at 10:00:00 is not before a send at 10:00:00.7, which
    // falls in the same second.
    second.setTime(QTime(m_sent.time().hour(), m_sent.time().minute(), m_sent.time().second()));
    return t < second;
}

} // namespace dk
