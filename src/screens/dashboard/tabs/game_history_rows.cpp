/*
 * Turns a game list into history rows. Games sharing a ticketId fold into one row whose price is
 * their sum, whose status is "paid" only when every game is paid, and whose times run from the
 * earliest start to the latest end. HistoryIndex::setGames reads every stored time once and
 * prepares lower-cased lookups; setTables then supplies table names and resets the cache of row
 * texts. filter returns row indices for a search, table and period, and texts builds each row's
 * display strings on first use and keeps them. The free functions format stored time strings,
 * dates and amounts for both the rows and the dialogs.
 */
#include "screens/dashboard/tabs/game_history_rows.h"

#include "core/utils/money.h"

#include <QSet>
#include <algorithm>

namespace dk::game_history {

namespace {

// Month abbreviations, indexed by month minus one.
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A missing text gives nullopt. A present text goes through readWallTime, which can also give
// nullopt when it cannot read it.
std::optional<WallTime> readOptional(const std::optional<QString> &text)
{
    if (!text) return std::nullopt;
    return readWallTime(*text);
}

QString clock12(const WallTime &w)
{
    // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM; minutes are zero-padded, so 21:05 gives
    // "9:05 PM".
    const int h = w.hour % 12 == 0 ? 12 : w.hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h)
        .arg(w.minute, 2, 10, QChar('0'))
        .arg(w.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// Gives each distinct text a small index and stores its lower-cased copy once, so filter tests a
// type or mode once rather than once per row. The key is the original text, so "Pool" and "pool"
// get separate indices.
int distinctIndex(QStringList &values, QHash<QString, int> &seen, const QString &text)
{
    auto it = seen.constFind(text);
    if (it != seen.constEnd()) return it.value();
    const int index = int(values.size());
    values << text.toLower();
    seen.insert(text, index);
    return index;
}

// A copy lower-cased only when it has something to lower (stored times rarely do).
QString lowered(const QString &text)
{
    // Any upper-case or non-ASCII character forces toLower. Otherwise the text is returned as it
    // is.
    for (const QChar c : text)
        if (c.isUpper() || c.unicode() > 127) return text.toLower();
    return text;
}

} // namespace

// The order here is the order the period drop-down shows.
QStringList periods() { return {kAllTime, kToday, kThisWeek, kThisMonth}; }

QString fmtTime(const std::optional<QString> &stored) { return fmtTime(stored, readOptional(stored)); }

QString fmtTime(const std::optional<QString> &stored, const std::optional<WallTime> &read)
{
    // A missing time shows "--".
    if (!stored) return QStringLiteral("--");
    if (read) return clock12(*read);
    // Text that cannot be read but is 16 or more characters long yields characters 11 to 15, the
    // HH:MM part of a "YYYY-MM-DDTHH:MM..." form. Shorter text is shown unchanged.
    return stored->size() >= 16 ? stored->mid(11, 5) : *stored;
}

QString fmtDate(const QString &stored) { return fmtDate(stored, readWallTime(stored)); }

QString fmtDate(const QString &stored, const std::optional<WallTime> &read)
{
    // A read date shows as day, month abbreviation and year; day 5 of month 3 gives "5 Mar, "
    // followed by the year.
    if (read) return QStringLiteral("%1 %2, %3").arg(read->day).arg(QLatin1String(kMonths[read->month - 1])).arg(read->year);
    // Unread text keeps at most its first 10 characters.
    return stored.size() >= 10 ? stored.left(10) : stored;
}

QString getDisplayDate(const GameModel &game)
{
    // createdAt is preferred, then startTime. Empty strings count as missing.
    if (game.createdAt && !game.createdAt->isEmpty()) return fmtDate(*game.createdAt);
    if (game.startTime && !game.startTime->isEmpty()) return fmtDate(*game.startTime);
    return QStringLiteral("--");
}

// A missing amount shows as PKR 0.
QString pkr(std::optional<double> amount) { return QStringLiteral("PKR ") + money::whole(amount.value_or(0)); }

QList<GameModel> getTicketGames(const GameModel &row, const QList<GameModel> &games)
{
    // A game without a ticket stands alone.
    if (!row.ticketId) return {row};
    QList<GameModel> out;
    // All games with the same ticket, in list order, including the row's own game when it is in
    // the list.
    for (const GameModel &g : games)
        if (g.ticketId == row.ticketId) out << g;
    return out;
}

void HistoryIndex::setGames(const QList<GameModel> &games, const QDateTime &now)
{
    // Every derived list is rebuilt from scratch, because rows, types and modes are indexed by
    // position.
    m_games = games;
    m_rows.clear();
    m_rows.reserve(size_t(games.size()));
    m_types.clear();
    m_modes.clear();
    m_texts.clear();
    // Key of the present moment, used in place of a missing start or end time.
    const qint64 nowKey = WallTime::of(now).key();

    // Each stored time read once.
    std::vector<std::optional<WallTime>> starts(size_t(games.size())), ends(size_t(games.size()));
    // Maps a ticket id to the index of the row its first game opened.
    QHash<qint64, int> ticketRows;
    std::vector<std::vector<int>> members; // games of the rows that hold more than one
    std::vector<int> memberSlot;           // row → index into members, -1 for one game
    QHash<QString, int> typeSeen, modeSeen;
    QSet<qint64> tableIds;

    for (int i = 0; i < games.size(); ++i) {
        const GameModel &g = games[i];
        starts[size_t(i)] = readOptional(g.startTime);
        ends[size_t(i)] = readOptional(g.endTime);
        tableIds.insert(g.tableId);
        // Example: games A (ticket 7), B (no ticket), C (ticket 7). A opens row 0 and B opens row
        // 1; C joins row 0, giving members[0] = {0, 2} and one more in row 0's count.
        if (g.ticketId) {
            auto it = ticketRows.constFind(*g.ticketId);
            if (it != ticketRows.constEnd()) {
                const int r = it.value();
                // On the first joining game, the row's own first game is put into the group too,
                // so the group lists every member.
                if (memberSlot[size_t(r)] < 0) {
                    memberSlot[size_t(r)] = int(members.size());
                    members.push_back({m_rows[size_t(r)].first});
                }
                members[size_t(memberSlot[size_t(r)])].push_back(i);
                ++m_rows[size_t(r)].count;
                // A joining game opens no row of its own.
                continue;
            }
            ticketRows.insert(*g.ticketId, int(m_rows.size()));
        }
        Row row;
        row.first = i;
        row.start = starts[size_t(i)];
        row.end = ends[size_t(i)];
        row.created = readOptional(g.createdAt);
        // Type and mode indices are taken from the first game of the row only.
        row.typeIndex = distinctIndex(m_types, typeSeen, g.gameType);
        row.modeIndex = distinctIndex(m_modes, modeSeen, g.playerMode);
        row.startLower = g.startTime ? lowered(*g.startTime) : QString();
        m_rows.push_back(std::move(row));
        // -1 marks a row of a single game, which the second pass skips.
        memberSlot.push_back(-1);
    }

    // Only grouped rows are revisited; single rows keep the values read in the first pass.
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (memberSlot[r] < 0) continue;
        Row &row = m_rows[r];
        const std::vector<int> &idx = members[size_t(memberSlot[r])];
        double sum = 0;
        bool allPaid = true;
        int earliest = -1, latest = -1;
        qint64 earliestKey = 0, latestKey = 0;
        for (const int i : idx) {
            const GameModel &g = games[i];
            sum += g.totalPrice.value_or(0);
            // Any status other than exactly "paid" makes the whole ticket unpaid.
            if (g.status != QLatin1String("paid")) allPaid = false;
            // A missing time counts as now; one that cannot be read takes no part.
            if (!g.startTime || starts[size_t(i)]) {
                const qint64 k = g.startTime ? starts[size_t(i)]->key() : nowKey;
                // The comma operator records both the game index and its key in one step.
                if (earliest < 0 || k < earliestKey) earliest = i, earliestKey = k;
            }
            if (!g.endTime || ends[size_t(i)]) {
                const qint64 k = g.endTime ? ends[size_t(i)]->key() : nowKey;
                if (latest < 0 || k > latestKey) latest = i, latestKey = k;
            }
        }
        const GameModel &first = games[row.first];
        row.totalPrice = sum;
        row.status = allPaid ? QStringLiteral("paid") : QStringLiteral("unpaid");
        // The first game's start is the default, replaced below when an earliest readable or
        // missing start was found.
        row.startTime = first.startTime;
        if (earliest >= 0) {
            row.startTime = games[earliest].startTime;
            row.start = starts[size_t(earliest)];
            // The lower-cased search text follows the chosen start, so search matches the start
            // the row shows.
            row.startLower = row.startTime ? lowered(*row.startTime) : QString();
        }
        row.endTime = first.endTime;
        // A running game can win latest through nowKey but has no end text. In that case the first
        // game's end is kept.
        if (latest >= 0 && games[latest].endTime) {
            row.endTime = games[latest].endTime;
            row.end = ends[size_t(latest)];
        }
    }

    // Distinct table ids in ascending order, which fixes the order of tableOptions.
    m_tableIds = QList<qint64>(tableIds.begin(), tableIds.end());
    std::sort(m_tableIds.begin(), m_tableIds.end());
    // One text slot per row, filled on demand by texts().
    m_texts.resize(m_rows.size());
}

void HistoryIndex::setTables(const QList<TableModel> &tables)
{
    m_names.clear();
    // Tables without an id are left out, so their games show the "Table #id" fallback.
    for (const TableModel &t : tables)
        if (t.id) m_names.insert(*t.id, t.tableName);
    // Every cached text is cleared, since each one includes a table name.
    m_texts.assign(m_rows.size(), std::nullopt);
}

GameModel HistoryIndex::rowModel(int i) const
{
    const Row &r = row(i);
    const GameModel &g = m_games[r.first];
    // A single-game row is its game unchanged. A grouped row copies the first game and overrides
    // the total, times and status.
    if (r.count < 2) return g;
    GameModel m = g;
    m.totalPrice = r.totalPrice;
    m.startTime = r.startTime;
    m.endTime = r.endTime;
    m.status = r.status;
    return m;
}

double HistoryIndex::rowPrice(int i) const
{
    const Row &r = row(i);
    // A grouped row uses the summed price and a single row uses its game's price; a missing price
    // counts as 0.
    return r.count < 2 ? m_games[r.first].totalPrice.value_or(0) : r.totalPrice.value_or(0);
}

QString HistoryIndex::tableName(qint64 tableId) const
{
    auto it = m_names.constFind(tableId);
    // Unknown ids show as "Table #" followed by the id.
    return it != m_names.constEnd() ? it.value() : QStringLiteral("Table #%1").arg(tableId);
}

// Starts with kAllTables, then one name per table id in id order. Two tables with the same name
// give the same entry twice.
QStringList HistoryIndex::tableOptions() const
{
    QStringList out{kAllTables};
    for (const qint64 id : m_tableIds) out << tableName(id);
    return out;
}

std::vector<int> HistoryIndex::filter(const QString &searchText, const QString &table, const QString &period,
                                      const QDateTime &now) const
{
    const QString needle = searchText.toLower();
    // Searching is decided on the text as given, so a query of only spaces still searches.
    const bool searching = !searchText.isEmpty();
    std::vector<char> typeHit(size_t(m_types.size())), modeHit(size_t(m_modes.size()));
    if (searching) {
        // Each distinct type and mode is tested once; rows then look the answer up by index.
        for (qsizetype i = 0; i < m_types.size(); ++i) typeHit[size_t(i)] = m_types[i].contains(needle);
        for (qsizetype i = 0; i < m_modes.size(); ++i) modeHit[size_t(i)] = m_modes[i].contains(needle);
    }

    const bool anyTable = table == kAllTables;
    QSet<qint64> tableMatch;
    // Every id whose name equals the choice matches, since tables can share a name.
    if (!anyTable)
        for (const qint64 id : m_tableIds)
            if (tableName(id) == table) tableMatch.insert(id);

    enum { All, Day, Week, Month } mode = All;
    if (period == kToday) mode = Day;
    else if (period == kThisWeek) mode = Week;
    else if (period == kThisMonth) mode = Month;
    const WallTime today = WallTime::of(now);
    // 604800 seconds is seven days; the week filter keeps rows created after this instant.
    const QDateTime threshold = now.addSecs(-604800);
    // Clearly inside or outside the rolling week by wall-clock keys; within a day of its
    // edge, compared as instants (a change of clocks lies there).
    const qint64 surelyOut = WallTime::of(threshold.addDays(-1)).key();
    // Keys outside the band from a day before the threshold to a day after it decide at once; only
    // keys inside the band are compared as instants.
    const qint64 surelyIn = WallTime::of(threshold.addDays(1)).key();

    std::vector<int> out;
    out.reserve(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Row &row = m_rows[r];
        // A row passes the search when its type, its mode or its start text contains the needle.
        if (searching && !typeHit[size_t(row.typeIndex)] && !modeHit[size_t(row.modeIndex)]
            && !row.startLower.contains(needle))
            continue;
        if (!anyTable && !tableMatch.contains(m_games[row.first].tableId)) continue;
        // Rows without a readable creation time pass every period.
        if (mode != All && row.created) {
            const WallTime &c = *row.created;
            bool pass = true;
            // Today compares day keys, and this month compares year and month of the wall time.
            if (mode == Day) pass = c.dayKey() == today.dayKey();
            else if (mode == Month) pass = c.year == today.year && c.month == today.month;
            else {
                const qint64 k = c.key();
                // Example: created nine days ago is at or below surelyOut and is dropped; created
                // three days ago is at or above surelyIn and is kept.
                if (k <= surelyOut) pass = false;
                else if (k < surelyIn) pass = c.toDateTime() > threshold;
            }
            if (!pass) continue;
        }
        out.push_back(int(r));
    }
    return out;
}

// Sums rowPrice over the given row indices, so grouped rows count once with their ticket total.
double HistoryIndex::total(const std::vector<int> &rows) const
{
    double sum = 0;
    for (const int r : rows) sum += rowPrice(r);
    return sum;
}

const RowTexts &HistoryIndex::texts(int i) const
{
    // The slot is filled at most once until setTables resets the cache; the returned reference
    // points into that cache.
    std::optional<RowTexts> &slot = m_texts[size_t(i)];
    if (!slot) {
        const Row &r = row(i);
        const GameModel &g = m_games[r.first];
        // Grouped rows show the combined span rather than the first game's own times.
        const std::optional<QString> start = r.count < 2 ? g.startTime : r.startTime;
        const std::optional<QString> end = r.count < 2 ? g.endTime : r.endTime;
        RowTexts t;
        t.tableName = tableName(g.tableId);
        t.timeSpan = fmtTime(start, r.start) + QStringLiteral(" - ") + fmtTime(end, r.end);
        t.duration = rowModel(i).durationDisplay();
        // The date follows the same preference as getDisplayDate, but reuses the times already
        // read.
        if (g.createdAt && !g.createdAt->isEmpty()) t.date = fmtDate(*g.createdAt, r.created);
        else if (start && !start->isEmpty()) t.date = fmtDate(*start, r.start);
        else t.date = QStringLiteral("--");
        t.total = pkr(rowPrice(i));
        slot = std::move(t);
    }
    return *slot;
}

// Builds a throwaway index just to get one combined model per row, in row order.
QList<GameModel> groupByTicket(const QList<GameModel> &games, const QDateTime &now)
{
    HistoryIndex index;
    index.setGames(games, now);
    QList<GameModel> out;
    out.reserve(index.rowCount());
    for (int i = 0; i < index.rowCount(); ++i) out << index.rowModel(i);
    return out;
}

} // namespace dk::game_history
