#pragma once
// The rows of the Game History tab, without widgets: the games folded by ticket, the table
// options, the search/table/period filter, the total, and the texts a row shows.
//
// Every stored time is read once when the game list changes (setGames); a change of the
// tables only renames (setTables); a filter runs over the rows already built. The texts of
// a row are made when it is first shown and kept until the next game list.
#include "core/models/game_model.h"
#include "core/models/table_model.h"
#include "core/utils/wall_time.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace dk::game_history {

inline const QString kAllTables = QStringLiteral("All Tables");
inline const QString kAllTime = QStringLiteral("All Time");
inline const QString kToday = QStringLiteral("Today");
inline const QString kThisWeek = QStringLiteral("This Week");
inline const QString kThisMonth = QStringLiteral("This Month");
QStringList periods();

// A stored time as a row shows it: "12:05 AM"; "--" when missing; an unreadable text shows
// its hours and minutes (positions 12 to 16) when long enough, else as it is.
QString fmtTime(const std::optional<QString> &stored);
QString fmtTime(const std::optional<QString> &stored, const std::optional<WallTime> &read);
// "5 Mar, 2025"; an unreadable text shows its first 10 positions when long enough.
QString fmtDate(const QString &stored);
QString fmtDate(const QString &stored, const std::optional<WallTime> &read);
// The creation time, else the start time, through fmtDate; "--" without either.
QString getDisplayDate(const GameModel &game);
// "PKR " and the amount to the nearest rupee, no separators.
QString pkr(std::optional<double> amount);
// The games of a row's ticket in list order; the row alone when it has no ticket.
QList<GameModel> getTicketGames(const GameModel &row, const QList<GameModel> &games);

// A stored time read once, as its wall-clock key (WallTime::key); kNoTime when missing or
// unreadable.
inline constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

struct Row
{
    int first = 0;   // the index in the game list of the row's first (newest) game
    int count = 1;   // the games folded into it
    int merged = -1; // a ticket row of two or more games: its merged values
    int typeIndex = 0, modeIndex = 0; // into the distinct lower-case texts
    // Read once per game list.
    qint64 start = kNoTime, end = kNoTime, created = kNoTime;
};

// The merged values of a ticket row of two or more games.
struct MergedRow
{
    double totalPrice = 0;
    std::optional<QString> startTime, endTime;
    QString status;
};

// What a row shows, made once when first asked for.
struct RowTexts
{
    QString tableName;
    QString timeSpan;  // "9:00 AM - 10:05 AM"
    QString duration;  // durationDisplay of the row
    QString date;      // getDisplayDate of the row
    QString total;     // "PKR 450"
};

class HistoryIndex
{
public:
    // Folds the games (newest first) into rows; `now` stands in for missing times.
    void setGames(const QList<GameModel> &games, const QDateTime &now);
    // The names of the tables (a rename changes no row).
    void setTables(const QList<TableModel> &tables);

    const QList<GameModel> &games() const { return m_games; }
    int rowCount() const { return int(m_rows.size()); }
    const Row &row(int i) const { return m_rows[size_t(i)]; }
    // The status shown for row i (a ticket row's merged one).
    const QString &rowStatus(int i) const;
    // The row as a game: the stored game, or its first game with the merged values.
    GameModel rowModel(int i) const;
    double rowPrice(int i) const;
    // The table's name, or "Table #" and its id.
    QString tableName(qint64 tableId) const;
    // "All Tables", then one entry per distinct table id of the games, by id.
    QStringList tableOptions() const;

    // The rows that pass the three tests, in row order.
    std::vector<int> filter(const QString &searchText, const QString &table, const QString &period,
                            const QDateTime &now) const;
    double total(const std::vector<int> &rows) const;

    // The texts of row i; the reference stays valid until the next setGames or setTables.
    const RowTexts &texts(int i) const;

private:
    QList<GameModel> m_games;
    std::vector<Row> m_rows;
    std::vector<MergedRow> m_merged;
    QHash<int, QString> m_startLower; // rows whose start text changes when lower-cased
    QStringList m_types, m_modes; // distinct lower-case texts
    QList<qint64> m_tableIds;     // distinct table ids of the games, ascending
    QHash<qint64, QString> m_names;
    // Made for the rows shown so far (unordered_map: references survive later inserts).
    mutable std::unordered_map<int, RowTexts> m_texts;
};

// The rows as games, in row order (for callers that want the folded list itself).
QList<GameModel> groupByTicket(const QList<GameModel> &games, const QDateTime &now);

} // namespace dk::game_history
