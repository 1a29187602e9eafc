/*
 * Runs a list of steps concurrently behind a flag that allows only one run at a time. It adds up
 * the counts of unreadable items from the steps and rethrows the first exception only after every
 * step has finished.
 */
#include "core/sync/sync_service.h"

#include "database/repositories/game_repository.h"
#include "database/repositories/record_repositories.h"

#include <exception>

namespace dk {

SyncService &SyncService::instance()
{
    static SyncService service;
    return service;
}

SyncService::SyncService() : m_steps(defaultSteps()) {}

std::vector<SyncService::Step> SyncService::defaultSteps()
{
    // The order here is the order in which the steps start and are awaited.
    return {
        [] { return TableRepository::instance().syncWithServer(); },
        [] { return PricelistRepository::instance().syncWithServer(); },
        [] { return ExpenseRepository::instance().syncWithServer(); },
        [] { return MemberRepository::instance().syncWithServer(); },
        [] { return ProductRepository::instance().syncWithServer(); },
        [] { return GameRepository::instance().syncWithServer(); },
    };
}

QCoro::Task<bool> SyncService::syncAll()
{
    const std::optional<int> ran = co_await syncAllCounting();
    co_return ran.has_value();
}

QCoro::Task<std::optional<int>> SyncService::syncAllCounting()
{
    if (m_isSyncing) co_return std::nullopt;
    m_isSyncing = true;

    // Each task starts running as soon as it is made.
    std::vector<QCoro::Task<int>> running;
    running.reserve(m_steps.size());
    for (const Step &step : m_steps) running.push_back(step());

    std::exception_ptr firstFailure;
    int unreadable = 0;
    // Tasks are awaited in list order. A failing task's count is not added, and the catch lets the
    // later tasks still be awaited.
    for (auto &task : running) {
        try {
            unreadable += co_await task;
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    // Cleared before rethrowing, so a failure does not block later runs.
    m_isSyncing = false;
    if (firstFailure) std::rethrow_exception(firstFailure);
    co_return unreadable;
}

} // namespace dk
