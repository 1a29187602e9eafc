#pragma once
// The one way the data layer speaks JSON to the back-end: builds the address, adds the
// headers and the bearer token, applies one deadline to the whole exchange, decodes the
// reply and turns every failure into an ApiException with a readable message.
//
// Whether the back-end answers at all is told to OperatorLook: a reply came, or none in time.
//
// The token goes only to the server root's own scheme, host and port; redirects are never
// followed (the 3xx reply is handled like any other), and TLS errors are never ignored.
#include "core/network/api_exception.h"
#include "core/network/json_list.h"
#include "core/session/session_pass.h"
#include "core/utils/ordered_map.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QUrl;

namespace dk {

class ApiClient
{
public:
    static inline const QString kSessionExpired = QStringLiteral("Session expired. Please log in again.");
    static inline const QString kNoInternet = QStringLiteral("No internet connection");
    static inline const QString kTimedOut = QStringLiteral("Connection timed out");
    static inline const QString kSomethingWrong = QStringLiteral("Something went wrong");
    static inline const QString kServerError = QStringLiteral("Server error");
    static inline const QString kSessionEnded = QStringLiteral("Not sent: the session it belonged to has ended");
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    static ApiClient &instance();

    // Called (once per expired session) when a request that carried the token is answered 401.
    static inline std::function<void()> onUnauthorized;

    // `path` is a full address (beginning with "http") or relative to the server root.
    // Each returns the reply's JSON object, or throws ApiException. The request carries the
    // token of the session it is sent `under`: that of a run of pushes and pulls, taken when
    // the run started, or (none given) the session as it is now. Once that session has ended
    // nothing is sent: the call fails as never sent (kSessionEnded).
    QCoro::Task<QVariantMap> get(QString path, std::optional<SessionPass> under = std::nullopt);
    QCoro::Task<QVariantMap> post(QString path, OrderedMap body, std::optional<SessionPass> under = std::nullopt);
    QCoro::Task<QVariantMap> put(QString path, OrderedMap body, std::optional<SessionPass> under = std::nullopt);
    QCoro::Task<QVariantMap> del(QString path, std::optional<SessionPass> under = std::nullopt);
    // GET of a reply with a list under "data", its items parsed only as each is read (a long
    // list is never held as one parsed document); fails as get does. Reading an item that is
    // not JSON fails the whole list as an unreadable reply would (failUnreadable).
    // A look the operator waits for gives its time left as the deadline (`within`, at most
    // the client's own).
    QCoro::Task<JsonList> getList(QString path, std::optional<SessionPass> under = std::nullopt,
                                  std::optional<std::chrono::milliseconds> within = std::nullopt);
    // A reply that turned out not to be JSON when it was read: logged and thrown as get
    // throws it ("Something went wrong"; the request may have been handled).
    [[noreturn]] static void failUnreadable(const QString &problem);

    // The requests that got no reply, timed out or without a connection (kTimedOut or
    // kNoInternet), since the start, and the text of the last: what a run of requests tells
    // the operator when it could not send.
    static quint64 lineFailures() { return s_lineFailures; }
    static QString lastLineFailure() { return s_lastLineFailure; }
    static void noteLineFailure(const QString &text)
    {
        ++s_lineFailures;
        s_lastLineFailure = text;
    }

    // The deadline for one complete exchange (test seam).
    void setTimeout(std::chrono::milliseconds limit) { m_timeout = limit; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // The address a path is sent to.
    static QUrl resolve(const QString &path);
    // Whether the bearer token may go to this address: the server root's scheme, host and port.
    static bool isServerAddress(const QUrl &url);

private:
    ApiClient() = default;
    QCoro::Task<QVariantMap> send(QByteArray verb, QString path, std::optional<QByteArray> body,
                                  std::optional<SessionPass> under);
    // With `list`, a successful reply with a list is split into it rather than parsed, and
    // only its frame is returned.
    QCoro::Task<QJsonObject> exchange(QByteArray verb, QString path, std::optional<QByteArray> body,
                                      std::optional<SessionPass> under, JsonList *list = nullptr,
                                      std::optional<std::chrono::milliseconds> within = std::nullopt);

    QNetworkAccessManager *manager();

    QPointer<QNetworkAccessManager> m_manager;
    static inline quint64 s_lineFailures = 0;
    static inline QString s_lastLineFailure;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
};

} // namespace dk
