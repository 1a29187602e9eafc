/*
 * Pure functions behind the Overview tab. fmt adds thousands commas to money::whole, and the date
 * and duration helpers read stored times through readWallTime. computeFigures walks the games
 * once: it takes the first five, sums today's sales by the day key of each end time, and totals
 * earnings per table before sorting and cutting to three.
 */
#include "screens/dashboard/tabs/overview_tab/overview_figures.h"

#include "core/utils/money.h"
#include "core/utils/wall_time.h"

#include <QHash>
#include <algorithm>

namespace dk::overview {

QString fmt(double amount)
{
    QString digits = money::whole(amount);
    if (amount < 1000) return digits;
    // Commas go in from the right. "1234567" gets one at 4 ("1234,567"), then one at 1
    // ("1,234,567").
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return digits;
}

QString rs(double amount) { return QStringLiteral("Rs. ") + fmt(amount); }

QString todayFormatted(const QDate &today)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The day is padded to two digits, so 5 March 2026 gives "05 Mar, 2026".
    return QStringLiteral("%1 %2, %3")
        .arg(today.day(), 2, 10, QChar('0'))
        .arg(QLatin1String(months[today.month() - 1]))
        .arg(today.year());
}

QString sessionDuration(const GameModel &game)
{
    if (!game.startTime || !game.endTime) return QStringLiteral("0m");
    const auto start = readWallTime(*game.startTime);
    const auto end = readWallTime(*game.endTime);
    if (!start || !end) return QStringLiteral("0m");
    // Minutes are whole and truncated: 65.9 minutes gives 65, shown as "1h 5m", and 45 gives
    // "45m".
    const qint64 minutes = start->toDateTime().msecsTo(end->toDateTime()) / 60000;
    const qint64 h = minutes / 60;
    const qint64 m = minutes % 60;
    if (h < 1) return QStringLiteral("%1m").arg(m);
    return QStringLiteral("%1h %2m").arg(h).arg(m);
}

QString startDate(const GameModel &game)
{
    if (!game.startTime) return QStringLiteral("N/A");
    const auto start = readWallTime(*game.startTime);
    if (!start) return QStringLiteral("N/A");
    return start->date().toString(QStringLiteral("yyyy-MM-dd"));
}

Figures computeFigures(const QList<GameModel> &games, const QDate &today)
{
    Figures f;
    const WallTime day{today.year(), today.month(), today.day()};
    const qint64 todayKey = day.dayKey();
    QHash<qint64, int> entryOf;
    QList<TopTable> entries;
    for (qsizetype i = 0; i < games.size(); ++i) {
        const GameModel &g = games[i];
        if (i < 5) f.recent << g;
        // Only games with a non-empty end time and a price count toward today's sales.
        if (g.endTime && !g.endTime->isEmpty() && g.totalPrice) {
            const auto end = readWallTime(*g.endTime);
            if (end && end->dayKey() == todayKey) f.todaySales += *g.totalPrice;
        }
        // entryOf maps a table id to its position in entries, which keeps the order in which
        // tables first appear.
        auto it = entryOf.constFind(g.tableId);
        int e;
        if (it == entryOf.constEnd()) {
            e = int(entries.size());
            entryOf.insert(g.tableId, e);
            entries.append({g.tableId, 0});
        } else {
            e = it.value();
        }
        // Every game adds to its table's earnings, whether it ended today or not. A missing price
        // adds 0.
        entries[e].earnings += g.totalPrice.value_or(0);
    }
    // The sort is stable, so tables with equal earnings stay in first-appearance order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TopTable &a, const TopTable &b) { return a.earnings > b.earnings; });
    f.top = entries.mid(0, 3);
    // This can be 0 when the best table earned nothing; its row then draws no bar.
    f.scale = f.top.isEmpty() ? 1 : f.top.first().earnings;
    return f;
}

} // namespace dk::overview
