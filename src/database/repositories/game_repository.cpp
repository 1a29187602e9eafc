#include "database/repositories/game_repository.h"

#include "core/network/connectivity_service.h"
#include "core/utils/error_text.h"
#include "core/utils/log.h"
#include "core/utils/time_utils.h"
#include "services/game_service.h"

namespace dk {

GameRepository &GameRepository::instance()
{
    static GameRepository repository;
    return repository;
}

QCoro::Task<bool> GameRepository::online()
{
    const bool connected = co_await ConnectivityService::instance().isConnected();
    co_return connected;
}

QCoro::Task<GameModel> GameRepository::createGame(GameModel game)
{
    const QString now = isoNow();
    GameModel stored = game;
    stored.isSynced = 0;
    if (!stored.createdAt) stored.createdAt = now;
    if (!stored.updatedAt) stored.updatedAt = now;
    const qint64 id = co_await m_dao.insertOrReplace(stored);
    stored.id = id;
    co_return stored;
}

QCoro::Task<QList<GameModel>> GameRepository::getLocalGames() { return m_dao.getAll(); }

QCoro::Task<QList<GameModel>> GameRepository::getUnpaidGames() { return m_dao.getUnpaidGames(); }

QCoro::Task<std::optional<GameModel>> GameRepository::getActiveByTableId(qint64 tableId)
{
    return m_dao.getActiveByTableId(tableId);
}

QCoro::Task<bool> GameRepository::endGame(qint64 gameId, QString endTime, QString memberIdsJson,
                                          QString productsJson, double totalPrice)
{
    return m_dao.endGame(gameId, std::move(endTime), std::move(memberIdsJson), std::move(productsJson), totalPrice);
}

QCoro::Task<> GameRepository::updateMemberIds(qint64 gameId, QList<qint64> memberIds)
{
    return m_dao.updateMemberIds(gameId, std::move(memberIds));
}

QCoro::Task<bool> GameRepository::updateRunningLines(qint64 gameId, QString memberIdsJson, QString productsJson)
{
    return m_dao.updateRunningLines(gameId, std::move(memberIdsJson), std::move(productsJson));
}

QCoro::Task<> GameRepository::assignTicket(QList<qint64> gameIds, qint64 ticketId)
{
    return m_dao.assignTicket(std::move(gameIds), ticketId);
}

QCoro::Task<> GameRepository::markTicketPaid(QString paymentMode, qint64 ticketId)
{
    return m_dao.markTicketPaid(std::move(paymentMode), ticketId);
}

QCoro::Task<BillPaid> GameRepository::payBill(BillPayment payment) { return bill_payment::pay(std::move(payment)); }

QCoro::Task<> GameRepository::deleteLocalGame(qint64 localId) { return m_dao.deleteById(localId); }

QCoro::Task<> GameRepository::migrateGames(qint64 oldTableId, qint64 newTableId)
{
    return m_dao.migrateTableId(oldTableId, newTableId);
}

QCoro::Task<int> GameRepository::getPendingSyncCount() { return m_dao.getPendingSyncCount(); }

QCoro::Task<qint64> GameRepository::getMaxTicketId() { return m_dao.getMaxTicketId(); }

QCoro::Task<bool> GameRepository::deleteGame(GameModel game)
{
    const bool connected = co_await online();
    if (!connected || !game.serverId) co_return false;
    const auto turn = co_await m_lane.acquire();
    try {
        co_await GameService::instance().deleteGame(*game.serverId);
        if (game.id) co_await m_dao.deleteById(*game.id);
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<int> GameRepository::syncPending()
{
    const bool connected = co_await online();
    if (!connected) co_return 0;
    const auto turn = co_await m_lane.acquire();
    QList<GameModel> pending;
    try {
        pending = co_await m_dao.getPendingSync();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SYNC ERROR] Games: ") + errorText(e));
        co_return 0;
    }
    int pushed = 0;
    for (const GameModel &game : pending) {
        const qint64 localId = game.id.value_or(0);
        try {
            const GameModel stored = co_await GameService::instance().sendGameToServer(game);
            // Synced only if nothing changed here while the push was under way.
            co_await m_dao.markSynced(localId, *stored.serverId, game);
            ++pushed;
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[SYNC ERROR] Game %1: %2").arg(localId).arg(errorText(e)));
        }
    }
    co_return pushed;
}

QCoro::Task<int> GameRepository::syncWithServer()
{
    int unreadable = 0;
    try {
        const bool connected = co_await online();
        if (!connected) co_return 0;
        const auto turn = co_await m_lane.acquire();
        GameService::ServerGames pulled = co_await GameService::instance().fetchAllGames();
        unreadable = pulled.unreadable;
        // A game whose item could not be read may still be on the back-end.
        co_await m_dao.mergeFromServer(std::move(pulled.games), unreadable == 0);
    } catch (const std::exception &) {
        // The pull ends here; what it wrote before the failure stays written.
    }
    co_return unreadable;
}

QCoro::Task<QList<GameModel>> GameRepository::getTableHistory(qint64 tableId)
{
    TableHistory history = co_await getTableHistoryCounting(tableId);
    co_return std::move(history.games);
}

QCoro::Task<GameRepository::TableHistory> GameRepository::getTableHistoryCounting(qint64 tableId)
{
    TableHistory history;
    const bool connected = co_await online();
    if (connected) {
        const auto turn = co_await m_lane.acquire();
        try {
            GameService::ServerGames pulled = co_await GameService::instance().fetchTableHistory(tableId);
            history.unreadable = pulled.unreadable;
            co_await m_dao.mergeFromServer(std::move(pulled.games), false);
        } catch (const std::exception &) {
            // The local games are shown all the same.
        }
    }
    history.games = co_await m_dao.getByTableId(tableId);
    co_return history;
}

} // namespace dk
