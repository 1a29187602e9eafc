/*
 * Groups the unpaid games into bills and works out, from a bill, what the unpaid panel shows and
 * what a payment records. A bill holds the games under one ticket, or a single game that has none.
 * From a bill this code derives its totals, whether a selection may be merged, the charge
 * breakdown, the canteen items merged by product and price, the distinct members, and the span
 * from the earliest start to the latest end. group builds the bills that every other function here
 * takes. playedGames decides whether the session games kept for a game may replace that game's
 * single entry in breakdown. Only startTime and endTime read the clock, and only when no game has
 * the time they need.
 */
#include "screens/monitoring/billing/unpaid_bills.h"

#include "core/models/session_bill.h"
#include "core/utils/clock.h"
#include "core/utils/time_utils.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace dk {

// Games without an id are skipped, so the list can be shorter than games.
QList<qint64> UnpaidBill::gameIds() const
{
    QList<qint64> ids;
    for (const GameModel &g : games) {
        if (g.id) ids << *g.id;
    }
    return ids;
}

double UnpaidBill::sum() const
{
    double s = 0;
    // Worked example: totals 300, none and 150 give 450.
    for (const GameModel &g : games) s += g.totalPrice.value_or(0);
    return s;
}

bool UnpaidBill::hasGame(qint64 id) const
{
    // g.id is optional; an empty one never compares equal to id, so games without an id never
    // match.
    return std::any_of(games.begin(), games.end(), [id](const GameModel &g) { return g.id == id; });
}

namespace unpaid_bills {

QList<UnpaidBill> group(const QList<GameModel> &unpaid)
{
    QList<UnpaidBill> bills;
    // Maps each key to its bill's index in bills, so each game finds its bill in one lookup while
    // bills keeps the order in which keys first appear.
    QHash<qint64, qsizetype> at;
    for (const GameModel &g : unpaid) {
        // Example: A (ticket 7), B (no ticket, id 12), C (ticket 7) give [7: A, C] and [12: B]. A
        // game with neither ticket nor id falls under key 0, together with any others like it.
        const qint64 key = g.ticketId ? *g.ticketId : g.id.value_or(0);
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            at.insert(key, bills.size());
            bills.append(UnpaidBill{key, {g}});
        } else {
            bills[*it].games.append(g);
        }
    }
    return bills;
}

bool canMerge(const QList<UnpaidBill> &bills, const QList<qint64> &selected)
{
    int count = 0;
    for (const UnpaidBill &b : bills) {
        // One selected game is enough to count its whole bill as selected.
        const bool isSelected = std::any_of(selected.begin(), selected.end(), [&b](qint64 id) { return b.hasGame(id); });
        if (!isSelected) continue;
        ++count;
        for (const GameModel &g : b.games) {
            // A selected bill with any game whose end time is missing or blank refuses the merge
            // at once, whatever the count.
            if (!g.endTime || g.endTime->trimmed().isEmpty()) return false;
        }
    }
    // A single selected bill never merges, however many ended games it has: count 1 gives false.
    return count >= 2;
}

namespace {

// The canteen part of a game's total; the game's own charge is totalPrice less this.
double linesTotal(const GameModel &g)
{
    double lines = 0;
    for (const GameProduct &p : g.productsList()) lines += p.totalCost;
    return lines;
}

} // namespace

QList<QVariantMap> playedGames(const GameModel &game, const QHash<qint64, QList<QVariantMap>> &sessions)
{
    // Without an id the kept sessions cannot be looked up, and without a total there is nothing to
    // check them against.
    if (!game.id || !game.totalPrice) return {};
    const QList<QVariantMap> played = sessions.value(*game.id);
    double sum = 0;
    for (const QVariantMap &p : played) sum += p.value(QStringLiteral("cost")).toDouble();
    // Kept for the bill the game ended with: a bill changed since (on another counter) is
    // shown as one game, as its lines would no longer add up to it.
    if (played.isEmpty() || std::abs(sum - (*game.totalPrice - linesTotal(game))) > 0.005) return {};
    return played;
}

QList<QVariantMap> breakdown(const UnpaidBill &bill, const QHash<qint64, QList<QVariantMap>> &sessions)
{
    QList<QVariantMap> out;
    for (const GameModel &g : bill.games) {
        // Played games replace the game's single entry and are appended in their kept order.
        if (const QList<QVariantMap> played = playedGames(g, sessions); !played.isEmpty()) {
            out << played;
            continue;
        }
        const double lines = linesTotal(g);
        QVariantMap m;
        m.insert(QStringLiteral("type"), g.gameType);
        m.insert(QStringLiteral("mode"), g.playerMode);
        m.insert(QStringLiteral("cost"), g.totalPrice ? *g.totalPrice - lines : 0.0);
        // A missing time becomes a null QVariant rather than an empty string, so a reader can tell
        // the two apart.
        m.insert(QStringLiteral("start"), g.startTime ? QVariant(*g.startTime) : QVariant());
        m.insert(QStringLiteral("end"), g.endTime ? QVariant(*g.endTime) : QVariant());
        out << m;
    }
    return out;
}

QList<SelectedCanteenItem> canteenItems(const UnpaidBill &bill)
{
    QList<SelectedCanteenItem> items;
    for (const GameModel &g : bill.games) {
        for (const GameProduct &line : g.productsList()) {
            // Lines merge only when product id and unit cost both match. Example: tea 50 ×2 and
            // tea 50 ×1 give tea ×3, while tea at 60 stays a separate entry.
            auto same = std::find_if(items.begin(), items.end(), [&line](const SelectedCanteenItem &i) {
                return i.product.id == line.productId && i.product.cost == line.unitCost;
            });
            if (same != items.end()) {
                same->quantity += line.quantity;
                continue;
            }
            ProductModel p;
            p.id = line.productId;
            p.name = line.name;
            p.cost = line.unitCost;
            items.append({p, line.quantity});
        }
    }
    return items;
}

QList<qint64> memberIds(const UnpaidBill &bill)
{
    QList<qint64> ids;
    for (const GameModel &g : bill.games) {
        for (qint64 id : g.memberIdsList()) {
            if (!ids.contains(id)) ids << id;
        }
    }
    return ids;
}

namespace {

// The stored times of one kind, read; none when one cannot be read.
std::optional<QList<QDateTime>> readTimes(const UnpaidBill &bill, bool ends)
{
    QList<QDateTime> times;
    for (const GameModel &g : bill.games) {
        const std::optional<QString> &t = ends ? g.endTime : g.startTime;
        // Missing or blank times are skipped; only a time that is present but cannot be read fails
        // the read.
        if (!t || t->trimmed().isEmpty()) continue;
        const auto read = parseStoredTime(*t);
        // One unreadable time makes the whole read none, which startTime and endTime pass on to
        // their caller.
        if (!read) return std::nullopt;
        times << *read;
    }
    return times;
}

} // namespace

std::optional<QDateTime> startTime(const UnpaidBill &bill)
{
    const auto times = readTimes(bill, false);
    if (!times) return std::nullopt;
    if (times->isEmpty()) return Clock::now();
    return *std::min_element(times->begin(), times->end());
}

std::optional<QDateTime> endTime(const UnpaidBill &bill)
{
    const auto times = readTimes(bill, true);
    if (!times) return std::nullopt;
    // Example: ends at 21:10 and 22:40 give 22:40.
    if (times->isEmpty()) return Clock::now();
    return *std::max_element(times->begin(), times->end());
}

QString formatTime(const std::optional<QString> &stored)
{
    if (!stored || stored->isEmpty()) return QStringLiteral("--");
    const auto t = parseStoredTime(*stored);
    // An unreadable time is shown as its own text rather than dropped.
    return t ? clockTime(*t) : *stored;
}

} // namespace unpaid_bills

} // namespace dk
