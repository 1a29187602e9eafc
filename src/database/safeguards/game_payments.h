#pragma once
// A game's payment from the moment it is taken here until the back-end holds it, and the
// payment another counter took for it meanwhile.
//
// A bill is paid in one transaction: the khata debt on the member's balance (for a khata
// payment) and the paid mark of exactly the bill's games; either all of it is stored or
// nothing is. Each game keeps its share of the amount taken (payments_here) until a push
// carrying it is answered; a push carrying it is marked before it leaves (sent_at), so that
// the back-end holding this counter's ticket and mode afterwards is known as that push's.
//
// Before a game the back-end holds goes out paid or unpaid, its copy there is read (its
// table's history): when it is already paid under another ticket or mode, or this counter
// never sent its own payment, another counter took it. The back-end's payment stands: the
// game takes that copy, a khata share taken here is taken off the member again, and the
// operator is told. When the copy cannot be read the push waits.
#include "core/models/game_model.h"
#include "core/models/member_model.h"
#include "services/game_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>

namespace dk {

class GameRefs;

struct BillPayment
{
    QList<qint64> gameIds;   // the bill's games as they were shown
    qint64 ticketId = 0;     // the ticket they all carry
    QString paymentMode;     // PaymentModeText::cash or ::khata
    // The amount taken (shared out over the games by their totals and kept with them until
    // the back-end holds their payment); none: each game's own total.
    std::optional<double> amount;
    // Khata: the member whose balance takes the amount, and the amount.
    std::optional<qint64> debtorId;
    double debt = 0;
    QString updatedAt;       // the member's update time
};

struct BillPaid
{
    std::optional<MemberModel> debtor; // the member's row after the debt
};

// The bill cannot be paid as shown: a game is gone, paid, or on another ticket; or the debt
// could not be stored. Nothing was changed.
class BillNotPaid : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A payment taken here that the back-end does not hold yet (kept from the payment until a
// push carrying it is answered): its ticket and mode, the game's share of the amount taken,
// the member whose khata took it, and whether a push carrying it has left.
struct PaymentHere
{
    qint64 ticketId = 0;
    QString mode;
    double amount = 0;
    std::optional<qint64> debtorId;
    bool sent = false;
};

// A game this counter took a payment for that the back-end holds paid by another counter:
// the game now holds the back-end's ticket and payment; a khata share taken here was taken
// off the member again.
struct PaidElsewhere
{
    qint64 gameId = 0;
    QString tableName;
    double amount = 0;        // taken here
    QString modeHere;
    qint64 ticketHere = 0;
    QString modeThere;
    qint64 ticketThere = 0;
    QString debtorName;       // the member whose khata bill was undone (khata here), else empty
};

namespace game_payments {

// The schema of payments_here (game_id, ticket_id, payment_mode, amount, debtor_id, sent_at)
// and the trigger that drops a game's payment with the game.
QString table();
QStringList triggers();

QCoro::Task<BillPaid> pay(BillPayment payment);

// --- On the database worker, steps of the transactions that write games ---
// Keeps the payment of the games (unpaid still, on the payment's ticket) as taken here, each
// with its share of the amount, until the back-end holds it: one step of the transaction
// that marks them paid.
void keepTakenHere(QSqlDatabase &db, const QList<qint64> &gameIds, const BillPayment &payment);
// A push of `pushed` was answered: a paid game's payment kept as taken here goes (the
// back-end holds it).
void afterPush(QSqlDatabase &db, qint64 localId, const GameModel &pushed);

// --- Payments taken here that the back-end does not hold yet ---
// By local game id.
QCoro::Task<QHash<qint64, PaymentHere>> paymentsHere();
// A push carrying the payment is about to leave (its own committed write): from now on the
// back-end holding it under this ticket and mode may be this counter's own push.
QCoro::Task<> markSent(qint64 localId);
// The back-end holds the game paid by another counter (`serverCopy`): while the row still
// holds what was to be pushed (`pushed`), it takes the back-end's copy (synced) and the
// payment taken here goes, a khata share with it off the member's balance, in one
// transaction (a game without a payment here: the copy alone, amount 0). Nothing when the
// row changed meanwhile.
QCoro::Task<std::optional<PaidElsewhere>> takePaidElsewhere(qint64 localId, GameModel pushed, GameModel serverCopy);

// The back-end's copy of `game` in its table's history: the record it holds, else (a
// back-end that makes a record for every push holds it under another record once another
// counter pushed it) the table's game of its start, a paid one first; on a back-end known to
// do that (`recordPerPush`) a paid one of its start before its own record unpaid. None found:
// `unreadable` says whether an item that could not be read could be it.
struct CopyThere
{
    std::optional<GameModel> copy;
    bool unreadable = false;
};
CopyThere copyIn(const GameService::ServerGames &history, const GameModel &game, bool recordPerPush);

} // namespace game_payments

// The read before a push of a game the back-end holds, and what it found paid elsewhere.
class GamePayments
{
public:
    // Whether the push of `game` (`wire`, as it goes out) may leave: the back-end's copy is
    // read first (its table's history, once per push run: `read`). Paid there by another
    // counter, the game takes that copy instead: a payment taken here (`payment`) is not
    // sent, and the operator is told; a change of an unpaid game (a merge's ticket, a
    // running game saved) is not sent either, as it would write over that payment. Not
    // readable: the push waits. A payment that goes is marked sent first. On the games' lane,
    // under the session of the push run.
    enum class BeforePush { Goes, Waits, TakenThere };
    using Histories = QHash<qint64, GameService::ServerGames>; // by the table's server id
    QCoro::Task<BeforePush> readFirst(SessionPass under, const GameRefs &refs, const GameModel &game,
                                      const GameModel &wire, const PaymentHere *payment, Histories &read);
    // Marks the payment taken here as sent (before its push leaves); false when that fails.
    static QCoro::Task<bool> markSent(qint64 localId);

    // The games whose payment taken here the pushes found taken on another counter since the
    // last call, oldest first.
    QList<PaidElsewhere> takePaidElsewhere() { return std::exchange(m_paidElsewhere, {}); }

private:
    QList<PaidElsewhere> m_paidElsewhere;
};

} // namespace dk
