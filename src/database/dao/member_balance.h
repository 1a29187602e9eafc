#pragma once
// Balance changes of a member's stored row, each one read-modify-write job on the database
// worker, so that a change is made to the balance as stored, never to an older copy.
#include "core/models/member_model.h"

#include <QCoroTask>
#include <optional>

namespace dk::member_balance {

// Adds `amount` to the stored balance of the member's row (not one marked deleted) and marks
// the row changed (update time `updatedAt`, isSynced 0). The row as it is then, or nothing
// when there is no such row.
QCoro::Task<std::optional<MemberModel>> addDebt(qint64 localId, double amount, QString updatedAt);

// What the back-end answered to a cash payment.
struct PaymentTaken
{
    qint64 localId = 0;
    MemberModel pushed;                // the row as it was when the payment was posted
    double serverBalance = 0;          // the balance the back-end reported
    std::optional<MemberModel> fresh;  // the member read back (none when that failed)
};

// Stores the payment's outcome in the member's row. A row left as it was when the payment
// was posted takes the back-end's copy (or, without one, the reported balance) and stays
// synced; a row changed since (a khata debt at the counter) keeps its change on top of the
// reported balance and stays pending. The row as it is then, or nothing when there is no
// row (or it is marked deleted).
QCoro::Task<std::optional<MemberModel>> applyPayment(PaymentTaken payment);

// Stores an edit of the member's own details (name, number, times, flags) in its row while
// keeping the stored balance and ledger, which may be newer than the edited copy (a khata
// debt or a payment stored since the copy was taken), and the stored server id and pending
// deletion. The row as it is then, or nothing when there is no such row.
QCoro::Task<std::optional<MemberModel>> storeDetails(MemberModel edited);

} // namespace dk::member_balance
