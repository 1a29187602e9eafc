#pragma once
// The figures of the Overview tab, without widgets: amounts in whole rupees with thousands
// commas, the day's date, today's sales, the recent games and the best-earning tables, all
// computed in one pass over the game list.
#include "core/models/game_model.h"

#include <QDate>
#include <QList>
#include <QString>

namespace dk::overview {

// Whole rupees; from 1000 up with a comma before every group of three digits.
QString fmt(double amount);
// "Rs. " and fmt of the amount.
QString rs(double amount);
// "05 Mar, 2026".
QString todayFormatted(const QDate &today);
// The length of a game as whole hours and minutes: "45m", "1h 5m"; "0m" without both times.
QString sessionDuration(const GameModel &game);
// The date part of the start time, "2025-03-07", or "N/A".
QString startDate(const GameModel &game);

struct TopTable
{
    qint64 tableId = 0;
    double earnings = 0;
};

struct Figures
{
    double todaySales = 0;
    QList<GameModel> recent; // the first five games
    QList<TopTable> top;     // at most three, highest earnings first
    double scale = 1;        // the first entry's earnings (1 without entries)
};

// Today's sales (games ended on `today`, paid or not), the first five games and the top
// three tables, in one pass over the games (newest first).
Figures computeFigures(const QList<GameModel> &games, const QDate &today);

} // namespace dk::overview
