#pragma once
// When a request was out, on the back-end's clock: what the back-end made (a record's
// created_at) or wrote (a ledger line's date) falls in it when it can be that request's doing.
//
// A send time is written with ServerClock::stamp(), before the request leaves. Read on the
// back-end's clock (a reply's Date had told it), the window is a few seconds wide around the
// send and around now as the back-end has it, and a change of this computer's clock since
// moves neither. Read on this computer's clock (no Date yet), the window allows for the two
// clocks standing apart by up to kClockDifferenceSecs.
#include <QDateTime>
#include <QString>
#include <optional>

namespace dk {

// How far the back-end's clock may stand from this computer's when it was never measured.
inline constexpr qint64 kClockDifferenceSecs = 5 * 60;
// How far a send time on the back-end's clock may be off: a Date header counts whole seconds,
// and so do the back-end's own times.
inline constexpr qint64 kMeasuredSlackSecs = 2;

class SendWindow
{
public:
    // The window of a request sent at `stamp`; none for an empty or unreadable one.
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
