#include "database/repositories/member_payment.h"

#include "core/network/connectivity_service.h"
#include "database/dao/member_balance.h"
#include "database/repositories/record_repositories.h"
#include "services/record_service.h"

namespace dk {

QCoro::Task<std::optional<MemberModel>> recordMemberPayment(MemberModel member, double amount)
{
    if (!co_await ConnectivityService::instance().isConnected()) co_return std::nullopt;
    const MemberDao dao;

    // The row as stored now: it may hold the server id an older copy lacks, and a change
    // that has not reached the back-end yet.
    std::optional<MemberModel> pushed;
    if (member.id) {
        const auto row = co_await dao.getRow(*member.id);
        if (row && row->isDeleted) co_return std::nullopt;
        if (row) pushed = row->record;
    }
    const std::optional<qint64> serverId = pushed && pushed->serverId ? pushed->serverId : member.serverId;
    if (!serverId) co_return std::nullopt;

    const MemberService &service = MemberService::instance();
    if (pushed && pushed->isSynced == 0) {
        co_await service.updateMember(*serverId, pushed->name, pushed->number, pushed->currentBalance);
        if (co_await dao.markPushed(*pushed, *serverId)) pushed->isSynced = 1;
    }

    const double serverBalance = co_await service.addPayment(*serverId, amount);

    std::optional<MemberModel> fresh;
    try {
        const QVariantMap fetched = co_await service.fetchMember(*serverId);
        fresh = MemberRepository::_memberFromServer(fetched, member.id, MemberRepository::clubId());
    } catch (...) {
        // The payment stands; the ledger arrives with the next pull.
    }

    if (pushed && member.id) {
        member_balance::PaymentTaken taken;
        taken.localId = *member.id;
        taken.pushed = *pushed;
        taken.serverBalance = fresh ? fresh->currentBalance : serverBalance;
        taken.fresh = fresh;
        std::optional<MemberModel> stored;
        try {
            stored = co_await member_balance::applyPayment(std::move(taken));
        } catch (...) {
            // The back-end holds the payment; the row catches up at the next pull.
        }
        if (stored) co_return stored;
    }
    if (fresh) co_return fresh;
    MemberModel reported = pushed ? *pushed : member;
    reported.currentBalance = serverBalance;
    co_return reported;
}

} // namespace dk
