#pragma once
// The state holders of the application, created once and lazily by the application root,
// in a fixed order (a later holder may need an earlier one), and living as long as it.
// Screens reach them through AppProviders::current(), the views below the root through
// HolderSet::current() (the same set); tests install their own set.
#include "provider/holder_set.h"

#include <QObject>
#include <memory>

namespace dk {

class AuthProvider;
class DashboardProvider;
class ExpenseProvider;
class GameProvider;
class MemberProvider;
class PricelistProvider;
class ProductProvider;
class SettingsProvider;
class TableProvider;

class AppProviders : public QObject, public HolderSet
{
    Q_OBJECT
public:
    explicit AppProviders(QObject *parent = nullptr);
    ~AppProviders() override;

    // The set the running application (or the current test) uses; null before one exists.
    static AppProviders *current();
    // Makes this set the current one (the first set created becomes current by itself).
    void makeCurrent();

    // Each getter creates its holder on first use, after every holder before it in the
    // creation order: Auth, Table, Pricelist, Expense, Member, Product, Game, Settings, Dashboard.
    AuthProvider &auth();
    TableProvider &tables() override;
    PricelistProvider &pricelists() override;
    ExpenseProvider &expenses();
    MemberProvider &members() override;
    ProductProvider &products() override;
    GameProvider &games() override;
    SettingsProvider &settings();
    DashboardProvider &dashboard();

private:
    void ensureUpTo(int index);
    // Beside every pull of the games, in the background: the records the monitoring screen
    // bills by (pricing rules and tables), and the members and canteen items while a screen
    // shows their list (the pickers, their dashboard tabs).
    void pullBillingRecords();

    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<TableProvider> m_tables;
    std::unique_ptr<PricelistProvider> m_pricelists;
    std::unique_ptr<ExpenseProvider> m_expenses;
    std::unique_ptr<MemberProvider> m_members;
    std::unique_ptr<ProductProvider> m_products;
    std::unique_ptr<GameProvider> m_games;
    std::unique_ptr<SettingsProvider> m_settings;
    std::unique_ptr<DashboardProvider> m_dashboard;
};

} // namespace dk
