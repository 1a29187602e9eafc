#pragma once
// Work on a long list whose items are each done on their own: in slices side by side on the
// thread pool, the calling thread taking its share.
#include <QList>
#include <QtConcurrent>

#include <algorithm>

namespace dk {

// Runs fn(begin, end) over [0, count) in slices of `slice` items and returns when all are
// done; a list of one slice is done on the calling thread alone.
template <typename F>
void inSlices(qsizetype count, qsizetype slice, F fn)
{
    QList<qsizetype> starts;
    for (qsizetype start = 0; start < count; start += slice) starts << start;
    auto run = [&](qsizetype start) { fn(start, std::min(start + slice, count)); };
    if (starts.size() > 1) QtConcurrent::blockingMap(starts, run);
    else for (qsizetype start : starts) run(start);
}

} // namespace dk
