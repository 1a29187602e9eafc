#pragma once
// The login session across runs: the bearer token in the secure store (and in memory for
// the REST client) and the signed-in user's id, name, e-mail, role and logged-in flag in
// the preferences. Start-up calls init() before anything else reads it.
#include "core/session/preferences.h"
#include "core/session/secure_store.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace dk {

class SessionManager
{
public:
    // Storage keys.
    static inline const QString kTokenKey = QStringLiteral("auth_token");
    static inline const QString kUserIdKey = QStringLiteral("user_id");
    static inline const QString kUsernameKey = QStringLiteral("username");
    static inline const QString kEmailKey = QStringLiteral("user_email");
    static inline const QString kRoleKey = QStringLiteral("user_role");
    static inline const QString kLoggedInKey = QStringLiteral("is_logged_in");

    static SessionManager &instance();
    // Test seam: drops the instance; the next instance() starts from the files again.
    static void resetForTests();

    // Loads the preferences and the token; moves a token left in the preferences by an
    // older installation into the secure store.
    QCoro::Task<> init();
    QCoro::Task<> saveSession(QString email, QString role, QString token, qint64 userId, QString username);
    QCoro::Task<> clearSession();

    std::optional<QString> token() const { return m_token; }
    std::optional<qint64> userId() const;
    std::optional<QString> username() const;
    std::optional<QString> email() const;
    std::optional<QString> role() const;
    // The stored flag, and only while a token is held.
    bool isLoggedIn() const;

    // Changes at every saveSession and clearSession (and never repeats within a run), so a
    // reply can tell whether the session it was sent under is still the current one.
    quint64 generation() const;

    // The preferences store, shared with the other holders that keep settings there.
    Preferences &preferences();

private:
    SessionManager() = default;
    void nextGeneration();

    std::unique_ptr<Preferences> m_prefs;
    SecureStore m_secure;
    std::optional<QString> m_token;
};

} // namespace dk
