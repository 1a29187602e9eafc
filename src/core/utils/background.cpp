/*
 * Writes the console line for a failure that reached a detached task, with the exception's text
 * when it is a std::exception.
 */
#include "core/utils/background.h"

#include "core/utils/log.h"

namespace dk::detail {

void logDetachedFailure(const QString &what, std::exception_ptr failure)
{
    try {
        // Rethrowing is how the exception_ptr's contents get looked at; any other thrown type gets
        // the line without text.
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("%1 failed: %2").arg(what, QString::fromUtf8(e.what())));
    } catch (...) {
        logLine(QStringLiteral("%1 failed").arg(what));
    }
}

} // namespace dk::detail
