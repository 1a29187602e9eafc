/*
 * Creates network managers lazily, parented to the application, and holds them in a QPointer so
 * that a manager that was destroyed is made again on the next call.
 */
#include "core/network/run_manager.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace dk {

QNetworkAccessManager *runManager(QPointer<QNetworkAccessManager> &held,
                                  std::optional<QNetworkRequest::RedirectPolicy> redirects)
{
    if (!held) {
        held = new QNetworkAccessManager(QCoreApplication::instance());
        if (redirects) held->setRedirectPolicy(*redirects);
    }
    return held;
}

QNetworkAccessManager *servicesManager()
{
    static QPointer<QNetworkAccessManager> manager;
    // With the manual policy a redirect answer is handed back to the caller as it came.
    return runManager(manager, QNetworkRequest::ManualRedirectPolicy);
}

} // namespace dk
