#include "database/repositories/game_repository.h"

#include "core/network/api_exception.h"
#include "core/network/connectivity_service.h"
#include "core/network/operator_look.h"
#include "core/utils/error_text.h"
#include "core/utils/log.h"
#include "core/utils/memory.h"
#include "core/utils/money.h"
#include "core/utils/time_utils.h"
#include "database/database_helper.h"
#include "database/repositories/record_repositories.h"
#include "database/safeguards/game_merge.h"
#include "database/safeguards/replaced_games.h"
#include "database/sql.h"
#include "services/game_service.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <stdexcept>

namespace dk {

namespace {

// How a listed game holds what a push sent: a push of another table or start is never it;
// otherwise the push it would make (its table, members and products named by the back-end's
// ids, as a push names them) is compared with the one sent, and a game changed since its
// creation may differ from it (another counter ended or paid it).
GameSentMatch sentMatchWith(const GameRefs &refs)
{
    return [refs](const GameModel &listed, const SentCreation &sent) {
        if (gameIdentity(refs.wireTable(listed.tableId).value_or(0), listed.startTime) != sent.identity)
            return SentMatch::Differs;
        const std::optional<GameModel> wire = refs.toWire(listed).game;
        if (!wire) return SentMatch::HoldsIfEdited;
        QJsonObject body = bodyObject(GameService::pushBody(*wire).toJson());
        QJsonObject sentBody = sent.body;
        body.remove(QLatin1StringView("server_id"));
        sentBody.remove(QLatin1StringView("server_id"));
        return fieldsDiffering(body, sentBody) == 0 ? SentMatch::Holds : SentMatch::HoldsIfEdited;
    };
}

bool namesUnknownTable(const QList<GameModel> &games)
{
    return std::any_of(games.begin(), games.end(), [](const GameModel &g) { return GameModel::namesUnknown(g.tableId); });
}

QString waitingText(int kinds)
{
    QStringList what;
    if (kinds & GameRefs::Tables) what << QStringLiteral("its table");
    if (kinds & GameRefs::Members) what << QStringLiteral("its members");
    if (kinds & GameRefs::Products) what << QStringLiteral("its canteen items");
    return what.join(QStringLiteral(", ")) + QStringLiteral(" not on the back-end yet");
}

QString idList(const QList<GameModel> &games)
{
    QStringList ids;
    for (const GameModel &g : games) ids << QString::number(g.id.value_or(0));
    return ids.join(QStringLiteral(", "));
}

bool wroteAny(const ServerMergeResult &merged)
{
    return merged.inserted + merged.updated + merged.deleted + merged.adopted + merged.copiesReplaced > 0;
}

} // namespace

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

void GameRepository::failSyncForTests() const
{
    if (m_syncFailureForTests) throw std::runtime_error(m_syncFailureForTests->toStdString());
}

qint64 GameRepository::clubId() { return SessionPass::current().club; }

QCoro::Task<GameModel> GameRepository::createGame(GameModel game)
{
    const QString now = isoNow();
    GameModel stored = game;
    stored.snookerClubId = clubId();
    stored.isSynced = 0;
    if (!stored.createdAt) stored.createdAt = now;
    if (!stored.updatedAt) stored.updatedAt = now;
    const qint64 id = co_await m_dao.insertOrReplace(stored);
    stored.id = id;
    co_return stored;
}

QCoro::Task<QList<GameModel>> GameRepository::getLocalGames() { return m_dao.getAll(clubId()); }

QCoro::Task<QList<GameModel>> GameRepository::getUnpaidGames() { return m_dao.getUnpaidGames(clubId()); }

QCoro::Task<std::optional<GameModel>> GameRepository::getActiveByTableId(qint64 tableId)
{
    return m_dao.getActiveByTableId(tableId, clubId());
}

QCoro::Task<bool> GameRepository::endGame(qint64 gameId, QString endTime, QString memberIdsJson,
                                          QString productsJson, double totalPrice, QList<QVariantMap> sessionGames)
{
    return m_dao.endGame(gameId, std::move(endTime), std::move(memberIdsJson), std::move(productsJson), totalPrice,
                         std::move(sessionGames));
}

QCoro::Task<QHash<qint64, QList<QVariantMap>>> GameRepository::getSessionGames(QList<qint64> gameIds)
{
    return m_dao.getSessionGames(std::move(gameIds));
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

QCoro::Task<QList<qint64>> GameRepository::markTicketPaid(QString paymentMode, qint64 ticketId)
{
    return m_dao.markTicketPaid(std::move(paymentMode), ticketId);
}

QCoro::Task<BillPaid> GameRepository::payBill(BillPayment payment) { return game_payments::pay(std::move(payment)); }

QCoro::Task<bool> GameRepository::deleteLocalGame(qint64 localId)
{
    const SessionPass pass = SessionPass::current();
    const auto turn = co_await m_lost.lane().acquire();
    co_return co_await deleteStored(pass, localId, std::nullopt, true);
}

QCoro::Task<> GameRepository::migrateGames(qint64 oldTableId, qint64 newTableId)
{
    return m_dao.migrateTableId(oldTableId, newTableId);
}

QCoro::Task<int> GameRepository::getPendingSyncCount() { return m_dao.getPendingSyncCount(clubId()); }

QCoro::Task<qint64> GameRepository::getMaxTicketId() { return m_dao.getMaxTicketId(); }

QCoro::Task<std::optional<GameModel>> GameRepository::getById(qint64 gameId) { return m_dao.getById(gameId); }

QCoro::Task<QList<GameModel>> GameRepository::getLocalTableGames(qint64 tableId)
{
    return m_dao.getByTableId(tableId, clubId());
}

QCoro::Task<QList<GameModel>> GameRepository::getRunning() { return m_dao.getRunning(clubId()); }

QCoro::Task<bool> GameRepository::deleteGame(GameModel game)
{
    const SessionPass pass = SessionPass::current();
    const bool connected = co_await online();
    if (!connected) co_return false;
    const auto turn = co_await m_lost.lane().acquire();
    co_return co_await deleteStored(pass, game.id.value_or(0), game.serverId, false);
}

QCoro::Task<bool> GameRepository::deleteStored(SessionPass pass, qint64 localId, std::optional<qint64> knownServerId,
                                               bool localWhenUnpushed)
{
    try {
        std::optional<GameModel> row = co_await m_dao.getById(localId);
        // The server id the row holds now: a push that ran before this turn may have stored it.
        std::optional<qint64> serverId = row ? row->serverId : knownServerId;
        if (!serverId && row) {
            const QSet<qint64> maybeStored = co_await m_dao.maybeStoredIds(pass.club);
            if (maybeStored.contains(localId)) {
                // Its push may have been stored: the back-end's list tells.
                if (!co_await online()) co_return false;
                const GameRefs refs = co_await settledRefs(pass.club);
                if (!co_await settleMaybeStored(pass, refs)) co_return false;
                row = co_await m_dao.getById(localId);
                serverId = row ? row->serverId : std::nullopt;
            }
        }
        if (!serverId) {
            if (!localWhenUnpushed) co_return false;
            if (row) co_await m_dao.deleteById(localId);
            co_return true;
        }
        if (!co_await online()) co_return false;
        co_await GameService::instance().deleteGame(pass, *serverId);
        if (row) co_await m_dao.deleteById(localId);
    } catch (const DbError &) {
        throw; // this computer's database failed: its own text tells, not "check internet"
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<GameRefs> GameRepository::settledRefs(qint64 club)
{
    co_await TableRepository::instance().whenIdle();
    co_await MemberRepository::instance().whenIdle();
    co_await ProductRepository::instance().whenIdle();
    co_return co_await GameRefs::read(club);
}

QCoro::Task<LostCreations::Listed<GameModel>> GameRepository::listForMarks(SessionPass pass, GameRefs refs)
{
    const JsonList reply = co_await GameService::instance().fetchAllGamesReply(std::move(pass));
    GameService::ServerGames read = GameService::gamesOf(reply, refs.localizer());
    LostCreations::Listed<GameModel> listed;
    listed.records = std::move(read.games);
    listed.unreadable = std::move(read.unreadableItems);
    co_return listed;
}

QCoro::Task<bool> GameRepository::settleMaybeStored(const SessionPass &pass, const GameRefs &refs)
{
    LostCreations::Steps<GameModel> steps;
    steps.anyMarked = [this, club = pass.club] { return m_dao.hasMaybeStored(club); };
    steps.list = [this, pass, refs] { return listForMarks(pass, refs); };
    steps.adopt = [refs](QList<GameModel> games, QList<UnreadableItem> holding) {
        return game_merge::adoptFromServer(refs.club(), std::move(games), std::move(holding), sentMatchWith(refs));
    };
    return m_lost.settle(std::move(steps));
}

QCoro::Task<int> GameRepository::syncPending()
{
    failSyncForTests();
    const SessionPass pass = SessionPass::current();
    const bool connected = co_await online();
    if (!connected) co_return 0;
    const auto turn = co_await m_lost.lane().acquire();
    const int pushed = co_await pushOnLane(pass, std::nullopt);
    co_return pushed;
}

QCoro::Task<int> GameRepository::syncPending(OperatorLook::SyncWait wait)
{
    failSyncForTests();
    const SessionPass pass = SessionPass::current();
    auto pushed = std::make_shared<int>(0);
    std::function<QCoro::Task<>()> push = [this, pass, wait, pushed]() -> QCoro::Task<> {
        if (!co_await online() || wait.spent()) co_return;
        const auto turn = co_await m_lost.lane().acquire();
        // Let go while it waited for its turn: it sends nothing.
        if (wait.spent()) co_return;
        std::function<bool()> stop = [wait] { return wait.spent(); };
        *pushed = co_await pushOnLane(pass, std::nullopt, std::move(stop));
    };
    co_await OperatorLook::waitFor(wait, std::move(push));
    const int count = *pushed;
    co_return count;
}

QCoro::Task<int> GameRepository::pushGames(QList<qint64> localIds)
{
    const SessionPass pass = SessionPass::current();
    const quint64 timeOutsBefore = OperatorLook::timeOuts();
    // Its turn is taken at once: whatever runs on the lane before it has ended when it goes,
    // and what comes after (the pull of the STOP or the payment) finds it done.
    const auto turn = co_await m_lost.lane().acquire();
    QSet<qint64> games(localIds.begin(), localIds.end());
    // A request timed out while it waited, and nothing has answered since: the line is known
    // to be bad. (One asked for after such a time-out goes: it may find the line back.)
    if (OperatorLook::timeOuts() != timeOutsBefore && OperatorLook::hasTimedOut()) {
        m_leftOnBadLine.unite(games);
        QList<qint64> ids(games.begin(), games.end());
        std::sort(ids.begin(), ids.end());
        QStringList listed;
        for (qint64 id : ids) listed << QString::number(id);
        logLine(QStringLiteral("[SYNC] Game(s) %1 not sent now: the server did not answer a moment ago; "
                               "they go with the next push or Sync")
                    .arg(listed.join(QStringLiteral(", "))));
        co_return 0;
    }
    if (!pass.isCurrent() || !co_await online()) co_return 0;
    // What a bad line left of the pushes before goes with this one.
    games.unite(std::exchange(m_leftOnBadLine, {}));
    // It stops at the first time-out (its own, or any other request's).
    const quint64 timeOutsAtTurn = OperatorLook::timeOuts();
    std::function<bool()> stop = [timeOutsAtTurn] { return OperatorLook::timeOuts() != timeOutsAtTurn; };
    const int pushed = co_await pushOnLane(pass, games, std::move(stop));
    // What it did not send goes with the next.
    if (OperatorLook::timeOuts() != timeOutsAtTurn) {
        try {
            const QList<GameModel> pending = co_await m_dao.getPendingSync(pass.club);
            for (const GameModel &g : pending)
                if (games.contains(g.id.value_or(0))) m_leftOnBadLine.insert(g.id.value_or(0));
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[SYNC ERROR] Games: ") + errorText(e));
        }
    }
    co_return pushed;
}

QCoro::Task<> GameRepository::whenIdle()
{
    const auto turn = co_await m_lost.lane().acquire();
}

QCoro::Task<int> GameRepository::pushOnLane(SessionPass pass, std::optional<QSet<qint64>> only, std::function<bool()> stop)
{
    auto stopped = [&stop] { return stop && stop(); };
    QList<GameModel> pending;
    auto leaveOthers = [&only](QList<GameModel> &games) {
        if (only) games.removeIf([&only](const GameModel &g) { return !only->contains(g.id.value_or(0)); });
    };
    try {
        pending = co_await m_dao.getPendingSync(pass.club);
        leaveOthers(pending);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SYNC ERROR] Games: ") + errorText(e));
        co_return 0;
    }
    if (pending.isEmpty()) co_return 0;

    GameRefs refs;
    QSet<qint64> maybeStored;
    try {
        // What the games name must be on the back-end first.
        refs = co_await settledRefs(pass.club);
        int unpushed = 0;
        for (const GameModel &game : pending) unpushed |= refs.toWire(game).waitingFor;
        if (unpushed & GameRefs::Tables) co_await TableRepository::instance().pushPending(pass);
        if (unpushed & GameRefs::Members) co_await MemberRepository::instance().pushPending(pass);
        if (unpushed & GameRefs::Products) co_await ProductRepository::instance().pushPending(pass);
        if (unpushed) refs = co_await GameRefs::read(pass.club);

        maybeStored = co_await m_dao.maybeStoredIds(pass.club);
        // Only games of this push whose last push may have been stored are looked for.
        if (only) maybeStored.intersect(*only);
        if (!maybeStored.isEmpty()) {
            co_await settleMaybeStored(pass, refs);
            pending = co_await m_dao.getPendingSync(pass.club);
            leaveOthers(pending);
            maybeStored = co_await m_dao.maybeStoredIds(pass.club);
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SYNC ERROR] Games: ") + errorText(e));
        co_return 0;
    }

    QHash<qint64, PaymentHere> paymentsHere;
    try {
        paymentsHere = co_await game_payments::paymentsHere();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SYNC ERROR] Games: ") + errorText(e));
        co_return 0;
    }

    int pushed = 0;
    int replaced = 0;
    int tookThere = 0;
    GamePayments::Histories histories;
    for (const GameModel &game : pending) {
        // The run ends with its session: what it has not sent stays pending for its club.
        if (!pass.isCurrent()) break;
        if (stopped()) {
            logLine(QStringLiteral("[SYNC] Games: the rest stays pending (the server did not answer)"));
            break;
        }
        const qint64 localId = game.id.value_or(0);
        // Its last push may have been stored: it waits until the back-end's list says.
        if (maybeStored.contains(localId)) continue;
        const GameRefs::Wire out = refs.toWire(game);
        if (!out.game) {
            logLine(QStringLiteral("[SYNC ERROR] Game %1: %2").arg(localId).arg(waitingText(out.waitingFor)));
            continue;
        }
        for (const QString &gone : out.leftOut)
            logLine(QStringLiteral("[SYNC] Game %1: %2 was deleted before it reached the back-end and is left out")
                        .arg(localId)
                        .arg(gone));
        const GameModel &wire = *out.game;
        const auto payment = paymentsHere.constFind(localId);
        const bool paidHere = payment != paymentsHere.cend();
        // A game the back-end holds that goes out paid or unpaid: its copy there is read
        // first (it may have been paid on another counter meanwhile).
        if (game.serverId && (paidHere || !game.isPaid())) {
            const GamePayments::BeforePush go =
                co_await m_payments.readFirst(pass, refs, game, wire, paidHere ? &*payment : nullptr, histories);
            if (go == GamePayments::BeforePush::TakenThere) { // it holds the back-end's copy now
                ++pushed;
                ++tookThere;
                m_leftOnBadLine.remove(localId);
            }
            if (go != GamePayments::BeforePush::Goes) continue;
            // Its read answered after the run was stopped: it is not sent on top.
            if (stopped()) {
                logLine(QStringLiteral("[SYNC] Games: the rest stays pending (the server did not answer)"));
                break;
            }
        } else if (paidHere && !payment->sent) {
            if (!co_await GamePayments::markSent(localId)) continue;
        }
        bool refused = false;
        try {
            // A game is marked before it leaves: a kill while it is out leaves a row that is
            // looked for on the back-end before it is sent again.
            QString identity = gameIdentity(wire.tableId, game.startTime);
            co_await m_dao.markBeingSent(localId, std::move(identity), GameService::pushBody(wire).toJson());
            const GameModel stored = co_await GameService::instance().sendGameToServer(pass, wire);
            // Synced only if nothing changed here while the push was under way; a record the
            // back-end replaced with another id is kept to be deleted.
            co_await m_dao.markSynced(localId, *stored.serverId, game);
            if (game.serverId && *game.serverId != *stored.serverId) ++replaced;
            ++pushed;
            m_leftOnBadLine.remove(localId);
        } catch (const ApiException &e) {
            logLine(QStringLiteral("[SYNC ERROR] Game %1: %2").arg(localId).arg(e.message));
            refused = !e.outcomeUnknown();
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[SYNC ERROR] Game %1: %2").arg(localId).arg(errorText(e)));
        }
        try {
            // Refused: not on the back-end. Otherwise it may be: the mark stays.
            if (refused) co_await m_dao.clearMark(localId);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[SYNC ERROR] Game %1: %2").arg(localId).arg(errorText(e)));
        }
    }
    // (Stopped, the records replaced wait for the next pull.)
    if (replaced > 0 && !stopped()) co_await replaced_games::deleteOnServer(pass);
    if (tookThere > 0) tellStoreChanged();
    co_return pushed;
}

QCoro::Task<int> GameRepository::syncWithServer()
{
    failSyncForTests();
    const SessionPass pass = SessionPass::current();
    // A pull asked for while another of the session waits for its turn is that pull: it
    // starts after everything before it, as this one would, and brings the same list (a line
    // that answers late or not at all would otherwise take one time-out per pull asked for).
    if (m_waitingPull && m_waitingPull->generation == pass.generation) {
        const std::shared_ptr<WaitingPull> joined = m_waitingPull;
        co_await joined->done.wait();
        const int unreadable = joined->unreadable;
        co_return unreadable;
    }
    const auto mine = std::make_shared<WaitingPull>();
    mine->generation = pass.generation;
    m_waitingPull = mine;
    const PullEnd end(m_waitingPull, mine);
    int unreadable = 0;
    try {
        const bool connected = co_await online();
        if (!connected) co_return 0;
        const auto turn = co_await m_lost.lane().acquire();
        if (m_waitingPull == mine) m_waitingPull.reset(); // its turn has come: later pulls wait for their own
        // Records a push replaced go first (the merge skips those still there).
        co_await replaced_games::deleteOnServer(pass);
        // While the list is on its way the stored games are read, and once it is here it is
        // read off this thread in the ids known now; meanwhile the tables, members and
        // products being pulled settle.
        QCoro::Task<JsonList> fetching = GameService::instance().fetchAllGamesReply(pass);
        QCoro::Task<std::shared_ptr<game_merge::StoredGames>> storedReading = game_merge::readForMerge(pass.club);
        const GameRefs known = co_await GameRefs::read(pass.club);
        std::shared_ptr<game_merge::StoredGames> stored = co_await storedReading;
        JsonList reply = co_await fetching;
        auto readAndCompare = [&reply, &stored](const GameRefs &ids) {
            return QtConcurrent::run([reply, prep = ids.localizer(), stored] {
                GameService::ServerGames read = GameService::readGames(reply, prep);
                game_merge::compareAhead(*stored, read.games);
                return read;
            });
        };
        QFuture<GameService::ServerGames> reading = readAndCompare(known);
        // Read in local ids once the tables, members and products being pulled are in.
        GameRefs refs = co_await settledRefs(pass.club);
        GameService::ServerGames pulled = co_await reading;
        // A game on a table not known here (another counter's new table): the tables are
        // pulled first, so that the game comes in on its own table.
        if (namesUnknownTable(pulled.games) && pass.isCurrent()) {
            co_await TableRepository::instance().syncWithServer();
            refs = co_await GameRefs::read(pass.club);
        }
        // A pull meanwhile brought ids unknown before: read again with them (what was read
        // and compared first is let go before).
        if (!(refs == known)) {
            pulled = {};
            game_merge::forgetComparison(*stored);
            QFuture<GameService::ServerGames> again = readAndCompare(refs);
            pulled = co_await again;
        }
        // The list's text is read: it goes before the merge adds to what is held.
        reply = {};
        unreadable = pulled.unreadable;
        GameService::logSkipped(unreadable);
        GameSentMatch sentMatch = sentMatchWith(refs);
        // A game that an item that could not be read could be may still be on the back-end.
        const std::optional<QSet<qint64>> notVanished =
            UnreadableStreak::notVanished({}, m_lost.unreadable().afterPull(pulled.unreadableItems));
        QSet<qint64> unreadIds = notVanished.value_or(QSet<qint64>());
        const ServerMergeResult merged = co_await game_merge::mergeFromServer(
            pass.club, std::move(pulled.games), notVanished.has_value(), std::move(sentMatch), stored, std::move(unreadIds));
        m_lost.logSentAsOwn(merged.ambiguous);
        if (wroteAny(merged)) tellStoreChanged();
        if (merged.copiesReplaced > 0) co_await replaced_games::deleteOnServer(pass);
        // What was read and compared is let go on the database thread, off this pull's way.
        // Then the memory goes back to the system, or the counter would stay at the pull's
        // peak: SQLite's page cache (filled by the merge, refilled from the file as needed)
        // and the pages the C library kept (on the thread pool: that takes a while, and the
        // next database jobs need not wait for it).
        DatabaseHelper::instance().post([s = std::move(stored)](QSqlDatabase &db) mutable {
            s.reset();
            sql::exec(db, QStringLiteral("PRAGMA shrink_memory"));
            QThreadPool::globalInstance()->start(releaseFreedMemory);
        });
    } catch (const std::exception &) {
        // The pull ends here; what it wrote before the failure stays written.
    }
    mine->unreadable = unreadable;
    co_return unreadable;
}

QCoro::Task<int> GameRepository::syncWithServer(OperatorLook::SyncWait wait)
{
    failSyncForTests();
    auto unreadable = std::make_shared<int>(0);
    std::function<QCoro::Task<>()> pull = [this, unreadable]() -> QCoro::Task<> { *unreadable = co_await syncWithServer(); };
    co_await OperatorLook::waitFor(std::move(wait), std::move(pull));
    const int count = *unreadable;
    co_return count;
}

QCoro::Task<QList<EndedThere>> GameRepository::takeEndedThere(QList<qint64> localIds, bool forStop)
{
    const SessionPass pass = SessionPass::current();
    QList<GameModel> held; // the games the back-end holds
    try {
        for (qint64 id : localIds) {
            const std::optional<GameModel> row = co_await m_dao.getById(id);
            if (row && row->serverId) held << *row;
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[GAME] The games to look for on the server could not be read: ") + errorText(e));
        co_return {};
    }
    if (held.isEmpty()) co_return {};
    std::function<QCoro::Task<QList<EndedThere>>(OperatorLook::Budget)> look = [this, pass, held, forStop](OperatorLook::Budget budget) {
        return lookForEnded(pass, held, forStop, budget);
    };
    const QString what = QStringLiteral("The look on the server before the %1 of game(s) %2")
                             .arg(forStop ? QStringLiteral("STOP") : QStringLiteral("payment"))
                             .arg(idList(held));
    const std::optional<QList<EndedThere>> taken = co_await OperatorLook::run(what, std::move(look));
    co_return taken.value_or(QList<EndedThere>());
}

QCoro::Task<QList<EndedThere>> GameRepository::lookForEnded(SessionPass pass, QList<GameModel> held, bool forStop,
                                                            OperatorLook::Budget budget)
{
    if (!co_await online() || budget.spent()) co_return {};
    const auto turn = co_await m_lost.lane().acquire();
    if (budget.spent()) co_return {};
    const GameRefs refs = co_await settledRefs(pass.club);
    if (budget.spent()) co_return {};
    // Each table's history is read once, all of them side by side.
    QList<qint64> tables;
    for (const GameModel &row : held) {
        const std::optional<qint64> wireTable = refs.wireTable(row.tableId);
        if (wireTable && *wireTable > 0 && !tables.contains(*wireTable)) tables << *wireTable;
    }
    std::vector<QCoro::Task<GameService::ServerGames>> reads;
    for (qint64 table : std::as_const(tables))
        reads.push_back(GameService::instance().fetchTableHistory(pass, table, refs.localizer(), budget.left()));
    QHash<qint64, GameService::ServerGames> histories;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        try {
            histories.insert(tables[i], co_await std::move(reads[size_t(i)]));
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[GAME] Table %1: its games on the server could not be read: %2").arg(tables[i]).arg(errorText(e)));
        }
    }
    QList<EndedThere> out;
    for (const GameModel &row : held) {
        // Let go at its budget, the action went ahead without it: nothing is taken in.
        if (budget.spent()) break;
        const qint64 localId = row.id.value_or(0);
        const auto history = histories.constFind(refs.wireTable(row.tableId).value_or(0));
        if (history == histories.cend()) continue;
        try {
            const bool recordPerPush = co_await replaced_games::makesRecordPerPush(localId);
            const std::optional<GameModel> copy = game_payments::copyIn(*history, row, recordPerPush).copy;
            if (!copy || !copy->endTime || (!forStop && !copy->isPaid())) continue;
            const GameModel there = *copy;
            auto take = [localId, there, forStop](QSqlDatabase &db) {
                return sql::transaction(db, [&] { return ended_elsewhere::takeIn(db, localId, there, forStop); });
            };
            std::optional<EndedThere> taken = co_await onWorker(std::move(take));
            if (!taken) continue;
            logLine(QStringLiteral("[GAME] Game %1 (%2) was ended on another counter (%3, PKR %4): it takes the server's copy")
                        .arg(localId)
                        .arg(taken->tableName, taken->game.status, money::whole(taken->game.totalPrice.value_or(0))));
            out << *taken;
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[GAME] Game %1: its copy on the server could not be read: %2").arg(localId).arg(errorText(e)));
        }
    }
    if (!out.isEmpty()) tellStoreChanged();
    co_return out;
}

QCoro::Task<std::optional<EndedThere>> GameRepository::describeGame(qint64 localId)
{
    return onWorker([localId](QSqlDatabase &db) { return ended_elsewhere::describeIn(db, localId); });
}

QCoro::Task<GameRepository::TableHistory> GameRepository::getTableHistory(qint64 tableId)
{
    const SessionPass pass = SessionPass::current();
    TableHistory history;
    const bool connected = co_await online();
    if (connected) {
        const auto turn = co_await m_lost.lane().acquire();
        try {
            const GameRefs refs = co_await settledRefs(pass.club);
            // A table that has not reached the back-end has no history there.
            const std::optional<qint64> wireTable = refs.wireTable(tableId);
            if (wireTable && *wireTable > 0) {
                GameService::ItemPrep prep = refs.localizer();
                GameService::ServerGames pulled =
                    co_await GameService::instance().fetchTableHistory(pass, *wireTable, std::move(prep));
                history.unreadable = pulled.unreadable;
                GameSentMatch sentMatch = sentMatchWith(refs);
                const ServerMergeResult merged = co_await game_merge::mergeFromServer(
                    pass.club, std::move(pulled.games), false, std::move(sentMatch));
                m_lost.logSentAsOwn(merged.ambiguous);
                if (wroteAny(merged)) tellStoreChanged();
            }
        } catch (const std::exception &) {
            // The local games are shown all the same.
        }
    }
    history.games = co_await m_dao.getByTableId(tableId, pass.club);
    co_return history;
}

} // namespace dk
