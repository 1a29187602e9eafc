// From process start to the first painted frame of the welcome screen, against a bare Qt
// window doing the same (one line of text on a plain background). The application quits after its first paint when
// DORVEL_QUIT_AFTER_FIRST_PAINT is set; `bench-startup --bare` is the bare window.
// Each program runs 10 times (after one first run that creates the database); prints the
// medians in ms and the ratio.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        // Like any real first frame, it shows a line of text (so the font database is read).
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF8, 0xFA, 0xFC));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Dorvel Kaspin"));
        if (m_painted) return;
        m_painted = true;
        QTimer::singleShot(0, qApp, [] {
            std::printf("first-paint\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

private:
    bool m_painted = false;
};

int runBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.setMinimumSize(800, 600);
    w.showMaximized();
    return app.exec();
}

// Milliseconds from starting the program to its "first-paint" line; -1 on failure.
double timeOnce(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForStarted(10000)) return -1;
    QByteArray out;
    double ms = -1;
    while (timer.elapsed() < 20000) {
        if (!p.waitForReadyRead(20000)) break;
        out += p.readAllStandardOutput();
        if (out.contains("first-paint")) {
            ms = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished(2000);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return runBare(argc, argv);

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString appBinary = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../dorvel-kaspin"));
    if (!QFileInfo(appBinary).isExecutable()) {
        std::printf("error: %s not found\n", qPrintable(appBinary));
        return 1;
    }

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DORVEL_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("DORVEL_SERVER_ROOT"), QStringLiteral("http://127.0.0.1:9"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY"))
        && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const double firstRun = timeOnce(appBinary, {}, env);
    if (firstRun < 0) {
        std::printf("error: the application did not paint\n");
        return 1;
    }
    timeOnce(self, {QStringLiteral("--bare")}, env); // warm-up

    constexpr int kRuns = 10;
    std::vector<double> appMs, bareMs;
    for (int i = 0; i < kRuns; ++i) {
        const double a = timeOnce(appBinary, {}, env);
        const double b = timeOnce(self, {QStringLiteral("--bare")}, env);
        if (a < 0 || b < 0) {
            std::printf("error: a run did not paint\n");
            return 1;
        }
        appMs.push_back(a);
        bareMs.push_back(b);
    }
    const double appMedian = median(appMs);
    const double bareMedian = median(bareMs);
    std::printf("platform: %s\n", qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("default"))));
    std::printf("first_run_ms: %.1f\n", firstRun);
    std::printf("startup_median_ms: %.1f\n", appMedian);
    std::printf("bare_window_median_ms: %.1f\n", bareMedian);
    std::printf("target_ms: 400\n");
    std::printf("ratio: %.2f\n", appMedian / bareMedian);
    return 0;
}
