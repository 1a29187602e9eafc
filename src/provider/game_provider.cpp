/*
 * Holds what the counter screens show about games: all local games, the unpaid ones with their
 * session games, one table's history, paid-elsewhere notes, shortcut triggers and live table
 * sessions. Methods call GameRepository, then either patch the lists in place or reread them
 * through readStored, and notify. While a pull of its own runs (m_ownPulls above zero), a store
 * change only sets m_storeChanged; the readStored that follows the pull reads it. Most coroutines
 * check a QPointer or guarded(this, …) after each await, because the holder can go away while
 * suspended. Stopped or paid bills are pushed in the background through detach.
 */
#include "provider/game_provider.h"

#include "core/network/api_client.h"
#include "core/utils/background.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "core/utils/operator_notices.h"
#include "core/utils/time_utils.h"
#include "database/repositories/game_repository.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace dk {

namespace {

// The names the console gives the background work of the holder.
const QString kPushOfBill = QStringLiteral("[GAME] Push of a stopped or paid bill");
// The console name for a background loadGames started by payBill.
const QString kLoadOfGames = QStringLiteral("[GAME] Loading the games");

// The last ticket issued in this process (tickets of all holders share one sequence).
qint64 &lastTicketIssued()
{
    // One counter for the whole process, starting at 0 on each run. mergeGames raises it once per
    // holder to the highest ticket already stored.
    static qint64 last = 0;
    return last;
}

} // namespace

GameProvider::GameProvider(QObject *parent)
    : QObject(parent), m_sessions([this] { notify(); }), m_repository(GameRepository::instance())
{
    connect(&m_repository, &GameRepository::storeChanged, this, &GameProvider::storeChanged);
}

GameProvider::~GameProvider() = default;

void GameProvider::storeChanged()
{
    // The flag is set even while a pull runs, so the readStored after that pull still knows to
    // read.
    m_storeChanged = true;
    if (m_ownPulls > 0) return; // read once that has ended
    m_reload.request();
}

void GameProvider::reloadAfterStoreChange()
{
    // Both conditions are checked again: a pull may have started, or readStored may already have
    // read the change, since the request was made.
    if (m_storeChanged && m_ownPulls == 0) detach(reloadStored(), QStringLiteral("[GAME] Reading the games again"));
}

QCoro::Task<> GameProvider::readStored()
{
    // The flag is cleared before the reads, so a change arriving during them sets it again and is
    // not lost.
    m_storeChanged = false;
    QList<GameModel> all = co_await guarded(this, m_repository.getLocalGames());
    QList<GameModel> unpaid = co_await guarded(this, m_repository.getUnpaidGames());
    std::optional<QList<GameModel>> history;
    // The table is copied before the awaits, and the history is stored with the table it was read
    // for. A loadTableHistory for another table meanwhile cannot mislabel it.
    const std::optional<qint64> historyTable = m_historyTable;
    if (historyTable) history = co_await guarded(this, m_repository.getLocalTableGames(*historyTable));
    // Every read finishes before any list is replaced, so the lists are swapped together instead
    // of one per await.
    co_await guarded(this, takeUnpaid(std::move(unpaid)));
    takeStored(std::move(all));
    if (history) {
        m_tableHistory = std::move(*history);
        m_historyListed = historyTable;
    }
    co_await refreshPendingCount();
}

QCoro::Task<> GameProvider::takeUnpaid(QList<GameModel> unpaid)
{
    QList<qint64> ended;
    for (const GameModel &g : unpaid) {
        // Session games are fetched only for unpaid games that have a local id and are no longer
        // running.
        if (g.id && !g.isRunning()) ended << *g.id;
    }
    QHash<qint64, QList<QVariantMap>> sessions = co_await guarded(this, m_repository.getSessionGames(std::move(ended)));
    // Both are assigned after the await, so the unpaid list and its session games always come from
    // the same read.
    m_unpaidGames = std::move(unpaid);
    m_sessionGames = std::move(sessions);
}

QCoro::Task<> GameProvider::reloadStored()
{
    try {
        co_await guarded(this, readStored());
    } catch (const std::exception &e) {
        // A failed read keeps its text as the error; the lists keep what they had, and the holder
        // notifies either way.
        setError(e);
    }
    notify();
}

// --- state ---

bool GameProvider::hasActiveGames() const
{
    return std::any_of(m_games.begin(), m_games.end(), [](const GameModel &g) { return g.isRunning(); });
}

bool GameProvider::isTableActive(qint64 tableId) const
{
    return std::any_of(m_games.begin(), m_games.end(),
                       [tableId](const GameModel &g) { return g.tableId == tableId && g.isRunning(); });
}

double GameProvider::todaySales() const
{
    const QDate today = Clock::now().date();
    double sum = 0;
    for (const GameModel &g : m_games) {
        // Running games have no end time and are skipped, as are games without a price.
        if (!g.endTime || g.endTime->isEmpty() || !g.totalPrice) continue;
        const auto end = parseStoredTime(*g.endTime);
        // Only ends falling on Clock's current date count. A game ended at 23:50 yesterday adds
        // nothing, and an end time that cannot be parsed is skipped.
        if (end && end->date() == today) sum += *g.totalPrice;
    }
    return sum;
}

void GameProvider::setLoading(bool value)
{
    m_isLoading = value;
    notify();
}

// Does not notify; each caller notifies once it has finished its own changes.
void GameProvider::setError(const std::exception &e) { m_error = errorText(e); }

QCoro::Task<> GameProvider::refreshPendingCount()
{
    // (Its callers go on when the holder went: they look for themselves.)
    QPointer<GameProvider> self(this);
    const int count = co_await m_repository.getPendingSyncCount();
    // The count is awaited first and written only if the holder still exists.
    if (self) m_pendingSyncCount = count;
}

void GameProvider::takeStored(QList<GameModel> games)
{
    m_games = std::move(games);
    // m_reads counts how many times the stored list has been taken.
    ++m_reads;
}

void GameProvider::removeLocally(qint64 localId)
{
    // Games without a local id never match.
    auto same = [localId](const GameModel &g) { return g.id == localId; };
    // The game leaves all three lists; m_sessionGames keeps its entry.
    m_games.removeIf(same);
    m_tableHistory.removeIf(same);
    m_unpaidGames.removeIf(same);
}

// --- games ---

QCoro::Task<std::optional<GameModel>> GameProvider::createGame(GameModel game)
{
    QPointer<GameProvider> self(this);
    m_error.reset();
    try {
        const GameModel stored = co_await m_repository.createGame(game);
        // With the holder gone, the stored game is still answered and no list is touched.
        if (!self) co_return stored;
        // Put at the front of both lists, so the new game shows at once without a reread.
        m_games.prepend(stored);
        m_unpaidGames.prepend(stored);
        co_await refreshPendingCount();
        // refreshPendingCount goes on even if the holder went, so self is checked again before
        // notifying.
        if (self) notify();
        co_return stored;
    } catch (const std::exception &e) {
        if (self) {
            setError(e);
            notify();
        }
    }
    // Reached only after a failure, whose text is kept as the error.
    co_return std::nullopt;
}

QCoro::Task<bool> GameProvider::endGame(QString endTime, qint64 gameId, QString memberIdsJson, QString productsJson,
                                        double totalPrice, QList<QVariantMap> sessionGames)
{
    QPointer<GameProvider> self(this);
    m_error.reset();
    try {
        const bool ended =
            co_await m_repository.endGame(gameId, endTime, memberIdsJson, productsJson, totalPrice, sessionGames);
        if (!self) co_return ended;
        if (ended) {
            // The ended game's session games are kept under its id, so the unpaid list can show
            // them.
            m_sessionGames.insert(gameId, sessionGames);
            GameModel::Changes end;
            end.memberIdsRaw = memberIdsJson;
            end.productsRaw = productsJson;
            end.endTime = endTime;
            end.totalPrice = totalPrice;
            // isSynced 0 marks the ended game as pending for the next push.
            end.isSynced = 0;
            for (GameModel &g : m_tableHistory) {
                if (g.id == gameId) g = g.copyWith(end); // its status as it was
            }
            // Only m_games takes the unpaid status; the history copies were changed just above,
            // without it.
            end.status = GameStatus::unpaid;
            for (GameModel &g : m_games) {
                if (g.id == gameId) g = g.copyWith(end);
            }
            // The bill goes to the back-end now, not at the next Sync: another counter's look
            // before its STOP or payment finds it.
            detach(pushStored({gameId}), kPushOfBill);
        } else {
            // The repository answered false: the stored game was not ended, and neither list is
            // changed.
            logLine(QStringLiteral("[GAME] Game %1 was not ended: it has already ended or been paid").arg(gameId));
        }
        co_await refreshPendingCount();
        if (self) notify();
        co_return ended;
    } catch (const std::exception &e) {
        if (self) {
            setError(e);
            notify();
        }
    }
    co_return false;
}

QCoro::Task<int> GameProvider::loadGames()
{
    // The busy flag covers only the local read. It is cleared before the pull, so the stored games
    // show while the back-end is asked.
    m_isLoading = true;
    m_error.reset();
    notify();
    int unreadable = 0;
    try {
        QList<GameModel> local = co_await guarded(this, m_repository.getLocalGames());
        takeStored(std::move(local));
        co_await guarded(this, refreshPendingCount());
        m_isLoading = false;
        notify();

        // pullGames rereads the store after the pull, so m_games holds the back-end's games too.
        unreadable = co_await guarded(this, pullGames());
        notify();
    } catch (const std::exception &e) {
        setError(e);
        // A failure at any step still clears the busy flag.
        m_isLoading = false;
        notify();
    }
    co_return unreadable;
}

QCoro::Task<int> GameProvider::pullGames(std::optional<OperatorLook::SyncWait> wait)
{
    // pulling is emitted before the repository is asked.
    emit pulling();
    int unreadable = 0;
    {
        // The braces end own before readStored, so the reread runs after the pull's count has been
        // released.
        const ScopedCount own(this, m_ownPulls);
        // With a wait, the pull shares the press's time budget; without one, the repository's
        // default applies.
        if (wait) unreadable = co_await guarded(this, m_repository.syncWithServer(*wait));
        else unreadable = co_await guarded(this, m_repository.syncWithServer());
    }
    co_await guarded(this, readStored());
    co_return unreadable;
}

QCoro::Task<> GameProvider::pushStored(QList<qint64> gameIds)
{
    // An empty list pushes nothing and posts no notice.
    if (gameIds.isEmpty()) co_return;
    const int pushed = co_await guarded(this, m_repository.pushGames(std::move(gameIds)));
    // Paid-elsewhere reports are taken after every push, even one that sent nothing.
    const QStringList told = takePaidElsewhere();
    // The pending count is reread only when something went. If that reread fails, the error is
    // kept and the notices are still posted.
    if (pushed > 0) {
        try {
            co_await guarded(this, refreshPendingCount());
        } catch (const std::exception &e) {
            setError(e);
        }
        notify();
    }
    OperatorNotices::instance().add(OperatorNotices::Kind::PaidTwice, told, this);
}

QStringList GameProvider::takePaidElsewhere()
{
    QStringList texts;
    for (const PaidElsewhere &paid : m_repository.takePaidElsewhere()) {
        texts << paidElsewhereText(paid);
        // Each text is also kept for its game, replacing any older text for the same game.
        keepPaidThere(paid.gameId, texts.last());
    }
    return texts;
}

void GameProvider::keepPaidThere(qint64 gameId, const QString &text)
{
    // At most one note per game; the newest goes to the end.
    m_paidThere.removeIf([gameId](const PaidThere &p) { return p.gameId == gameId; });
    m_paidThere.append({gameId, text});
    notify();
}

void GameProvider::closePaidThere(qint64 gameId)
{
    // Notifies only when a note was actually removed.
    if (m_paidThere.removeIf([gameId](const PaidThere &p) { return p.gameId == gameId; }) > 0) notify();
}

QCoro::Task<> GameProvider::loadUnpaidGames()
{
    // (Its callers go on when the holder went: a payment's answers the debtor it stored.)
    QPointer<GameProvider> self(this);
    try {
        QList<GameModel> unpaid = co_await m_repository.getUnpaidGames();
        if (!self) co_return;
        co_await guarded(this, takeUnpaid(std::move(unpaid)));
    } catch (const OwnerGone &) {
        co_return;
    } catch (const std::exception &e) {
        if (!self) co_return;
        setError(e);
    }
    notify();
}

QCoro::Task<int> GameProvider::loadTableHistory(qint64 tableId)
{
    setLoading(true);
    m_error.reset();
    int unreadable = 0;
    // The table is recorded before the reads, so a readStored running meanwhile also rereads this
    // table's history.
    m_historyTable = tableId;
    try {
        // The stored games show at once; the back-end's follow once it has answered.
        QList<GameModel> stored = co_await guarded(this, m_repository.getLocalTableGames(tableId));
        m_tableHistory = std::move(stored);
        m_historyListed = tableId;
        notify();
        GameRepository::TableHistory history;
        {
            const ScopedCount own(this, m_ownPulls);
            // The pull counts as the holder's own, so a store change it causes only sets
            // m_storeChanged.
            history = co_await guarded(this, m_repository.getTableHistory(tableId));
        }
        unreadable = history.unreadable;
        m_tableHistory = std::move(history.games);
        m_historyListed = tableId;
        // The other lists show what the refresh brought in too.
        if (m_storeChanged) co_await guarded(this, readStored());
    } catch (const std::exception &e) {
        // On failure, whatever history was already listed stays, and the busy flag is still
        // cleared below.
        setError(e);
    }
    setLoading(false);
    co_return unreadable;
}

qint64 GameProvider::nextTicketId(qint64 atMs)
{
    // Milliseconds since the epoch, but always above the last ticket: two merges within one
    // millisecond, or after the clock was set back, never share a ticket.
    qint64 &last = lastTicketIssued();
    // With last 1000, atMs 1000 gives 1001, and atMs 5000 gives 5000. After the clock goes back,
    // atMs 900 with last 1001 gives 1002.
    last = std::max(atMs, last + 1);
    return last;
}

QCoro::Task<qint64> GameProvider::mergeGames(QList<qint64> gameIds, std::optional<QDateTime> at)
{
    // The given time is used if there is one, else Clock's current time.
    const qint64 atMs = at ? at->toMSecsSinceEpoch() : Clock::nowMs();
    QPointer<GameProvider> self(this);
    // Read only on the first merge of this holder. The counter it raises is shared by every
    // holder.
    if (!m_ticketFloorRead) {
        // Tickets stored by an earlier run count too (the clock may have gone back since).
        const qint64 stored = co_await m_repository.getMaxTicketId();
        if (!self) co_return 0;
        m_ticketFloorRead = true;
        // The stored maximum only raises the counter, never lowers it.
        lastTicketIssued() = std::max(lastTicketIssued(), stored);
    }
    const qint64 ticketId = nextTicketId(atMs);
    co_await m_repository.assignTicket(gameIds, ticketId);
    // The ticket was stored; with the holder gone, it is still answered.
    if (!self) co_return ticketId;
    // The games are pending now; the count is shown with the unpaid list's notification.
    co_await refreshPendingCount();
    // loadUnpaidGames notifies, showing the new count with the unpaid list.
    if (self) co_await loadUnpaidGames();
    co_return ticketId;
}

QCoro::Task<> GameProvider::finalizePayment(QString paymentMode, qint64 ticketId)
{
    // The ids of the games marked paid are pushed in the background. The unpaid list and the full
    // list are reloaded after that, and loadGames also pulls from the back-end.
    const QList<qint64> paid = co_await guarded(this, m_repository.markTicketPaid(paymentMode, ticketId));
    detach(pushStored(paid), kPushOfBill);
    co_await guarded(this, loadUnpaidGames());
    co_await guarded(this, loadGames());
    notify();
}

QCoro::Task<std::optional<MemberModel>> GameProvider::payBill(QList<qint64> gameIds, qint64 ticketId,
                                                              LocalPaymentMode mode, std::optional<MemberModel> debtor,
                                                              double amount, std::optional<QDateTime> at)
{
    QPointer<GameProvider> self(this);
    BillPayment payment;
    payment.gameIds = std::move(gameIds);
    payment.ticketId = ticketId;
    payment.paymentMode = storedPaymentMode(mode);
    payment.amount = amount;
    if (mode == LocalPaymentMode::khata) {
        // Thrown before anything is stored; the caller meets it at its co_await.
        if (!debtor || !debtor->id) throw BillNotPaid("a khata payment needs a member");
        payment.debtorId = *debtor->id;
        payment.debt = amount;
        // Only a khata payment carries a debt, a debtor and an update time, which is the given
        // time or now.
        payment.updatedAt = formatIsoLocal(at.value_or(Clock::now()));
    }
    const BillPaid paid = co_await m_repository.payBill(payment);
    // The payment is stored; with the holder gone, the debtor is still answered.
    if (!self) co_return paid.debtor;
    // The payment goes to the back-end now, not at the next Sync: another counter's look
    // before its own payment of the bill finds it.
    detach(pushStored(payment.gameIds), kPushOfBill);
    // The unpaid list is reloaded before answering, so the paid bill has left it when the caller
    // goes on.
    co_await loadUnpaidGames();
    if (!self) co_return paid.debtor;
    // The list of all games follows with its pull; the bill does not wait for it.
    detach(loadGames(), kLoadOfGames);
    co_return paid.debtor;
}

QCoro::Task<> GameProvider::assignMemberToGame(qint64 tableId, qint64 memberId)
{
    m_error.reset();
    try {
        const std::optional<GameModel> active = co_await guarded(this, m_repository.getActiveByTableId(tableId));
        // No running game on the table: the error says so and nothing is stored.
        if (!active || !active->id) {
            m_error = kNoActiveGame;
            notify();
            co_return;
        }
        QList<qint64> members = active->memberIdsList();
        members.append(memberId);
        co_await guarded(this, m_repository.updateMemberIds(*active->id, members));
        GameModel::Changes change;
        change.memberIdsRaw = GameModel::memberIdsText(members);
        // Only m_games is patched; the unpaid and history lists keep the old member ids until the
        // next read.
        for (GameModel &g : m_games) {
            if (g.id == active->id) g = g.copyWith(change);
        }
        notify();
    } catch (const std::exception &e) {
        setError(e);
        notify();
    }
}

QCoro::Task<> GameProvider::storeRunningLines(qint64 gameId, QString memberIdsJson, QString productsJson)
{
    try {
        co_await guarded(this, m_repository.updateRunningLines(gameId, std::move(memberIdsJson), std::move(productsJson)));
        co_await guarded(this, refreshPendingCount());
        notify();
    } catch (const std::exception &e) {
        // A failure is only logged; m_error is not set and nothing notifies.
        logLine(QStringLiteral("[GAME] Members and canteen items of game %1 not stored: %2").arg(gameId).arg(errorText(e)));
    }
}

QCoro::Task<bool> GameProvider::deleteGame(GameModel game)
{
    QPointer<GameProvider> self(this);
    m_error.reset(); // before the loading notification, so no old failure shows meanwhile
    setLoading(true);
    bool deleted = false;
    try {
        deleted = co_await m_repository.deleteGame(game);
        if (!self) co_return deleted;
        // Removed from the lists only when the repository answered true and the game has a local
        // id.
        if (deleted && game.id) removeLocally(*game.id);
        if (!deleted) m_error = kDeleteFailed;
    } catch (const std::exception &e) {
        if (!self) co_return false;
        setError(e);
        deleted = false;
    }
    // Notifies once for the outcome, then setLoading notifies again as the busy flag clears.
    notify();
    setLoading(false);
    co_return deleted;
}

QCoro::Task<bool> GameProvider::deleteLocalOnly(GameModel game)
{
    // Without a local id there is no stored row to delete.
    if (!game.id) co_return false;
    QPointer<GameProvider> self(this);
    bool deleted = false;
    try {
        deleted = co_await m_repository.deleteLocalGame(*game.id);
        if (!self) co_return deleted;
        if (deleted) {
            removeLocally(*game.id);
            co_await refreshPendingCount();
        } else {
            m_error = kDeleteFailed;
        }
    } catch (const std::exception &e) {
        if (!self) co_return false;
        setError(e);
        deleted = false;
    }
    if (self) notify();
    co_return deleted;
}

QCoro::Task<> GameProvider::syncPending()
{
    // A second press while one Sync runs does nothing.
    if (m_isSyncing) co_return;
    m_isSyncing = true;
    m_error.reset();
    notify();
    // The failure count is noted before the Sync, so any change afterwards shows a request went
    // unanswered or found no connection during it.
    const quint64 failuresBefore = ApiClient::lineFailures();
    const OperatorLook::SyncWait wait; // from the press
    QStringList paidThere; // told once the Sync has ended
    std::optional<QString> unsent;
    try {
        int count = 0;
        {
            const ScopedCount own(this, m_ownPulls);
            // count is how many items the Sync sent.
            count = co_await guarded(this, m_repository.syncPending(wait));
        }
        // Taken right after the pushes, and posted only once the Sync has ended.
        paidThere = takePaidElsewhere();
        // Then the back-end's games come in (what another counter ended or paid leaves every
        // screen), and a game that took the back-end's copy leaves the unpaid list; not once
        // the operator has been let go (the server did not answer).
        if (wait.spent()) co_await guarded(this, readStored());
        else co_await guarded(this, pullGames(wait));
        // kNothingSynced is set even when the pull brought games in.
        if (count == 0) m_error = kNothingSynced;
        // What could not go for want of an answer or a connection is told on the screen.
        if (m_pendingSyncCount > 0 && (wait.spent() || ApiClient::lineFailures() != failuresBefore))
            unsent = unsentText(m_pendingSyncCount, wait.spent() ? ApiClient::kTimedOut : ApiClient::lastLineFailure());
    } catch (const std::exception &e) {
        setError(e);
    }
    m_isSyncing = false;
    notify();
    // Notices are posted after the holder has notified that syncing stopped.
    OperatorNotices &notices = OperatorNotices::instance();
    notices.add(OperatorNotices::Kind::PaidTwice, paidThere, this);
    if (unsent) notices.add(OperatorNotices::Kind::Unsent, *unsent, this);
}

QString GameProvider::unsentText(int games, const QString &failure)
{
    // Any failure text other than kTimedOut reads as no connection.
    const QString why = failure == ApiClient::kTimedOut ? QStringLiteral("the server did not answer")
                                                        : QStringLiteral("no connection to the server");
    return QStringLiteral("%1 %2 not sent: %3.")
        .arg(games)
        .arg(games == 1 ? QStringLiteral("game") : QStringLiteral("games"), why);
}

QString GameProvider::paidElsewhereText(const PaidElsewhere &paid)
{
    const QString what = paid.modeHere == PaymentModeText::khata
                             ? QStringLiteral("the khata bill on %1 is undone here.")
                                   .arg(paid.debtorName.isEmpty() ? QStringLiteral("its member") : paid.debtorName)
                             : QStringLiteral("give back the cash taken here or correct it.");
    // Without a mode reported for the other counter, the parenthesis is left out.
    const QString there = paid.modeThere.isEmpty() ? QString() : QStringLiteral(" (%1 there)").arg(paid.modeThere);
    return QStringLiteral("%1: PKR %2 was also paid on another counter%3; %4")
        .arg(paid.tableName, money::whole(paid.amount), there, what);
}

QCoro::Task<std::optional<EndedThere>> GameProvider::endedElsewhere(QList<qint64> gameIds, bool forStop)
{
    QPointer<GameProvider> self(this);
    // Not guarded, so the report is answered even if the holder went meanwhile.
    const QList<EndedThere> ended = co_await m_repository.takeEndedThere(std::move(gameIds), forStop);
    if (ended.isEmpty()) co_return std::nullopt;
    const EndedThere first = ended.first();
    // Only the first ended game is answered. Outside a stop, its note is also kept under its local
    // id, or 0 if it has none.
    if (self && !forStop) keepPaidThere(first.game.id.value_or(0), notPaidHereText(first));
    co_return first;
}

QCoro::Task<std::optional<QString>> GameProvider::paidMeanwhile(QList<qint64> gameIds, std::optional<qint64> ticketId)
{
    // Stops at the first game paid on another counter. If a game cannot be described, the answer
    // is nothing, since the state is not known.
    for (qint64 id : gameIds) {
        std::optional<EndedThere> ended;
        try {
            ended = co_await guarded(this, m_repository.describeGame(id));
        } catch (const std::exception &) {
            co_return std::nullopt;
        }
        // A game paid on the very ticket being paid now does not count as paid elsewhere.
        if (ended && ended->game.isPaid() && !ended->paidHere
            && !(ticketId && ended->game.ticketId == ticketId)) {
            keepPaidThere(id, notPaidHereText(*ended));
            co_return endedElsewhereText(*ended);
        }
    }
    co_return std::nullopt;
}

QList<qint64> GameProvider::runningTakenUp() const
{
    QList<qint64> out;
    for (const GameModel &g : m_games) {
        // Only running games with both a local and a server id can be looked up on the back-end.
        if (!g.isRunning() || !g.id || !g.serverId) continue;
        const std::optional<TableSession> session = m_sessions.session(g.tableId);
        // The game counts as taken up when this counter holds no session for its table, or the
        // session started on another counter.
        if (!session || session->startedElsewhere) out << *g.id;
    }
    return out;
}

QCoro::Task<bool> GameProvider::stillRunningAfterLook()
{
    QPointer<GameProvider> self(this);
    const QList<qint64> ids = runningTakenUp();
    // Nothing to look up: the answer comes from the local list alone.
    if (ids.isEmpty()) co_return hasActiveGames();
    const QList<EndedThere> ended = co_await m_repository.takeEndedThere(ids, true);
    if (!self) co_return true; // not known: the guard refuses
    // The stored games are reread only when at least one game ended elsewhere.
    if (!ended.isEmpty()) co_await reloadStored();
    // A holder gone during the reread also answers true.
    co_return !self || hasActiveGames();
}

QString GameProvider::endedElsewhereText(const EndedThere &ended)
{
    const GameModel &g = ended.game;
    QStringList how;
    if (g.isPaid()) {
        // The payment mode is shown, or the paid status text when no mode is stored.
        how << g.paymentMode.value_or(GameStatus::paid);
        if (g.paymentMode == PaymentModeText::khata && !ended.memberName.isEmpty()) how << ended.memberName;
    } else {
        how << GameStatus::unpaid;
    }
    // A game without a price shows 0.
    how << QStringLiteral("PKR ") + money::whole(g.totalPrice.value_or(0));
    return QStringLiteral("%1 was stopped and billed on another counter: %2").arg(ended.tableName, how.join(QStringLiteral(", ")));
}

QString GameProvider::notPaidHereText(const EndedThere &ended)
{
    return endedElsewhereText(ended) + QStringLiteral(". Not paid here: give back any cash taken for this bill.");
}

void GameProvider::clearError()
{
    m_error.reset();
    notify();
}

// --- requests for a table card ---

void GameProvider::triggerStartFromShortcut(qint64 tableId)
{
    // A table card watching the holder picks up the request; clearStartTrigger takes it back.
    m_startTrigger = tableId;
    notify();
}

void GameProvider::clearStartTrigger()
{
    m_startTrigger.reset();
    notify();
}

void GameProvider::triggerStopFromShortcut(qint64 tableId)
{
    m_stopTrigger = tableId;
    notify();
}

void GameProvider::clearStopTrigger()
{
    m_stopTrigger.reset();
    notify();
}

void GameProvider::triggerAssignMember(qint64 tableId, qint64 memberId)
{
    m_assignMemberTable = tableId;
    m_assignMemberId = memberId;
    notify();
}

void GameProvider::clearAssignMemberTrigger()
{
    m_assignMemberTable.reset();
    // Unlike the other clears, this one does not notify.
    m_assignMemberId.reset();
}

void GameProvider::setSelectedTable(qint64 tableId)
{
    m_selectedTable = tableId;
    notify();
}

void GameProvider::clearSelectedTable()
{
    m_selectedTable.reset();
    notify();
}

// --- live table sessions ---

void GameProvider::startSession(qint64 tableId, const QString &gameType, double price, const QString &mode)
{
    // Session calls go to m_sessions, whose callback notifies through this holder.
    m_sessions.startSession(tableId, gameType, price, mode);
}

void GameProvider::addGame(qint64 tableId, const QString &gameType, double price, const QString &mode)
{
    m_sessions.addGame(tableId, gameType, price, mode);
}

void GameProvider::startSession(qint64 tableId, const SessionGame &game) { m_sessions.startSession(tableId, game); }

void GameProvider::addGame(qint64 tableId, const SessionGame &game) { m_sessions.addGame(tableId, game); }

void GameProvider::finalizeSession(qint64 tableId) { m_sessions.finalizeSession(tableId); }

QCoro::Task<> GameProvider::clearSession(qint64 tableId) { return m_sessions.clearSession(tableId); }

QCoro::Task<> GameProvider::saveSession(qint64 tableId) { return m_sessions.saveSession(tableId); }

QCoro::Task<> GameProvider::loadSession(qint64 tableId) { return m_sessions.loadSession(tableId); }

QString GameProvider::formatTime(const QDateTime &t) { return formatGameTime(t); }

void GameProvider::log(const QString &title, const OrderedMap &values) { logBlock(title, values); }

} // namespace dk
