#pragma once
// The operator's live screen of the club's tables, child 1 of the main shell: a desktop
// layout (window at least 1200 wide: top bar and the grid of table cards, with room for the
// unpaid-games panel at the right) or a narrow one (app bar and a list of cards). A window
// resized across 1200 replaces one layout by the other; each runs the start-up loads once,
// after its first frame. The tables' running state lives below the screens (TableRuns), so
// it survives the switch.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

namespace dk {

class ResponsiveSwitch;
class TableTiles;

// What both layouts share: the two-span title, the bar's buttons, the tiles, the loads.
class MonitoringLayout : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb kBackground = 0xFF0B0F1A;
    static constexpr QRgb kBar = 0xFF0D1321;
    static constexpr QRgb kAccent = 0xFF10B981;
    static constexpr int kBarHeight = 64;

    bool isDesktop() const { return m_desktop; }
    TableTiles *tiles() const { return m_tiles; }
    // The bar's row of controls (after the title and the free space).
    QHBoxLayout *barActions() const { return m_actions; }
    // The row under the bar: the tiles first; the desktop panel goes after them.
    QHBoxLayout *body() const { return m_body; }
    QAbstractButton *registerButton() const { return m_register; }
    QAbstractButton *dashboardButton() const { return m_dashboard; }
    // How many times the start-up loads ran (once per layout).
    int loadsRun() const { return m_loads; }

    // The way to the dashboard: the PIN gate, then the shell's dashboard.
    QCoro::Task<> openDashboard();

protected:
    MonitoringLayout(bool desktop, QWidget *parent);
    void paintEvent(QPaintEvent *) override;

private:
    void runStartupLoads();

    bool m_desktop;
    QHBoxLayout *m_actions;
    QHBoxLayout *m_body;
    TableTiles *m_tiles;
    QAbstractButton *m_register;
    QAbstractButton *m_dashboard;
    int m_loads = 0;
};

class MonitoringDesktop : public MonitoringLayout
{
    Q_OBJECT
public:
    explicit MonitoringDesktop(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
};

class MonitoringMobile : public MonitoringLayout
{
    Q_OBJECT
public:
    explicit MonitoringMobile(QWidget *parent = nullptr);
};

class MonitoringScreen : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Monitoring");

    explicit MonitoringScreen(QWidget *parent = nullptr);

    // The layout shown now.
    MonitoringLayout *layoutShown() const;
    // The way to the dashboard: the PIN gate, then the shell's dashboard.
    QCoro::Task<> openDashboard();
    QAbstractButton *dashboardButton() const;

signals:
    // A layout was (re)built: the desktop one or the narrow one.
    void layoutBuilt(MonitoringLayout *layout);

private:
    ResponsiveSwitch *m_switch;
};

} // namespace dk
