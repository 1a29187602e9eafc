/*
 * Reads, formats and filters expense date texts. parseExpenseDate is the only reader: fmtDate and
 * PeriodFilter::accepts both go through it. A text it rejects is shown unchanged and passes only a
 * filter that takes all. PeriodFilter fixes its inclusive bounds once, from the period name and
 * the given time, and accepts compares each parsed day against them.
 */
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"

#include "core/utils/time_utils.h"

#include <QLocale>

namespace dk::expenses {

namespace {

// Returns -1 at the first non-digit, so callers treat any negative value as failure. The caller
// must keep from plus count inside the text.
int digits(const QString &t, int from, int count)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = t.at(i);
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

} // namespace

std::optional<QDate> parseExpenseDate(const QString &text)
{
    // The common case, "yyyy-MM-dd", without the general reader.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        // The fixed positions mean "2025-1-05" (9 characters) goes to the general reader.
        // "2025-02-30" passes the digit checks but is refused by QDate's validity check.
        const int y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
        if (y < 0 || m < 0 || d < 0) return std::nullopt;
        const QDate day(y, m, d);
        if (!day.isValid()) return std::nullopt;
        return day;
    }
    const std::optional<QDateTime> t = parseStoredTime(text);
    if (!t || !t->isValid()) return std::nullopt;
    return t->date();
}

QString fmtDate(const QString &text)
{
    const std::optional<QDate> day = parseExpenseDate(text);
    if (!day) return text;
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(*day, QStringLiteral("dd MMM yyyy"));
}

QString storedDate(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

const QStringList &periods()
{
    static const QStringList list{QStringLiteral("All Time"), QStringLiteral("Today"), QStringLiteral("Yesterday"),
                                  QStringLiteral("This Week"), QStringLiteral("This Month")};
    return list;
}

PeriodFilter::PeriodFilter(const QString &period, const QDateTime &now)
{
    const QDate today = now.date();
    if (period == QLatin1String("Today")) {
        m_kind = Kind::Today;
        m_from = m_to = today;
    } else if (period == QLatin1String("Yesterday")) {
        m_kind = Kind::Yesterday;
        m_from = m_to = now.addSecs(-24 * 3600).date();
    } else if (period == QLatin1String("This Week")) {
        m_kind = Kind::Week;
        // From this week's Monday on, later weeks included: nothing closes the week.
        m_from = today.addDays(1 - today.dayOfWeek());
    } else if (period == QLatin1String("This Month")) {
        m_kind = Kind::Month;
        m_from = QDate(today.year(), today.month(), 1);
        // The month's last day is the first plus one month minus one day; for example, 2025-02-01
        // gives 2025-02-28.
        m_to = m_from.addMonths(1).addDays(-1);
    }
}

bool PeriodFilter::accepts(const QString &dateText) const
{
    if (m_kind == Kind::All) return true;
    const std::optional<QDate> day = parseExpenseDate(dateText);
    // An invalid m_to means there is no upper bound, as for This Week. A text that does not parse
    // fails every named period.
    return day && *day >= m_from && (!m_to.isValid() || *day <= m_to);
}

} // namespace dk::expenses
