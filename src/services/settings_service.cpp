/*
 * Sends the settings screen's requests through servicesManager. Each request is built by
 * requestFor and each reply is turned by finish into a QVariant or a SettingsError. requestFor
 * attaches the bearer token only for server addresses and turns off redirects. updateClub sends a
 * multipart form of text fields with an optional logo file part, while the password and PIN
 * changes post ordered JSON through sendOnce. Every method hands its reply to finish, which takes
 * ownership of it.
 */
#include "services/settings_service.h"

#include "core/constants/api_constants.h"
#include "core/network/api_client.h"
#include "core/network/run_manager.h"
#include "core/network/send_once.h"
#include "core/network/server_clock.h"
#include "core/network/transport_error.h"
#include "core/session/session_manager.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/ordered_map.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

namespace dk {

namespace {

// "Authorization" (only while a token is held, and only for the server root itself), then
// "Accept", then, for a JSON body, "Content-Type".
QNetworkRequest requestFor(const QString &path, bool jsonBody)
{
    const QUrl url = ApiClient::resolve(path);
    QNetworkRequest request(url);
    const std::optional<QString> token = SessionManager::instance().token();
    // No token, an empty token, or an address off the server root all leave the header out, so a
    // path that resolves elsewhere never carries the token.
    if (token && !token->isEmpty() && ApiClient::isServerAddress(url))
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setRawHeader("Accept", "application/json");
    if (jsonBody) request.setRawHeader("Content-Type", "application/json");
    // A 3xx then arrives as an ordinary status outside 2xx, and finish throws with its body.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// A file name as it may stand inside the quoted filename="..." of a part header.
QByteArray quotedFileName(const QString &name)
{
    QByteArray out = name.toUtf8();
    // Escaped so the name cannot close the quoted value or start a new header line; for example,
    // a"b becomes a%22b.
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

QHttpPart textPart(const char *name, const QString &value)
{
    QHttpPart part;
    // The name goes in unescaped; every caller here passes a fixed literal.
    part.setRawHeader("Content-Disposition", QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value.toUtf8());
    return part;
}

} // namespace

QCoro::Task<QVariant> SettingsService::finish(QNetworkReply *raw, std::chrono::milliseconds deadline)
{
    // Owned from the first line, so every exit, including each throw, disposes of the reply.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    // True when the deadline passed before the reply completed.
    if (co_await finishWithin(reply.get(), deadline)) {
        logLine(QStringLiteral("[SETTINGS] No complete reply within %1 ms").arg(deadline.count()));
        throw SettingsError(ApiClient::kTimedOut);
    }
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The body is read only when there is an HTTP status and no transport error.
    if (isTransportError(error) || !status.isValid()) {
        logLine(QStringLiteral("[SETTINGS] Request failed: ") + reply->errorString());
        // With no status and no transport error, the failure is classed as Other and reported as
        // kSomethingWrong.
        const TransportFailure kind = isTransportError(error) ? classifyTransport(error) : TransportFailure::Other;
        throw SettingsError(kind == TransportFailure::Connection ? ApiClient::kNoInternet
                            : kind == TransportFailure::Timeout  ? ApiClient::kTimedOut
                                                                 : ApiClient::kSomethingWrong);
    }
    // The Date header is noted for every reply that has a status, error statuses included.
    ServerClock::instance().noteDate(reply->rawHeader("Date"));
    const int code = status.toInt();
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        logLine(QStringLiteral("[SETTINGS] Reply %1 is not JSON: %2").arg(code).arg(parseError.errorString()));
        throw SettingsError(kInvalidReply);
    }
    const QVariant decoded = jsonToVariant(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
    // Only 2xx returns. Any other status throws with the decoded JSON's text as the message and
    // the decoded value attached.
    if (code >= 200 && code < 300) co_return decoded;
    throw SettingsError(QString::fromUtf8(writeJson(decoded)), decoded);
}

QCoro::Task<QVariant> SettingsService::getUserData()
{
    QNetworkReply *reply = servicesManager()->get(requestFor(ApiConstants::userData, true));
    co_return co_await finish(reply, m_requestDeadline);
}

QCoro::Task<QVariant> SettingsService::updateClub(ClubUpdate update)
{
    // Held by unique_ptr until post returns; it must then live as long as the upload.
    auto multi = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    multi->append(textPart("name", update.name));
    multi->append(textPart("username", update.username));
    multi->append(textPart("phone", update.phone));
    multi->append(textPart("email", update.email));
    multi->append(textPart("address", update.address));
    if (update.logo) {
        QHttpPart logo;
        logo.setRawHeader("Content-Type", "application/octet-stream");
        logo.setRawHeader("Content-Disposition",
                          "form-data; name=\"logo\"; filename=\"" + quotedFileName(update.logo->fileName) + '"');
        logo.setBody(update.logo->bytes);
        multi->append(logo);
    }
    QNetworkReply *reply = servicesManager()->post(requestFor(ApiConstants::updateClub, false), multi.get());
    // Parenting to the reply ties the form's lifetime to the reply's, which finish disposes of.
    multi.release()->setParent(reply);
    // Uploads get their own deadline, separate from the one for plain requests.
    co_return co_await finish(reply, m_uploadDeadline);
}

QCoro::Task<QVariant> SettingsService::updatePassword(PasswordChange change)
{
    const OrderedMap body{{"old_password", change.currentPassword},
                          {"password", change.newPassword},
                          {"password_confirmation", change.confirmation}};
    QNetworkReply *reply = sendOnce(servicesManager(), requestFor(ApiConstants::updatePassword, true), "POST", body.toJson());
    co_return co_await finish(reply, m_requestDeadline);
}

QCoro::Task<QVariant> SettingsService::updatePin(PinChange change)
{
    OrderedMap body;
    // With no current PIN, no "current_pin" key is sent at all, rather than an empty one.
    if (!change.currentPin.isEmpty()) body.insert("current_pin", change.currentPin);
    body.insert("pin", change.newPin);
    body.insert("pin_confirmation", change.confirmation);
    QNetworkReply *reply = sendOnce(servicesManager(), requestFor(ApiConstants::updatePin, true), "POST", body.toJson());
    co_return co_await finish(reply, m_requestDeadline);
}

} // namespace dk
