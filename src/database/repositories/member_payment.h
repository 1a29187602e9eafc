#pragma once
// A member's cash payment, recorded on the back-end at once (payments are never queued).
#include "core/models/member_model.h"

#include <QCoroTask>
#include <optional>

namespace dk {

// 1. Nothing when offline, when the member's row is marked deleted, or when the member never
//    reached the back-end (no server id, neither in the copy nor in the row).
// 2. A change of the member still waiting in its row (a khata debt) is pushed first, so the
//    back-end's copy that comes back includes it; when that push fails, so does the payment
//    (nothing is posted).
// 3. The payment is posted; a failure there reaches the caller and changes nothing locally.
// 4. From then on the back-end holds the payment, and the answer is the member: read back
//    from the back-end, or, when that read fails, the stored member with the balance the
//    payment's reply reported. The row is updated (a change made while the payment ran
//    stays on top of it and waits for its push).
QCoro::Task<std::optional<MemberModel>> recordMemberPayment(MemberModel member, double amount);

} // namespace dk
