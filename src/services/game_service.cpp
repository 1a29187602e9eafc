#include "services/game_service.h"

#include "core/constants/api_constants.h"
#include "core/models/field_reader.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/utils/json_value.h"

namespace dk {

GameService &GameService::instance()
{
    static GameService service;
    return service;
}

QList<GameModel> GameService::gamesOf(const QVariantMap &reply, const ItemPrep &prep)
{
    const QVariant data = reply.value(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QVariantList) return {};
    const QVariantList items = data.toList();
    QList<GameModel> games;
    games.reserve(items.size());
    for (const QVariant &item : items) {
        QVariantMap object = item.toMap();
        if (prep) prep(object);
        games.append(GameModel::fromJson(object));
    }
    return games;
}

QCoro::Task<QVariantMap> GameService::fetchAllGamesReply()
{
    co_return co_await ApiClient::instance().get(ApiConstants::allGames);
}

QCoro::Task<QList<GameModel>> GameService::fetchAllGames()
{
    const QVariantMap reply = co_await fetchAllGamesReply();
    co_return gamesOf(reply);
}

QCoro::Task<QList<GameModel>> GameService::fetchTableHistory(qint64 tableId, ItemPrep prep)
{
    const QString path = ApiConstants::tableHistory(tableId);
    const QVariantMap reply = co_await ApiClient::instance().get(path);
    co_return gamesOf(reply, prep);
}

OrderedMap GameService::pushBody(const GameModel &game)
{
    QVariantList products, members;
    for (const GameProduct &p : game.productsList()) products << QVariant::fromValue(p.toJson());
    for (qint64 id : game.memberIdsList()) members << id;
    OrderedMap body{{"start_time", orNull(game.startTime)},
                    {"game_total", game.totalPrice.value_or(0.0)},
                    {"products", products},
                    {"member_ids", members},
                    {"game_type", game.gameType},
                    {"player_mode", game.playerMode},
                    {"price_per_minute", game.pricePerMinute}};
    if (game.serverId) body.insert(QStringLiteral("server_id"), *game.serverId);
    body.insert(QStringLiteral("end_time"), orNull(game.endTime));
    body.insert(QStringLiteral("status"), game.status);
    body.insert(QStringLiteral("payment_mode"), orNull(game.paymentMode));
    body.insert(QStringLiteral("ticket_id"), orNull(game.ticketId));
    return body;
}

QCoro::Task<GameModel> GameService::sendGameToServer(GameModel game)
{
    const QString path = ApiConstants::endGame(game.tableId);
    const OrderedMap body = pushBody(game);
    const QVariantMap reply = co_await ApiClient::instance().post(path, body);
    const QVariant data = reply.value(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QVariantMap)
        throw ApiException(QStringLiteral("Invalid server response: no game in the reply"), 0, true);
    QVariantMap stored = data.toMap();
    const QVariant id = stored.value(QStringLiteral("id"));
    if (!isIntegerVariant(id))
        throw ApiException(QStringLiteral("Invalid server response: the game has no id"), 0, true);
    stored.insert(QStringLiteral("server_id"), id);
    co_return GameModel::fromJson(stored);
}

QCoro::Task<> GameService::deleteGame(qint64 serverId)
{
    const QString path = ApiConstants::deleteGame(serverId);
    co_await ApiClient::instance().del(path);
}

} // namespace dk
