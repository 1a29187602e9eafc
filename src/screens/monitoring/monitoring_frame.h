#pragma once
// What surrounds the table cards on the monitoring screen: on a desktop window the top bar
// (title, sync control, "Register", "Shortcuts", "Dashboard"), the unpaid panel at the right
// and the keyboard shortcuts over the whole layout; on a narrow window an app bar with the
// title, the sync control, "Register" and "Dashboard".
#include "screens/monitoring/monitoring_key_actions.h"
#include "screens/monitoring/shortcuts/app_shortcuts.h"

#include <QWidget>
#include <memory>

class QAbstractButton;

namespace dk {

class SyncControl;
class UnpaidGamesPanel;

struct MonitoringBarActions
{
    std::function<void()> openDashboard;
    std::function<void()> newTable;
};

// The bar of either layout, 64 pixels high.
class MonitoringBar : public QWidget
{
    Q_OBJECT
public:
    MonitoringBar(bool narrow, MonitoringBarActions actions, QWidget *parent = nullptr);
    SyncControl *syncControl() const { return m_sync; }
    QAbstractButton *registerButton() const { return m_register; }
    QAbstractButton *shortcutsButton() const { return m_shortcuts; } // null on a narrow window
    QAbstractButton *dashboardButton() const { return m_dashboard; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SyncControl *m_sync = nullptr;
    QAbstractButton *m_register = nullptr;
    QAbstractButton *m_shortcuts = nullptr;
    QAbstractButton *m_dashboard = nullptr;
};

// The desktop layout around the grid: keys, bar, grid and panel. A tap that no control takes
// clears the selected table and gives the keys back their focus.
class MonitoringDesktopFrame : public ShortcutScope
{
    Q_OBJECT
public:
    MonitoringDesktopFrame(QWidget *grid, MonitoringKeyActions::Screen screen, QWidget *parent = nullptr);
    ~MonitoringDesktopFrame() override;

    MonitoringBar *bar() const { return m_bar; }
    UnpaidGamesPanel *panel() const { return m_panel; }
    QWidget *grid() const { return m_grid; }
    MonitoringKeyActions &keyActions() { return *m_keys; }

protected:
    void showEvent(QShowEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    std::unique_ptr<MonitoringKeyActions> m_keys;
    MonitoringBar *m_bar;
    QWidget *m_grid;
    UnpaidGamesPanel *m_panel;
};

} // namespace dk
