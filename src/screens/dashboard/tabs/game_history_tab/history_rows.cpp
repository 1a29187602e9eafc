/*
 * Turns the list of games into the rows of the history tab and filters them.
 * HistoryIndex::setGames makes one Row per game, except that games with the same ticket id fold
 * into the row of that ticket's first game; a MergedRow then holds the summed price, a status that
 * turns unpaid if any game is unpaid, and the earliest start and latest end. setGames also reads
 * the time keys once, keeps the game types and modes lower-cased and deduplicated, and collects
 * the table ids, so filter can check search, table and period cheaply for each row. texts builds
 * each row's display strings on first use and caches them until setGames or setTables runs.
 */
#include "screens/dashboard/tabs/game_history_tab/history_rows.h"

#include "core/utils/money.h"
#include "provider/table_provider.h"

#include <QSet>
#include <algorithm>

namespace dk::game_history {

namespace {

// Indexed by month - 1 in fmtDate.
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::optional<WallTime> readOptional(const std::optional<QString> &text)
{
    if (!text) return std::nullopt;
    return readWallTime(*text);
}

QString clock12(const WallTime &w)
{
    // Hour 0 becomes 12 AM, 13:05 becomes 1:05 PM, and 12:30 stays 12:30 PM.
    const int h = w.hour % 12 == 0 ? 12 : w.hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h)
        .arg(w.minute, 2, 10, QChar('0'))
        .arg(w.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

int distinctIndex(QStringList &values, QHash<QString, int> &seen, const QString &text)
{
    // Entries are keyed by the original text but store it lower-cased, so texts that differ only
    // in case get separate indexes holding equal values. A repeated text returns its first index.
    auto it = seen.constFind(text);
    if (it != seen.constEnd()) return it.value();
    const int index = int(values.size());
    values << text.toLower();
    seen.insert(text, index);
    return index;
}

// Whether lower-casing can change the text (stored times rarely have letters).
bool needsLowering(const QString &text)
{
    // Any character above 127 is counted as one that lowering might change, without checking it.
    for (const QChar c : text)
        if (c.isUpper() || c.unicode() > 127) return true;
    return false;
}

qint64 readKey(const std::optional<QString> &text)
{
    // A missing time and one that cannot be read both become kNoTime.
    if (!text) return kNoTime;
    const std::optional<WallTime> w = readWallTime(*text);
    return w ? w->key() : kNoTime;
}

std::optional<WallTime> wallOf(qint64 key)
{
    if (key == kNoTime) return std::nullopt;
    return WallTime::fromKey(key);
}

} // namespace

QStringList periods() { return {kAllTime, kToday, kThisWeek, kThisMonth}; }

QString fmtTime(const std::optional<QString> &stored) { return fmtTime(stored, readOptional(stored)); }

QString fmtTime(const std::optional<QString> &stored, const std::optional<WallTime> &read)
{
    if (!stored) return QStringLiteral("--");
    if (read) return clock12(*read);
    // Stored text that cannot be read falls back to the five characters from position 11 when it
    // is at least 16 long, and is otherwise shown whole.
    return stored->size() >= 16 ? stored->mid(11, 5) : *stored;
}

QString fmtDate(const QString &stored) { return fmtDate(stored, readWallTime(stored)); }

QString fmtDate(const QString &stored, const std::optional<WallTime> &read)
{
    // Reads as the day, the month's short name, a comma and the year.
    if (read) return QStringLiteral("%1 %2, %3").arg(read->day).arg(QLatin1String(kMonths[read->month - 1])).arg(read->year);
    // Text that cannot be read shows its first ten characters.
    return stored.size() >= 10 ? stored.left(10) : stored;
}

QString getDisplayDate(const GameModel &game)
{
    // createdAt comes before startTime, and an empty string is skipped like a missing one.
    if (game.createdAt && !game.createdAt->isEmpty()) return fmtDate(*game.createdAt);
    if (game.startTime && !game.startTime->isEmpty()) return fmtDate(*game.startTime);
    return QStringLiteral("--");
}

// A missing amount shows as PKR 0.
QString pkr(std::optional<double> amount) { return QStringLiteral("PKR ") + money::whole(amount.value_or(0)); }

QList<GameModel> getTicketGames(const GameModel &row, const QList<GameModel> &games)
{
    // A game without a ticket is returned alone; otherwise every game in `games` with the same
    // ticket is returned, in list order.
    if (!row.ticketId) return {row};
    QList<GameModel> out;
    for (const GameModel &g : games)
        if (g.ticketId == row.ticketId) out << g;
    return out;
}

void HistoryIndex::setGames(const QList<GameModel> &games, const QDateTime &now)
{
    // Everything derived is cleared, the text cache included, because row numbers change with the
    // games.
    m_games = games;
    m_rows.clear();
    m_rows.reserve(size_t(games.size()));
    m_merged.clear();
    m_startLower.clear();
    m_types.clear();
    m_modes.clear();
    m_texts.clear();
    // A single key for now is used for the whole pass, so every missing start or end counts as the
    // same moment.
    const qint64 nowKey = WallTime::of(now).key();

    QHash<qint64, int> ticketRows;
    ticketRows.reserve(games.size() / 2);
    QHash<QString, int> typeSeen, modeSeen;
    QSet<qint64> tableIds;
    // Per merged row: the games holding its earliest start and latest end (-1: none yet).
    struct Span
    {
        int earliest = -1, latest = -1;
        qint64 earliestKey = 0, latestKey = 0;
    };
    std::vector<Span> spans;
    std::vector<qint64> firstStart, firstEnd; // per merged row: its first game's read times

    // One game joins a merged row: the sum, the status and the span. A missing time counts
    // as now; one that cannot be read takes no part.
    auto join = [&](int merged, int i, qint64 start, qint64 end) {
        const GameModel &g = games[i];
        MergedRow &m = m_merged[size_t(merged)];
        Span &span = spans[size_t(merged)];
        m.totalPrice += g.totalPrice.value_or(0);
        // A merged status starts as paid and can only go down: one unpaid game makes the whole
        // ticket unpaid.
        if (!g.isPaid()) m.status = GameStatus::unpaid;
        // A missing start counts as now; a start that exists but cannot be read (kNoTime) takes no
        // part. The strict comparison keeps the earlier game when two keys are equal.
        if (!g.startTime || start != kNoTime) {
            const qint64 k = g.startTime ? start : nowKey;
            if (span.earliest < 0 || k < span.earliestKey) span.earliest = i, span.earliestKey = k;
        }
        // The same holds for ends: a missing end counts as now, so a game still running usually
        // wins as the latest.
        if (!g.endTime || end != kNoTime) {
            const qint64 k = g.endTime ? end : nowKey;
            if (span.latest < 0 || k > span.latestKey) span.latest = i, span.latestKey = k;
        }
    };

    std::vector<qint64> starts(size_t(games.size())), ends(size_t(games.size()));
    for (int i = 0; i < games.size(); ++i) {
        const GameModel &g = games[i];
        const qint64 start = readKey(g.startTime);
        const qint64 end = readKey(g.endTime);
        starts[size_t(i)] = start;
        ends[size_t(i)] = end;
        tableIds.insert(g.tableId);
        if (g.ticketId) {
            auto it = ticketRows.constFind(*g.ticketId);
            // A repeated ticket: on its first repeat, the existing row gets a MergedRow and the
            // first game is joined into it, then the current game joins as well. Later games of
            // the same ticket only join.
            if (it != ticketRows.constEnd()) {
                Row &row = m_rows[size_t(it.value())];
                if (row.merged < 0) {
                    row.merged = int(m_merged.size());
                    // A new MergedRow starts with a zero total, no times and paid status.
                    m_merged.push_back(MergedRow{0, std::nullopt, std::nullopt, GameStatus::paid});
                    spans.emplace_back();
                    join(row.merged, row.first, starts[size_t(row.first)], ends[size_t(row.first)]);
                }
                join(row.merged, i, start, end);
                ++row.count;
                // A repeated game adds no row and no type or mode entry; the row keeps its first
                // game's type, mode, creation time and table.
                continue;
            }
            // The first game of a ticket records the row it opened, so later games of that ticket
            // can find it.
            ticketRows.insert(*g.ticketId, int(m_rows.size()));
        }
        Row row;
        row.first = i;
        row.start = start;
        row.end = end;
        row.created = readKey(g.createdAt);
        row.typeIndex = distinctIndex(m_types, typeSeen, g.gameType);
        row.modeIndex = distinctIndex(m_modes, modeSeen, g.playerMode);
        m_rows.push_back(row);
    }

    // A second pass, run after every game has joined, sets each merged row's start and end text
    // and keys from its span.
    for (size_t r = 0; r < m_rows.size(); ++r) {
        Row &row = m_rows[r];
        if (row.merged >= 0) {
            MergedRow &m = m_merged[size_t(row.merged)];
            const Span &span = spans[size_t(row.merged)];
            const GameModel &first = games[row.first];
            // If no game gave a usable start, the first game's start stays. If the earliest came
            // from a game with no start, the row's start becomes empty and its key kNoTime.
            m.startTime = first.startTime;
            if (span.earliest >= 0) {
                m.startTime = games[span.earliest].startTime;
                row.start = starts[size_t(span.earliest)];
            }
            m.endTime = first.endTime;
            // The end is replaced only when the latest game has an end text; if the latest is a
            // game with no end (counted as now), the first game's end stays.
            if (span.latest >= 0 && games[span.latest].endTime) {
                m.endTime = games[span.latest].endTime;
                row.end = ends[size_t(span.latest)];
            }
        }
        const std::optional<QString> &start = row.merged >= 0 ? m_merged[size_t(row.merged)].startTime
                                                              : games[row.first].startTime;
        // Only starts that lowering might change get a lower-cased copy; filter matches the others
        // as stored.
        if (start && needsLowering(*start)) m_startLower.insert(int(r), start->toLower());
    }

    // The distinct table ids are sorted, so tableOptions lists them in id order.
    m_tableIds = QList<qint64>(tableIds.begin(), tableIds.end());
    std::sort(m_tableIds.begin(), m_tableIds.end());
}

void HistoryIndex::setTables(const QList<TableModel> &tables)
{
    m_names = TableProvider::namesForGames(tables);
    // New names make the cached texts stale, since those texts hold table names.
    m_texts.clear();
}

GameModel HistoryIndex::rowModel(int i) const
{
    const Row &r = row(i);
    const GameModel &g = m_games[r.first];
    // A plain row returns a copy of its game; a merged row keeps the first game's other fields
    // with the ticket's total, span and status.
    if (r.merged < 0) return g;
    const MergedRow &merged = m_merged[size_t(r.merged)];
    GameModel m = g;
    m.totalPrice = merged.totalPrice;
    m.startTime = merged.startTime;
    m.endTime = merged.endTime;
    m.status = merged.status;
    return m;
}

double HistoryIndex::rowPrice(int i) const
{
    const Row &r = row(i);
    return r.merged < 0 ? m_games[r.first].totalPrice.value_or(0) : m_merged[size_t(r.merged)].totalPrice;
}

const QString &HistoryIndex::rowStatus(int i) const
{
    const Row &r = row(i);
    return r.merged < 0 ? m_games[r.first].status : m_merged[size_t(r.merged)].status;
}

QString HistoryIndex::tableName(qint64 tableId) const
{
    auto it = m_names.constFind(tableId);
    // An id without a name gets TableModel's fallback name.
    return it != m_names.constEnd() ? it.value() : TableModel::unknownName(tableId);
}

QStringList HistoryIndex::tableOptions() const
{
    // kAllTables comes first, then one name per table id; two ids with the same name give two
    // equal entries.
    QStringList out{kAllTables};
    for (const qint64 id : m_tableIds) out << tableName(id);
    return out;
}

std::vector<int> HistoryIndex::filter(const QString &searchText, const QString &table, const QString &period,
                                      const QDateTime &now) const
{
    // Types and modes were stored lower-cased, so with a lower-cased needle the match ignores
    // case. An empty search skips the text test.
    const QString needle = searchText.toLower();
    const bool searching = !searchText.isEmpty();
    std::vector<char> typeHit(size_t(m_types.size())), modeHit(size_t(m_modes.size()));
    if (searching) {
        // Each distinct type and mode is tested once here instead of once per row.
        for (qsizetype i = 0; i < m_types.size(); ++i) typeHit[size_t(i)] = m_types[i].contains(needle);
        for (qsizetype i = 0; i < m_modes.size(); ++i) modeHit[size_t(i)] = m_modes[i].contains(needle);
    }

    const bool anyTable = table == kAllTables;
    QSet<qint64> tableMatch;
    // The table choice is a name, so every id with that name matches.
    if (!anyTable)
        for (const qint64 id : m_tableIds)
            if (tableName(id) == table) tableMatch.insert(id);

    enum { All, Day, Week, Month } mode = All;
    if (period == kToday) mode = Day;
    else if (period == kThisWeek) mode = Week;
    else if (period == kThisMonth) mode = Month;
    const WallTime today = WallTime::of(now);
    // 604800 seconds is seven days, so this is the start of the rolling week that ends now.
    const QDateTime threshold = now.addSecs(-604800);
    // Clearly inside or outside the rolling week by wall-clock keys; within a day of its
    // edge, compared as instants (a change of clocks lies there).
    const qint64 surelyOut = WallTime::of(threshold.addDays(-1)).key();
    // Keys one day either side of the threshold mark the band where wall-clock keys alone cannot
    // decide.
    const qint64 surelyIn = WallTime::of(threshold.addDays(1)).key();

    std::vector<int> out;
    out.reserve(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Row &row = m_rows[r];
        // A row passes the search if its type, its mode or its start text contains the needle; the
        // start uses its lower-cased copy when there is one.
        if (searching && !typeHit[size_t(row.typeIndex)] && !modeHit[size_t(row.modeIndex)]) {
            const std::optional<QString> &start =
                row.merged >= 0 ? m_merged[size_t(row.merged)].startTime : m_games[row.first].startTime;
            auto lower = m_startLower.constFind(int(r));
            const bool hit = lower != m_startLower.constEnd() ? lower->contains(needle)
                                                              : start && start->contains(needle);
            if (!hit) continue;
        }
        if (!anyTable && !tableMatch.contains(m_games[row.first].tableId)) continue;
        // A row whose creation time is missing or cannot be read passes every period.
        if (mode != All && row.created != kNoTime) {
            const WallTime c = WallTime::fromKey(row.created);
            bool pass = true;
            // Today means the same calendar day as now; this month means the same year and month.
            if (mode == Day) pass = c.dayKey() == today.dayKey();
            else if (mode == Month) pass = c.year == today.year && c.month == today.month;
            else {
                const qint64 k = c.key();
                // For the week, a key at or before surelyOut fails, a key in the band is compared
                // as an instant, and one at or after surelyIn passes.
                if (k <= surelyOut) pass = false;
                else if (k < surelyIn) pass = c.toDateTime() > threshold;
            }
            if (!pass) continue;
        }
        out.push_back(int(r));
    }
    return out;
}

double HistoryIndex::total(const std::vector<int> &rows) const
{
    double sum = 0;
    // Sums the prices of the given rows; a merged row counts once, at its ticket's total.
    for (const int r : rows) sum += rowPrice(r);
    return sum;
}

const RowTexts &HistoryIndex::texts(int i) const
{
    // Texts are cached by row index and built only on first use.
    auto it = m_texts.find(i);
    if (it == m_texts.end()) {
        const Row &r = row(i);
        const GameModel &g = m_games[r.first];
        const GameModel shown = rowModel(i);
        const std::optional<QString> &start = shown.startTime;
        RowTexts t;
        t.tableName = tableName(g.tableId);
        // The keys read in setGames are reused through wallOf instead of parsing the text again.
        t.timeSpan = fmtTime(start, wallOf(r.start)) + QStringLiteral(" - ") + fmtTime(shown.endTime, wallOf(r.end));
        t.duration = shown.durationDisplay();
        // The date prefers the first game's createdAt, then the start as shown, then "--".
        if (g.createdAt && !g.createdAt->isEmpty()) t.date = fmtDate(*g.createdAt, wallOf(r.created));
        else if (start && !start->isEmpty()) t.date = fmtDate(*start, wallOf(r.start));
        else t.date = QStringLiteral("--");
        t.total = pkr(rowPrice(i));
        // The returned reference points into the cache, so it lives until setGames or setTables
        // clears it.
        it = m_texts.emplace(i, std::move(t)).first;
    }
    return it->second;
}

QList<GameModel> groupByTicket(const QList<GameModel> &games, const QDateTime &now)
{
    // A temporary index yields one GameModel per row, with the games of each ticket merged.
    HistoryIndex index;
    index.setGames(games, now);
    QList<GameModel> out;
    out.reserve(index.rowCount());
    for (int i = 0; i < index.rowCount(); ++i) out << index.rowModel(i);
    return out;
}

} // namespace dk::game_history
