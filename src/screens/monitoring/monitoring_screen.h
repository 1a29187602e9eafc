#pragma once
// The operator's live screen of the club's tables, child 1 of the main shell. For now it
// holds its title, its start-up load of the games and the way to the dashboard (through the
// PIN gate).
#include <QCoroTask>
#include <QWidget>

class QAbstractButton;

namespace dk {

class MonitoringScreen : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Monitoring");

    explicit MonitoringScreen(QWidget *parent = nullptr);

    // The way to the dashboard: the PIN gate, then the shell's dashboard.
    QCoro::Task<> openDashboard();
    QAbstractButton *dashboardButton() const { return m_dashboardButton; }

private:
    QAbstractButton *m_dashboardButton;
};

} // namespace dk
