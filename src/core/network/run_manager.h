#pragma once
// Network managers that live for the whole run (parented to the application), so that a
// request outlives the holder or screen that started it, and the deleter of their replies.
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <optional>

class QNetworkAccessManager;

namespace dk {

// Makes the manager `held` on first use (again if it was destroyed), with `redirects` as its
// policy (none: Qt's default), and returns it.
QNetworkAccessManager *runManager(QPointer<QNetworkAccessManager> &held,
                                  std::optional<QNetworkRequest::RedirectPolicy> redirects);

// The manager of the services that call the back-end without ApiClient (the settings, the
// club's logo). It follows no redirect: every request goes where it was addressed.
QNetworkAccessManager *servicesManager();

// Deletes a reply (or any object) from the event loop, for one held across a co_await.
struct DeleteLater {
    void operator()(QObject *object) const { if (object) object->deleteLater(); }
};

} // namespace dk
