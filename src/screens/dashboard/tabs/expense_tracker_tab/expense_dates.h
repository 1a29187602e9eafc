#pragma once
// Expense dates: stored as "yyyy-MM-dd" (the back-end's texts stay as they came), shown as
// "dd MMM yyyy", and the periods of the Expense Tracker.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace dk::expenses {

// The day of an ISO-8601 date text (a date alone, or a date with a time of day); nothing when
// the text does not read as one.
std::optional<QDate> parseExpenseDate(const QString &text);
// "05 Jan 2025" for "2025-01-05"; a text that does not read as a date comes back unchanged.
QString fmtDate(const QString &text);
// "2025-01-05"
QString storedDate(const QDate &day);

// The periods in the drop-down's order; "All Time" first.
const QStringList &periods();

// Whether a date text falls in `period`, judged on `now`'s local calendar date: "Today";
// "Yesterday" (the date of now minus 24 hours); "This Week" (from Monday of now's week on,
// with no end: later dates count too); "This Month". "All Time" and any other text take every
// expense, the unreadable ones too; the named periods never take an unreadable date.
class PeriodFilter
{
public:
    PeriodFilter(const QString &period, const QDateTime &now);
    bool takesAll() const { return m_kind == Kind::All; }
    bool accepts(const QString &dateText) const;

private:
    enum class Kind { All, Today, Yesterday, Week, Month };
    Kind m_kind = Kind::All;
    QDate m_from, m_to; // inclusive; no m_to: no upper bound
};

} // namespace dk::expenses
