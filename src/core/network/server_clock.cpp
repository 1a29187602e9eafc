#include "core/network/server_clock.h"

#include "core/utils/time_utils.h"

namespace dk {

ServerClock &ServerClock::instance()
{
    static ServerClock clock;
    return clock;
}

std::optional<QDateTime> ServerClock::readHttpDate(const QByteArray &value)
{
    QString text = QString::fromLatin1(value).simplified();
    // Qt reads RFC 2822 dates with a numeric zone; HTTP names UTC "GMT".
    if (text.endsWith(QLatin1String(" GMT"))) text = text.chopped(4) + QStringLiteral(" +0000");
    const QDateTime t = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!t.isValid()) return std::nullopt;
    return t.toUTC();
}

void ServerClock::noteDate(const QByteArray &value)
{
    if (value.isEmpty()) return;
    if (const std::optional<QDateTime> t = readHttpDate(value)) {
        m_server = SteadyWall::at(*t);
        m_epoch = Clock::epoch();
    }
}

std::optional<QDateTime> ServerClock::now() const
{
    if (!m_server || m_epoch != Clock::epoch()) return std::nullopt;
    return m_server->now();
}

QString ServerClock::stamp() const
{
    const std::optional<QDateTime> server = now();
    if (!server) return isoNow();
    return server->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

bool ServerClock::isMeasured(const QString &stamp) { return stamp.endsWith(QLatin1Char('Z')); }

} // namespace dk
