#include "provider/member_provider.h"

#include "core/utils/time_utils.h"
#include "database/safeguards/member_balance.h"
#include "database/repositories/record_repositories.h"
#include "provider/record_list.h"

#include <QCoroTimer>
#include <QPointer>
#include <chrono>

namespace dk {

MemberProvider::MemberProvider(QObject *parent)
    : RecordListHolder(MemberRepository::instance(), Rules{}, parent), m_repository(MemberRepository::instance())
{
}

QCoro::Task<int> MemberProvider::loadMembers(MemberLoad options)
{
    if (m_loaded && !options.force) co_return 0;
    // Payments kept on file since an earlier run are shown as not confirmed: they are read
    // first, and the list's load (loading from now on) is answered after them.
    QCoro::Task<> payments = m_repository.readPaymentsInDoubt();
    QCoro::Task<int> load = loadRecords();
    try {
        co_await payments;
    } catch (...) {
    }
    co_return co_await load;
}

QCoro::Task<std::optional<MemberModel>> MemberProvider::addMember(NewMember member)
{
    QPointer<MemberProvider> self(this);
    std::optional<MemberModel> stored;
    try {
        stored = co_await m_repository.createMember(member.name, member.number);
    } catch (...) {
    }
    if (!self) co_return stored;
    if (stored) records().append(*stored);
    notify();
    co_return stored;
}

QCoro::Task<std::optional<MemberModel>> MemberProvider::editMember(MemberModel member)
{
    QPointer<MemberProvider> self(this);
    // An edit that leaves the balance as shown here changes the member's details only: the
    // stored balance may be newer than this list (a bill put on the khata or a payment stored
    // before the list heard of it) and stays.
    const std::optional<MemberModel> listed = member.id ? getById(*member.id) : std::nullopt;
    const bool detailsOnly = listed && listed->currentBalance == member.currentBalance;
    std::optional<MemberModel> stored;
    try {
        if (detailsOnly) stored = co_await m_repository.updateMemberDetails(std::move(member));
        else stored = co_await m_repository.updateMember(std::move(member));
    } catch (...) {
    }
    if (!self) co_return stored;
    if (stored) record_list::replaceAll(records(), *stored);
    notify();
    co_return stored;
}

QCoro::Task<bool> MemberProvider::removeMember(MemberModel member)
{
    QPointer<MemberProvider> self(this);
    record_list::removeMatching(records(), member, record_list::Removal::LocalOrServerId);
    notify();
    bool stored = false;
    try {
        co_await m_repository.deleteMember(member);
        stored = true;
    } catch (...) {
    }
    if (!stored) {
        if (!self) co_return false;
        const MemberLoad reload{.force = true};
        co_await loadMembers(reload);
        if (self) notify();
        co_return false;
    }
    const std::chrono::milliseconds pause(kRemovalPauseMs);
    co_await QCoro::sleepFor(pause);
    co_return true;
}

QCoro::Task<PaymentOutcome> MemberProvider::receivePayment(MemberModel member, double amount)
{
    QPointer<MemberProvider> self(this);
    const PaymentOutcome outcome = co_await m_repository.takePayment(std::move(member), amount);
    if (!self || outcome.state == PaymentOutcome::State::NotSent) co_return outcome;
    // (An unclear payment's copy of the member is the back-end's, not what is stored.)
    if (outcome.member && outcome.state != PaymentOutcome::State::Unclear) record_list::replaceAll(records(), *outcome.member);
    notify();
    co_return outcome;
}

QCoro::Task<PaymentOutcome> MemberProvider::decidePayment(MemberModel member, bool taken)
{
    QPointer<MemberProvider> self(this);
    const PaymentOutcome outcome = co_await m_repository.decidePayment(std::move(member), taken);
    if (!self || outcome.state == PaymentOutcome::State::NotSent) co_return outcome;
    if (outcome.member) record_list::replaceAll(records(), *outcome.member);
    notify();
    co_return outcome;
}

std::optional<PaymentInDoubt> MemberProvider::paymentToReport(const MemberModel &member) const
{
    if (!member.id) return std::nullopt;
    return m_repository.paymentToReport(*member.id);
}

bool MemberProvider::paymentUnclear(const MemberModel &member) const
{
    return member.id && m_repository.paymentUnclear(*member.id);
}

qsizetype MemberProvider::positionOf(const MemberModel &member) const
{
    const QList<MemberModel> &list = records();
    if (member.serverId) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].serverId == member.serverId) return i;
    }
    for (qsizetype i = 0; i < list.size(); ++i)
        if (record_list::sameLocalId(list[i], member)) return i;
    return -1;
}

QCoro::Task<bool> MemberProvider::addKhataDebt(MemberModel member, double amount)
{
    QPointer<MemberProvider> self(this);
    const qsizetype position = positionOf(member);
    const MemberModel base = position >= 0 ? records().at(position) : member;

    // Shown at once; the stored balance, which may be newer than this copy, follows.
    MemberModel::Changes debt;
    debt.currentBalance = base.currentBalance + amount;
    debt.updatedAt = isoNow();
    debt.isSynced = 0;
    const MemberModel shown = base.copyWith(debt);
    if (position >= 0) {
        records()[position] = shown;
        notify();
    }

    std::optional<MemberModel> stored;
    try {
        if (base.id) stored = co_await member_balance::addDebt(*base.id, amount, *debt.updatedAt);
    } catch (...) {
    }
    if (!self) co_return stored.has_value();

    // The entry of this member now (a load may have replaced the list meanwhile).
    QList<MemberModel> &list = records();
    const auto entry = std::find_if(list.begin(), list.end(),
                                    [&](const MemberModel &m) { return record_list::sameLocalId(m, base); });
    if (!stored) {
        if (position >= 0) {
            if (entry != list.end() && *entry == shown) *entry = base;
            notify();
        }
        notify();
        co_return false;
    }
    if (entry != list.end() && *entry != *stored) {
        *entry = *stored;
        notify();
    }
    co_return true;
}

void MemberProvider::takeStored(const MemberModel &stored)
{
    const qsizetype position = positionOf(stored);
    if (position < 0 || records().at(position) == stored) return;
    records()[position] = stored;
    notify();
}

} // namespace dk
