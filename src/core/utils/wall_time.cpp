/*
 * Reads stored time texts into WallTime fields without building a QDateTime. scanCommon checks the
 * two usual fixed-position shapes character by character, and readWallTime falls back to
 * parseStoredTime for any other text. WallTime::key packs the fields into one ordered integer, and
 * fromKey unpacks it with the same radices: 13 months, 32 days, 24 hours, 60 minutes and 60000 ms
 * per minute.
 */
#include "core/utils/wall_time.h"

#include "core/utils/time_utils.h"

#include <QString>

namespace dk {

namespace {

// Reads `count` ASCII digits starting at `at`; the caller must keep them inside `s`. On a
// non-digit it returns false and leaves `out` untouched.
bool digits(QStringView s, qsizetype at, int count, int &out)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[at + i].unicode();
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    out = v;
    return true;
}

// "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-ddTHH:mm:ss" with an optional fraction of 1–9 digits.
std::optional<WallTime> scanCommon(QStringView s)
{
    // "yyyy-MM-dd HH:mm:ss" is 19 characters and is the shortest text accepted, so every index
    // checked below lies inside the string.
    if (s.size() < 19) return std::nullopt;
    WallTime w;
    if (!digits(s, 0, 4, w.year) || s[4] != u'-' || !digits(s, 5, 2, w.month) || s[7] != u'-'
        || !digits(s, 8, 2, w.day) || (s[10] != u' ' && s[10] != u'T') || !digits(s, 11, 2, w.hour)
        || s[13] != u':' || !digits(s, 14, 2, w.minute) || s[16] != u':' || !digits(s, 17, 2, w.second))
        return std::nullopt;
    if (s.size() > 19) {
        // After the seconds, index 19 must be "." or ",", followed by 1 to 9 digits, which makes
        // 21 to 29 characters in all.
        if ((s[19] != u'.' && s[19] != u',') || s.size() == 20 || s.size() > 29) return std::nullopt;
        int frac = 0;
        for (qsizetype i = 20; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9') return std::nullopt;
            // Only the first three fraction digits count and the rest are truncated. Shorter
            // fractions are scaled up by the next loop, so ".5" gives 500 ms and ".12" gives 120
            // ms.
            if (i < 23) frac = frac * 10 + (c - u'0');
        }
        for (qsizetype i = s.size(); i < 23; ++i) frac *= 10;
        w.msec = frac;
    }
    // The scan checks only digits and separators, so the ranges are checked here; daysInMonth
    // rejects "2025-02-29".
    if (w.month < 1 || w.month > 12 || w.day < 1 || w.day > QDate(w.year, w.month, 1).daysInMonth()
        || w.hour > 23 || w.minute > 59 || w.second > 59)
        return std::nullopt;
    return w;
}

} // namespace

WallTime WallTime::fromKey(qint64 key)
{
    WallTime w;
    // Unpacks in the reverse order of key(). For example, a remainder of 45123 below the minute
    // gives second 45 and msec 123.
    const qint64 rest = key % 60000;
    w.second = int(rest / 1000);
    w.msec = int(rest % 1000);
    key /= 60000;
    w.minute = int(key % 60);
    key /= 60;
    w.hour = int(key % 24);
    key /= 24;
    w.day = int(key % 32);
    key /= 32;
    w.month = int(key % 13);
    w.year = int(key / 13);
    return w;
}

QDateTime WallTime::toDateTime() const
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::LocalTime);
}

WallTime WallTime::of(const QDateTime &t)
{
    const QDateTime l = t.toLocalTime();
    const QDate d = l.date();
    const QTime tm = l.time();
    return {d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second(), tm.msec()};
}

std::optional<WallTime> readWallTime(QStringView text)
{
    if (auto w = scanCommon(text)) return w;
    const auto t = parseStoredTime(text.toString());
    if (!t) return std::nullopt;
    return WallTime::of(*t);
}

} // namespace dk
