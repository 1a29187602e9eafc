/*
 * Implements the account calls on the API client: each posts a body, reads a loosely typed reply
 * map and turns every outcome into either no value or one message. A refused reply's own message
 * takes precedence over the fixed fallbacks, and values of an unexpected kind raise an internal
 * marker that is caught like any other error. Login saves the session only after the token and
 * user have been checked, clears it again when that save fails, then runs the optional sync hook.
 */
#include "services/auth_service.h"

#include "core/constants/api_constants.h"
#include "core/models/user_model.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/session/session_manager.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/ordered_map.h"

namespace dk {

namespace {

// A value of the wrong kind in the login reply.
struct BadReply {};

// Strict check: only a real boolean counts, so a number 0 or the text "false" is not a false
// status.
bool isBool(const QVariant &v, bool value) { return v.typeId() == QMetaType::Bool && v.toBool() == value; }

// The reply's "message" in its text form, else the fallback.
QString messageOr(const QVariantMap &reply, const QString &fallback)
{
    const QVariant message = reply.value(QStringLiteral("message"));
    // Null-like messages give the fallback; any other value goes through textOrJson.
    return isNullish(message) ? fallback : textOrJson(message);
}

// A session left half written by a failed save must not count as signed in.
QCoro::Task<> clearPartialSession()
{
    try {
        co_await SessionManager::instance().clearSession();
    } catch (const std::exception &) {
        logLine(QStringLiteral("[AUTH] The partly stored session could not be cleared completely"));
    }
}

} // namespace

AuthService &AuthService::instance()
{
    // Created on first use and shared for the rest of the process.
    static AuthService service;
    return service;
}

QCoro::Task<std::optional<QString>> AuthService::login(Credentials credentials)
{
    bool sessionTouched = false;
    bool failed = false;
    try {
        // (a braced initialiser inside a co_await expression miscompiles with GCC 12)
        OrderedMap body{{"email", credentials.email}, {"password", credentials.password}};
        const QVariantMap reply = co_await ApiClient::instance().post(ApiConstants::login, std::move(body));
        // Only an explicit false status is a refusal; a missing status goes on to the token
        // checks.
        if (isBool(reply.value(QStringLiteral("status")), false)) co_return messageOr(reply, kLoginFailed);

        const QVariant token = reply.value(QStringLiteral("token"));
        // A token of a non-text kind takes the generic failure path, while an absent or empty
        // token gives the invalid-response text.
        if (!isNullish(token) && !isTextVariant(token)) throw BadReply{};
        if (isNullish(token) || token.toString().isEmpty()) co_return kInvalidResponse;

        const QVariant user = reply.value(QStringLiteral("user"));
        if (isNullish(user)) co_return kUserMissing;
        // Likewise, a user that is present but not a map is treated as malformed.
        if (user.typeId() != QMetaType::QVariantMap) throw BadReply{};
        const UserModel model = UserModel::fromJson(user.toMap());

        // Set just before the save, so a failure during it clears what was partly written;
        // failures before this need no clean-up.
        sessionTouched = true;
        co_await SessionManager::instance().saveSession(model.email, model.role, token.toString(), model.id.value_or(0),
                                                        model.username);
    } catch (const ApiException &e) {
        // A refused reply gives its own message or the login fallback; other API errors give the
        // exception's message.
        if (e.refusedReply) co_return messageOr(*e.refusedReply, kLoginFailed);
        co_return e.message;
    } catch (...) {
        // Catches BadReply and anything else; the clean-up is awaited after the handler because
        // C++ forbids co_await inside a catch block.
        failed = true;
    }
    if (failed) {
        if (sessionTouched) co_await clearPartialSession();
        co_return kSomethingWrong;
    }

    // The hook runs only after a complete success and is skipped when none is set.
    if (m_syncAfterLogin) {
        try {
            co_await m_syncAfterLogin();
        } catch (...) {
            // The synchronisation never turns a successful login into a failure.
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::forgotPassword(QString email)
{
    try {
        OrderedMap body{{"email", email}};
        const QVariantMap reply = co_await ApiClient::instance().post(ApiConstants::forgotPassword, std::move(body));
        // The reverse of login: only an explicit true status is success; a missing or false status
        // gives the message or the fallback.
        if (isBool(reply.value(QStringLiteral("status")), true)) co_return std::nullopt;
        co_return messageOr(reply, kRequestFailed);
    } catch (const ApiException &e) {
        if (e.refusedReply) co_return messageOr(*e.refusedReply, kRequestFailed);
        co_return e.message;
    } catch (...) {
        co_return kSomethingWrong;
    }
}

QCoro::Task<> AuthService::logout()
{
    try {
        co_await ApiClient::instance().post(ApiConstants::logout, OrderedMap{});
    } catch (...) {
        // Signing out works without the back-end.
    }
    try {
        // The local session is cleared whether or not the back-end call succeeded.
        co_await SessionManager::instance().clearSession();
    } catch (const std::exception &) {
        logLine(QStringLiteral("[AUTH] The session could not be cleared completely"));
    }
}

} // namespace dk
