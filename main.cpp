#include "database/database_helper.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_controller.h"
#include "core/utils/log.h"

#include <QApplication>
#include <QCoroTask>
#include <QMainWindow>
#include <QTimer>

namespace {

QCoro::Task<> start(QMainWindow *window)
{
    try {
        co_await dk::DatabaseHelper::instance().database();
    } catch (const dk::DbError &e) {
        dk::logLine(QStringLiteral("[MAIN] DB init failed: ") + e.message());
        QCoreApplication::exit(1);
        co_return;
    }
    window->setWindowTitle(QStringLiteral("Dorvel Kaspin"));
    window->setMinimumSize(800, 600);
    window->showMaximized();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("dorvel_kaspin"));
    app.setApplicationDisplayName(QStringLiteral("Dorvel Kaspin"));

    dk::logLine(QStringLiteral("[MAIN] Starting DB init..."));
    dk::DatabaseHelper::initForPlatform();

    dk::loadAppFonts();
    dk::ThemeController::instance().attach();

    QMainWindow window;
    QTimer::singleShot(0, &window, [&window] { start(&window); });
    return app.exec();
}
