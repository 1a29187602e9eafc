#pragma once
// The stand-in's own clock: the process clock, or that clock set apart by a test, as a
// club's back-end and its counters often stand apart. Its times go into what the stand-in
// stores (created_at, updated_at, ledger dates) and into every reply's Date header.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace dk::backend {

QDateTime standInNow();
// Local ISO-8601 text of standInNow().
QString standInIsoNow();
// The HTTP Date header value of standInNow(): "Wed, 16 Dec 2026 23:30:00 GMT".
QByteArray httpDateNow();
// Test seam: the stand-in's clock stands this far from the process clock.
void setStandInClockOffset(qint64 ms);

} // namespace dk::backend
