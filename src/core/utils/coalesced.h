#pragma once
// Several requests within one turn of the event loop run one call on the next turn: the
// redraw of a view told of several changes at once, the reading again of a list after several
// writes. Nothing runs once the context object is gone.
#include <QObject>
#include <functional>

namespace dk {

class Coalesced
{
public:
    Coalesced(QObject *context, std::function<void()> run) : m_context(context), m_run(std::move(run)) {}
    Coalesced(const Coalesced &) = delete;
    Coalesced &operator=(const Coalesced &) = delete;

    void request();
    // A request waits for the next turn.
    bool isQueued() const { return m_queued; }

private:
    QObject *m_context;
    std::function<void()> m_run;
    bool m_queued = false;
};

} // namespace dk
