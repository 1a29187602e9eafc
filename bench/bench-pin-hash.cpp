// How long one check of the dashboard PIN takes with the stored iteration count (the aim is
// 50-100 ms on the counter PC). Prints the median of several checks.
#include "core/security/pin_hash.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main()
{
    const QString stored = dk::PinHash::hash(QStringLiteral("4821"));
    std::vector<double> ms;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = dk::PinHash::matches(QStringLiteral("4821"), stored);
        ms.push_back(timer.nsecsElapsed() / 1e6);
        if (!ok) { std::printf("error: the PIN did not check\n"); return 1; }
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("iterations: %d\n", dk::PinHash::kIterations);
    std::printf("pin_check_ms: %.1f\n", median);
    std::printf("target_ms: 50-100\n");
    std::printf("ratio: %.2f\n", median / 75.0);
    return 0;
}
