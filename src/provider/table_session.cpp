/*
 * Keeps each table's live session in memory, writes it as a JSON record into the preferences as it
 * changes, and reads it back on load. TableSession turns itself into a record and back, and prices
 * its games from parallel lists indexed by game. TableSessions holds three hashes keyed by table
 * id: sessions, steady clocks and held instants. A change updates memory first, then writes the
 * record synchronously through persist, then, in most methods, calls notify. Game times come from
 * now(tableId), which prefers a held instant, then the table's clock, then Clock::now.
 */
#include "provider/table_session.h"

#include "core/session/preferences.h"
#include "core/session/session_manager.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "core/utils/time_utils.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace dk {

namespace {

// The message names the key and what it should hold, e.g. unreadable("count", "an integer") gives
// "count" is not an integer.
[[noreturn]] void unreadable(const char *key, const char *expected)
{
    throw std::runtime_error(std::string("\"") + key + "\" is not " + expected);
}

// A list under `key` (absent or null gives an empty list), each element read by `read`.
template <typename T, typename Read>
QList<T> readList(const QJsonObject &o, const char *key, const char *expected, Read read)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Absent and null both read as empty, so a record written without "rateTypes" reads back with
    // an empty list, which rateTypeAt treats as all fixed.
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) unreadable(key, expected);
    QList<T> out;
    for (const QJsonValue &e : v.toArray()) {
        std::optional<T> item = read(e);
        // One bad element rejects the whole list, and through fromRecord the whole record.
        if (!item) unreadable(key, expected);
        out.append(*item);
    }
    return out;
}

std::optional<QString> text(const QJsonValue &e)
{
    // Only JSON strings pass; a number is not turned into text, so ["a", 1] fails its list.
    if (!e.isString()) return std::nullopt;
    return e.toString();
}

// The text form of a value on the console: lists as [a, b], reals with a fraction.
QString textForm(const QVariant &v)
{
    if (isNullish(v)) return QStringLiteral("null");
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        // Nested lists are printed recursively, each element in its own text form.
        for (const QVariant &e : v.toList()) parts << textForm(e);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (isRealVariant(v)) return money::shortest(v.toDouble());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

} // namespace

QByteArray TableSession::toRecord() const
{
    QVariantList ends, costs;
    // A running game's end is written as JSON null, so endTimes keeps one entry per game.
    for (const auto &e : endTimes) ends << (e ? QVariant(*e) : QVariant::fromValue(nullptr));
    for (double c : gameCosts) costs << c;
    OrderedMap record{{"types", gameTypes},
                      {"cost", totalCost},
                      {"count", gameCount},
                      {"startTimes", startTimes},
                      {"endTimes", ends},
                      {"modes", modes},
                      {"gameCosts", costs}};
    // rateTypes is written only if some entry is not "fixed". For example, ["fixed","per_minute"]
    // is kept, while ["fixed","fixed"] or [] is left out and reads back as empty.
    const bool byMinute = std::any_of(rateTypes.cbegin(), rateTypes.cend(), [](const QString &r) { return r != kFixedRate; });
    if (byMinute) record.insert(QStringLiteral("rateTypes"), rateTypes);
    // The key appears only when true; fromRecord's default false covers its absence.
    if (startedElsewhere) record.insert(QStringLiteral("startedElsewhere"), true);
    return record.toJson();
}

TableSession TableSession::fromRecord(const QByteArray &record)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(record, &error);
    // The parse is checked before any field is read, and s is local, so a throw never leaves a
    // half-read session behind.
    if (error.error != QJsonParseError::NoError) throw std::runtime_error("not JSON");
    if (!doc.isObject()) throw std::runtime_error("not a JSON object");
    const QJsonObject o = doc.object();

    TableSession s;
    s.gameTypes = readList<QString>(o, "types", "a list of texts", text);
    const QJsonValue cost = o.value(QLatin1String("cost"));
    // An absent or null cost leaves the default 0; the same holds for count and startedElsewhere
    // below.
    if (!cost.isUndefined() && !cost.isNull()) {
        if (!cost.isDouble()) unreadable("cost", "a number");
        s.totalCost = cost.toDouble();
    }
    const QJsonValue count = o.value(QLatin1String("count"));
    if (!count.isUndefined() && !count.isNull()) {
        const QVariant n = jsonToVariant(count);
        if (!isIntegerVariant(n)) unreadable("count", "an integer");
        s.gameCount = n.toLongLong();
    }
    s.startTimes = readList<QString>(o, "startTimes", "a list of texts", text);
    s.endTimes = readList<std::optional<QString>>(o, "endTimes", "a list of texts or nulls",
                                                  [](const QJsonValue &e) -> std::optional<std::optional<QString>> {
        // An outer value that holds an empty inner optional marks a running game; returning outer
        // nullopt makes readList reject the list.
        if (e.isNull()) return std::optional<QString>();
        if (e.isString()) return std::optional<QString>(e.toString());
        return std::nullopt;
    });
    s.modes = readList<QString>(o, "modes", "a list of texts", text);
    s.gameCosts = readList<double>(o, "gameCosts", "a list", [](const QJsonValue &e) -> std::optional<double> {
        // null gives 0, numbers themselves, anything else its text read as a number (or 0).
        if (e.isString()) return parseDouble(e.toString());
        return parseDouble(jsonToVariant(e));
    });
    s.rateTypes = readList<QString>(o, "rateTypes", "a list of texts", text);
    const QJsonValue elsewhere = o.value(QLatin1String("startedElsewhere"));
    if (!elsewhere.isUndefined() && !elsewhere.isNull()) {
        if (!elsewhere.isBool()) unreadable("startedElsewhere", "true or false");
        s.startedElsewhere = elsewhere.toBool();
    }
    return s;
}

double TableSession::gameCostAt(qsizetype i, const QDateTime &now) const
{
    // A missing price entry counts as 0. Any rate other than "per_minute" returns the price
    // unchanged.
    const double price = i < gameCosts.size() ? gameCosts[i] : 0.0;
    if (rateTypeAt(i) != kPerMinuteRate) return price;
    const std::optional<QDateTime> start = i < startTimes.size() ? parseStoredTime(startTimes[i]) : std::nullopt;
    // An unparseable or missing start makes a per-minute game cost 0, and so does an unparseable
    // stored end below.
    if (!start) return 0;
    std::optional<QDateTime> end = now;
    if (i < endTimes.size() && endTimes[i]) end = parseStoredTime(*endTimes[i]);
    if (!end) return 0;
    // An end before the start is clamped to 0 seconds. For example, price 120 from 10:00:00 to
    // 10:02:30 is 150 s, and 120 × 150 / 60 gives 300.
    const qint64 seconds = std::max<qint64>(0, start->secsTo(*end));
    return roundHalfAwayFromZero(price * double(seconds) / 60.0);
}

double TableSession::costAt(const QDateTime &now) const
{
    double sum = 0;
    // The sum is recomputed from the lists up to the number of game types; totalCost is not
    // consulted.
    for (qsizetype i = 0; i < gameTypes.size(); ++i) sum += gameCostAt(i, now);
    return sum;
}

TableSessions::TableSessions(std::function<void()> notify, std::function<Preferences &()> store)
    : m_notify(std::move(notify)), m_store(std::move(store))
{
}

Preferences &TableSessions::store() const
{
    // The default store is looked up on every call, not captured at construction.
    return m_store ? m_store() : SessionManager::instance().preferences();
}

void TableSessions::startSession(qint64 tableId, const QString &gameType, double price, const QString &mode)
{
    startSession(tableId, SessionGame{gameType, price, mode});
}

void TableSessions::startSession(qint64 tableId, const SessionGame &game)
{
    const QDateTime startedAt = game.start.value_or(Clock::now());
    const QString start = formatGameTime(startedAt);
    // The clock is seeded from the game's start, so now(tableId) counts from a given past start
    // rather than from this call.
    m_clocks.insert(tableId, SteadyWall::from(startedAt));
    // A hold left from an earlier session would otherwise freeze the new one's time.
    m_held.remove(tableId);
    TableSession s;
    s.gameTypes = {game.gameType};
    s.totalCost = game.price;
    s.gameCount = 1;
    s.startTimes = {start};
    s.endTimes = {std::nullopt};
    s.modes = {game.mode};
    s.gameCosts = {game.price};
    // rateTypes stays empty for a fixed game, matching what toRecord omits.
    if (game.rateType != kFixedRate) s.rateTypes = {game.rateType};
    m_sessions.insert(tableId, s);
    persist(tableId);
    m_notify();
}

void TableSessions::addGame(qint64 tableId, const QString &gameType, double price, const QString &mode)
{
    addGame(tableId, SessionGame{gameType, price, mode});
}

void TableSessions::addGame(qint64 tableId, const SessionGame &game)
{
    const QString &gameType = game.gameType;
    const double price = game.price;
    const QString &mode = game.mode;
    // For a table without a session, operator[] below creates a default one, so this game becomes
    // its first.
    if (!m_clocks.contains(tableId)) m_clocks.insert(tableId, SteadyWall::fromNow());
    // If the table is held, this is the held instant, so the previous game ends at STOP time.
    const QString at = formatGameTime(now(tableId));
    TableSession &s = m_sessions[tableId];
    // rateTypes grows lazily. After two fixed games, a per-minute game pads it to
    // ["fixed","fixed"] and then appends "per_minute"; once non-empty, every later game appends so
    // indices stay aligned.
    if (game.rateType != kFixedRate || !s.rateTypes.isEmpty()) {
        while (s.rateTypes.size() < s.gameTypes.size()) s.rateTypes.append(kFixedRate);
        s.rateTypes.append(game.rateType);
    }
    // The search runs from the end and closes only the latest open game.
    for (int i = s.endTimes.size() - 1; i >= 0; --i) {
        if (!s.endTimes[i]) {
            s.endTimes[i] = at; // the running game ends where the next begins
            break;
        }
    }
    s.gameTypes.append(gameType);
    // totalCost adds the listed price; it does not include time-based charges.
    s.totalCost += price;
    s.gameCount += 1;
    s.startTimes.append(at);
    s.endTimes.append(std::nullopt);
    s.modes.append(mode);
    s.gameCosts.append(price);
    persist(tableId);
    m_notify();
}

void TableSessions::finalizeSession(qint64 tableId)
{
    auto it = m_sessions.find(tableId);
    if (it == m_sessions.end()) return;
    const QString at = formatGameTime(now(tableId));
    // Every open end gets the same instant. No notify is sent, unlike the other changes.
    for (auto &end : it->endTimes) {
        if (!end) end = at;
    }
    persist(tableId);
}

void TableSessions::markStartedElsewhere(qint64 tableId)
{
    auto it = m_sessions.find(tableId);
    // Marking twice writes and notifies only the first time.
    if (it == m_sessions.end() || it->startedElsewhere) return;
    it->startedElsewhere = true;
    persist(tableId);
    m_notify();
}

QCoro::Task<> TableSessions::clearSession(qint64 tableId)
{
    // Memory is cleared before the store is touched, so the session is gone even when the removal
    // throws; both paths notify.
    m_sessions.remove(tableId);
    m_clocks.remove(tableId);
    m_held.remove(tableId);
    // The removal is written at once, after every earlier save of this table.
    try {
        store().remove(recordKey(tableId));
    } catch (...) {
        m_notify();
        throw;
    }
    m_notify();
    co_return;
}

bool TableSessions::moveSession(qint64 fromTableId, qint64 toTableId)
{
    // Nothing moves when the ids are equal, the source has no session, or the target already has
    // one.
    if (fromTableId == toTableId || !m_sessions.contains(fromTableId) || m_sessions.contains(toTableId)) return false;
    m_sessions.insert(toTableId, m_sessions.take(fromTableId));
    // The source's hold is dropped, not carried over, while its clock moves so the running time
    // continues on the target.
    m_held.remove(fromTableId);
    if (const auto it = m_clocks.constFind(fromTableId); it != m_clocks.cend()) {
        const SteadyWall clock = *it;
        m_clocks.remove(fromTableId);
        m_clocks.insert(toTableId, clock);
    }
    // The new record is written before the old one is removed; a failure to remove is only logged.
    persist(toTableId);
    try {
        store().remove(recordKey(fromTableId));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SESSION] Live session of table %1 not removed: %2").arg(fromTableId).arg(errorText(e)));
    }
    m_notify();
    return true;
}

void TableSessions::write(qint64 tableId)
{
    const auto it = m_sessions.constFind(tableId);
    if (it == m_sessions.cend()) return;
    // Exceptions reach the caller: persist catches them, while saveSession lets them into its
    // task.
    store().setString(recordKey(tableId), QString::fromUtf8(it->toRecord()));
}

void TableSessions::persist(qint64 tableId)
{
    // Written before returning, so saves and removals reach the file in the order made.
    try {
        write(tableId);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SESSION] Live session of table %1 not saved: %2").arg(tableId).arg(errorText(e)));
    }
}

QCoro::Task<> TableSessions::saveSession(qint64 tableId)
{
    write(tableId);
    co_return;
}

QCoro::Task<> TableSessions::loadSession(qint64 tableId)
{
    Preferences &prefs = store();
    const QString key = recordKey(tableId);
    const std::optional<QString> record = prefs.getString(key);
    // Without a stored record, memory, clocks and listeners are left untouched.
    if (!record) co_return;
    TableSession s;
    try {
        s = TableSession::fromRecord(record->toUtf8());
    } catch (const std::exception &e) {
        // The unreadable record is deleted so the next load does not fail on it again.
        prefs.remove(key);
        logLine(QStringLiteral("[SESSION] Unreadable live session of table %1 removed: %2").arg(tableId).arg(errorText(e)));
        co_return;
    }
    // This replaces any in-memory session of the table.
    m_sessions.insert(tableId, s);
    const std::optional<QDateTime> start = s.startTimes.isEmpty() ? std::nullopt : parseStoredTime(s.startTimes.first());
    // The clock restarts from the first game's stored start, so elapsed time covers the restart;
    // if there is no start or it cannot be parsed, the clock runs from now.
    m_clocks.insert(tableId, start ? SteadyWall::from(*start) : SteadyWall::fromNow());
    logBlock(QStringLiteral("SESSION RESTORED"), OrderedMap{{"tableId", tableId},
                                                            {"types", s.gameTypes},
                                                            {"totalCost", s.totalCost},
                                                            {"gameCount", s.gameCount}});
    m_notify();
}

// value() yields a default TableSession for an unknown table, so these getters give 0, 0 and an
// empty list.
qint64 TableSessions::getGameCount(qint64 tableId) const { return m_sessions.value(tableId).gameCount; }

double TableSessions::getTotalCost(qint64 tableId) const { return m_sessions.value(tableId).totalCost; }

QStringList TableSessions::getGameTypes(qint64 tableId) const { return m_sessions.value(tableId).gameTypes; }

QList<QVariantMap> TableSessions::getSessionBreakdown(qint64 tableId) const
{
    QList<QVariantMap> out;
    const auto it = m_sessions.constFind(tableId);
    if (it == m_sessions.cend()) return out;
    const TableSession &s = *it;
    const QVariant null = QVariant::fromValue(nullptr);
    // Rows follow gameTypes; shorter parallel lists fill in with the defaults shown.
    for (int i = 0; i < s.gameTypes.size(); ++i) {
        const bool ended = i < s.endTimes.size() && s.endTimes[i];
        out.append(QVariantMap{
            {"type", s.gameTypes[i]},
            {"mode", i < s.modes.size() ? s.modes[i] : QStringLiteral("Single")},
            {"cost", i < s.gameCosts.size() ? s.gameCosts[i] : 0.0},
            {"start", i < s.startTimes.size() ? QVariant(s.startTimes[i]) : null},
            {"end", ended ? QVariant(*s.endTimes[i]) : null},
        });
    }
    return out;
}

QDateTime TableSessions::now(qint64 tableId) const
{
    // A held instant takes precedence over the running clock.
    if (const auto held = m_held.constFind(tableId); held != m_held.cend()) return held->at;
    const auto it = m_clocks.constFind(tableId);
    return it == m_clocks.cend() ? Clock::now() : it->now();
}

qint64 TableSessions::nowMs(qint64 tableId) const
{
    if (const auto held = m_held.constFind(tableId); held != m_held.cend()) return held->atMs;
    const auto it = m_clocks.constFind(tableId);
    return it == m_clocks.cend() ? Clock::nowMs() : it->nowMs();
}

void TableSessions::holdClock(qint64 tableId)
{
    // Holding again keeps the first instant, so a repeated STOP does not move it.
    if (m_held.contains(tableId)) return;
    m_held.insert(tableId, Held{now(tableId), nowMs(tableId)});
    m_notify();
}

void TableSessions::releaseClock(qint64 tableId)
{
    // remove returns the number removed, so listeners hear only of a real release.
    if (m_held.remove(tableId)) m_notify();
}

std::optional<TableSession> TableSessions::session(qint64 tableId) const
{
    const auto it = m_sessions.constFind(tableId);
    if (it == m_sessions.cend()) return std::nullopt;
    // A copy is returned; changing it leaves the stored session unchanged.
    return *it;
}

void logBlock(const QString &title, const OrderedMap &values)
{
    const QString rule(28, QChar(0x2501));
    logLine(rule);
    logLine(QStringLiteral("🔥 ") + title);
    // Values are printed through textForm in the map's entry order.
    for (const auto &[key, value] : values.entries()) logLine(QStringLiteral("👉 ") + key + QStringLiteral(": ") + textForm(value));
    logLine(rule);
}

} // namespace dk
