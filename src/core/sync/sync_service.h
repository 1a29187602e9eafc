#pragma once
// Brings every kind of record into line with the back-end in one step: the tables, pricing
// rules, expenses, members and canteen products (each pushed and pulled by its repository)
// and the games (pulled by the game repository). Run after a login and by the dashboard's
// synchronise-all action; the six synchronisations run together.
#include <QCoroTask>
#include <functional>
#include <optional>
#include <vector>

namespace dk {

class SyncService
{
public:
    // One kind's synchronisation; answers how many items of the back-end's list could not be
    // read (they were skipped).
    using Step = std::function<QCoro::Task<int>()>;

    static SyncService &instance();

    // True while syncAll runs.
    bool isSyncing() const { return m_isSyncing; }

    // False at once when a run is already under way; otherwise starts the six
    // synchronisations without waiting for any, waits until all have finished and answers
    // true. The first failure among them (none fails in practice) is passed on once all
    // have finished.
    QCoro::Task<bool> syncAll();
    // The same, answering how many items of the back-end's lists could not be read (all kinds
    // together), or nothing when a run was already under way.
    QCoro::Task<std::optional<int>> syncAllCounting();

    // Test seam: the steps syncAll starts, in order (the default: the six repositories).
    void setStepsForTests(std::vector<Step> steps) { m_steps = std::move(steps); }
    static std::vector<Step> defaultSteps();

private:
    SyncService();

    bool m_isSyncing = false;
    std::vector<Step> m_steps;
};

} // namespace dk
