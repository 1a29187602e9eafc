#include "database/safeguards/member_payments.h"

#include "core/models/server_item.h"
#include "core/network/api_exception.h"
#include "core/network/connectivity_service.h"
#include "core/network/server_clock.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "core/utils/time_utils.h"
#include "database/repositories/record_repositories.h"
#include "database/safeguards/shared_copy.h"
#include "services/record_service.h"

namespace dk {

namespace {

using State = PaymentOutcome::State;

// A balance: any finite number (negative = credit), or a text holding one.
const server_item::Amount kBalance{true, std::nullopt};

qint64 clubId() { return RecordRepository<MemberModel>::clubId(); }

PaymentOutcome outcomeOf(State state, double amount, QString failure = {})
{
    PaymentOutcome o;
    o.state = state;
    o.amount = amount;
    o.failure = std::move(failure);
    return o;
}

// What a look at an earlier payment found when it did not decide it.
PaymentOutcome stillInDoubt(const PaymentInDoubt &payment, State state = State::Unknown)
{
    PaymentOutcome o = outcomeOf(state, payment.amount);
    o.earlier = true;
    return o;
}

QString failureOf(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&e)) return api->message;
    return QString::fromUtf8(e.what());
}

// Not taken because `e` ended the step `step` (when given); for the connection when no answer
// came from the back-end.
PaymentOutcome refusedBy(double amount, const std::exception &e, const QString &step = {})
{
    PaymentOutcome o = outcomeOf(State::Refused, amount, step.isEmpty() ? failureOf(e) : step + QStringLiteral(": ") + failureOf(e));
    const auto *api = dynamic_cast<const ApiException *>(&e);
    o.connection = api && api->status == 0;
    return o;
}

} // namespace

std::optional<PaymentInDoubt> MemberPayments::paymentToReport(qint64 localId) const
{
    if (const auto it = m_inDoubt.constFind(localId); it != m_inDoubt.cend()) return *it;
    if (const auto it = m_found.constFind(localId); it != m_found.cend()) return it->payment;
    return std::nullopt;
}

bool MemberPayments::paymentUnclear(qint64 localId) const
{
    return m_inDoubt.contains(localId) && m_looked.value(localId).state == State::Unclear;
}

bool MemberPayments::heldBack(const MemberModel &m) const
{
    if (m.id && m_pushesInDoubt.contains(*m.id)) return true;
    for (const PaymentInDoubt &p : m_inDoubt) {
        if ((m.id && *m.id == p.localId) || (!m.id && m.serverId == p.serverId)) return true;
    }
    return false;
}

QCoro::Task<> MemberPayments::readPaymentsInDoubt() { return readPaymentsInDoubt(clubId()); }

QCoro::Task<> MemberPayments::readPaymentsInDoubt(qint64 club)
{
    QHash<qint64, PaymentInDoubt> onFile;
    for (PaymentInDoubt &p : co_await member_balance::paymentsInDoubt(club))
        if (!onFile.contains(p.localId)) onFile.insert(p.localId, std::move(p));
    m_inDoubt = std::move(onFile);
    m_looked.removeIf([this](const auto &entry) { return !m_inDoubt.contains(entry.key()); });
}

QCoro::Task<> MemberPayments::settleOutcomes(SessionPass pass)
{
    co_await readPaymentsInDoubt(pass.club);
    const QList<qint64> inDoubt = m_inDoubt.keys();
    for (const qint64 localId : inDoubt) co_await settle(localId, pass);
    QSet<qint64> pushes;
    for (const auto &[localId, serverId] : co_await member_balance::pushesInDoubt(pass.club))
        if (!co_await settlePush(localId, serverId, pass)) pushes.insert(localId);
    m_pushesInDoubt = std::move(pushes);
}

QCoro::Task<bool> MemberPayments::settlePush(qint64 localId, qint64 serverId, SessionPass pass)
{
    using Seen = member_balance::BalancePush::Seen;
    bool gone = false;
    try {
        const QVariantMap fetched = co_await MemberService::instance().fetchMember(pass, serverId);
        const MemberModel readBack = MemberRepository::_memberFromServer(fetched, localId, pass.club);
        const std::optional<member_balance::BalancePush> push = co_await member_balance::pushOf(localId);
        if (!push) co_return true;
        const Seen seen = push->seenIn(readBack);
        if (seen == Seen::Taken) co_await member_balance::pushTaken(localId, readBack, writtenOver(localId, *push, readBack));
        else if (seen == Seen::NotTaken) co_await member_balance::pushNotTaken(localId);
        logLine(QStringLiteral("[SYNC] Balance %1 of member %2 sent at %3: %4")
                    .arg(money::shortest(push->sent))
                    .arg(localId)
                    .arg(push->sentAt, seen == Seen::Taken      ? QStringLiteral("found on the server")
                                       : seen == Seen::NotTaken ? QStringLiteral("not found on the server")
                                                                : QStringLiteral("not clear yet")));
        co_return seen != Seen::Unclear;
    } catch (const ApiException &e) {
        // Deleted on another counter: whatever the push did is gone with it; the member's next
        // push finds it deleted.
        gone = e.status == 404;
    } catch (...) {
        // Still not known: the member waits.
    }
    if (gone) co_await member_balance::pushNotTaken(localId);
    co_return gone;
}

QCoro::Task<> MemberPayments::pushChange(MemberModel row, SessionPass pass)
{
    const qint64 localId = *row.id;
    const MemberService &service = MemberService::instance();
    // The back-end's balance now: this counter's changes go on top of it.
    const QVariantMap fetched = co_await service.fetchMember(pass, *row.serverId);
    const MemberModel readBack = MemberRepository::_memberFromServer(fetched, localId, pass.club);
    const shared_copy::Fields &fields = shared_copy::fieldsOf(QStringLiteral("members"));
    const shared_copy::Kept kept = co_await shared_copy::keptOf(QStringLiteral("members"), localId);
    const std::optional<member_balance::PushStart> start = co_await member_balance::startPush(localId, readBack);
    if (!start) co_return;
    // Its name and number as the back-end has them, but for those changed here.
    const QJsonObject pushed = shared_copy::valuesOf(start->row, fields);
    QJsonObject sentFields = pushed;
    if (kept.shared) {
        const shared_copy::Merge merged = shared_copy::merge(fields, shared_copy::valuesOf(readBack, fields), *kept.shared, pushed);
        for (const QString &field : merged.bothChanged)
            logLine(QStringLiteral("[SYNC] members %1: %2 was changed here and on the server; the change made here stands")
                        .arg(localId)
                        .arg(field));
        sentFields = merged.sent;
    }
    MemberModel sent = shared_copy::withFields(start->row, sentFields);
    sent.currentBalance = start->push.sent;
    std::exception_ptr failure;
    try {
        co_await service.update(pass, *row.serverId, MemberService::updateBody(sent.name, sent.number, sent.currentBalance));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Refused: what it carried waits here. Otherwise the back-end may hold it: it is
        // looked for before the member is pushed again.
        if (isRefusal(failure)) co_await member_balance::pushNotTaken(localId);
        else m_pushesInDoubt.insert(localId);
        std::rethrow_exception(failure);
    }
    MemberModel fresh = readBack;
    fresh.name = sent.name;
    fresh.number = sent.number;
    fresh.currentBalance = sent.currentBalance;
    // Another counter's change may have reached the back-end since the read: the member read
    // again says. Unread, the push stays on file as one whose answer was lost (and fails as
    // one): it is looked at again before anything else of the member goes, and what it wrote
    // over is found then.
    std::optional<MemberModel> readAfter;
    try {
        const QVariantMap after = co_await service.fetchMember(pass, *row.serverId);
        readAfter = MemberRepository::_memberFromServer(after, localId, pass.club);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_pushesInDoubt.insert(localId);
        std::rethrow_exception(failure);
    }
    co_await shared_copy::pushTaken(QStringLiteral("members"), fields, localId, pushed, sentFields, false);
    co_await member_balance::pushTaken(localId, fresh, writtenOver(localId, start->push, *readAfter));
}

double MemberPayments::writtenOver(qint64 localId, const member_balance::BalancePush &push, const MemberModel &readAfter)
{
    const double over = push.writtenOver(readAfter);
    if (!member_balance::sameAmount(over, 0))
        logLine(QStringLiteral("[SYNC] Member %1: a change of %2 made on the server while its balance %3 was sent "
                               "was written over; it goes back with the next push")
                    .arg(localId)
                    .arg(money::shortest(over))
                    .arg(money::shortest(push.sent)));
    return over;
}

QCoro::Task<std::optional<MemberModel>> MemberPayments::decide(const PaymentInDoubt &payment, MemberModel fresh)
{
    std::optional<MemberModel> stored = co_await member_balance::decideIntent(payment.intentId, payment.localId, std::move(fresh));
    m_inDoubt.remove(payment.localId);
    m_looked.remove(payment.localId);
    co_return stored;
}

QCoro::Task<PaymentOutcome> MemberPayments::settle(qint64 localId, SessionPass pass)
{
    using Seen = PaymentInDoubt::Seen;
    const PaymentInDoubt payment = m_inDoubt.value(localId);
    PaymentOutcome outcome = stillInDoubt(payment);
    try {
        const QVariantMap fetched = co_await MemberService::instance().fetchMember(pass, payment.serverId);
        const MemberModel readBack = MemberRepository::_memberFromServer(fetched, localId, pass.club);
        const Seen seen = payment.seenIn(readBack);
        if (seen == Seen::Unclear) {
            // The operator decides, with the back-end's ledger in front of them.
            outcome.state = State::Unclear;
            outcome.member = readBack;
            logLine(QStringLiteral("[PAYMENT] Payment of %1 for member %2 cannot be told from the server's ledger")
                        .arg(money::shortest(payment.amount))
                        .arg(localId));
            m_looked.insert(localId, outcome);
            co_return outcome;
        }
        // Either way the back-end's copy is the member as it now is.
        outcome.member = co_await decide(payment, readBack);
        if (!outcome.member) outcome.member = readBack;
        outcome.state = seen == Seen::Taken ? State::Taken : State::Refused;
    } catch (...) {
        logLine(QStringLiteral("[PAYMENT] Payment of %1 for member %2 still not confirmed")
                    .arg(money::shortest(payment.amount))
                    .arg(localId));
        m_looked.insert(localId, outcome);
        co_return outcome;
    }
    logLine(QStringLiteral("[PAYMENT] Payment of %1 for member %2 %3")
                .arg(money::shortest(payment.amount))
                .arg(localId)
                .arg(outcome.taken() ? QStringLiteral("found on the server") : QStringLiteral("not found on the server")));
    m_found.insert(localId, Found{payment, outcome});
    co_return outcome;
}

QCoro::Task<PaymentOutcome> MemberPayments::decidePayment(MemberModel member, bool taken)
{
    const SessionPass pass = SessionPass::current();
    if (!member.id) co_return outcomeOf(State::NotSent, 0);
    if (!co_await ConnectivityService::instance().isConnected()) {
        PaymentOutcome offline = outcomeOf(State::NotSent, 0);
        offline.connection = true;
        co_return offline;
    }
    const auto turn = co_await m_lane.acquire();
    const qint64 localId = *member.id;
    try {
        co_await readPaymentsInDoubt(pass.club);
    } catch (...) {
        co_return outcomeOf(State::NotSent, 0);
    }
    if (!m_inDoubt.contains(localId)) co_return outcomeOf(State::NotSent, 0);
    const PaymentInDoubt payment = m_inDoubt.value(localId);
    PaymentOutcome outcome = stillInDoubt(payment);
    try {
        // The member as the back-end has it now, whatever the operator decided.
        const QVariantMap fetched = co_await MemberService::instance().fetchMember(pass, payment.serverId);
        const MemberModel readBack = MemberRepository::_memberFromServer(fetched, localId, pass.club);
        outcome.member = co_await decide(payment, readBack);
        if (!outcome.member) outcome.member = readBack;
    } catch (...) {
        co_return outcome;
    }
    m_found.remove(localId);
    outcome.state = taken ? State::Taken : State::Refused;
    logLine(QStringLiteral("[PAYMENT] Payment of %1 for member %2 %3 by the operator")
                .arg(money::shortest(payment.amount))
                .arg(localId)
                .arg(taken ? QStringLiteral("taken as recorded") : QStringLiteral("taken as not recorded")));
    co_return outcome;
}

QCoro::Task<PaymentOutcome> MemberPayments::takePayment(MemberModel member, double amount)
{
    const SessionPass pass = SessionPass::current();
    if (!co_await ConnectivityService::instance().isConnected()) {
        PaymentOutcome offline = outcomeOf(State::NotSent, amount);
        offline.connection = true;
        co_return offline;
    }
    const auto turn = co_await m_lane.acquire();
    try {
        // What is on file of earlier payments and pushes is found out first.
        co_await settleOutcomes(pass);
    } catch (const std::exception &e) {
        co_return refusedBy(amount, e, QStringLiteral("Earlier payments could not be checked with the server"));
    }
    // An earlier payment of this member whose outcome is not reported yet goes first, and
    // this call posts nothing.
    if (const std::optional<PaymentOutcome> earlier = earlierOutcome(member)) co_return PaymentOutcome(*earlier);
    Ready ready = co_await prepare(member, amount, pass);
    if (ready.notPosted) co_return PaymentOutcome(*ready.notPosted);
    co_return co_await post(std::move(member), std::move(ready), pass);
}

std::optional<PaymentOutcome> MemberPayments::earlierOutcome(const MemberModel &member)
{
    if (!member.id) return std::nullopt;
    const qint64 localId = *member.id;
    if (m_found.contains(localId)) return m_found.take(localId).outcome;
    if (m_inDoubt.contains(localId)) return m_looked.value(localId, stillInDoubt(m_inDoubt.value(localId)));
    return std::nullopt;
}

QCoro::Task<MemberPayments::Ready> MemberPayments::prepare(MemberModel member, double amount, SessionPass pass)
{
    Ready ready;
    // The row as stored now: it may hold the server id an older copy lacks, and a change
    // that has not reached the back-end yet.
    std::optional<MemberModel> pushed;
    if (member.id) {
        const auto row = co_await m_members.getRow(*member.id);
        if (row && row->isDeleted) {
            ready.notPosted = outcomeOf(State::NotSent, amount, QStringLiteral("This member has been deleted"));
            co_return ready;
        }
        if (row) pushed = row->record;
    }
    const std::optional<qint64> serverId = pushed && pushed->serverId ? pushed->serverId : member.serverId;
    if (!serverId) {
        ready.notPosted = outcomeOf(State::NotSent, amount,
                                    QStringLiteral("This member has not reached the server yet: sync the members, "
                                                   "then take the payment"));
        co_return ready;
    }
    // A balance sent before whose outcome is still not known would be counted twice.
    if (pushed && heldBack(*pushed)) {
        ready.notPosted = outcomeOf(State::Refused, amount, QStringLiteral("The member's balance is not confirmed by the server yet: try again in a moment"));
        co_return ready;
    }

    ready.payment.localId = member.id.value_or(0);
    ready.payment.serverId = *serverId;
    ready.payment.amount = amount;
    if (pushed && pushed->isSynced == 0) {
        try {
            MemberModel change = *pushed;
            change.serverId = serverId;
            QCoro::Task<> push = m_pushRow(std::move(change), pass);
            co_await std::move(push);
            const auto row = co_await m_members.getRow(*member.id);
            if (row) pushed = row->record;
        } catch (const std::exception &e) {
            ready.notPosted = refusedBy(amount, e, QStringLiteral("The member's khata change could not be sent first"));
            co_return ready;
        }
        // Created again after another counter deleted it: the payment goes to the new record.
        if (!pushed->serverId) {
            ready.notPosted = outcomeOf(State::NotSent, amount);
            co_return ready;
        }
        ready.payment.serverId = *pushed->serverId;
    }
    ready.posted = pushed ? *pushed : member;
    co_await readBefore(ready.payment, ready.posted, pass);
    co_return ready;
}

QCoro::Task<> MemberPayments::readBefore(PaymentInDoubt &payment, const MemberModel &posted, SessionPass pass)
{
    // What the back-end holds just before: what a lost answer is told apart by (else what
    // this computer last knew of it, which is no trustworthy figure).
    payment.ledgerBefore = posted.history.entries();
    try {
        const QVariantMap before = co_await MemberService::instance().fetchMember(std::move(pass), payment.serverId);
        const MemberLedger ledger = MemberLedger::fromStored(before.value(QStringLiteral("history_log")));
        const double balance = server_item::money(before, QStringLiteral("current_balance"), kBalance);
        payment.ledgerBefore = ledger.entries();
        payment.balanceBefore = balance;
        payment.readBefore = true;
    } catch (const std::exception &) {
        // Told apart by what is stored here, if at all.
    }
}

QCoro::Task<PaymentOutcome> MemberPayments::post(MemberModel member, Ready ready, SessionPass pass)
{
    PaymentInDoubt &payment = ready.payment;
    const double amount = payment.amount;
    // The intent is on file before the payment leaves (a copy without local id is never one
    // of the holder's and cannot be followed).
    if (member.id) {
        payment.sentAt = ServerClock::instance().stamp();
        try {
            payment.intentId = co_await member_balance::recordIntent(payment, pass.club);
        } catch (const std::exception &e) {
            co_return refusedBy(amount, e, QStringLiteral("The payment could not be put on file on this computer"));
        }
        m_inDoubt.insert(payment.localId, payment);
    }

    std::optional<double> replyBalance;
    std::optional<ApiException> failure;
    try {
        replyBalance = co_await MemberService::instance().addPayment(pass, payment.serverId, amount);
    } catch (const ApiException &e) {
        failure = e;
    }
    if (!failure) co_return co_await afterTaken(member, ready, replyBalance, pass);
    if (!failure->outcomeUnknown()) {
        if (member.id) {
            try {
                co_await member_balance::forgetIntent(payment.intentId);
                m_inDoubt.remove(payment.localId);
            } catch (...) {
                // Still on file: the next look finds it was not taken.
            }
        }
        co_return refusedBy(amount, *failure);
    }
    if (!member.id) co_return outcomeOf(State::Unknown, amount, failure->message);
    // Posted, and no answer: maybe taken. Found out before anything else of the member.
    logLine(QStringLiteral("[PAYMENT] Payment of %1 for member %2 not confirmed: %3")
                .arg(money::shortest(amount))
                .arg(*member.id)
                .arg(failure->message));
    PaymentOutcome outcome = co_await settle(*member.id, pass);
    outcome.earlier = false;
    // Not taken after all: the answer that never came was the cause.
    if (outcome.state == State::Refused) outcome.connection = true;
    m_found.remove(*member.id); // reported now
    co_return outcome;
}

QCoro::Task<PaymentOutcome> MemberPayments::afterTaken(const MemberModel &member, const Ready &ready,
                                                       std::optional<double> replyBalance, SessionPass pass)
{
    const double amount = ready.payment.amount;
    // From here the back-end holds the payment.
    std::optional<MemberModel> fresh;
    try {
        const QVariantMap fetched = co_await MemberService::instance().fetchMember(pass, ready.payment.serverId);
        fresh = MemberRepository::_memberFromServer(fetched, member.id, pass.club);
    } catch (...) {
        // The payment stands; the ledger arrives with the next pull.
    }
    // Without the back-end's copy: the row as posted, its balance the reply's, or the stored
    // one less the payment.
    MemberModel reported = ready.posted;
    reported.currentBalance = replyBalance.value_or(ready.posted.currentBalance - amount);
    PaymentOutcome outcome = outcomeOf(State::Taken, amount);
    if (member.id) {
        try {
            outcome.member = co_await decide(ready.payment, fresh.value_or(reported));
        } catch (...) {
            // Still on file: the next look finds it taken.
        }
    }
    if (!outcome.member) outcome.member = fresh.value_or(reported);
    co_return outcome;
}

void MemberPayments::forgetForTests()
{
    m_inDoubt.clear();
    m_looked.clear();
    m_found.clear();
    m_pushesInDoubt.clear();
}

} // namespace dk
