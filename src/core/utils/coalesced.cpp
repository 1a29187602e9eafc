/*
 * Queues one zero-delay call per burst of requests on the context's event loop; the flag clears
 * before run, so run may request again.
 */
#include "core/utils/coalesced.h"

#include <QTimer>

namespace dk {

void Coalesced::request()
{
    if (m_queued) return;
    m_queued = true;
    QTimer::singleShot(0, m_context, [this] {
        m_queued = false;
        m_run();
    });
}

} // namespace dk
