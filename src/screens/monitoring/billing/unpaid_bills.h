#pragma once
// The unpaid games gathered into bills: one game on its own, or all the games that share a
// ticket. What the unpaid panel shows of a bill and what its payment takes from it.
#include "core/models/game_model.h"
#include "core/models/selected_canteen_item.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantMap>
#include <optional>

namespace dk {

struct UnpaidBill
{
    qint64 key = 0;          // the ticket id, or the game's own id without a ticket
    QList<GameModel> games;  // in the order of the unpaid list: the first is the newest

    const GameModel &first() const { return games.first(); }
    QList<qint64> gameIds() const;
    // The sum of the games' totals (a missing total counts 0).
    double sum() const;
    bool hasGame(qint64 id) const;
    bool operator==(const UnpaidBill &) const = default;
};

namespace unpaid_bills {

// Bills in the order of their key's first appearance in the unpaid list.
QList<UnpaidBill> group(const QList<GameModel> &unpaid);

// Whether the bills selected (one of their games' ids is in `selected`) can be merged: two
// or more, and every game of them has ended.
bool canMerge(const QList<UnpaidBill> &bills, const QList<qint64> &selected);

// The session games a game's bill is made of, as kept at its STOP here (`sessions`, by game
// id; see GameProvider::sessionGames), when they add up to its total less its canteen lines;
// none otherwise (a game ended on another counter, or before they were kept).
QList<QVariantMap> playedGames(const GameModel &game, const QHash<qint64, QList<QVariantMap>> &sessions);

// The games' charges for the session bill: "type", "mode", "cost", "start", "end". A game
// with its played games is listed game by game, each at its price; any other game is one
// entry at its total less its canteen lines (0 without a total).
QList<QVariantMap> breakdown(const UnpaidBill &bill, const QHash<qint64, QList<QVariantMap>> &sessions = {});

// The bill's canteen items from the lines stored with its games: one entry per product and
// unit cost, quantities summed, in the order first met.
QList<SelectedCanteenItem> canteenItems(const UnpaidBill &bill);

// The distinct member ids of the bill's games, in bill order.
QList<qint64> memberIds(const UnpaidBill &bill);

// The earliest start and the latest end among the games (now when none has one); none when a
// stored time cannot be read.
std::optional<QDateTime> startTime(const UnpaidBill &bill);
std::optional<QDateTime> endTime(const UnpaidBill &bill);

// "hh:mm a" of a stored time; "--" when missing or empty; the text itself when unreadable.
QString formatTime(const std::optional<QString> &stored);

} // namespace unpaid_bills

} // namespace dk
