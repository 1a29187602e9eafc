#include "core/network/api_client.h"

#include "core/constants/api_constants.h"
#include "core/network/operator_look.h"
#include "core/network/run_manager.h"
#include "core/network/send_once.h"
#include "core/network/server_clock.h"
#include "core/network/transport_error.h"
#include "core/session/session_manager.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>
#include <memory>

namespace dk {

namespace {

using Outcome = ApiException::Outcome;

// A request that timed out may have been handled: only its answer is missing. `whole`: it had
// the client's whole time-out (not a look's shorter deadline).
[[noreturn]] void failTimedOut(const QString &detail, bool whole = true)
{
    if (whole) OperatorLook::noteTimedOut();
    else OperatorLook::noteNotAnswered();
    ApiClient::noteLineFailure(ApiClient::kTimedOut);
    logLine(QStringLiteral("TIMEOUT ERROR: ") + detail);
    throw ApiException(ApiClient::kTimedOut, 0, Outcome::Unknown);
}

[[noreturn]] void failUnknown(const QString &detail, Outcome outcome)
{
    logLine(QStringLiteral("UNKNOWN ERROR: ") + detail);
    throw ApiException(ApiClient::kSomethingWrong, 0, outcome);
}

[[noreturn]] void failTransport(QNetworkReply::NetworkError error, const QString &detail)
{
    const Outcome outcome = mayHaveReachedServer(error) ? Outcome::Unknown : Outcome::NotHandled;
    switch (classifyTransport(error)) {
    case TransportFailure::Connection:
        ApiClient::noteLineFailure(ApiClient::kNoInternet);
        logLine(QStringLiteral("SOCKET ERROR: ") + detail);
        throw ApiException(ApiClient::kNoInternet, 0, outcome);
    case TransportFailure::Timeout:
        failTimedOut(detail);
    case TransportFailure::Other:
        break;
    }
    failUnknown(detail, outcome);
}

// What an answer outside 2xx says of the request. A 4xx refuses it; a 5xx may come from a
// proxy or a gateway after the back-end handled it (a 502 or 504 while the back-end was still
// writing, a 503 of a front that passed it on), so a write it answers may have been stored.
Outcome outcomeOfStatus(int code)
{
    return code >= 500 && code < 600 ? Outcome::Unknown : Outcome::NotHandled;
}

// A reply's "status" that is the JSON value false: the back-end refused the request, whatever
// the HTTP status said.
bool refusedByStatus(const QJsonObject &object)
{
    const QJsonValue status = object.value(QLatin1StringView("status"));
    return status.isBool() && !status.toBool();
}

QString notJson(const QString &error)
{
    return QStringLiteral("FormatException: reply is not JSON (") + error + QLatin1Char(')');
}

// The body as a JSON object. An empty body of a successful reply counts as an empty object.
std::optional<QJsonObject> decodeObject(const QByteArray &body, int status, QString *problem)
{
    if (status >= 200 && status < 300 && body.trimmed().isEmpty()) return QJsonObject{};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = notJson(error.errorString());
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *problem = QStringLiteral("FormatException: reply is JSON but not an object");
        return std::nullopt;
    }
    return doc.object();
}

// A body as read: the object, or what is wrong with it.
struct Decoded
{
    std::optional<QJsonObject> object;
    QString problem;
};

Decoded decoded(const QByteArray &body, int status)
{
    Decoded d;
    d.object = decodeObject(body, status, &d.problem);
    return d;
}

// A large body (a whole list) is read off this thread, so that the window keeps answering.
constexpr qsizetype kDecodeAsideFrom = 256 * 1024;

QFuture<Decoded> decodedAside(QByteArray body, int status)
{
    return QtConcurrent::run([body = std::move(body), status] { return decoded(body, status); });
}

QFuture<std::optional<JsonList>> splitAside(QByteArray body)
{
    return QtConcurrent::run([body = std::move(body)] { return JsonList::split(body); });
}

// The server's "message", else its "error", else "Server error".
QString serverMessage(const QVariantMap &map)
{
    for (const char *key : {"message", "error"}) {
        const auto it = map.constFind(QLatin1String(key));
        if (it != map.cend() && !isNullish(*it)) return textOrJson(*it);
    }
    return ApiClient::kServerError;
}

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https")) return 443;
    if (scheme == QLatin1String("http")) return 80;
    return -1;
}

QCoro::Task<> clearSessionQuietly()
{
    try {
        co_await SessionManager::instance().clearSession();
    } catch (const std::exception &) {
        logLine(QStringLiteral("[API] The expired session could not be cleared completely"));
    }
}

// A 401 to a request that carried the token: the session it was sent under ends, once.
// Replies arriving later for the same session (or for one already replaced) change nothing.
void expireSession(quint64 sentUnderGeneration)
{
    if (SessionManager::instance().generation() != sentUnderGeneration) return;
    clearSessionQuietly();
    if (ApiClient::onUnauthorized) ApiClient::onUnauthorized();
}

} // namespace

ApiClient &ApiClient::instance()
{
    static ApiClient client;
    return client;
}

QNetworkAccessManager *ApiClient::manager()
{
    return runManager(m_manager, QNetworkRequest::ManualRedirectPolicy);
}

QUrl ApiClient::resolve(const QString &path)
{
    if (path.startsWith(QLatin1String("http"))) return QUrl(path);
    return QUrl(ApiConstants::serverRoot() + path);
}

bool ApiClient::isServerAddress(const QUrl &url)
{
    const QUrl root(ApiConstants::serverRoot());
    if (!root.isValid() || root.host().isEmpty() || !url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    const QString rootScheme = root.scheme().toLower();
    return scheme == rootScheme
           && url.host().compare(root.host(), Qt::CaseInsensitive) == 0
           && url.port(defaultPort(scheme)) == root.port(defaultPort(rootScheme));
}

QCoro::Task<QVariantMap> ApiClient::get(QString path, std::optional<SessionPass> under)
{
    return send("GET", std::move(path), std::nullopt, std::move(under));
}

QCoro::Task<JsonList> ApiClient::getList(QString path, std::optional<SessionPass> under,
                                         std::optional<std::chrono::milliseconds> within)
{
    JsonList list;
    const QJsonObject object = co_await exchange("GET", std::move(path), std::nullopt, std::move(under), &list, within);
    // A reply that could not be split was parsed whole.
    if (!list.isList()) list = JsonList(object);
    co_return list;
}

void ApiClient::failUnreadable(const QString &problem) { failUnknown(notJson(problem), Outcome::Unknown); }

QCoro::Task<QVariantMap> ApiClient::post(QString path, OrderedMap body, std::optional<SessionPass> under)
{
    return send("POST", std::move(path), body.toJson(), std::move(under));
}

QCoro::Task<QVariantMap> ApiClient::put(QString path, OrderedMap body, std::optional<SessionPass> under)
{
    return send("PUT", std::move(path), body.toJson(), std::move(under));
}

QCoro::Task<QVariantMap> ApiClient::del(QString path, std::optional<SessionPass> under)
{
    return send("DELETE", std::move(path), std::nullopt, std::move(under));
}

QCoro::Task<QVariantMap> ApiClient::send(QByteArray verb, QString path, std::optional<QByteArray> body,
                                         std::optional<SessionPass> under)
{
    const QJsonObject object = co_await exchange(std::move(verb), std::move(path), std::move(body), std::move(under));
    co_return jsonObjectToMap(object);
}

QCoro::Task<QJsonObject> ApiClient::exchange(QByteArray verb, QString path, std::optional<QByteArray> body,
                                             std::optional<SessionPass> under, JsonList *list,
                                             std::optional<std::chrono::milliseconds> within)
{
    const QUrl url = resolve(path);
    // A run's request goes only while the session that started the run lasts: never with
    // another club's token, and never after a sign-out.
    if (under && !under->isCurrent()) {
        logLine(QStringLiteral("[API] %1 %2 not sent: the session it belonged to has ended")
                    .arg(QString::fromLatin1(verb), url.path()));
        throw ApiException(kSessionEnded, 0, Outcome::NotHandled);
    }
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");

    // The token goes only to the server root itself.
    const SessionPass pass = under.value_or(SessionPass::current());
    const quint64 generation = pass.generation;
    const std::optional<QString> &token = pass.token;
    const bool carriesToken = token && !token->isEmpty() && isServerAddress(url);
    if (carriesToken) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkAccessManager *nam = manager();
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    // A write reaches the back-end at most once: never sent again by the HTTP layer.
    if (verb == "GET") reply.reset(nam->get(request));
    else reply.reset(sendOnce(nam, request, verb, body.value_or(QByteArray())));

    const std::chrono::milliseconds limit = within ? std::min(*within, m_timeout) : m_timeout;
    if (co_await finishWithin(reply.get(), limit))
        failTimedOut(QStringLiteral("no complete reply within %1 ms").arg(limit.count()), limit >= m_timeout);

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isWriteNotResent(error))
        failTransport(error, QStringLiteral("the connection closed before the reply; the request is not sent again"));
    if (isTransportError(error)) failTransport(error, reply->errorString());
    if (!status.isValid()) failUnknown(reply->errorString(), Outcome::Unknown);
    OperatorLook::noteAnswered();
    ServerClock::instance().noteDate(reply->rawHeader("Date"));

    const int code = status.toInt();
    const bool success = code >= 200 && code < 300;
    // Read at once into a buffer of the body's size (readAll grows one to the next power of two).
    QByteArray bytes = reply->read(reply->bytesAvailable());
    bytes += reply->readAll();
    if (list && success) {
        std::optional<JsonList> split;
        if (bytes.size() < kDecodeAsideFrom) {
            split = JsonList::split(bytes);
        } else {
            QFuture<std::optional<JsonList>> splitting = splitAside(bytes);
            split = co_await splitting;
        }
        // A refusal is read whole, as any other.
        if (split && !refusedByStatus(split->frame())) {
            *list = std::move(*split);
            co_return list->frame();
        }
    }
    Decoded read;
    if (bytes.size() < kDecodeAsideFrom) {
        read = decoded(bytes, code);
    } else {
        QFuture<Decoded> reading = decodedAside(std::move(bytes), code);
        read = co_await reading;
    }
    const std::optional<QJsonObject> &object = read.object;
    const QString &problem = read.problem;
    // A successful answer that cannot be read says nothing of what was done.
    if (!object) failUnknown(problem, success ? Outcome::Unknown : outcomeOfStatus(code));
    if (success && !refusedByStatus(*object)) co_return *object;
    const QVariantMap map = jsonObjectToMap(*object);
    if (success) throw ApiException::refusal(serverMessage(map), code, map);
    if (code == 401 && carriesToken) {
        expireSession(generation);
        throw ApiException(kSessionExpired, code);
    }
    throw ApiException(serverMessage(map), code, outcomeOfStatus(code));
}

} // namespace dk
