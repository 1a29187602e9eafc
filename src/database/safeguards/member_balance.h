#pragma once
// Balance changes of a member's stored row, each one read-modify-write job on the database
// worker, so that a change is made to the balance as stored, never to an older copy.
#include "core/models/member_model.h"

#include <QCoroTask>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>

namespace dk::member_balance {

// The schema of payment_intents (see PaymentInDoubt) and the triggers that keep server_balance
// (a member row that equals the back-end's copy has the back-end's balance as the figure this
// counter's changes are counted from).
QString intentsTable();
QStringList triggers();

// Two amounts of money equal to the paisa.
inline bool sameAmount(double a, double b) { return std::fabs(a - b) < 0.005; }

// Adds `amount` to the stored balance of the member's row (not one marked deleted) and marks
// the row changed (update time `updatedAt`, isSynced 0). The row as it is then, or nothing
// when there is no such row.
QCoro::Task<std::optional<MemberModel>> addDebt(qint64 localId, double amount, QString updatedAt);
// The same as one step of a transaction already open on the database worker (a bill's debt,
// or its undoing, written with the bill).
std::optional<MemberModel> addDebtIn(QSqlDatabase &db, qint64 localId, double amount, const QString &updatedAt);

// --- This counter's changes of a balance, and their push ---
//
// The row keeps the back-end's balance as it last took it (server_balance; equal to the
// balance while the row is synced): the balance less it is what was changed here and has not
// reached the back-end (khata bills, an edit of the balance). A member's push reads the
// back-end's balance first and sends it plus those changes, so that a payment or a bill
// taken on another computer meanwhile is never written over. What a push sends is stored in
// the row (balance_sent) in its own committed write before it leaves, so that after a lost
// answer, a 5xx or a kill the back-end's copy is looked at first instead of sending the same
// changes again. A row whose changes waited since before this was kept has no such figure:
// its balance is sent as it stands, once.

// A balance push as stored in the row before it left.
struct BalancePush
{
    double before = 0;         // the back-end's balance read just before
    qsizetype ledgerLines = 0; // the number of the back-end's ledger lines then
    double sent = 0;           // the balance sent
    double sentFrom = 0;       // the row's balance when it was sent
    QString sentAt;            // when (local ISO-8601 time)

    // What the back-end's copy read afterwards says of it: taken when a ledger line written
    // since ends at the balance sent (or, for a back-end that writes no lines, the balance is
    // it); not taken when the lines written since end elsewhere, or nothing changed; unclear
    // otherwise. A push that sent the balance it read is not taken while no line was written
    // since (nothing to find out); once one was, it is seen as any push is.
    enum class Seen { Taken, NotTaken, Unclear };
    Seen seenIn(const MemberModel &readBack) const;
    // What another counter changed on the back-end between the read before and this push's
    // write, which the write (an absolute balance) undid there, as the back-end's copy read
    // after the write shows it: the change the lines before this push's own line made (its
    // line: the one khata or adjustment line written since that ends at the balance sent).
    // 0 when no line or more than one could be its own: the ledger cannot tell.
    double writtenOver(const MemberModel &readAfter) const;
};

// The row as stored and the push about to leave: the back-end's balance `readBack` holds,
// plus this counter's changes. Stored in the row before it is answered. Nothing when the row
// is gone or deleted.
struct PushStart
{
    MemberModel row;
    BalancePush push;
};
QCoro::Task<std::optional<PushStart>> startPush(qint64 localId, MemberModel readBack);

// The back-end took the row's push: the row takes `fresh` (the back-end's copy since),
// keeping on top of it the changes made here after the push was sent; synced when there are
// none and its name and number are fresh's. A change of another counter's that the push wrote
// over (`writtenOver`) waits here with them, to go back with the next push. The row as it is
// then.
QCoro::Task<std::optional<MemberModel>> pushTaken(qint64 localId, MemberModel fresh, double writtenOver = 0);
// The back-end does not hold the row's push (refused, or found missing): the changes it
// carried wait here as before.
QCoro::Task<> pushNotTaken(qint64 localId);
// The push stored in the row, if any.
QCoro::Task<std::optional<BalancePush>> pushOf(qint64 localId);
// The club's members (local id, server id) whose push has no known outcome.
QCoro::Task<QList<std::pair<qint64, qint64>>> pushesInDoubt(qint64 club);

// The outcome of a cash payment: the row takes `fresh`, the back-end's copy after it (or the
// row as posted with the balance the back-end reported, when it could not be read), keeping
// on top of it this counter's changes the back-end has not seen (a khata bill put on the
// member while the payment ran); synced when there are none. The row as it is then, or
// nothing when there is no row (or it is marked deleted).
QCoro::Task<std::optional<MemberModel>> takeServerCopy(qint64 localId, MemberModel fresh);

// --- Cash payments whose outcome is not decided ---
//
// A payment's intent is stored before it is posted and kept until its outcome is decided
// (payment_intents): the member, the amount, what the back-end's copy held just before and
// when it was posted. So a payment in flight when the counter is killed, or whose answer was
// lost, is still known after a restart and to new holders, and is found out before anything
// else of the member reaches the back-end.
struct PaymentInDoubt
{
    qint64 intentId = 0;
    qint64 localId = 0;
    qint64 serverId = 0;
    double amount = 0;
    QList<HistoryEntry> ledgerBefore;    // the back-end's ledger just before (else this computer's copy)
    std::optional<double> balanceBefore; // the back-end's balance just before (when read)
    bool readBefore = false;             // both were read from the back-end just before the post
    QString sentAt;                      // when it was posted (ServerClock::stamp)

    // What the member as read back from the back-end says of it, payments compared by their
    // absolute amount: taken only when exactly one payment of the amount was written since
    // the ledger read before it, and not before it was posted; not taken when none was (and,
    // if no line at all was written, the balance stands where it was); unclear where another
    // payment could explain what is seen (a second one of the amount, one written before this
    // one left), where what the back-end held before was not read, or where its ledger no
    // longer starts with the lines read before.
    enum class Seen { Taken, NotTaken, Unclear };
    Seen seenIn(const MemberModel &readBack) const;
};

// Stores the intent of a payment about to be posted, in its own committed write; answers its id.
QCoro::Task<qint64> recordIntent(PaymentInDoubt payment, qint64 club);
// The payment was refused: the back-end never took it.
QCoro::Task<> forgetIntent(qint64 intentId);
// The club's payments whose outcome is not decided, oldest first.
QCoro::Task<QList<PaymentInDoubt>> paymentsInDoubt(qint64 club);
// The payment is decided: the member's row takes `fresh` as takeServerCopy does, and the
// intent goes, in one transaction. The row as it is then (nothing when gone or deleted).
QCoro::Task<std::optional<MemberModel>> decideIntent(qint64 intentId, qint64 localId, MemberModel fresh);

// Stores an edit of the member's own details (name, number, times, flags) in its row while
// keeping the stored balance and ledger, which may be newer than the edited copy (a khata
// debt or a payment stored since the copy was taken), and the stored server id and pending
// deletion. The row as it is then, or nothing when there is no such row.
QCoro::Task<std::optional<MemberModel>> storeDetails(MemberModel edited);

} // namespace dk::member_balance
