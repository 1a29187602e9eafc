#pragma once
// For tests that run their own executable again as a child process (one test class chosen by
// name; an environment variable names the child's data folder, its application name).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace dk::test {

// One "@@ <line>" to the parent, flushed at once.
inline void reportToParent(const QString &line)
{
    std::fputs(qPrintable(QStringLiteral("@@ ") + line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The data folder of a child that takes `applicationName` as its application name.
inline QString childDataFolder(const QString &applicationName)
{
    const QString previous = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(applicationName);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setApplicationName(previous);
    return folder;
}

// What becomes of a child's standard error.
enum class ChildErrors { Dropped, Kept, Merged };

// Starts this test program's `childClass` in `child`, with `environment` over this process's
// own; the caller waits for the start.
inline void startSelf(QProcess &child, const QProcessEnvironment &environment, const QString &childClass,
                      ChildErrors errors = ChildErrors::Dropped)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(environment);
    child.setProcessEnvironment(env);
    if (errors == ChildErrors::Dropped) child.setStandardErrorFile(QProcess::nullDevice());
    if (errors == ChildErrors::Merged) child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {childClass});
}

// What a child printed until it was killed; `ready` once it printed "@@ ready"; `killed` when
// it was still running when it was killed once ready (it did not end, or crash, before).
struct KilledChild
{
    QByteArray output;
    bool ready = false;
    bool killed = false;
};

// Runs this test program's `childClass` as a child process with `environment` added, and
// kills it with SIGKILL once it has printed "@@ ready" and `killNow(output so far)` answers
// true. The event loop runs all the while (every few milliseconds the child's output is read
// and `killNow` asked), so a back-end in this process keeps answering the child. Gives up
// (kills it, not ready) when it is not ready within `readyLimitMs`.
inline KilledChild runUntilKilled(const QProcessEnvironment &environment, const QString &childClass,
                                  const std::function<bool(const QByteArray &)> &killNow, int readyLimitMs = 15000)
{
    KilledChild run;
    QProcess child;
    QEventLoop loop;
    QTimer look;
    QElapsedTimer started;
    auto readAll = [&] { run.output += child.readAllStandardOutput(); };
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) loop.quit();
    });
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        readAll();
        run.ready = run.ready || run.output.contains("@@ ready");
        if (child.state() != QProcess::Running) return;
        if (run.ready && killNow(run.output)) {
            run.killed = true;
            child.kill(); // SIGKILL; `finished` ends the wait
        } else if (!run.ready && started.elapsed() > readyLimitMs) {
            child.kill();
        }
    });
    startSelf(child, environment, childClass);
    started.start();
    look.start(2);
    if (child.state() != QProcess::NotRunning) loop.exec();
    look.stop();
    if (child.state() != QProcess::NotRunning) child.waitForFinished(10000);
    readAll();
    return run;
}

} // namespace dk::test
