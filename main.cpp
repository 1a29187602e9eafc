#include "app/app_root.h"
#include "app/app_startup.h"
#include "app/first_paint_probe.h"
#include "core/platform/instance_guard.h"
#include "core/theme/app_fonts.h"
#include "core/window/qt_window_manager.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/enter_presses_buttons.h"
#include "shared/widgets/scroll_look.h"
#include "shared/widgets/table_picture.h"

#include <QApplication>
#include <QCoroTask>
#include <QMessageBox>
#include <QThread>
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
QCoro::Task<> start(QWidget *window, dk::FirstPaintProbe *probe, std::shared_ptr<dk::InstanceGuard> &dataFolder)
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
    dk::ScrollBarStyle::install();

    // What the first screens need and no window does (the interface's fonts registered, the
    // icons' names read, the table picture decoded), made on a thread of its own while the
    // start goes on; whatever needs one of them first waits for it.
    const std::unique_ptr<QThread> ahead(QThread::create([] {
        dk::loadInterfaceFonts();
        dk::AppIcon::exists(QString());
        dk::TablePicture::decode();
    }));
    ahead->start();

    QWidget window;
    dk::QtWindowManager windowManager(&window);
    dk::WindowManager::setInstance(&windowManager);

    // For the start-up benchmark.
    const std::unique_ptr<dk::FirstPaintProbe> probe = dk::FirstPaintProbe::fromEnvironment();

    std::shared_ptr<dk::InstanceGuard> dataFolder;
    QTimer::singleShot(0, &window, [&window, &probe, &dataFolder] { start(&window, probe.get(), dataFolder); });
    const int code = app.exec();
    ahead->wait();
    dataFolder.reset();
    dk::WindowManager::setInstance(nullptr);
    return code;
}
