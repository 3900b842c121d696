#include "TestScheme.h"

#include "Helpers.h"
#include "Milliseconds.h"

#include <limits>

namespace vd {

namespace {
// Waits at or below this get the settle allowance: the instrument needs it to follow a step.
constexpr int kShortWaitMs = 200;
// Room above the step wait for the settle allowance, so the sum still fits a timer.
constexpr double kLongestWaitMs = double(std::numeric_limits<int>::max()) - 10000.0;
} // namespace

QString TestStep::recordedItem() const
{
    return measuresCurrent() ? QStringLiteral("C") : QStringLiteral("V");
}

double TestStep::number(const QString& text)
{
    // A cell says nothing about its separator: the system's is tried first, then the other.
    return StrToFloatFromSettings(text, QString());
}

QString TestStep::numberText(double value, int decimals)
{
    return FloatToStrFixed(value, decimals);
}

bool TestStep::delayFits(double seconds)
{
    return seconds >= 0.0 && seconds * 1000.0 <= kLongestWaitMs;
}

int TestStep::stepWaitMs() const
{
    const double seconds = delaySeconds();
    if (!delayFits(seconds))
        return 1;
    return WholeMilliseconds(seconds) + 1;
}

int TestStep::effectiveWaitMs(int settleMs) const
{
    const int d = stepWaitMs();
    return d > kShortWaitMs ? d : d + settleMs;
}

} // namespace vd
