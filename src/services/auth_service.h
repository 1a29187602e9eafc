#pragma once
// The account calls of the sign-in flow: login, the password-reset request and logout.
// Every outcome is either success (no text) or one readable text; nothing throws.
// A successful login stores the session and then runs one full synchronisation of the
// club's records before it reports success.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace dk {

struct Credentials {
    QString email;
    QString password;
};

class AuthService
{
public:
    static inline const QString kLoginFailed = QStringLiteral("Login failed");
    static inline const QString kInvalidResponse = QStringLiteral("Invalid response from server");
    static inline const QString kUserMissing = QStringLiteral("User data missing in response");
    static inline const QString kRequestFailed = QStringLiteral("Request failed");
    static inline const QString kSomethingWrong = QStringLiteral("Something went wrong. Please try again.");

    static AuthService &instance();

    // None on success, else the text to show.
    QCoro::Task<std::optional<QString>> login(Credentials credentials);
    QCoro::Task<std::optional<QString>> forgotPassword(QString email);
    // Tells the back-end (ignoring every failure), then clears the session.
    QCoro::Task<> logout();

    // The full synchronisation run after a successful login; the application root points it
    // at the synchronisation service. Whatever it raises is ignored. Default: nothing.
    using SyncHook = std::function<QCoro::Task<>()>;
    void setSyncAfterLogin(SyncHook hook) { m_syncAfterLogin = std::move(hook); }

private:
    AuthService() = default;

    SyncHook m_syncAfterLogin;
};

} // namespace dk
