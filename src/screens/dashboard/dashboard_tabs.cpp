// The screens of the dashboard's eight tabs, by index. Until a tab's own screen exists its
// place shows the tab's title.
#include "screens/dashboard/dashboard_screen.h"

#include "screens/dashboard/tab_place.h"
#include "screens/dashboard/tabs/game_history_tab.h"
#include "screens/dashboard/tabs/overview_tab/overview_tab.h"

namespace dk {

QWidget *DashboardScreen::createTab(int index)
{
    switch (index) {
    case 0: return new OverviewTab;
    case 1: return new TabPlace(tabTitle(1)); // Table Control
    case 2: return new TabPlace(tabTitle(2)); // Members & Khata
    case 3: return new TabPlace(tabTitle(3)); // Canteen Inventory
    case 4: return new TabPlace(tabTitle(4)); // Expense Tracker
    case 5: return new GameHistoryTab;
    case 6: return new TabPlace(tabTitle(6)); // Pricing Rules
    case 7: return new TabPlace(tabTitle(7)); // Club Settings
    default: return new TabPlace(QString());
    }
}

} // namespace dk
