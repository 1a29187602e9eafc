#include "app/app_root.h"
#include "app/app_startup.h"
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

QCoro::Task<> start(QWidget *window, FirstPaintProbe *probe)
{
    const dk::StartupOutcome outcome = co_await dk::AppStartup::run(window);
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

    QTimer::singleShot(0, &window, [&window, &probe] { start(&window, probe.get()); });
    const int code = app.exec();
    dk::WindowManager::setInstance(nullptr);
    return code;
}
