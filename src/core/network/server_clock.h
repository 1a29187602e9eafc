#pragma once
// The back-end's clock as this computer knows it. A reply tells what time the back-end had
// around when it answered: its Date header (whole seconds, when it answered), or the time the
// back-end wrote on a record this counter created or updated (that write happened after the
// request left and before the answer came, so it is known to within the round trip). The
// latest reading and the steady clock since give the back-end's time now, whatever this
// computer's own clock does meanwhile. Before the first reading of this process nothing is
// known, and times are this computer's own.
//
// Send times that are later compared with the back-end's times (a record's created_at, a
// ledger line's date) are written in the back-end's time when it is known: in UTC with its
// "Z", so that a stored send time says which clock it was read on. One written on this
// computer's clock before any reading is kept in memory with its moment on the steady clock,
// so that the first reading taken after it places it on the back-end's clock (placed()).
//
// The back-end's record times are read as stored times are (parseStoredTime): with a zone as
// that instant, without one as this computer's local time, as the records' own times are read
// when they are compared with a send time.
//
// Used from the UI thread and the database worker alike.
#include "core/utils/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace dk {

class ServerClock
{
public:
    static ServerClock &instance();

    // A reply's Date header value, received now (the IMF form "Sun, 06 Nov 1994 08:49:37
    // GMT", or asctime's). One that cannot be read changes nothing.
    void noteDate(const QByteArray &value);

    enum class Write {
        Creation, // a record was made: its created_at is that write's
        Update,   // a record was changed: its updated_at is that write's, if the back-end touched it
    };
    // The answer to a write of this counter, received now: the back-end's time of that write
    // (`writtenAt`, a record time as the back-end writes it), sent when the steady clock read
    // `sentSteadyMs`. An update's time is taken only as a later reading of a clock already
    // known, and only when it is not before the request left: a back-end that stores an
    // unchanged record as it was keeps its older updated_at. One that cannot be read changes
    // nothing.
    void noteWrite(const QString &writtenAt, qint64 sentSteadyMs, Write write);
    // noteWrite of a write's reply: the record under its "data", its "created_at" (a
    // creation) or "updated_at" (an update). A reply without one changes nothing.
    void noteWriteReply(const QVariantMap &reply, qint64 sentSteadyMs, Write write);

    // The back-end's time now, at the earliest, when a reading has been taken.
    std::optional<QDateTime> now() const;
    // The back-end's time now, at the latest: now() and how far the reading may be off.
    std::optional<QDateTime> nowAtLatest() const;
    // Now as a send time: the back-end's time (now()) in UTC ("2025-03-07T04:00:00.000Z") when
    // known, else this computer's local ISO-8601 time (isoNow).
    QString stamp();
    // Whether a stored send time was read on the back-end's clock.
    static bool isMeasured(const QString &stamp);
    // A send time stamp() gave on this computer's clock, on the back-end's clock (at the
    // earliest): placed by the first reading taken after it, on the steady clock. None for one
    // this process did not give (written before the start), or before any reading.
    std::optional<QDateTime> placed(const QString &stamp) const;
    // Whether the console is still to be told that a send time could not be put on the
    // back-end's clock: true once since the start.
    bool unplacedNoticeDue();

    static std::optional<QDateTime> readHttpDate(const QByteArray &value);

    // Test seam: forget every reading and every send time kept, as a new start does.
    void reset();

private:
    // The back-end's time (ms since the epoch) at the earliest when the steady clock read
    // `steadyMs`; the true time lies within `widthMs` after it.
    struct Reading {
        qint64 serverMs = 0;
        qint64 steadyMs = 0;
        qint64 widthMs = 0;
        qint64 at(qint64 steady) const { return serverMs + (steady - steadyMs); }
    };

    ServerClock() = default;
    // Forgets what was read under another epoch of the clock (a test's frozen clock).
    void renew() const;
    void take(const Reading &reading);

    mutable QMutex m_mutex;
    mutable std::optional<Reading> m_latest;
    mutable std::optional<Reading> m_first;  // the first of this process
    // Send times given on this computer's clock, by text: their moment on the steady clock
    // (-1 for a text given twice at different moments).
    mutable QHash<QString, qint64> m_unplaced;
    mutable quint64 m_epoch = 0;             // the clock's epoch the above were taken in
    bool m_toldUnplaced = false;
};

} // namespace dk
