#include "core/utils/clock.h"

namespace dk {

std::optional<QDateTime> Clock::s_fixed;

QDateTime Clock::now() { return s_fixed ? *s_fixed : QDateTime::currentDateTime(); }
qint64 Clock::nowMs() { return s_fixed ? s_fixed->toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch(); }
void Clock::setFixed(const QDateTime &t) { s_fixed = t; }
void Clock::advance(qint64 ms)
{
    if (s_fixed) s_fixed = s_fixed->addMSecs(ms);
}
void Clock::reset() { s_fixed.reset(); }

} // namespace dk
