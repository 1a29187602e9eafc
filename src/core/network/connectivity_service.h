#pragma once
// Whether the machine is online: a lookup of one public host name (ApiConstants::
// connectivityHost), answered within a few seconds. Results are never cached. A lookup that
// succeeds after one that failed tells OperatorLook that the line is back.
#include <QCoroTask>
#include <chrono>

namespace dk {

class ConnectivityService
{
public:
    static constexpr std::chrono::milliseconds kDefaultLookupLimit{5000};

    static ConnectivityService &instance();

    // True when the lookup gave at least one address; false on any failure or after the limit.
    QCoro::Task<bool> isConnected();

    // Test seam.
    void setLookupLimit(std::chrono::milliseconds limit) { m_limit = limit; }

private:
    ConnectivityService() = default;

    std::chrono::milliseconds m_limit = kDefaultLookupLimit;
    bool m_lastFailed = false; // the last lookup found no line
};

} // namespace dk
