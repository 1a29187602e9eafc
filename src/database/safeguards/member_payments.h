#pragma once
// A member's cash payments and balance pushes, from the moment they leave until the
// back-end's copy says what became of them (see member_balance.h for what is kept on file).
// Carved out of the members' repository, which forwards to it; it works in the members' turn.
//
// A cash payment is posted at most once: its intent is on file before it leaves, and a
// payment (or balance push) whose answer was lost is found out, by reading the member back,
// before anything else of the member reaches the back-end; until then the member is held
// back from every push and pull.
#include "core/models/member_model.h"
#include "core/session/session_pass.h"
#include "core/utils/async_lock.h"
#include "database/safeguards/member_balance.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace dk {

template <typename M>
class RecordDao;

// A cash payment from just before it is posted until its outcome is decided (kept on file:
// see member_balance.h).
using PaymentInDoubt = member_balance::PaymentInDoubt;

// What became of a cash payment.
struct PaymentOutcome
{
    enum class State {
        NotSent, // offline, or the member is not on the back-end (no server id) or deleted
        Refused, // the back-end does not hold it: refused, not sent, or found missing
        Taken,   // the back-end holds it
        Unknown, // posted without a readable answer, and not found out yet
        Unclear, // read back, and the back-end's ledger cannot tell (another payment could
                 // explain it, or what it held before is not known): the operator decides
    };
    State state = State::NotSent;
    double amount = 0;                 // the payment the outcome is about
    bool earlier = false;              // about a payment of an earlier call; this call posted nothing
    std::optional<MemberModel> member; // the member as stored once the back-end's copy was read
                                       // (Unclear: the back-end's copy, not stored)
    QString failure;                   // Refused, NotSent: why (empty offline)
    bool connection = false;           // NotSent or Refused for the connection: offline, or
                                       // the back-end's answer never came

    bool taken() const { return state == State::Taken; }
};

class MemberPayments
{
public:
    // `members`: the members' store; `lane`: the members' turn, held by every step that talks
    // to the back-end about members; `pushRow`: the repository's push of a member's change
    // (which keeps a member another counter deleted while it holds dues here).
    using PushRow = std::function<QCoro::Task<>(MemberModel, SessionPass)>;
    MemberPayments(const RecordDao<MemberModel> &members, AsyncLock &lane, PushRow pushRow)
        : m_members(members), m_lane(lane), m_pushRow(std::move(pushRow)) {}

    // Records a cash payment on the back-end (payments are never queued, and a payment is
    // posted at most once), taking the members' turn, so no pull or push of members runs
    // meanwhile. Never fails.
    // 1. NotSent when offline, when the member's row is marked deleted, or when the member
    //    never reached the back-end (no server id, neither in the copy nor in the row).
    // 2. When an earlier payment of the member is in doubt, or its outcome was found out and
    //    not reported yet, nothing is posted: the answer is that payment's outcome (earlier),
    //    found out first by reading the member back when still in doubt (Unknown when that
    //    read fails too). Refused while a balance push of the member has no known outcome.
    // 3. A change of the member still waiting in its row (a khata debt) is pushed first, so
    //    the back-end's copy that comes back includes it (a member another counter deleted
    //    meanwhile is created again with its dues, and the payment goes to it); then the
    //    member is read from the back-end, so that a lost answer can be told apart later.
    //    When either fails, Refused and nothing is posted.
    // 4. Its intent is stored (kept until decided, through restarts and new holders), then
    //    the payment is posted. Refused when the back-end refuses it. When no readable answer
    //    comes back, the payment is in doubt and the member is read back at once to find out
    //    (see PaymentInDoubt::seenIn); until decided (Unknown: not read; Unclear: the ledger
    //    cannot tell, the operator decides) no other payment of the member is posted and no
    //    push or pull touches the member: each first tries again to find out.
    // 5. Taken: the row takes the back-end's copy read back, plus any local change made while
    //    the payment ran (a khata debt at the counter), which stays pending. When reading
    //    back fails, the balance is the payment reply's "new_balance" when that is a number,
    //    else the stored balance less the payment; the row stays synced, so the next member
    //    synchronisation reads the member back.
    QCoro::Task<PaymentOutcome> takePayment(MemberModel member, double amount);
    // The operator's word on the member's payment that the back-end's ledger could not tell
    // (or still in doubt): taken or not, the intent goes and the row takes the back-end's copy
    // (read now) plus this counter's changes it has not seen. Taken or Refused (earlier), with
    // the member; Unknown when the member cannot be read; NotSent when offline or when the
    // member has no payment on file.
    QCoro::Task<PaymentOutcome> decidePayment(MemberModel member, bool taken);
    // The payment of the member (by local id) whose outcome is not decided yet, or decided
    // and not yet reported by takePayment.
    std::optional<PaymentInDoubt> paymentToReport(qint64 localId) const;
    // Whether the last look at that payment found that the back-end's ledger cannot tell.
    bool paymentUnclear(qint64 localId) const;
    // Reads the payments in doubt on file (after a start, before the first payment or
    // synchronisation), so that paymentToReport knows them.
    QCoro::Task<> readPaymentsInDoubt();
    QCoro::Task<> readPaymentsInDoubt(qint64 club);
    // Test seam: forgets what this run learnt of payments and pushes (a test's fresh database
    // reuses local ids; a "restart").
    void forgetForTests();

    // A member's change goes out as the back-end's balance read just before plus this
    // counter's changes it has not seen (see member_balance.h), never as a figure of this
    // computer alone, with its name and number as read but for those changed here (see
    // shared_copy.h); what it sends is stored first, so a lost answer is found out later.
    // Fails with the back-end's "not found" when another counter deleted the member.
    // Under the session of the run that pushes (so are all the calls below).
    QCoro::Task<> pushChange(MemberModel row, SessionPass pass);
    // Payments and balance pushes in doubt are found out before any push or pull of members.
    QCoro::Task<> settleOutcomes(SessionPass pass);
    // A member whose payment or push is still in doubt is held back.
    bool heldBack(const MemberModel &m) const;

private:
    // What a payment needs before it is posted: the row as stored (its pending change pushed)
    // and what the back-end held just before; or why it is not posted.
    struct Ready
    {
        std::optional<PaymentOutcome> notPosted;
        PaymentInDoubt payment;
        MemberModel posted;
    };
    // An earlier payment of this member whose outcome is not reported yet.
    std::optional<PaymentOutcome> earlierOutcome(const MemberModel &member);
    QCoro::Task<Ready> prepare(MemberModel member, double amount, SessionPass pass);
    // Reads what the back-end holds of the member just before the payment.
    static QCoro::Task<> readBefore(PaymentInDoubt &payment, const MemberModel &posted, SessionPass pass);
    // Posts the payment (its intent on file first) and takes its answer.
    QCoro::Task<PaymentOutcome> post(MemberModel member, Ready ready, SessionPass pass);
    // The back-end took it: the row takes its copy.
    QCoro::Task<PaymentOutcome> afterTaken(const MemberModel &member, const Ready &ready, std::optional<double> replyBalance,
                                           SessionPass pass);
    // Reads the member back and decides; a decided outcome is kept for takePayment to report.
    // Unknown when the member cannot be read, Unclear when its ledger cannot tell (both still
    // in doubt).
    QCoro::Task<PaymentOutcome> settle(qint64 localId, SessionPass pass);
    // The payment is decided: the row takes `fresh` (the back-end's copy) with this counter's
    // changes on top and the intent goes, in one transaction.
    QCoro::Task<std::optional<MemberModel>> decide(const PaymentInDoubt &payment, MemberModel fresh);
    // Reads the member back and decides its balance push; false while still not known.
    QCoro::Task<bool> settlePush(qint64 localId, qint64 serverId, SessionPass pass);
    // Another counter's change the member's taken push wrote over (see
    // BalancePush::writtenOver), with a console line when there is one.
    static double writtenOver(qint64 localId, const member_balance::BalancePush &push, const MemberModel &readAfter);

    const RecordDao<MemberModel> &m_members;
    AsyncLock &m_lane;
    PushRow m_pushRow;
    // The payments on file not decided yet, by the member's local id, and what the last look
    // at each found (Unknown or Unclear).
    QHash<qint64, PaymentInDoubt> m_inDoubt;
    QHash<qint64, PaymentOutcome> m_looked;
    // Payments decided and not yet reported by takePayment, by the member's local id.
    struct Found
    {
        PaymentInDoubt payment;
        PaymentOutcome outcome;
    };
    QHash<qint64, Found> m_found;
    // Members (local ids) whose balance push has no known outcome yet.
    QSet<qint64> m_pushesInDoubt;
};

} // namespace dk
