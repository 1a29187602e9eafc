/*
 * Builds a text of the current call stack. backtrace collects up to 64 return addresses,
 * backtrace_symbols turns them into lines, and readable demangles the C++ name inside each line
 * before currentStackTrace numbers the lines and joins them.
 */
#include "core/utils/stack_trace.h"

#include <QStringList>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>

namespace dk {

namespace {
// "binary(mangled+0x1f) [0x...]" with the function's name demangled.
QString readable(const char *symbol)
{
    QString line = QString::fromLocal8Bit(symbol);
    const qsizetype open = line.indexOf(QLatin1Char('('));
    const qsizetype plus = line.indexOf(QLatin1Char('+'), open);
    // A line with no "(" or with nothing between "(" and "+" (a frame without a symbol name) is
    // returned unchanged.
    if (open < 0 || plus <= open + 1) return line;
    const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    char *name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    if (status == 0 && name) line.replace(open + 1, plus - open - 1, QString::fromLocal8Bit(name));
    std::free(name);
    return line;
}
} // namespace

QString currentStackTrace(int skipFrames)
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    QStringList lines;
    // Numbering restarts at #0 with the first frame kept, and the default of 1 leaves out
    // currentStackTrace's own frame. When backtrace_symbols fails, each frame is shown as its
    // address in hex.
    for (int i = qMax(0, skipFrames); i < count; ++i)
        lines << QStringLiteral("#%1 %2").arg(i - skipFrames).arg(symbols ? readable(symbols[i])
                                                                          : QString::number(quintptr(frames[i]), 16));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace dk
