#pragma once
// The application root: the state holders (created lazily, in their fixed order), the
// navigator of full pages with the named routes, the themes, the first page and the
// redirect to the login page when the session expires.
//
// A stored session starts on a waiting page: the start-up step runs the PIN gate and only
// then builds the main shell (on the dashboard, or on the monitoring screen when the gate
// was left with "Back to Monitoring"), then fetches the user data again.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace dk {

class AppProviders;
class CalendarPicker;
class Navigator;

class AppRoot : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Dorvel Kaspin");

    // Reads the session's logged-in flag (SessionManager::init must have run).
    explicit AppRoot(QWidget *parent = nullptr);
    ~AppRoot() override;

    // The root of the run and its navigator (null before one exists or after it has gone).
    static AppRoot *instance();
    static Navigator *rootNavigator();

    Navigator *navigator() const { return m_navigator; }
    AppProviders &providers() const { return *m_providers; }
    bool startedLoggedIn() const { return m_loggedIn; }
    // The waiting page of a logged-in start (null once replaced, or without a session).
    QWidget *waitingPage() const { return m_waitingPage; }

    // The road after a successful login, for the login screen (after it has fetched the
    // user data): the PIN gate, then, while the login screen is still shown, the main shell
    // in its place: on the dashboard when the gate passed, else on the monitoring screen.
    static QCoro::Task<> openDashboardAfterLogin(QWidget *from);

signals:
    // The logged-in start-up step has decided the gate and shown the shell.
    void startupStepFinished();

protected:
    void showEvent(QShowEvent *) override;

private:
    static QCoro::Task<> runStartupStep(QPointer<AppRoot> self);
    static void installUnauthorizedRedirect();

    bool m_loggedIn;
    std::unique_ptr<CalendarPicker> m_datePicker; // the date fields' calendar
    AppProviders *m_providers;
    Navigator *m_navigator;
    QPointer<QWidget> m_waitingPage;
};

} // namespace dk
