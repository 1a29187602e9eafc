#include "core/utils/stack_trace.h"

#include <QStringList>
#include <cstdlib>
#include <execinfo.h>

namespace dk {

QString currentStackTrace(int skipFrames)
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = qMax(0, skipFrames); i < count; ++i)
        lines << QStringLiteral("#%1 %2").arg(i - skipFrames).arg(symbols ? QString::fromLocal8Bit(symbols[i])
                                                                          : QString::number(quintptr(frames[i]), 16));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace dk
