#include "core/network/server_clock.h"

#include "core/utils/time_utils.h"

namespace dk {

namespace {

// How many send times given on this computer's clock are kept (only while no reading exists).
constexpr qsizetype kUnplacedKept = 4096;
// A Date header, and a record time without fractions, count whole seconds.
constexpr qint64 kWholeSecondMs = 1000;

// Whether a record time names a time of day (a date alone is no reading).
bool hasTimeOfDay(const QString &text) { return text.contains(QLatin1Char(':')); }

// Whether a record time carries fractions of a second ("…T09:05:03.123").
bool hasFraction(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot > 0 && dot + 1 < text.size() && text.at(dot + 1).isDigit();
}

} // namespace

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

void ServerClock::renew() const
{
    if (m_epoch == Clock::epoch()) return;
    m_latest.reset();
    m_first.reset();
    m_unplaced.clear();
    m_epoch = Clock::epoch();
}

void ServerClock::take(const Reading &reading)
{
    m_latest = reading;
    if (!m_first) m_first = reading;
}

void ServerClock::noteDate(const QByteArray &value)
{
    if (value.isEmpty()) return;
    const std::optional<QDateTime> t = readHttpDate(value);
    if (!t) return;
    QMutexLocker lock(&m_mutex);
    renew();
    take({t->toMSecsSinceEpoch(), Clock::steadyMs(), kWholeSecondMs});
}

void ServerClock::noteWrite(const QString &writtenAt, qint64 sentSteadyMs, Write write)
{
    const std::optional<QDateTime> t = hasTimeOfDay(writtenAt) ? parseStoredTime(writtenAt) : std::nullopt;
    if (!t) return;
    QMutexLocker lock(&m_mutex);
    renew();
    const qint64 arrived = Clock::steadyMs();
    if (sentSteadyMs > arrived) return; // sent under another epoch
    // Written at most the round trip before now; a time in whole seconds is up to one earlier.
    const Reading reading{t->toMSecsSinceEpoch(), arrived,
                          arrived - sentSteadyMs + (hasFraction(writtenAt) ? 0 : kWholeSecondMs)};
    if (write == Write::Update) {
        if (!m_latest) return;
        if (reading.serverMs + kWholeSecondMs < m_latest->at(sentSteadyMs)) return;
    }
    // A reading of this same round trip (its reply's Date) that is closer stands.
    if (m_latest && m_latest->steadyMs >= sentSteadyMs && m_latest->widthMs <= reading.widthMs) return;
    take(reading);
}

void ServerClock::noteWriteReply(const QVariantMap &reply, qint64 sentSteadyMs, Write write)
{
    const QVariantMap record = reply.value(QStringLiteral("data")).toMap();
    const QVariant writtenAt =
        record.value(write == Write::Creation ? QStringLiteral("created_at") : QStringLiteral("updated_at"));
    if (writtenAt.typeId() == QMetaType::QString) noteWrite(writtenAt.toString(), sentSteadyMs, write);
}

std::optional<QDateTime> ServerClock::now() const
{
    QMutexLocker lock(&m_mutex);
    renew();
    if (!m_latest) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(m_latest->at(Clock::steadyMs()), Qt::UTC);
}

std::optional<QDateTime> ServerClock::nowAtLatest() const
{
    QMutexLocker lock(&m_mutex);
    renew();
    if (!m_latest) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(m_latest->at(Clock::steadyMs()) + m_latest->widthMs, Qt::UTC);
}

QString ServerClock::stamp()
{
    QMutexLocker lock(&m_mutex);
    renew();
    const qint64 steady = Clock::steadyMs();
    if (m_latest) {
        const QDateTime server = QDateTime::fromMSecsSinceEpoch(m_latest->at(steady), Qt::UTC);
        return server.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    }
    const QString local = isoNow();
    const auto known = m_unplaced.constFind(local);
    // The same text at another moment: this computer's clock was set back in between.
    if (known != m_unplaced.cend()) {
        if (*known != steady) m_unplaced[local] = -1;
    } else if (m_unplaced.size() < kUnplacedKept) {
        m_unplaced.insert(local, steady);
    }
    return local;
}

bool ServerClock::isMeasured(const QString &stamp) { return stamp.endsWith(QLatin1Char('Z')); }

std::optional<QDateTime> ServerClock::placed(const QString &stamp) const
{
    QMutexLocker lock(&m_mutex);
    renew();
    const auto known = m_unplaced.constFind(stamp);
    if (!m_first || known == m_unplaced.cend() || *known < 0) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(m_first->at(*known), Qt::UTC);
}

bool ServerClock::unplacedNoticeDue()
{
    QMutexLocker lock(&m_mutex);
    const bool due = !m_toldUnplaced;
    m_toldUnplaced = true;
    return due;
}

void ServerClock::reset()
{
    QMutexLocker lock(&m_mutex);
    m_latest.reset();
    m_first.reset();
    m_unplaced.clear();
    m_toldUnplaced = false;
}

} // namespace dk
