#pragma once
// The median wall time of a piece of work over several runs, in milliseconds:
// the figure the plot benchmarks print, steady against the shared machine's hiccups.
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace vd::bench {

inline double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace vd::bench
