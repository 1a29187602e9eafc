#include "core/network/connectivity_service.h"

#include "core/constants/api_constants.h"
#include "core/network/operator_look.h"

#include <QFuture>
#include <QPromise>
#include <QCoroFuture>
#include <QHostInfo>
#include <QObject>
#include <QTimer>
#include <memory>

namespace dk {

ConnectivityService &ConnectivityService::instance()
{
    static ConnectivityService service;
    return service;
}

QCoro::Task<bool> ConnectivityService::isConnected()
{
    const QString host = ApiConstants::connectivityHost();
    if (host.isEmpty()) {
        m_lastFailed = true;
        co_return false;
    }

    // The lookup and the limit race; whichever comes first settles the answer. Both are
    // delivered on this thread's event loop, and dropped once `context` is gone.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> answer = promise->future();
    promise->start();
    auto settle = [promise](bool value) {
        if (promise->future().isFinished()) return;
        promise->addResult(value);
        promise->finish();
    };

    QObject context;
    const int lookupId = QHostInfo::lookupHost(host, &context, [settle](const QHostInfo &info) {
        const auto addresses = info.addresses();
        settle(info.error() == QHostInfo::NoError && !addresses.isEmpty() && !addresses.first().isNull());
    });
    QTimer::singleShot(m_limit, &context, [settle, lookupId] {
        QHostInfo::abortHostLookup(lookupId);
        settle(false);
    });

    const bool connected = co_await answer;
    // The line is back after a lookup that failed: the back-end is tried again.
    if (connected && m_lastFailed) OperatorLook::noteAnswered();
    m_lastFailed = !connected;
    co_return connected;
}

} // namespace dk
