/*
 * Holds one lazily created SessionManager. Its token is kept in memory and in the secure store,
 * and its user fields are kept in the preferences. saveSession and clearSession advance a
 * process-wide generation counter before they touch storage. The user getters read the preferences
 * only once preferences() has created them, which init() does.
 */
#include "core/session/session_manager.h"

#include <atomic>

namespace dk {

namespace {

std::unique_ptr<SessionManager> &slot()
{
    static std::unique_ptr<SessionManager> s;
    return s;
}

// Process-wide, so that it keeps counting across test resets of the instance.
std::atomic<quint64> &generationCounter()
{
    // Starts at 1 and only grows, so a SessionPass left at its default generation of 0 never
    // matches.
    static std::atomic<quint64> g{1};
    return g;
}

// An empty token counts the same as none.
bool hasText(const std::optional<QString> &s) { return s && !s->isEmpty(); }

} // namespace

SessionManager &SessionManager::instance()
{
    if (!slot()) slot().reset(new SessionManager);
    return *slot();
}

void SessionManager::resetForTests() { slot().reset(); }

Preferences &SessionManager::preferences()
{
    if (!m_prefs) m_prefs = std::make_unique<Preferences>();
    return *m_prefs;
}

quint64 SessionManager::generation() const { return generationCounter().load(); }

void SessionManager::nextGeneration() { ++generationCounter(); }

QCoro::Task<> SessionManager::init()
{
    Preferences &prefs = preferences();
    m_token = m_secure.read(kTokenKey);

    // A token in the preferences is used only when the secure store has none: secure "A" with
    // preferences "B" keeps "A". Either way, the preferences copy is removed.
    const std::optional<QString> legacy = prefs.getString(kTokenKey);
    if (hasText(legacy)) {
        if (!hasText(m_token)) {
            m_token = legacy;
            m_secure.write(kTokenKey, *legacy);
        }
        prefs.remove(kTokenKey);
    }
    co_return;
}

QCoro::Task<> SessionManager::saveSession(QString email, QString role, QString token, qint64 userId,
                                          QString username)
{
    // Advanced first, so a reply sent under the old session is already stale even if a later write
    // throws StoreError.
    nextGeneration();
    m_token = token;
    Preferences &prefs = preferences();
    m_secure.write(kTokenKey, token);
    prefs.setInt(kUserIdKey, userId);
    prefs.setString(kUsernameKey, username);
    prefs.setString(kEmailKey, email);
    prefs.setString(kRoleKey, role);
    prefs.setBool(kLoggedInKey, true);
    co_return;
}

QCoro::Task<> SessionManager::clearSession()
{
    nextGeneration();
    m_token.reset();
    Preferences &prefs = preferences();
    m_secure.remove(kTokenKey);
    // The token key is removed from the preferences too, in case a legacy copy is still there.
    for (const QString &key : {kTokenKey, kUserIdKey, kUsernameKey, kEmailKey, kRoleKey, kLoggedInKey})
        prefs.remove(key);
    co_return;
}

std::optional<qint64> SessionManager::userId() const
{
    return m_prefs ? m_prefs->getInt(kUserIdKey) : std::nullopt;
}

std::optional<QString> SessionManager::username() const
{
    return m_prefs ? m_prefs->getString(kUsernameKey) : std::nullopt;
}

std::optional<QString> SessionManager::email() const
{
    return m_prefs ? m_prefs->getString(kEmailKey) : std::nullopt;
}

std::optional<QString> SessionManager::role() const
{
    return m_prefs ? m_prefs->getString(kRoleKey) : std::nullopt;
}

bool SessionManager::isLoggedIn() const
{
    // A missing or unreadable flag counts as false.
    return hasText(m_token) && m_prefs && m_prefs->getBool(kLoggedInKey).value_or(false);
}

} // namespace dk
