#pragma once
// The owner dashboard's Overview: loads the tables, pricing rules and club profile together,
// runs the synchronise-all action and counts what the Overview cards show. Notifies whenever
// one of its three holders notifies.
#include "provider/state_holder.h"

#include <QCoroTask>
#include <QMetaObject>
#include <array>
#include <optional>

namespace dk {

class PricelistProvider;
class SettingsProvider;
class TableProvider;

class DashboardProvider : public StateHolder
{
    Q_OBJECT
public:
    // The application root's own holders; they must outlive this one (or dispose it first).
    DashboardProvider(PricelistProvider &pricelists, SettingsProvider &settings, TableProvider &tables,
                      QObject *parent = nullptr);

    PricelistProvider &pricelistProvider() const { return m_pricelists; }
    SettingsProvider &settingsProvider() const { return m_settings; }
    TableProvider &tableProvider() const { return m_tables; }

    // A load: until the two lists are read and the club profile's fetch has ended, or a
    // look's budget (OperatorLook::budget) has passed, whichever is first.
    bool isLoading() const { return m_isLoading; }
    bool isSyncing() const { return m_isSyncing; }
    // The failure text of the last load or synchronisation; cleared when one starts.
    std::optional<QString> error() const { return m_error; }

    int totalTables() const;
    int totalPricelists() const;
    int unsyncedTables() const;
    int unsyncedPricelists() const;
    int totalUnsynced() const { return unsyncedTables() + unsyncedPricelists(); }

    QCoro::Task<> initializeDashboard();
    QCoro::Task<> refreshDashboard();
    // Synchronises every kind of record, then reloads the three holders. Does nothing while
    // one runs. Answers how many items of the back-end's lists could not be read (skipped).
    // The operator waits for it as for the monitoring screen's Sync (OperatorLook::SyncWait):
    // let go, the error says the connection timed out, and the rest goes on in the background;
    // a request that went unanswered or found no connection meanwhile is told the same way.
    QCoro::Task<int> syncAllData();

    // Stops relaying the three holders' notifications.
    void dispose();

private:
    QCoro::Task<> load(QString failurePrefix);
    // Starts the user-data fetch and the two loads together and waits for all three; the
    // text of the first failure, if any.
    QCoro::Task<std::optional<QString>> loadAll();

    PricelistProvider &m_pricelists;
    SettingsProvider &m_settings;
    TableProvider &m_tables;
    std::array<QMetaObject::Connection, 3> m_relays;
    bool m_isLoading = false;
    bool m_isSyncing = false;
    quint64 m_loads = 0; // loads begun
    std::optional<QString> m_error;
};

} // namespace dk
