#include "stand_in_clock.h"

#include "core/utils/clock.h"
#include "core/utils/time_utils.h"

#include <QLocale>
#include <atomic>

namespace dk::backend {

namespace {
std::atomic<qint64> offsetMs{0};
}

QDateTime standInNow() { return Clock::now().addMSecs(offsetMs.load()); }

QString standInIsoNow() { return formatIsoLocal(standInNow()); }

QByteArray httpDateNow()
{
    // The C locale keeps the day and month names in English, whatever the system locale is, as the
    // HTTP Date format needs.
    return QLocale::c().toString(standInNow().toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

void setStandInClockOffset(qint64 ms) { offsetMs.store(ms); }

} // namespace dk::backend
