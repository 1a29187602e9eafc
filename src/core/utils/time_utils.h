#pragma once
// Stored time texts. Game start/end times are "yyyy-MM-dd HH:mm:ss" local wall-clock text;
// creation and update times are local ISO-8601 with fractional seconds and no zone. Texts
// from the back-end may also carry a zone designator ("Z", "+05:00", "+0500", "+05").
#include <QDateTime>
#include <QString>
#include <optional>

namespace dk {

// Reads any stored time text: spaces become "T", then ISO-8601 with or without fractional
// seconds (any number of digits) and an optional zone designator, or a date alone (midnight).
// The time as written: local time without a zone, that offset from UTC with one.
// Absent for an empty or unreadable text.
std::optional<QDateTime> parseIsoTime(const QString &text);
// parseIsoTime in local time: a text with a zone becomes the local time of that instant.
std::optional<QDateTime> parseStoredTime(const QString &text);

// "2025-03-07 09:05:03"
QString formatGameTime(const QDateTime &t);
// "2025-03-07T09:05:03.123" (local, no zone designator)
QString formatIsoLocal(const QDateTime &t);
// formatIsoLocal of the clock's now.
QString isoNow();

// Rounds half away from zero to the given number of decimals.
double roundHalfAwayFromZero(double value, int decimals = 0);

} // namespace dk
