#pragma once
// The back-end's game calls: the list of all games, one table's games, the push of one game
// and the deletion of one, each sent under the session of the run that makes it (see
// ApiClient). Every failure is an ApiException.
#include "core/models/game_model.h"
#include "core/models/server_item.h"
#include "core/network/json_list.h"
#include "core/session/session_pass.h"
#include "core/utils/ordered_map.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <chrono>
#include <functional>
#include <optional>

namespace dk {

class GameService
{
public:
    static GameService &instance();

    // The readable games of a list reply, and how many of its items could not be read.
    struct ServerGames
    {
        QList<GameModel> games;
        int unreadable = 0;
        QList<UnreadableItem> unreadableItems; // what reads of them
    };

    // Rewrites one game object of a list reply before it is read (into local ids).
    using ItemPrep = std::function<void(QJsonObject &)>;

    // GET /api/all; a reply whose "data" is not a list gives no games.
    QCoro::Task<ServerGames> fetchAllGames(SessionPass under);
    // The list of GET /api/all as it came, to be read by gamesOf.
    QCoro::Task<JsonList> fetchAllGamesReply(SessionPass under);
    // GET /api/table-history/{tableId} (the back-end's id of the table), read like
    // fetchAllGames, each object rewritten by `prep` first; a look the operator waits for
    // gives its time left (`within`).
    QCoro::Task<ServerGames> fetchTableHistory(SessionPass under, qint64 tableId, ItemPrep prep = {},
                                               std::optional<std::chrono::milliseconds> within = std::nullopt);
    // POST /api/gameend/{tableId} with pushBody(game); returns the stored game, its server id
    // taken from the reply's "data"."id". A reply without a game object carrying an integer
    // id fails.
    QCoro::Task<GameModel> sendGameToServer(SessionPass under, GameModel game);
    // DELETE /api/delete/{serverId}; the reply is not read.
    QCoro::Task<> deleteGame(SessionPass under, qint64 serverId);

    // "start_time", "game_total", "products", "member_ids", "game_type", "player_mode",
    // "price_per_minute", then "server_id" (only when the game has one), "end_time",
    // "status", "payment_mode" and "ticket_id": the back-end learns of the end, the ticket
    // and the payment, and updates the game it already holds instead of adding a second.
    static OrderedMap pushBody(const GameModel &game);

    // The games of a list reply ("data" as a list of objects). An item that cannot be read
    // is skipped: one that is not an object, without a positive "server_id", with a price or
    // (once the game has ended) a total that is missing, not a number or negative, or with a
    // value of the wrong kind. Of items repeating a server id the first stands. Skipped items
    // are counted, and written to the console in one line. A readable object is rewritten
    // by `prep` before it becomes a game. An item that is not JSON at all fails the whole
    // reply (ApiClient::failUnreadable).
    static ServerGames gamesOf(const JsonList &list, const ItemPrep &prep = {});
    // The same without the line on skipped items (safe on any thread), and that line alone.
    static ServerGames readGames(const JsonList &list, const ItemPrep &prep = {});
    static void logSkipped(int unreadable);

private:
    GameService() = default;
};

} // namespace dk
