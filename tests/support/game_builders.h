#pragma once
// Games for test fixtures: one running as the table card builds it, one as the store holds it
// after its end.
#include "core/models/game_model.h"

#include <QString>
#include <optional>

namespace dk::test {

// A new running game as the table card builds it.
inline GameModel newGame(qint64 tableId, const QString &start = QStringLiteral("2025-03-07 09:00:00"),
                         double price = 300)
{
    GameModel g;
    g.tableId = tableId;
    g.snookerClubId = 1;
    g.gameType = QStringLiteral("Century");
    g.playerMode = QStringLiteral("Single");
    g.startTime = start;
    g.pricePerMinute = price;
    g.status = QStringLiteral("unpaid");
    g.isSynced = 0;
    return g;
}

// A game as the store holds it after its end (paid unless told otherwise), created at its start.
inline GameModel storedGame(qint64 tableId, const QString &start, const std::optional<QString> &end,
                            std::optional<double> price, std::optional<qint64> ticket = std::nullopt,
                            const QString &status = QStringLiteral("paid"))
{
    GameModel g = newGame(tableId, start, 10);
    g.endTime = end;
    g.totalPrice = price;
    g.status = status;
    g.ticketId = ticket;
    g.createdAt = QString(start).replace(' ', 'T') + QStringLiteral(".000");
    return g;
}

} // namespace dk::test
