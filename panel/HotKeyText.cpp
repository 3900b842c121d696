/*
 * Turns a hot key's text into a voltage/current pair and back; every non-finite number becomes 0
 * on the way in and out, and safe() clamps a pair into 0..maximum before it is sent.
 */
#include "HotKeyText.h"

#include "Helpers.h"

#include <QtGlobal>
#include <cmath>

namespace vd {
namespace {
constexpr int kTextLimit = 255;

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

double bounded(double value, double maximum)
{
    // A bad maximum collapses the range to 0..0, so qBound never gets a top below its bottom.
    const double top = (std::isfinite(maximum) && maximum > 0.0) ? maximum : 0.0;
    return qBound(0.0, finiteOrZero(value), top);
}
} // namespace

HotKeyText::Values HotKeyText::parse(const QString& text)
{
    const QChar slash(QLatin1Char('/'));
    Values values;
    values.voltage = finiteOrZero(StrToFloatTrimmed(GetDelimitedField(text, slash, 0)));
    values.current = finiteOrZero(StrToFloatTrimmed(GetDelimitedField(text, slash, 1)));
    return values;
}

HotKeyText::Values HotKeyText::safe(const Values& values, double cvMax, double ccMax)
{
    return Values{bounded(values.voltage, cvMax), bounded(values.current, ccMax)};
}

QString HotKeyText::build(double voltage, double current)
{
    return (FloatToStrGeneral(finiteOrZero(voltage)) + QStringLiteral("V/") + FloatToStrGeneral(finiteOrZero(current))
            + QLatin1Char('A'))
        .left(kTextLimit);
}

} // namespace vd
