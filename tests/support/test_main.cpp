#include "test_registry.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

// The groups that drive widgets need a QApplication; the others a QGuiApplication.
#ifdef QT_WIDGETS_LIB
#include "shared/widgets/enter_presses_buttons.h"
#include "shared/widgets/scroll_look.h"
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

// Runs every registered test class. Arguments after the executable name select classes by
// name (e.g. `tst_core TimeUtilsTest`); QtTest options go after "--".
int main(int argc, char **argv)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // QStandardPaths' test mode keeps data under $HOME/.qttest: a home of this run's own keeps
    // test runs from different checkouts (or two runs at once) out of each other's files.
    // A child process started by a test shares its parent's home.
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("DK_TEST_HOME")) {
        qputenv("DK_TEST_HOME", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text and widgets are drawn alike on every machine (the reference pictures and the sizes
    // the tests check are those of 96 dpi at scale 1 in Qt's own style): no display scale, font
    // DPI or style of this machine's Qt settings, and no font configuration of its user (the
    // hinting and antialiasing fontconfig reads from XDG_CONFIG_HOME or a named file).
    for (const char *setting : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_STYLE_OVERRIDE",
                                "XDG_CONFIG_HOME", "FONTCONFIG_FILE", "FONTCONFIG_PATH"})
        qunsetenv(setting);
    QStandardPaths::setTestModeEnabled(true);

    TestApplication app(argc, argv);
    app.setOrganizationName("DorvelKaspinTests");
    // Each test executable gets its own data folder, so groups run in parallel never share
    // a database, preferences or secure store.
    app.setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
#ifdef QT_WIDGETS_LIB
    // The keys the application's buttons answer to, and its scroll bars, as in the program.
    dk::EnterPressesButtons::install();
    dk::ScrollBarStyle::install();
#endif

    QStringList selected;
    QStringList qtestArgs{QString::fromLocal8Bit(argv[0])};
    bool afterDashes = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--" && !afterDashes) { afterDashes = true; continue; }
        (afterDashes ? qtestArgs : selected) << a;
    }
#ifdef __SANITIZE_ADDRESS__
    // QtTest's crash handler would catch the sanitizers' own signal and report again and again.
    qtestArgs << QStringLiteral("-nocrashhandler");
#endif

    int failedClasses = 0;
    int ran = 0;
    for (const auto &reg : dk::test::registry()) {
        if (!selected.isEmpty() && !selected.contains(QString::fromLatin1(reg.name)))
            continue;
        auto object = reg.make();
        ++ran;
        if (QTest::qExec(object.get(), qtestArgs) != 0)
            ++failedClasses;
    }
    std::printf("%d test classes run, %d failed\n", ran, failedClasses);
    return failedClasses == 0 && ran > 0 ? 0 : 1;
}
