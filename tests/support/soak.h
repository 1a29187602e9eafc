#pragma once
// The shared pieces of the seeded soaks: the seed of a run and operations drawn by weight.
#include <QRandomGenerator>
#include <QtGlobal>
#include <utility>
#include <vector>

namespace dk::test {

// DK_SOAK_SEED=<n> replays a run; without it, `fallback`.
inline quint32 soakSeed(quint32 fallback)
{
    bool ok = false;
    const quint32 given = qEnvironmentVariable("DK_SOAK_SEED").toUInt(&ok);
    return ok ? given : fallback;
}

// One of the weighted operations, drawn from `rng` (the last one when the weights are all 0).
template <typename Op>
Op drawWeighted(QRandomGenerator &rng, const std::vector<std::pair<Op, int>> &weights)
{
    int total = 0;
    for (const auto &[op, w] : weights) total += w;
    int pick = total > 0 ? int(rng.bounded(total)) : 0;
    for (const auto &[op, w] : weights) {
        if (pick < w) return op;
        pick -= w;
    }
    return weights.back().first;
}

} // namespace dk::test
