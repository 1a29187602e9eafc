#pragma once
// For tests that run their own executable again as a child process (one test class chosen by
// name; an environment variable names the child's data folder, its application name).
#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>

#include <cstdio>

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

} // namespace dk::test
