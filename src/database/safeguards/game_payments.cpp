/*
 * Keeps a record of each payment taken at this counter and decides, before a game is pushed,
 * whether another counter has already been paid for it. Paying a bill is one transaction on the
 * database worker: it checks that every game is still unpaid on the bill's ticket, adds a khata
 * debt, stores each game's share in payments_here, then marks the games paid and unsynced. Before
 * a push, readFirst reads the table's server history once per table and finds the game's copy with
 * copyIn. When another counter's paid copy stands, takePaidElsewhere writes that copy over the
 * row, undoes a khata debt taken here and drops the record. A record is marked sent before its
 * first push, deleted after a paid push, and removed with its game by a trigger.
 */
#include "database/safeguards/game_payments.h"

#include "core/constants/record_texts.h"
#include "core/models/table_model.h"
#include "core/network/api_exception.h"
#include "core/utils/error_text.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "core/utils/time_utils.h"
#include "database/dao/game_dao.h"
#include "database/safeguards/member_balance.h"
#include "database/database_helper.h"
#include "database/repositories/game_refs.h"
#include "database/safeguards/game_copies.h"
#include "database/safeguards/replaced_games.h"
#include "database/sql.h"

#include <QStringList>
#include <algorithm>

namespace dk {

namespace game_payments {

namespace {

// Builds the marks of an IN list, e.g. n = 3 gives "?,?,?"; both callers keep n above zero.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Runs inside the transaction that pay opens; every failed check throws BillNotPaid before the
// games are marked paid.
BillPaid payInTransaction(QSqlDatabase &db, const BillPayment &p)
{
    if (p.gameIds.isEmpty()) throw BillNotPaid("the bill has no games");
    QVariantList ids;
    for (qint64 id : p.gameIds) ids << id;
    const QString in = QStringLiteral("id IN (") + placeholders(ids.size()) + QLatin1Char(')');

    // Every game of the bill is still there, unpaid, on the bill's ticket.
    QVariantList check = ids;
    // Status and ticket are bound after the ids, in the order of the placeholders.
    check << GameStatus::unpaid << p.ticketId;
    QSqlQuery count = sql::exec(
        db, QStringLiteral("SELECT COUNT(*) FROM games WHERE ") + in + QStringLiteral(" AND status = ? AND ticket_id = ?"),
        check);
    // The count matches only if every id is an existing game, unpaid, on this ticket; a duplicate
    // id in gameIds also fails, since IN counts each row once.
    const qint64 unpaid = count.next() ? count.value(0).toLongLong() : 0;
    if (unpaid != ids.size()) throw BillNotPaid("the bill has changed since it was shown (a game is gone, paid or re-ticketed)");

    BillPaid result;
    // A khata payment becomes the member's debt, added in the same transaction as the games it
    // pays.
    if (p.paymentMode == PaymentModeText::khata) {
        if (!p.debtorId) throw BillNotPaid("a khata payment needs a member");
        result.debtor = member_balance::addDebtIn(db, *p.debtorId, p.debt, p.updatedAt);
        if (!result.debtor) throw BillNotPaid("the member's debt could not be stored");
    }
    // Must come before the UPDATE below: keepTakenHere selects only games still unpaid on the
    // ticket, so afterwards it would find none.
    keepTakenHere(db, p.gameIds, p);

    QVariantList mark{GameStatus::paid, p.paymentMode};
    mark << ids << GameStatus::unpaid << p.ticketId;
    const QSqlQuery paid = sql::exec(
        db,
        QStringLiteral("UPDATE games SET status = ?, payment_mode = ?, is_synced = 0 WHERE ") + in +
            QStringLiteral(" AND status = ? AND ticket_id = ?"),
        mark);
    // A second check on the rows actually changed, in case a row moved between the count and this
    // update.
    if (paid.numRowsAffected() != ids.size()) throw BillNotPaid("the bill has changed since it was shown");
    return result;
}

// Returns nullopt, writing nothing, when the local row no longer holds what was pushed, i.e. it
// was changed here after the push.
std::optional<PaidElsewhere> takePaidElsewhereIn(QSqlDatabase &db, qint64 localId, const GameModel &pushed,
                                                 const GameModel &serverCopy)
{
    const auto kept = sql::select(db, QStringLiteral("SELECT * FROM payments_here WHERE game_id = ?"), {localId});
    QVariantList values{localId};
    // holdsAsPushed appends its bound values after localId and returns the matching condition.
    const QString same = game_rows::holdsAsPushed(pushed, values);
    const auto held = sql::select(db, QStringLiteral("SELECT id FROM games WHERE id = ? AND ") + same, values);
    if (held.isEmpty()) return std::nullopt;
    // With no payments_here row the game carried a change, not a payment: amount stays 0, mode
    // empty, ticket 0.
    const QVariantMap payment = kept.isEmpty() ? QVariantMap() : kept.first();

    PaidElsewhere paid;
    paid.gameId = localId;
    paid.amount = payment.value(QStringLiteral("amount")).toDouble();
    paid.modeHere = payment.value(QStringLiteral("payment_mode")).toString();
    paid.ticketHere = payment.value(QStringLiteral("ticket_id")).toLongLong();
    paid.modeThere = serverCopy.paymentMode.value_or(QString());
    paid.ticketThere = serverCopy.ticketId.value_or(0);
    const auto table = sql::select(db, QStringLiteral("SELECT table_name FROM tables WHERE id = ?"), {pushed.tableId});
    paid.tableName = table.isEmpty() ? TableModel::unknownName(pushed.tableId)
                                     : table.first().value(QStringLiteral("table_name")).toString();

    // The khata bill taken here is undone: the other counter's payment stands.
    const QVariant debtor = payment.value(QStringLiteral("debtor_id"));
    if (paid.modeHere == PaymentModeText::khata && !debtor.isNull()) {
        // A negative amount takes back the debt this counter added for the bill, dated now.
        const std::optional<MemberModel> member = member_balance::addDebtIn(db, debtor.toLongLong(), -paid.amount, isoNow());
        if (member) paid.debtorName = member->name;
    }
    // The server's copy replaces the row as synced, then the local record goes; twins are dropped
    // only when the copy has a server id.
    game_rows::writeSynced(db, localId, serverCopy);
    sql::exec(db, QStringLiteral("DELETE FROM payments_here WHERE game_id = ?"), {localId});
    if (serverCopy.serverId) game_copies::dropTwinsOf(db, localId, *serverCopy.serverId);
    return paid;
}

} // namespace

// One row per game (game_id is the key); sent_at stays null until markSent.
QString table()
{
    return QStringLiteral("CREATE TABLE payments_here (game_id INTEGER PRIMARY KEY, ticket_id INTEGER, "
                          "payment_mode TEXT NOT NULL, amount REAL NOT NULL, debtor_id INTEGER, sent_at TEXT)");
}

QStringList triggers()
{
    // Deleting a game removes its payment record, so no record outlives its game.
    return {QStringLiteral("CREATE TRIGGER games_payment_here_gone AFTER DELETE ON games "
                           "BEGIN DELETE FROM payments_here WHERE game_id = OLD.id; END")};
}

// Example: totals 100 and 50 with 120 taken give 120*100/150 = 80 and, for the last, 120-80 = 40;
// with no amount each share is its own total; a bill of 0 with 90 taken over three games gives 30
// each. INSERT OR REPLACE overwrites an earlier record for the same game.
void keepTakenHere(QSqlDatabase &db, const QList<qint64> &gameIds, const BillPayment &p)
{
    if (gameIds.isEmpty()) return;
    QVariantList values;
    for (qint64 id : gameIds) values << id;
    values << GameStatus::unpaid << p.ticketId;
    // ORDER BY id makes the highest id the last row, which takes the rounding remainder.
    const auto rows = sql::select(db,
                                  QStringLiteral("SELECT id, COALESCE(total_price, 0) AS total FROM games WHERE id IN (") +
                                      placeholders(gameIds.size()) +
                                      QStringLiteral(") AND status = ? AND ticket_id = ? ORDER BY id"),
                                  values);
    double bill = 0;
    for (const QVariantMap &r : rows) bill += r.value(QStringLiteral("total")).toDouble();
    // Each game's share of the amount taken by its total (equal shares for a bill of 0); the
    // last takes what is left, so that the shares add up to the amount.
    double left = p.amount.value_or(bill);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double total = rows[i].value(QStringLiteral("total")).toDouble();
        double share = total;
        if (p.amount) {
            if (i == rows.size() - 1) share = left;
            else share = bill > 0 ? *p.amount * total / bill : *p.amount / double(rows.size());
        }
        left -= share;
        sql::exec(db,
                  QStringLiteral("INSERT OR REPLACE INTO payments_here (game_id, ticket_id, payment_mode, amount, debtor_id) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {rows[i].value(QStringLiteral("id")), p.ticketId, p.paymentMode, share,
                   p.debtorId ? QVariant(*p.debtorId) : QVariant(QMetaType::fromType<qint64>())});
    }
}

void afterPush(QSqlDatabase &db, qint64 localId, const GameModel &pushed)
{
    // Only a paid push clears the record; a game pushed unpaid keeps what was taken here.
    if (pushed.isPaid()) sql::exec(db, QStringLiteral("DELETE FROM payments_here WHERE game_id = ?"), {localId});
}

QCoro::Task<BillPaid> pay(BillPayment payment)
{
    // The payment is captured by value, so the job owns its copy while it waits on the worker.
    auto job = [payment](QSqlDatabase &db) { return sql::transaction(db, [&] { return payInTransaction(db, payment); }); };
    co_return co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<QHash<qint64, PaymentHere>> paymentsHere()
{
    return onWorker([](QSqlDatabase &db) {
        QHash<qint64, PaymentHere> payments;
        for (const QVariantMap &r : sql::select(db, QStringLiteral("SELECT * FROM payments_here"))) {
            PaymentHere p;
            p.ticketId = r.value(QStringLiteral("ticket_id")).toLongLong();
            p.mode = r.value(QStringLiteral("payment_mode")).toString();
            p.amount = r.value(QStringLiteral("amount")).toDouble();
            const QVariant debtor = r.value(QStringLiteral("debtor_id"));
            if (!debtor.isNull()) p.debtorId = debtor.toLongLong();
            // sent turns true once markSent has stamped sent_at.
            p.sent = !r.value(QStringLiteral("sent_at")).isNull();
            payments.insert(r.value(QStringLiteral("game_id")).toLongLong(), p);
        }
        return payments;
    });
}

QCoro::Task<> markSent(qint64 localId)
{
    return onWorker([localId](QSqlDatabase &db) {
        // The IS NULL condition keeps the first stamp: calling again changes nothing.
        sql::exec(db, QStringLiteral("UPDATE payments_here SET sent_at = ? WHERE game_id = ? AND sent_at IS NULL"),
                  {isoNow(), localId});
    });
}

QCoro::Task<std::optional<PaidElsewhere>> takePaidElsewhere(qint64 localId, GameModel pushed, GameModel serverCopy)
{
    return onWorker([=](QSqlDatabase &db) {
        return sql::transaction(db, [&] { return takePaidElsewhereIn(db, localId, pushed, serverCopy); });
    });
}

} // namespace game_payments

// Requires game.serverId. First looks for the record with the game's server id; when it is
// missing, or is its own unpaid record while every push makes a new record, it looks for a game
// with the same start time, preferring a paid one. It keeps its own unpaid record when no paid
// match exists. With nothing found, unreadable is true if any unreadable item lacks a server id or
// carries this one.
game_payments::CopyThere game_payments::copyIn(const GameService::ServerGames &history, const GameModel &game,
                                               bool recordPerPush)
{
    const qint64 serverId = *game.serverId;
    auto copy = std::find_if(history.games.cbegin(), history.games.cend(),
                             [serverId](const GameModel &g) { return g.serverId == serverId; });
    // (Its own record may still be there, unpaid, until its deletion.)
    const bool ownUnpaid = copy != history.games.cend() && !copy->isPaid();
    if (copy == history.games.cend() || (ownUnpaid && recordPerPush)) {
        const auto sameGame = [&game](const GameModel &g) { return g.startTime == game.startTime; };
        const auto paid = std::find_if(history.games.cbegin(), history.games.cend(),
                                       [&](const GameModel &g) { return sameGame(g) && g.isPaid(); });
        if (paid != history.games.cend()) copy = paid;
        else if (!ownUnpaid) copy = std::find_if(history.games.cbegin(), history.games.cend(), sameGame);
    }
    if (copy != history.games.cend()) return {*copy, false};
    return {std::nullopt, std::any_of(history.unreadableItems.cbegin(), history.unreadableItems.cend(),
                                      [serverId](const UnreadableItem &item) { return !item.serverId || *item.serverId == serverId; })};
}

namespace {

// paidHere picks the message: with a payment taken here the operator sees the ticket, mode and
// amount taken at this counter.
void logTakenThere(qint64 localId, const PaidElsewhere &taken, bool paidHere)
{
    if (paidHere) {
        logLine(QStringLiteral("[SYNC] Game %1 (%2): also paid on another counter: the server keeps ticket %3 (%4); "
                               "ticket %5 (%6, %7) taken here is not sent")
                    .arg(localId)
                    .arg(taken.tableName)
                    .arg(taken.ticketThere)
                    .arg(taken.modeThere)
                    .arg(taken.ticketHere)
                    .arg(taken.modeHere, money::whole(taken.amount)));
    } else {
        // Nothing was taken here: the operator has nothing to give back.
        logLine(QStringLiteral("[SYNC] Game %1 (%2): paid on another counter: the server keeps ticket %3 (%4); "
                               "the change made here is not sent")
                    .arg(localId)
                    .arg(taken.tableName)
                    .arg(taken.ticketThere)
                    .arg(taken.modeThere));
    }
}

} // namespace

// Logs a failure and returns false instead of throwing, so readFirst can hold the push back.
QCoro::Task<bool> GamePayments::markSent(qint64 localId)
{
    try {
        co_await game_payments::markSent(localId);
        co_return true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SYNC ERROR] Game %1: %2").arg(localId).arg(errorText(e)));
    }
    co_return false;
}

// Waits keeps the push for later, TakenThere means the server's paid copy replaced the row, Goes
// lets the push proceed. read caches histories by table across calls, so each table is fetched
// once.
QCoro::Task<GamePayments::BeforePush> GamePayments::readFirst(SessionPass under, const GameRefs &refs,
                                                               const GameModel &game, const GameModel &wire,
                                                               const PaymentHere *payment, Histories &read)
{
    const qint64 localId = game.id.value_or(0);
    const QString waits = payment ? QStringLiteral("its payment waits") : QStringLiteral("its change waits");
    try {
        if (!read.contains(wire.tableId)) {
            GameService::ItemPrep prep = refs.localizer();
            read.insert(wire.tableId,
                        co_await GameService::instance().fetchTableHistory(std::move(under), wire.tableId, std::move(prep)));
        }
        const bool recordPerPush = co_await replaced_games::makesRecordPerPush(localId);
        const game_payments::CopyThere there = game_payments::copyIn(read.value(wire.tableId), game, recordPerPush);
        // The copy may be among the unreadable items, so deciding now could miss a payment made
        // elsewhere.
        if (there.unreadable) {
            logLine(QStringLiteral("[SYNC ERROR] Game %1: its copy on the server could not be read; %2").arg(localId).arg(waits));
            co_return BeforePush::Waits;
        }
        // This counter's own push of its payment, sent before with its reply lost, left it so.
        const bool ours = payment && payment->sent && there.copy && there.copy->ticketId == payment->ticketId
                          && there.copy->paymentMode == payment->mode;
        if (there.copy && there.copy->isPaid() && !ours) {
            const std::optional<PaidElsewhere> taken = co_await game_payments::takePaidElsewhere(localId, game, *there.copy);
            if (!taken) co_return BeforePush::Waits; // changed here meanwhile: decided at the next push
            logTakenThere(localId, *taken, payment != nullptr);
            // Only a payment taken here is listed in m_paidElsewhere; a plain change is just
            // logged.
            if (payment) m_paidElsewhere.append(*taken);
            co_return BeforePush::TakenThere;
        }
    } catch (const ApiException &e) {
        logLine(QStringLiteral("[SYNC ERROR] Game %1: its copy on the server could not be read (%2); %3")
                    .arg(localId)
                    .arg(e.message, waits));
        co_return BeforePush::Waits;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SYNC ERROR] Game %1: %2").arg(localId).arg(errorText(e)));
        co_return BeforePush::Waits;
    }
    // The record is stamped sent before its first push, so if the reply is lost the next readFirst
    // can recognise the server's paid copy as ours; if the stamp fails, the push waits.
    if (payment && !payment->sent && !co_await markSent(localId)) co_return BeforePush::Waits;
    co_return BeforePush::Goes;
}

} // namespace dk
