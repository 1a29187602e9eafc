/*
 * Resumes a coroutine on a later event-loop turn through a queued call on the application object.
 */
#include "core/utils/async_lock.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace dk::detail {

void resumeLater(std::coroutine_handle<> h)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

} // namespace dk::detail
