/*
 * Parses and writes the stored time texts. parseIsoTime matches one regular expression and builds
 * a QDateTime whose spec follows the zone designator, and parseStoredTime moves that result to
 * local time. The formatters write the two stored shapes, and roundHalfAwayFromZero rounds through
 * QString::number's decimal text.
 */
#include "core/utils/time_utils.h"

#include "core/utils/clock.h"

#include <QRegularExpression>
#include <cmath>

namespace dk {

std::optional<QDateTime> parseIsoTime(const QString &text)
{
    if (text.trimmed().isEmpty()) return std::nullopt;
    QString s = text.trimmed();
    // Replacing spaces lets "2025-03-07 09:05:03" and "2025-03-07T09:05:03" meet the same pattern.
    s.replace(' ', 'T');

    // Groups 1 to 3 are the date, 4 and 5 the hour and minute, 6 the seconds, 7 the fraction
    // digits and 8 the zone. The zone can only follow a time, and the time is optional, so a date
    // alone matches.
    static const QRegularExpression re(QStringLiteral(
        R"(\A(\d{4,})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?\z)"));
    const auto m = re.match(s);
    if (!m.hasMatch()) return std::nullopt;

    // The pattern only checks digit counts, so QDate is what rejects impossible days such as
    // 2025-02-30 or month 13.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        int msec = 0;
        if (m.hasCaptured(7)) {
            // Keep milliseconds of a fraction of any length (truncating the rest).
            const QString frac = (m.captured(7) + QStringLiteral("00")).left(3);
            // Padding with two zeros before taking three digits reads "5" as 500 ms and "12" as
            // 120 ms; "123456" keeps 123.
            msec = frac.toInt();
        }
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, msec);
        if (!time.isValid()) return std::nullopt;
    }
    if (m.hasCaptured(8)) {
        const QString zone = m.captured(8);
        if (zone == QLatin1String("Z")) return QDateTime(date, time, Qt::UTC);
        // "+05:00", "+0500" and "+05" leave the digits "0500" or "05", and a missing minutes part
        // counts as 0. For example, "-03:30" gives an offset of -(3*3600 + 30*60) = -12600
        // seconds.
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
        if (hours > 23 || minutes > 59) return std::nullopt;
        const int offset = (zone.startsWith(QLatin1Char('-')) ? -1 : 1) * (hours * 3600 + minutes * 60);
        const QDateTime dt(date, time, Qt::OffsetFromUTC, offset);
        if (!dt.isValid()) return std::nullopt;
        return dt;
    }
    QDateTime dt(date, time, Qt::LocalTime);
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

std::optional<QDateTime> parseStoredTime(const QString &text)
{
    std::optional<QDateTime> t = parseIsoTime(text);
    // A result already in local time is returned as it is. UTC and offset results become the same
    // instant in local time.
    if (t && t->timeSpec() != Qt::LocalTime) t = t->toLocalTime();
    return t;
}

QString formatGameTime(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year())
        .arg(d.month(), 2, 10, QChar('0'))
        .arg(d.day(), 2, 10, QChar('0'))
        .arg(tm.hour(), 2, 10, QChar('0'))
        .arg(tm.minute(), 2, 10, QChar('0'))
        .arg(tm.second(), 2, 10, QChar('0'));
}

QString formatIsoLocal(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString isoNow() { return formatIsoLocal(Clock::now()); }

double roundHalfAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    // Negative decimals are treated like zero. std::round already takes halves away from zero (2.5
    // gives 3, -2.5 gives -3).
    if (decimals <= 0) return std::round(value);
    // QString::number converts the exact binary value and takes an exact tie away from zero.
    return QString::number(value, 'f', decimals).toDouble();
}

} // namespace dk
