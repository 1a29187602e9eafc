#include "app/app_root.h"
#include "app/app_startup.h"
#include "core/platform/instance_guard.h"
#include "core/routes/navigator.h"
#include "core/window/qt_window_manager.h"
#include "shared/widgets/enter_presses_buttons.h"

#include <QApplication>
#include <QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// With DORVEL_QUIT_AFTER_FIRST_PAINT set, the program prints one line once its first page
// has been painted and quits (for the start-up benchmark).
class FirstPaintProbe : public QObject
{
public:
    using QObject::QObject;
    void watch(QWidget *page)
    {
        m_page = page;
        if (page) page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // Once the whole frame (the page's children too) has been painted.
            QTimer::singleShot(0, qApp, [] {
                std::printf("first-paint\n");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_page;
    bool m_done = false;
};

void showStartFailure(const dk::StartupOutcome &outcome)
{
    // The window never shows; a short notice tells why the program ends.
    qApp->setQuitOnLastWindowClosed(false);
    auto *box = new QMessageBox(QMessageBox::Critical, dk::AppRoot::kTitle, outcome.headline, QMessageBox::Ok);
    // What to try in the box; the failure itself under "Show Details...".
    box->setInformativeText(outcome.advice.isEmpty() ? outcome.failure.value_or(QString()) : outcome.advice);
    if (!outcome.advice.isEmpty()) box->setDetailedText(outcome.failure.value_or(QString()));
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box->open();
}

// The start that found the data folder held by a program that did not answer: a short
// notice, then the end.
void showAlreadyRunning()
{
    qApp->setQuitOnLastWindowClosed(false);
    auto *box = new QMessageBox(QMessageBox::Information, dk::AppRoot::kTitle,
                                dk::StartupOutcome::kAlreadyRunningNotice, QMessageBox::Ok);
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box->open();
}

// `dataFolder` keeps the folder the start took for the rest of the run.
QCoro::Task<> start(QWidget *window, FirstPaintProbe *probe, std::shared_ptr<dk::InstanceGuard> &dataFolder)
{
    const dk::StartupOutcome outcome = co_await dk::AppStartup::run(window);
    dataFolder = outcome.dataFolder;
    switch (outcome.alreadyRunning) {
    case dk::StartupOutcome::AlreadyRunning::WindowShown:
        QCoreApplication::exit(0);
        co_return;
    case dk::StartupOutcome::AlreadyRunning::NoAnswer:
        showAlreadyRunning();
        co_return;
    case dk::StartupOutcome::AlreadyRunning::No:
        break;
    }
    if (!outcome.root) {
        showStartFailure(outcome);
        co_return;
    }
    if (probe) probe->watch(outcome.root->navigator()->top());
}

} // namespace

int main(int argc, char **argv)
{
    // The UI bindings, before any platform call.
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("dorvel_kaspin"));
    app.setApplicationDisplayName(dk::AppRoot::kTitle);
    dk::EnterPressesButtons::install();

    QWidget window;
    dk::QtWindowManager windowManager(&window);
    dk::WindowManager::setInstance(&windowManager);

    std::unique_ptr<FirstPaintProbe> probe;
    if (qEnvironmentVariableIsSet("DORVEL_QUIT_AFTER_FIRST_PAINT")) probe = std::make_unique<FirstPaintProbe>();

    std::shared_ptr<dk::InstanceGuard> dataFolder;
    QTimer::singleShot(0, &window, [&window, &probe, &dataFolder] { start(&window, probe.get(), dataFolder); });
    const int code = app.exec();
    dataFolder.reset();
    dk::WindowManager::setInstance(nullptr);
    return code;
}
