#include "app/app_providers.h"

#include "provider/auth_provider.h"
#include "provider/game_provider.h"
#include "provider/settings_provider.h"

#include <QPointer>

namespace dk {

namespace {
QPointer<AppProviders> &currentSet()
{
    static QPointer<AppProviders> set;
    return set;
}

// Positions in the creation order.
enum Order { kAuth = 0, kTable, kPricelist, kExpense, kMember, kProduct, kGame, kSettings, kDashboard, kCount };
} // namespace

AppProviders::AppProviders(QObject *parent)
    : QObject(parent)
{
    if (!currentSet()) currentSet() = this;
}

AppProviders::~AppProviders()
{
    // Destroy in the reverse order of creation.
    m_settings.reset();
    m_games.reset();
    m_auth.reset();
}

AppProviders *AppProviders::current() { return currentSet(); }

void AppProviders::makeCurrent() { currentSet() = this; }

void AppProviders::ensureUpTo(int index)
{
    if (index >= kAuth && !m_auth) m_auth = std::make_unique<AuthProvider>();
    if (index >= kGame && !m_games) m_games = std::make_unique<GameProvider>();
    if (index >= kSettings && !m_settings) m_settings = std::make_unique<SettingsProvider>();
}

AuthProvider &AppProviders::auth() { ensureUpTo(kAuth); return *m_auth; }
GameProvider &AppProviders::games() { ensureUpTo(kGame); return *m_games; }
SettingsProvider &AppProviders::settings() { ensureUpTo(kSettings); return *m_settings; }

void AppProviders::createAll() { ensureUpTo(kCount - 1); }

} // namespace dk
