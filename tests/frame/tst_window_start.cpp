#include "support/child_process.h"
#include "support/test_registry.h"
#include "support/x_display.h"

#include "app/app_startup.h"
#include "core/window/qt_window_manager.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace dk;

namespace {

constexpr const char *kChildVariable = "DK_WINDOW_START_CHILD";
constexpr const char *kChildClass = "WindowStartChild";

// Reads "@@ key value..." lines of the child's output.
QStringList reported(const QByteArray &output, const QString &key)
{
    for (const QByteArray &line : output.split('\n')) {
        const QString l = QString::fromUtf8(line).trimmed();
        if (l.startsWith(QStringLiteral("@@ ") + key + QLatin1Char(' ')))
            return l.mid(4 + key.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return {};
}

QRect rectOf(const QStringList &parts)
{
    if (parts.size() < 4) return {};
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

// The window with the frame the window manager says it drew (_NET_FRAME_EXTENTS: left,
// right, top, bottom), which Qt's frame geometry may not have caught up with; the window
// alone when xprop is missing.
QRect framed(const QWidget &window)
{
    const QRect g = window.geometry();
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xprop.isEmpty()) return g;
    QProcess q;
    q.start(xprop, {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
    q.waitForFinished(3000);
    const QString answer = QString::fromUtf8(q.readAllStandardOutput());
    const QStringList e = answer.mid(answer.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (e.size() != 4) return g;
    return g.adjusted(-e[0].trimmed().toInt(), -e[2].trimmed().toInt(), e[1].trimmed().toInt(), e[3].trimmed().toInt());
}

} // namespace

// The child of the window test: run as `tst_frame WindowStartChild` on a real X display. It
// opens the program's window the way the start does and reports what the window manager made
// of it, then restores it and reports again.
class WindowStartChild : public QObject
{
    Q_OBJECT
private slots:
    void run()
    {
        if (qEnvironmentVariableIsEmpty(kChildVariable)) QSKIP("runs only as the child of the window test");
        auto window = std::make_unique<QWidget>();
        QtWindowManager wm(window.get());
        WindowManager::setInstance(&wm);
        AppStartup::prepareWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(1500); // the window manager's answers
        auto say = [](const QString &key, const QRect &r) {
            std::printf("@@ %s %d %d %d %d\n", qPrintable(key), r.x(), r.y(), r.width(), r.height());
            std::fflush(stdout);
        };
        say(QStringLiteral("screen"), window->screen()->availableGeometry());
        say(QStringLiteral("maximised"), window->geometry());
        say(QStringLiteral("maximised-frame"), framed(*window));
        std::printf("@@ window %llu\n", static_cast<unsigned long long>(window->winId()));
        std::fflush(stdout);
        // The parent reads the window manager's state meanwhile, then says "go".
        char go[16] = {};
        if (!std::fgets(go, sizeof go, stdin)) QFAIL("the parent went away");
        window->showNormal();
        QTest::qWait(1500);
        say(QStringLiteral("restored"), window->geometry());
        say(QStringLiteral("restored-frame"), framed(*window));
        say(QStringLiteral("minimum"), QRect(QPoint(), window->minimumSize()));
        WindowManager::setInstance(nullptr);
    }
};

// The start's window under Xvfb with a real window manager (openbox): maximised on the
// display, and a restore gives 800 x 600 centred; on a display of 800 x 600, whose height
// the window and its title bar cannot share, both stay on the display, the minimum's height
// less the title bar's. Skips when Xvfb or openbox is absent.
class WindowStartTest : public QObject
{
    Q_OBJECT
private slots:
    void opensMaximisedUnderARealWindowManager_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("1600 x 900") << QStringLiteral("1600x900x24");
        QTest::newRow("800 x 600") << QStringLiteral("800x600x24");
    }
    void opensMaximisedUnderARealWindowManager()
    {
        QFETCH(QString, display);
        if (!dk::test::XDisplay::available()) QSKIP("needs Xvfb and openbox");
        dk::test::XDisplay x;
        QVERIFY2(x.start(display), "Xvfb or openbox did not come up");
        QProcessEnvironment env = x.environment();
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));

        QProcess child;
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        dk::test::startSelf(child, env, QString::fromLatin1(kChildClass));
        QVERIFY(child.waitForStarted(5000));
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        while (!output.contains("@@ minimum") && waited.elapsed() < 20000) {
            child.waitForReadyRead(200);
            output += child.readAllStandardOutput();
            if (reported(output, QStringLiteral("window")).size() == 1 && !xprop.isEmpty()
                && !output.contains("@@ state")) {
                // What the window manager holds, read while the window is maximised.
                QProcess q;
                q.setProcessEnvironment(env);
                q.start(xprop, {QStringLiteral("-id"), reported(output, QStringLiteral("window")).first(),
                                QStringLiteral("_NET_WM_STATE")});
                q.waitForFinished(3000);
                output += "\n@@ state " + q.readAllStandardOutput().simplified() + "\n";
            }
            if (reported(output, QStringLiteral("window")).size() == 1 && !output.contains("@@ go")) {
                child.write("go\n");
                output += "\n@@ go\n";
            }
        }
        child.waitForFinished(10000);
        output += child.readAllStandardOutput();
        dk::test::XDisplay::stop(child);

        const QRect screen = rectOf(reported(output, QStringLiteral("screen")));
        const QRect maximised = rectOf(reported(output, QStringLiteral("maximised")));
        const QRect restored = rectOf(reported(output, QStringLiteral("restored")));
        const QRect maximisedFrame = rectOf(reported(output, QStringLiteral("maximised-frame")));
        const QRect restoredFrame = rectOf(reported(output, QStringLiteral("restored-frame")));
        QVERIFY2(restored.isValid(), output.constData());
        if (!xprop.isEmpty()) {
            const QString state = reported(output, QStringLiteral("state")).join(QLatin1Char(' '));
            QVERIFY2(state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
                         && state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")),
                     qPrintable(state));
        }
        // Maximised: the display's width and nearly all its height (the title bar aside), the
        // frame on the display.
        QCOMPARE(maximised.width(), screen.width());
        QVERIFY2(maximised.height() >= screen.height() - 60, output.constData());
        QVERIFY2(screen.contains(maximisedFrame), output.constData());
        // Restored: the minimum size as far as the display holds it in the frame, centred (the
        // frame's title bar aside), the frame on the display.
        QCOMPARE(restored.size(), QSize(800, 600).boundedTo(screen.size() - (restoredFrame.size() - restored.size())));
        QVERIFY2(screen.contains(restoredFrame), output.constData());
        QVERIFY2(qAbs(restored.center().x() - screen.center().x()) <= 10, output.constData());
        QVERIFY2(qAbs(restored.center().y() - screen.center().y()) <= 40, output.constData());
    }
};

DK_REGISTER_TEST(WindowStartChild)
DK_REGISTER_TEST(WindowStartTest)
#include "tst_window_start.moc"
