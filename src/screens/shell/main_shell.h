#pragma once
// The page that holds the two working screens, the owner dashboard (index 0) and the
// monitoring screen (index 1), both built and kept running whichever one shows. There is one
// shell at a time: asking for the dashboard or the monitoring screen while a shell exists
// shows that screen in the existing shell (open, switchTo); logout and session expiry
// remove it with the rest of the navigation stack. A shell opened on the monitoring screen
// builds the dashboard just after the monitoring screen's cards have settled and been painted
// (or at once when the dashboard is asked for before).
//
// While it exists the shell guards the window: close prevention is on, and while a game is
// running a close is refused with a message, a minimise or hide is undone and leaving the
// window takes the focus back. The first shell of a run checks for a newer version.
#include "core/window/window_manager.h"

#include <QCoroTask>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QStackedWidget;

namespace dk {

class DashboardScreen;
class MonitoringScreen;
class Navigator;

class MainShell : public QWidget, public WindowListener
{
    Q_OBJECT
public:
    static constexpr int kDashboardIndex = 0;
    static constexpr int kMonitoringIndex = 1;
    static constexpr int kUpdateDialogDelayMs = 800;
    static constexpr int kBlockedMessageMs = 3000;
    static inline const QString kMinimizeBlocked = QStringLiteral("Cannot minimize while games are active.");
    static inline const QString kCloseBlocked =
        QStringLiteral("Active game running.\nPlease end all sessions before closing app.");

    // `arguments` are those of the route ({"initialTab": n} reaches the dashboard).
    explicit MainShell(int initialIndex, const QVariant &arguments = {}, QWidget *parent = nullptr);
    ~MainShell() override;

    int index() const { return m_index; }
    // Shows the dashboard (handing it `arguments`, when given) or the monitoring screen.
    void switchTo(int index, const QVariant &arguments = {});

    DashboardScreen *dashboard();
    MonitoringScreen *monitoring();

    // The shell that holds `widget`, or null.
    static MainShell *of(const QWidget *widget);
    // The shell on the navigator's stack, or null.
    static MainShell *existing(const Navigator *navigator);

    enum class Placement { Push, ReplaceTop };
    // Shows the shell on `index` from the screen `from` lies in: the existing shell (pages
    // above it are closed), or a new one pushed or put in place of the top page. Index 0 goes
    // through the named route "/dashboard".
    static MainShell *open(QWidget *from, int index, const QVariant &arguments = {},
                           Placement placement = Placement::Push);
    // The page of the route "/dashboard": a new shell on the dashboard, or null after showing
    // the existing shell's dashboard.
    static QWidget *dashboardRoute(Navigator *navigator, const QVariant &arguments);

    // Test seam: lets the next shell check for a newer version again.
    static void resetUpdateCheckForTests();
    static bool updateChecked();

    // WindowListener
    void onWindowEvent(const QString &eventName) override;
    void onWindowClose() override;
    void onWindowMinimize() override;
    void onWindowBlur() override;

signals:
    void indexChanged(int index);

protected:
    void showEvent(QShowEvent *) override;
    bool event(QEvent *) override;

private:
    // Tells of records kept after another counter deleted them, on whichever screen is shown.
    void showKeptRecords();
    // Both screens; buildMonitoring: the monitoring screen (on index 1, the dashboard follows).
    void ensureBuilt();
    void buildMonitoring();
    void buildDashboardSoon();
    static QEvent::Type buildDashboardEvent();
    void dispose();
    bool isLive() const;
    bool gameRunning() const;
    void showBlockedMessage(const QString &text);
    void maybeCheckForUpdate();
    static QCoro::Task<> checkForUpdate(QPointer<MainShell> self);
    static QCoro::Task<> closeAfterLook(QPointer<MainShell> self);

    int m_index;
    QVariant m_arguments;
    QStackedWidget *m_stack = nullptr;
    DashboardScreen *m_dashboard = nullptr;
    MonitoringScreen *m_monitoring = nullptr;
    QPointer<Navigator> m_navigator;
    bool m_disposed = false;
    bool m_closeLooking = false; // the close guard looks at the back-end
};

} // namespace dk
