#pragma once
// The payment of one bill, written in one transaction: the khata debt on the member's
// balance (for a khata payment) and the paid mark of exactly the bill's games. Either all of
// it is stored or nothing is.
#include "core/models/member_model.h"

#include <QCoroTask>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <stdexcept>

namespace dk {

struct BillPayment
{
    QList<qint64> gameIds;   // the bill's games as they were shown
    qint64 ticketId = 0;     // the ticket they all carry
    QString paymentMode;     // "cash" or "khata"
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

namespace bill_payment {

QCoro::Task<BillPaid> pay(BillPayment payment);

// Keeps the payment of the games (unpaid still, on the payment's ticket) as taken here, each
// with its share of the amount, until the back-end holds it: one step of the transaction
// that marks them paid.
void keepTakenHere(QSqlDatabase &db, const QList<qint64> &gameIds, const BillPayment &payment);

} // namespace bill_payment

} // namespace dk
