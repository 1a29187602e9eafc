#pragma once
// The operator's live screen of the club's tables, child 1 of the main shell: on a desktop
// window the top bar, the table grid, the unpaid panel and the keyboard shortcuts; on a
// narrow window an app bar over the list of tables. The layout is chosen afresh whenever the
// window crosses 1200 logical pixels.
#include "screens/monitoring/monitoring_key_actions.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractButton;

namespace dk {

class MonitoringBar;
class MonitoringDesktopFrame;
class ResponsiveSwitch;
class TableTiles;

class MonitoringScreen : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Monitoring");
    // How long a notice of the restores stays up.
    static constexpr int kNoticeMs = 8000;

    explicit MonitoringScreen(QWidget *parent = nullptr);

    // The way to the dashboard: the PIN gate, then the shell's dashboard.
    QCoro::Task<> openDashboard();
    QAbstractButton *dashboardButton() const;
    MonitoringBar *bar() const;
    // The desktop layout, or null while the narrow one is shown.
    MonitoringDesktopFrame *desktop() const;
    ResponsiveSwitch *layouts() const { return m_layouts; }
    // The table cards of the layout shown now.
    TableTiles *tiles() const;
    // Whether those cards have settled (TableTiles::isSettled).
    bool isSettled() const;
    // How many times the start-up loads ran (once per layout built).
    int loadsRun() const { return m_loadsRun; }

signals:
    // The cards of a layout have settled.
    void settled();

protected:
    void showEvent(QShowEvent *) override;

private:
    // Shows what the restores found, once the screen is seen.
    void showNotices();
    QWidget *build(bool isDesktop);
    MonitoringKeyActions::Screen screenActions();
    void runStartupLoads();
    static QCoro::Task<std::optional<qint64>> pickMember(QPointer<QWidget> context);

    ResponsiveSwitch *m_layouts;
    int m_loadsRun = 0;
};

} // namespace dk
