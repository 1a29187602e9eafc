#include "database/safeguards/send_window.h"

#include "core/network/server_clock.h"
#include "core/utils/clock.h"
#include "core/utils/time_utils.h"

namespace dk {

std::optional<SendWindow> SendWindow::of(const QString &stamp)
{
    const std::optional<QDateTime> sent = parseStoredTime(stamp);
    if (!sent) return std::nullopt;
    return SendWindow(*sent, ServerClock::isMeasured(stamp));
}

bool SendWindow::holds(const QDateTime &t) const
{
    if (!m_measured) return t >= m_sent.addSecs(-kClockDifferenceSecs) && t <= Clock::now().addSecs(kClockDifferenceSecs);
    const std::optional<QDateTime> serverNow = ServerClock::instance().now();
    const QDateTime latest = serverNow ? serverNow->addSecs(kMeasuredSlackSecs) : Clock::now().addSecs(kClockDifferenceSecs);
    return t >= m_sent.addSecs(-kMeasuredSlackSecs) && t <= latest;
}

bool SendWindow::before(const QDateTime &t) const
{
    if (m_measured) return t < m_sent.addSecs(-kMeasuredSlackSecs);
    QDateTime second = m_sent;
    second.setTime(QTime(m_sent.time().hour(), m_sent.time().minute(), m_sent.time().second()));
    return t < second;
}

} // namespace dk
