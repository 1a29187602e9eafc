/*
 * Reads and sends the back-end's games. A list reply goes through readGames, which validates each
 * item with readGame in slices that may run side by side. It then drops unreadable items and
 * repeated server ids while keeping the list order; gamesOf adds the console line. The fetch
 * methods await ApiClient::getList and hand the list to gamesOf. sendGameToServer posts pushBody,
 * tells ServerClock when the write was sent, and rebuilds the game from the reply's "data", with
 * its "id" copied to "server_id". The single GameService is a function-local static reached
 * through instance().
 */
#include "services/game_service.h"

#include "core/constants/api_constants.h"
#include "core/models/conversion_error.h"
#include "core/models/field_reader.h"
#include "core/models/server_item.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/server_clock.h"
#include "core/utils/clock.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/slices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <optional>

namespace dk {

GameService &GameService::instance()
{
    // Created on the first call; C++ makes this initialisation happen once even under concurrent
    // first calls.
    static GameService service;
    return service;
}

namespace {

// Each check throws on the first bad field, so an item either becomes a whole game or none.
GameModel readGame(const QJsonValue &item, const GameService::ItemPrep &prep)
{
    if (!item.isObject()) throw ConversionError(QStringLiteral("A list item from the server is not an object"));
    QJsonObject object = item.toObject();
    const FieldSource fields(object);
    // These two calls only validate; their values are discarded and fromFields reads the fields
    // again.
    server_item::requiredId(fields, QStringLiteral("server_id"));
    server_item::money(fields, QStringLiteral("price_per_minute"));
    // A running game has no bill yet; an ended one must carry it.
    const QString total = QStringLiteral("total_price");
    // Example: a running game with both "end_time" and "total_price" null skips the total check,
    // while a non-null "end_time" requires a valid total.
    if (!isNullish(fields.value(u"end_time")) || !isNullish(fields.value(total))) server_item::money(fields, total);
    // prep runs after the checks, so the checks see the object exactly as the server sent it.
    if (prep) prep(object);
    return GameModel::fromFields(fields);
}

} // namespace

GameService::ServerGames GameService::gamesOf(const JsonList &list, const ItemPrep &prep)
{
    ServerGames read = readGames(list, prep);
    logSkipped(read.unreadable);
    return read;
}

GameService::ServerGames GameService::readGames(const JsonList &list, const ItemPrep &prep)
{
    const qsizetype count = list.size();
    // Each item is read on its own, into its place (a long list in slices side by side),
    // and let go of once read; the readable games are then closed up in order.
    enum Read : char { Unreadable, Readable, NotJson };
    // Both lists are sized up front and each index is written by exactly one slice, so parallel
    // slices need no lock.
    QList<GameModel> games(count);
    QList<char> state(count, Unreadable);
    GameModel *into = games.data();
    char *outcome = state.data();
    // Slices of up to 1000 items, split and scheduled by inSlices.
    inSlices(count, 1000, [&list, &prep, into, outcome](qsizetype begin, qsizetype end) {
        const JsonList own = list; // each slice with its own copy of the list
        for (qsizetype i = begin; i < end; ++i) {
            // An empty optional marks an item that is not JSON at all.
            const std::optional<QJsonValue> item = own.at(i);
            if (!item) {
                outcome[i] = NotJson;
                continue;
            }
            try {
                into[i] = readGame(*item, prep);
                outcome[i] = Readable;
            } catch (const std::exception &) {
                // Counted below.
            }
        }
    });
    // Only the first non-JSON item is read again, this time to obtain its problem text for
    // failUnreadable.
    if (const qsizetype bad = state.indexOf(NotJson); bad >= 0) {
        QString problem;
        list.at(bad, &problem);
        ApiClient::failUnreadable(problem);
    }

    ServerGames result;
    QSet<qint64> seen;
    seen.reserve(count);
    qsizetype kept = 0;
    // This pass runs in list order, so of two items with the same server id the earlier one is
    // kept. Example: outcomes [id 5, unreadable, id 5, id 7] keep the games with ids 5 and 7 and
    // count 2 unreadable.
    for (qsizetype i = 0; i < count; ++i) {
        // The short-circuit dereferences serverId only for Readable items, and readGame guaranteed
        // the id for those.
        if (outcome[i] != Readable || seen.contains(*into[i].serverId)) {
            ++result.unreadable;
            result.unreadableItems << UnreadableItem::of(list.at(i).value_or(QJsonValue()), QStringLiteral("server_id"));
            continue;
        }
        seen.insert(*into[i].serverId);
        // Readable games slide forward over the gaps; nothing moves until the first skip.
        if (kept != i) into[kept] = std::move(into[i]);
        ++kept;
    }
    // Cuts off the moved-from tail.
    games.resize(kept);
    result.games = std::move(games);
    return result;
}

void GameService::logSkipped(int unreadable)
{
    if (unreadable > 0)
        logLine(QStringLiteral("[SYNC] %1 games from the server could not be read and were skipped").arg(unreadable));
}

QCoro::Task<JsonList> GameService::fetchAllGamesReply(SessionPass under)
{
    co_return co_await ApiClient::instance().getList(ApiConstants::allGames, std::move(under));
}

QCoro::Task<GameService::ServerGames> GameService::fetchAllGames(SessionPass under)
{
    const JsonList list = co_await fetchAllGamesReply(std::move(under));
    co_return gamesOf(list);
}

QCoro::Task<GameService::ServerGames> GameService::fetchTableHistory(SessionPass under, qint64 tableId, ItemPrep prep,
                                                                    std::optional<std::chrono::milliseconds> within)
{
    const QString path = ApiConstants::tableHistory(tableId);
    const JsonList list = co_await ApiClient::instance().getList(path, std::move(under), within);
    co_return gamesOf(list, prep);
}

OrderedMap GameService::pushBody(const GameModel &game)
{
    QVariantList products, members;
    for (const GameProduct &p : game.productsList()) products << QVariant::fromValue(p.toJson());
    for (qint64 id : game.memberIdsList()) members << id;
    // orNull sends an absent optional as JSON null. A missing total is sent as 0.0.
    OrderedMap body{{"start_time", orNull(game.startTime)},
                    {"game_total", game.totalPrice.value_or(0.0)},
                    {"products", products},
                    {"member_ids", members},
                    {"game_type", game.gameType},
                    {"player_mode", game.playerMode},
                    {"price_per_minute", game.pricePerMinute}};
    // Inserted after "price_per_minute", keeping the key order the header lists.
    if (game.serverId) body.insert(QStringLiteral("server_id"), *game.serverId);
    body.insert(QStringLiteral("end_time"), orNull(game.endTime));
    body.insert(QStringLiteral("status"), game.status);
    body.insert(QStringLiteral("payment_mode"), orNull(game.paymentMode));
    body.insert(QStringLiteral("ticket_id"), orNull(game.ticketId));
    return body;
}

QCoro::Task<GameModel> GameService::sendGameToServer(SessionPass under, GameModel game)
{
    const QString path = ApiConstants::endGame(game.tableId);
    const OrderedMap body = pushBody(game);
    // Steady time taken before the post, so ServerClock can relate the reply to the moment it was
    // sent.
    const qint64 sent = Clock::steadyMs();
    const QVariantMap reply = co_await ApiClient::instance().post(path, body, std::move(under));
    // A push naming the game's record changes it; one without makes it.
    ServerClock::instance().noteWriteReply(reply, sent, game.serverId ? ServerClock::Write::Update
                                                                      : ServerClock::Write::Creation);
    const QVariant data = reply.value(QStringLiteral("data"));
    // Status 0 and Outcome::Unknown: the post went through, but the stored result cannot be read.
    if (data.typeId() != QMetaType::QVariantMap)
        throw ApiException(QStringLiteral("Invalid server response: no game in the reply"), 0, ApiException::Outcome::Unknown);
    QVariantMap stored = data.toMap();
    const QVariant id = stored.value(QStringLiteral("id"));
    if (!isIntegerVariant(id))
        throw ApiException(QStringLiteral("Invalid server response: the game has no id"), 0, ApiException::Outcome::Unknown);
    // fromJson reads the id from "server_id", so the reply's "id" is copied there first.
    stored.insert(QStringLiteral("server_id"), id);
    co_return GameModel::fromJson(stored);
}

QCoro::Task<> GameService::deleteGame(SessionPass under, qint64 serverId)
{
    const QString path = ApiConstants::deleteGame(serverId);
    // The reply is discarded; a failure surfaces as the exception from del.
    co_await ApiClient::instance().del(path, std::move(under));
}

} // namespace dk
