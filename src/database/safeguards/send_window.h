#pragma once
// When a request was out, on the back-end's clock: what the back-end made (a record's
// created_at) or wrote (a ledger line's date) falls in it when it can be that request's doing.
//
// A send time is written with ServerClock::stamp(), before the request leaves. Read on the
// back-end's clock (a reply had told it: its Date, or the time the back-end wrote on a record
// this counter created or changed), the window is a few seconds wide around the send and
// around now as the back-end has it, and a change of this computer's clock since moves
// neither. A send time this run wrote on this computer's clock, before any reply told the
// back-end's, is put on the back-end's clock by the first reading after it (ServerClock::
// placed): the window is made when its request's outcome is decided, after the list or the
// record read for it, whose reply is such a reading. Only one that cannot be placed (written
// before the start, or nothing read since) is read on this computer's clock, allowing for the
// two clocks standing apart by up to kClockDifferenceSecs; the console says so once.
#include <QDateTime>
#include <QString>
#include <optional>

namespace dk {

// How far the back-end's clock may stand from this computer's when it was never measured.
inline constexpr qint64 kClockDifferenceSecs = 5 * 60;
// How far a send time on the back-end's clock may be off: a Date header counts whole seconds,
// and so may the back-end's own times. (Each reading is the back-end's time at the earliest;
// how far later it may be, the round trip it was read over, widens the window's end.)
inline constexpr qint64 kMeasuredSlackSecs = 2;

class SendWindow
{
public:
    // The window of a request sent at `stamp`, as the back-end's clock is known now; none for
    // an empty or unreadable one.
    static std::optional<SendWindow> of(const QString &stamp);

    bool measured() const { return m_measured; }
    // Whether the back-end made something at `t` (its time) while the request was out: from
    // the send up to now.
    bool holds(const QDateTime &t) const;
    // Whether the back-end made something at `t` before the request left: never its doing.
    // On this computer's clock, before the send's whole second (the two clocks taken as one).
    bool before(const QDateTime &t) const;

private:
    SendWindow(const QDateTime &sent, bool measured) : m_sent(sent), m_measured(measured) {}
    QDateTime m_sent;
    bool m_measured = false;
};

} // namespace dk
