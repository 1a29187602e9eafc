#pragma once
// Brings every kind of record into line with the back-end in one step: the tables, pricing
// rules, expenses, members and canteen products (each pushed and pulled by its repository)
// and the games (pulled by the game repository). Run after a login and by the dashboard's
// synchronise-all action; the six synchronisations run together.
#include <QCoroTask>
#include <functional>
#include <vector>

namespace dk {

class SyncService
{
public:
    using Step = std::function<QCoro::Task<>()>;

    static SyncService &instance();

    // True while syncAll runs.
    bool isSyncing() const { return m_isSyncing; }

    // False at once when a run is already under way; otherwise starts the six
    // synchronisations without waiting for any, waits until all have finished and answers
    // true. The first failure among them (none fails in practice) is passed on once all
    // have finished.
    QCoro::Task<bool> syncAll();

    // Test seam: the steps syncAll starts, in order (the default: the six repositories).
    void setStepsForTests(std::vector<Step> steps) { m_steps = std::move(steps); }
    static std::vector<Step> defaultSteps();

private:
    SyncService();

    bool m_isSyncing = false;
    std::vector<Step> m_steps;
};

} // namespace dk
