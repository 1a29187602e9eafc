#pragma once
// Live table sessions: the games played in a row on one table from START to STOP (type,
// player mode, price, start and end of each, the running total and the count), kept per
// table id in memory and mirrored into the preferences under "table_session_<id>" after
// every change, so that a running table survives a restart. One `games` row stands for one
// live session; the rows themselves are the game store's business.
#include "core/utils/clock.h"
#include "core/utils/ordered_map.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace dk {

class Preferences;

inline const QString kFixedRate = QStringLiteral("fixed");
inline const QString kPerMinuteRate = QStringLiteral("per_minute");

// One game as it joins a session: its type, price (already doubled for Double), player mode
// text, how it is billed ("fixed": the price; "per_minute": the price for each minute
// played) and, when not now, its start.
struct SessionGame
{
    QString gameType;
    double price = 0;
    QString mode = QStringLiteral("Single");
    QString rateType = kFixedRate;
    std::optional<QDateTime> start{};
};

// One table's session. The lists run in parallel: entry i of each describes game i; at most
// the last game is running (its end absent).
struct TableSession
{
    QStringList gameTypes;
    double totalCost = 0;
    qint64 gameCount = 0;
    QStringList startTimes;
    QList<std::optional<QString>> endTimes;
    QStringList modes;
    QList<double> gameCosts;
    // How each game is billed; a missing entry is "fixed".
    QStringList rateTypes;
    // The session was taken up here from a game row another counter started: the games added
    // there are not known here.
    bool startedElsewhere = false;

    // The stored record: JSON text of {"types", "cost", "count", "startTimes", "endTimes",
    // "modes", "gameCosts"} in this order, "rateTypes" when some game is billed by the minute,
    // and "startedElsewhere" (true) last when the session was started on another counter.
    QByteArray toRecord() const;
    // Reads a stored record as a whole; throws std::runtime_error naming the first key that
    // cannot be read (nothing is half read).
    static TableSession fromRecord(const QByteArray &text);

    QString rateTypeAt(qsizetype i) const { return i < rateTypes.size() ? rateTypes[i] : kFixedRate; }
    // What game i costs at `now`: a fixed game its price; a per-minute game its price times
    // the seconds played (up to its end, or up to `now` while it runs) over 60, in whole
    // rupees.
    double gameCostAt(qsizetype i, const QDateTime &now) const;
    // The sum of gameCostAt over the session's games.
    double costAt(const QDateTime &now) const;
    // Whether costAt grows with time: the last game is billed by the minute and still runs.
    bool costRunsOn() const
    {
        const qsizetype last = gameTypes.size() - 1;
        return last >= 0 && rateTypeAt(last) == kPerMinuteRate && !(last < endTimes.size() && endTimes[last]);
    }

    bool operator==(const TableSession &) const = default;
};

class TableSessions
{
public:
    static inline const QString kKeyPrefix = QStringLiteral("table_session_");
    static QString recordKey(qint64 tableId) { return kKeyPrefix + QString::number(tableId); }

    // `notify` is called wherever listeners are to be told of a change; `store` gives the
    // preferences the records live in (the login session's preferences by default).
    explicit TableSessions(std::function<void()> notify, std::function<Preferences &()> store = {});

    // A new session of one running game, replacing whatever the table had.
    void startSession(qint64 tableId, const QString &gameType, double price, const QString &mode);
    // Ends the running game (if any) now and starts the next; a table without a session
    // gets a session of this one game.
    void addGame(qint64 tableId, const QString &gameType, double price,
                 const QString &mode = QStringLiteral("Single"));
    // The same with the game's rate type (and, for a new session, its own start).
    void startSession(qint64 tableId, const SessionGame &game);
    void addGame(qint64 tableId, const SessionGame &game);
    // Every running game of the table ends now; no notification. Nothing at all for a table
    // without a session.
    void finalizeSession(qint64 tableId);
    // The table's session was taken up from another counter's game (see TableSession).
    void markStartedElsewhere(qint64 tableId);
    // Forgets the session, removes its record and notifies, all before it returns: the task
    // it gives back has already finished, so a caller that does not await it still sees the
    // removal in order with the table's other saves. A failure to remove the record is kept
    // in the task for whoever awaits it (the session is forgotten all the same).
    QCoro::Task<> clearSession(qint64 tableId);
    // Gives the session (and its record) of one table to another that has none, as when the
    // table's game moved there; false when nothing moved.
    bool moveSession(qint64 fromTableId, qint64 toTableId);

    // Writes the table's record from memory (nothing for a table without a session) before
    // it returns, like clearSession; a failure to write is kept in the task for whoever
    // awaits it.
    QCoro::Task<> saveSession(qint64 tableId);
    // Takes back the table's stored record. A record that cannot be read is removed with a
    // console line and changes nothing.
    QCoro::Task<> loadSession(qint64 tableId);

    qint64 getGameCount(qint64 tableId) const;
    double getTotalCost(qint64 tableId) const;
    QStringList getGameTypes(qint64 tableId) const;
    // One map per game: {"type", "mode" ("Single" when missing), "cost" (0 when missing),
    // "start", "end" (null when missing)}. Empty without a session.
    QList<QVariantMap> getSessionBreakdown(qint64 tableId) const;

    bool hasSession(qint64 tableId) const { return m_sessions.contains(tableId); }
    std::optional<TableSession> session(qint64 tableId) const;
    QList<qint64> tables() const { return m_sessions.keys(); }

    // The session's own time now: from its start on the steady clock, so that a change of
    // the computer's clock while it runs moves none of its games; after a restart, from its
    // stored start. The clock's now for a table without a session.
    QDateTime now(qint64 tableId) const;
    qint64 nowMs(qint64 tableId) const;
    // The table's time stands still at its now (STOP was given), for its games, their costs
    // and their end alike, until it is let go (it then runs on from the time it is) or the
    // session goes.
    void holdClock(qint64 tableId);
    void releaseClock(qint64 tableId);

private:
    Preferences &store() const;
    // Writes the record of a change; a failure is printed, not thrown (nobody waits for it).
    void persist(qint64 tableId);
    void write(qint64 tableId);

    std::function<void()> m_notify;
    std::function<Preferences &()> m_store;
    QHash<qint64, TableSession> m_sessions;
    QHash<qint64, SteadyWall> m_clocks;
    struct Held
    {
        QDateTime at;
        qint64 atMs = 0;
    };
    QHash<qint64, Held> m_held;
};

// A framed block on the console: a rule of 28 "━", "🔥 " + title, "👉 key: value" per entry,
// the rule again.
void logBlock(const QString &title, const OrderedMap &values);

} // namespace dk
