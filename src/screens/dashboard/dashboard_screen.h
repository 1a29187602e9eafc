#pragma once
// The owner dashboard: eight tabs behind a sidebar and a top bar (desktop, window at least
// 1200 logical pixels wide) or an app bar, a drawer and a bottom bar (narrow). Both layouts
// number the tabs alike: 0 Overview, 1 Table Control, 2 Members & Khata, 3 Canteen
// Inventory, 4 Expense Tracker, 5 Game History, 6 Pricing Rules, 7 Club Settings. All eight
// are built with the layout and live as long as it; crossing the width rule builds a new
// layout with new tabs.
//
// The route that shows the dashboard may carry {"initialTab": n}: each layout takes it
// before its first paint, and again whenever the route is asked for anew.
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class QStackedWidget;

namespace dk {

class ResponsiveSwitch;

struct NavItem
{
    QString label;
    QString icon;
    int index = 0;   // the tab; -1 opens the drawer (bottom bar only)
    QString section; // header shown above the entry, if any
};

class DashboardScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTabCount = 8;
    static inline const QString kSignOutRefused =
        QStringLiteral("Active game is running. Please end all sessions before logout.");

    explicit DashboardScreen(QWidget *parent = nullptr);

    // The sidebar's and the drawer's list, and the narrow bottom bar's five entries.
    static QList<NavItem> getNavItems();
    static QList<NavItem> bottomNavItems();
    // The top bar title of a tab; empty for any other index.
    static QString tabTitle(int index);
    // The screen of one tab (dashboard_tabs.cpp).
    static QWidget *createTab(int index);

    // The arguments of the route that shows the dashboard.
    void setRouteArguments(const QVariant &arguments);
    QVariant routeArguments() const { return m_arguments; }

    bool isDesktopLayout() const;
    int currentIndex() const;
    // Makes a tab current (0 to 7); other values are ignored.
    void setCurrentIndex(int index);
    QWidget *currentTab() const;
    // The desktop top bar's title (empty on the narrow layout).
    QString topBarTitle() const;
    // The layout shown now (a new one after each crossing of the width rule).
    QWidget *layoutWidget() const;

    // Sign Out: refused with a message while a game runs; otherwise signs out and shows the
    // welcome screen alone.
    QCoro::Task<> signOut();
    // "Monitoring Grid": shows the shell's monitoring screen.
    void openMonitoring();

signals:
    void currentIndexChanged(int index);

private:
    ResponsiveSwitch *m_switch = nullptr;
    QVariant m_arguments;
};

// What both layouts share: the current tab and the stack of the eight tabs.
class DashboardLayout : public QWidget
{
    Q_OBJECT
public:
    DashboardLayout(DashboardScreen *screen, bool clampInitialTab);
    int currentIndex() const { return m_current; }
    virtual void setCurrentIndex(int index);
    // Takes "initialTab" from the route's arguments (clamped into 0 to 7 on the narrow layout;
    // the desktop layout ignores values outside it).
    void applyRouteArguments(const QVariant &arguments);
    QStackedWidget *tabs() const { return m_tabs; }
    virtual QString topBarTitle() const { return QString(); }

signals:
    void currentIndexChanged(int index);

protected:
    virtual void indexChanged() {}
    DashboardScreen *m_screen;
    QStackedWidget *m_tabs;
    int m_current = 0;
    bool m_clamp;
};

} // namespace dk
