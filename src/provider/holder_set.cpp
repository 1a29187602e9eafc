/*
 * Keeps one process-wide current holder set with a guarded pointer to its lifetime object.
 */
#include "provider/holder_set.h"

#include <QObject>
#include <QPointer>

namespace dk {

namespace {
struct Current
{
    HolderSet *set = nullptr;
    QPointer<QObject> lifetime;
};

Current &currentSet()
{
    static Current c;
    return c;
}
} // namespace

HolderSet *HolderSet::current()
{
    const Current &c = currentSet();
    // The QPointer turns null when that object is destroyed, so a gone set answers null.
    return c.lifetime ? c.set : nullptr;
}

void HolderSet::setCurrent(HolderSet *set, QObject *lifetime)
{
    currentSet() = Current{set, lifetime};
}

} // namespace dk
