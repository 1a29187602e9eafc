#pragma once
// A member's cash payment answered as the member or nothing, as the repository's payment
// tests read it (MemberRepository::takePayment).
#include "core/models/member_model.h"
#include "core/network/api_exception.h"
#include "database/repositories/record_repositories.h"

#include <QCoroTask>
#include <optional>

namespace dk::test {

// The member as stored once the payment was taken; nothing when it was not sent (offline,
// the member never reached the back-end or is deleted). Throws ApiException when it was
// refused (with the back-end's reason) or when its outcome is not known (Outcome::Unknown).
inline QCoro::Task<std::optional<MemberModel>> addPayment(MemberRepository &repo, MemberModel member, double amount)
{
    const PaymentOutcome outcome = co_await repo.takePayment(std::move(member), amount);
    switch (outcome.state) {
    case PaymentOutcome::State::NotSent: co_return std::nullopt;
    case PaymentOutcome::State::Taken: co_return outcome.member;
    case PaymentOutcome::State::Unknown:
    case PaymentOutcome::State::Unclear:
        throw ApiException(QStringLiteral("The payment could not be confirmed"), 0, ApiException::Outcome::Unknown);
    case PaymentOutcome::State::Refused: break;
    }
    throw ApiException(outcome.failure.isEmpty() ? QStringLiteral("The payment was not recorded") : outcome.failure);
}

} // namespace dk::test
