#include "Milliseconds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd {

namespace {
constexpr double kSlackMs = 1e-6;
} // namespace

int WholeMilliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return 0;
    const double ms = std::floor(seconds * 1000.0 + kSlackMs);
    return int(std::min(ms, double(std::numeric_limits<int>::max())));
}

} // namespace vd
