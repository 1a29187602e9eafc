/*
 * Owns the application's state holders and creates them lazily: each getter calls ensureUpTo,
 * which builds every missing holder up to and including the one asked for, in creation order. The
 * dashboard holder takes references to the pricelist, settings and table holders, so it comes last
 * and is destroyed first. When the game holder emits `pulling`, pullBillingRecords starts
 * background pulls of the other billing records.
 */
#include "app/app_providers.h"

#include "core/utils/background.h"
#include "provider/auth_provider.h"
#include "provider/dashboard_provider.h"
#include "provider/expense_provider.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/settings_provider.h"
#include "provider/table_provider.h"

namespace dk {

namespace {
// Positions in the creation order.
enum Order { kAuth = 0, kTable, kPricelist, kExpense, kMember, kProduct, kGame, kSettings, kDashboard, kCount };
} // namespace

AppProviders::AppProviders(QObject *parent)
    : QObject(parent)
{
    // Only the first set becomes current by itself; any later set needs makeCurrent.
    if (!HolderSet::current()) makeCurrent();
}

AppProviders::~AppProviders()
{
    // Destroy in the reverse order of creation.
    if (m_dashboard) m_dashboard->dispose();
    // The dashboard holder goes first because it holds references to the pricelist, settings and
    // table holders, which must outlive it.
    m_dashboard.reset();
    m_settings.reset();
    m_games.reset();
    m_products.reset();
    m_members.reset();
    m_expenses.reset();
    m_pricelists.reset();
    m_tables.reset();
    m_auth.reset();
}

// Null also when the current set is some other HolderSet, such as a test's own.
AppProviders *AppProviders::current() { return dynamic_cast<AppProviders *>(HolderSet::current()); }

void AppProviders::makeCurrent() { setCurrent(this, this); }

// Cumulative: ensureUpTo(kMember), which is 4, makes any missing Auth, Table, Pricelist, Expense
// and Member holders and leaves Product onward unmade.
void AppProviders::ensureUpTo(int index)
{
    if (index >= kAuth && !m_auth) m_auth = std::make_unique<AuthProvider>();
    if (index >= kTable && !m_tables) m_tables = std::make_unique<TableProvider>();
    if (index >= kPricelist && !m_pricelists) m_pricelists = std::make_unique<PricelistProvider>();
    if (index >= kExpense && !m_expenses) m_expenses = std::make_unique<ExpenseProvider>();
    if (index >= kMember && !m_members) m_members = std::make_unique<MemberProvider>();
    if (index >= kProduct && !m_products) m_products = std::make_unique<ProductProvider>();
    if (index >= kGame && !m_games) {
        m_games = std::make_unique<GameProvider>();
        // The connection is made once, when the game holder is created, so every earlier holder
        // already exists when pullBillingRecords runs.
        connect(m_games.get(), &GameProvider::pulling, this, &AppProviders::pullBillingRecords);
    }
    if (index >= kSettings && !m_settings) m_settings = std::make_unique<SettingsProvider>();
    if (index >= kDashboard && !m_dashboard)
        m_dashboard = std::make_unique<DashboardProvider>(*m_pricelists, *m_settings, *m_tables);
}

AuthProvider &AppProviders::auth() { ensureUpTo(kAuth); return *m_auth; }
TableProvider &AppProviders::tables() { ensureUpTo(kTable); return *m_tables; }
PricelistProvider &AppProviders::pricelists() { ensureUpTo(kPricelist); return *m_pricelists; }
ExpenseProvider &AppProviders::expenses() { ensureUpTo(kExpense); return *m_expenses; }
MemberProvider &AppProviders::members() { ensureUpTo(kMember); return *m_members; }
ProductProvider &AppProviders::products() { ensureUpTo(kProduct); return *m_products; }
GameProvider &AppProviders::games() { ensureUpTo(kGame); return *m_games; }
SettingsProvider &AppProviders::settings() { ensureUpTo(kSettings); return *m_settings; }
DashboardProvider &AppProviders::dashboard() { ensureUpTo(kDashboard); return *m_dashboard; }

void AppProviders::pullBillingRecords()
{
    const QString pull = QStringLiteral("[SYNC] Pull in the background");
    detach(m_tables->pullInBackground(), pull);
    detach(m_pricelists->pullInBackground(), pull);
    // Members and products are pulled only while a screen shows their list.
    if (m_members->isShown()) detach(m_members->pullInBackground(), pull);
    if (m_products->isShown()) detach(m_products->pullInBackground(), pull);
}

} // namespace dk
