#include "provider/dashboard_provider.h"

#include "core/network/api_client.h"
#include "core/network/operator_look.h"
#include "core/sync/sync_service.h"
#include "provider/failure_text.h"
#include "provider/pricelist_provider.h"
#include "provider/settings_provider.h"
#include "provider/table_provider.h"

#include <QPointer>
#include <QTimer>

namespace dk {

DashboardProvider::DashboardProvider(PricelistProvider &pricelists, SettingsProvider &settings, TableProvider &tables,
                                     QObject *parent)
    : StateHolder(parent), m_pricelists(pricelists), m_settings(settings), m_tables(tables)
{
    m_relays[0] = connect(&m_pricelists, &PricelistProvider::changed, this, &DashboardProvider::changed);
    m_relays[1] = connect(&m_settings, &SettingsProvider::changed, this, &DashboardProvider::changed);
    m_relays[2] = connect(&m_tables, &TableProvider::changed, this, &DashboardProvider::changed);
}

void DashboardProvider::dispose()
{
    for (QMetaObject::Connection &relay : m_relays) disconnect(relay);
}

int DashboardProvider::totalTables() const { return int(m_tables.tables().size()); }
int DashboardProvider::totalPricelists() const { return int(m_pricelists.pricelists().size()); }
int DashboardProvider::unsyncedTables() const { return m_tables.unsyncedCount(); }
int DashboardProvider::unsyncedPricelists() const { return m_pricelists.unsyncedCount(); }

namespace {

QCoro::Task<> withoutCount(QCoro::Task<int> task) { co_await std::move(task); }

} // namespace

QCoro::Task<std::optional<QString>> DashboardProvider::loadAll()
{
    std::array<QCoro::Task<>, 3> running{m_settings.fetchUserData(), withoutCount(m_tables.loadTables()),
                                         withoutCount(m_pricelists.loadPricelists())};
    std::optional<QString> firstFailure;
    for (QCoro::Task<> &task : running) {
        try {
            co_await task;
        } catch (...) {
            if (!firstFailure) firstFailure = failureText(std::current_exception());
        }
    }
    co_return firstFailure;
}

QCoro::Task<> DashboardProvider::load(QString failurePrefix)
{
    QPointer<DashboardProvider> self(this);
    m_isLoading = true;
    m_error.reset();
    notify();
    // The counts come from the local lists; the club profile's fetch (which needs the
    // back-end) is waited for at most a look's budget before they show. A failure it brings
    // later still shows.
    const quint64 load = ++m_loads;
    QTimer::singleShot(OperatorLook::budget(), this, [this, load] {
        if (m_loads != load || !m_isLoading) return;
        m_isLoading = false;
        notify();
    });
    const std::optional<QString> failure = co_await loadAll();
    if (!self) co_return;
    if (failure) m_error = failurePrefix + *failure;
    m_isLoading = false;
    notify();
}

QCoro::Task<> DashboardProvider::initializeDashboard()
{
    return load(QStringLiteral("Failed to load dashboard: "));
}

QCoro::Task<> DashboardProvider::refreshDashboard()
{
    return load(QStringLiteral("Failed to refresh dashboard: "));
}

QCoro::Task<int> DashboardProvider::syncAllData()
{
    if (m_isSyncing) co_return 0;
    QPointer<DashboardProvider> self(this);
    m_isSyncing = true;
    m_error.reset();
    notify();
    struct Outcome
    {
        std::optional<QString> failure;
        int unreadable = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    const quint64 failuresBefore = ApiClient::lineFailures();
    // The operator waits at most one time-out, only the look's budget while the back-end is
    // remembered as not answering; past it what runs goes on in the background (each kind's
    // pushes and pulls with their full time-out, then the reloads).
    std::function<QCoro::Task<>()> run = [this, self, outcome]() -> QCoro::Task<> {
        try {
            outcome->unreadable = (co_await SyncService::instance().syncAllCounting()).value_or(0);
        } catch (...) {
            outcome->failure = failureText(std::current_exception());
        }
        if (!self || outcome->failure) co_return;
        outcome->failure = co_await loadAll();
    };
    const bool inTime = co_await OperatorLook::waitFor(OperatorLook::SyncWait(), std::move(run));
    const int unreadable = outcome->unreadable;
    if (!self) co_return unreadable;
    // What could not go for want of an answer or a connection is told.
    std::optional<QString> failure = outcome->failure;
    if (!inTime) failure = ApiClient::kTimedOut;
    else if (!failure && ApiClient::lineFailures() != failuresBefore) failure = ApiClient::lastLineFailure();
    if (failure) m_error = QStringLiteral("Sync failed: ") + *failure;
    m_isSyncing = false;
    notify();
    co_return unreadable;
}

} // namespace dk
