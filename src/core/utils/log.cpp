#include "core/utils/log.h"

#include <QMutex>
#include <cstdio>

namespace dk {

namespace {
QMutex &logMutex()
{
    static QMutex m;
    return m;
}
std::function<void(const QString &)> &sink()
{
    static std::function<void(const QString &)> s;
    return s;
}
} // namespace

void logLine(const QString &line)
{
    // The line and its break in one write: another thread's output never lands in between.
    const QByteArray utf8 = line.toUtf8() + '\n';
    QMutexLocker lock(&logMutex());
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fflush(stdout);
    if (sink()) sink()(line);
}

void setLogSink(std::function<void(const QString &)> s)
{
    QMutexLocker lock(&logMutex());
    sink() = std::move(s);
}

} // namespace dk
