#include "app/app_root.h"
#include "app/app_startup.h"
#include "app/first_paint_probe.h"
#include "core/window/qt_window_manager.h"
#include "shared/widgets/enter_presses_buttons.h"

#include <QApplication>
#include <QCoroTask>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace {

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

QCoro::Task<> start(QWidget *window, dk::FirstPaintProbe *probe)
{
    const dk::StartupOutcome outcome = co_await dk::AppStartup::run(window);
    if (!outcome.root) {
        showStartFailure(outcome);
        co_return;
    }
    if (probe) probe->watch(outcome.root);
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

    // For the start-up benchmark.
    const std::unique_ptr<dk::FirstPaintProbe> probe = dk::FirstPaintProbe::fromEnvironment();

    QTimer::singleShot(0, &window, [&window, &probe] { start(&window, probe.get()); });
    const int code = app.exec();
    dk::WindowManager::setInstance(nullptr);
    return code;
}
