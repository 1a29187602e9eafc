#pragma once
// Tab 0 of the owner dashboard: the day's sales, the tables and pricing rules with their
// pending changes, the five most recent games, the three best-earning tables, and the button
// that synchronises everything. Changes no records itself.
#include "screens/dashboard/tabs/overview_tab/overview_figures.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace dk {

class PullToRefresh;
class ResponsiveSwitch;

namespace overview {
class OverviewLayout;
}

class OverviewTab : public QWidget
{
    Q_OBJECT
public:
    explicit OverviewTab(QWidget *parent = nullptr);

    // The figures as last drawn (computed again only when the game list or the day changes).
    const overview::Figures &figures() const { return m_figures; }
    // The layout shown now (OverviewDesktop or OverviewMobile).
    QWidget *layoutWidget() const;
    // The narrow layout's pull-to-refresh (none on the desktop layout).
    PullToRefresh *pullToRefresh() const;
    // Draws the holders' present state at once (normally coalesced after notifications).
    void refreshNow();

private:
    void scheduleRefresh();
    void updateFigures();

    ResponsiveSwitch *m_switch = nullptr;
    QTimer m_refresh;
    overview::Figures m_figures;
    QList<GameModel> m_gamesSeen; // the list the figures were computed from
    QDate m_daySeen;
    bool m_figuresValid = false;
};

} // namespace dk
