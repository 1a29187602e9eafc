// The screens of the dashboard's eight tabs, by index. Until a tab's own screen exists its
// place shows the tab's title.
#include "screens/dashboard/dashboard_screen.h"

#include "screens/dashboard/tab_place.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/canteen_inventory_tab.h"
#include "screens/dashboard/tabs/club_settings_tab/club_settings_tab.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_tracker_tab.h"
#include "screens/dashboard/tabs/game_history_tab/game_history_tab.h"
#include "screens/dashboard/tabs/members_tab/members_tab.h"
#include "screens/dashboard/tabs/overview_tab/overview_tab.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_rules_tab.h"
#include "screens/dashboard/tabs/table_control_tab/table_control_tab.h"

namespace dk {

QWidget *DashboardScreen::createTab(int index)
{
    switch (index) {
    case 0: return new OverviewTab;
    case 1: return new TableControlTab;
    case 2: return new MembersTab; // Members & Khata
    case 3: return new canteen::CanteenInventoryTab; // Canteen Inventory
    case 4: return new expenses::ExpenseTrackerTab; // Expense Tracker
    case 5: return new GameHistoryTab;
    case 6: return new PricingRulesTab;
    case 7: return new club_settings::ClubSettingsTab;
    default: return new TabPlace(QString());
    }
}

} // namespace dk
