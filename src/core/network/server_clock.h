#pragma once
// The back-end's clock as this computer knows it. Each reply's Date header says what time the
// back-end had when it answered; the latest one and the steady clock since give the
// back-end's time now, whatever this computer's own clock does meanwhile. Before the first
// readable Date of this process nothing is known, and times are this computer's own.
//
// Send times that are later compared with the back-end's times (a record's created_at, a
// ledger line's date) are written in the back-end's time when it is known: in UTC with its
// "Z", so that a stored send time says which clock it was read on.
#include "core/utils/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace dk {

class ServerClock
{
public:
    static ServerClock &instance();

    // A reply's Date header value, received now (the IMF form "Sun, 06 Nov 1994 08:49:37
    // GMT", or asctime's). One that cannot be read changes nothing.
    void noteDate(const QByteArray &value);
    // The back-end's time now, when a Date has been read.
    std::optional<QDateTime> now() const;
    // Now as a send time: the back-end's time in UTC ("2025-03-07T04:00:00.000Z") when
    // known, else this computer's local ISO-8601 time (isoNow).
    QString stamp() const;
    // Whether a stored send time was read on the back-end's clock.
    static bool isMeasured(const QString &stamp);

    static std::optional<QDateTime> readHttpDate(const QByteArray &value);

    // Test seam: forget every reading.
    void reset() { m_server.reset(); }

private:
    ServerClock() = default;
    std::optional<SteadyWall> m_server;
    quint64 m_epoch = 0; // the clock's epoch when m_server was read
};

} // namespace dk
