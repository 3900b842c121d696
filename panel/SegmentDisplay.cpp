#include "SegmentDisplay.h"

#include <cmath>

namespace vd {
namespace {
constexpr int kDigits = 8;

int digitsIn(const QString& text)
{
    int n = 0;
    for (QChar ch : text)
        if (ch != QLatin1Char('.'))
            ++n;
    return n;
}
} // namespace

SegmentDisplay::SegmentDisplay(int decimals, QWidget* parent)
    : QLCDNumber(kDigits, parent)
    , m_decimals(decimals)
{
    setSegmentStyle(QLCDNumber::Flat);
    setSmallDecimalPoint(true);
    setFrameShape(QFrame::NoFrame);
    setValue(0.0);
}

void SegmentDisplay::setValue(double value)
{
    if (std::isnan(value) || m_unavailable)
        return;
    m_value = value;
    display(textFor(value));
}

void SegmentDisplay::setUnavailable(bool unavailable)
{
    if (unavailable == m_unavailable)
        return;
    m_unavailable = unavailable;
    if (unavailable)
        display(QStringLiteral("-----"));
    else
        display(textFor(m_value));
}

void SegmentDisplay::setStale(bool stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    applyStaleColour();
}

void SegmentDisplay::applyStaleColour()
{
    // Derived from the inherited colour, so a theme change keeps both states right.
    setPalette(QPalette());
    if (m_stale) {
        QPalette dim = palette();
        QColor colour = dim.color(QPalette::WindowText);
        colour.setAlpha(80);
        dim.setColor(QPalette::WindowText, colour);
        setPalette(dim);
    }
    update();
}

QString SegmentDisplay::textFor(double value) const
{
    // Large values give up decimals first; beyond eight integer digits the
    // display reads "OL" like a meter out of range.
    for (int decimals = m_decimals; decimals >= 0; --decimals) {
        const QString text = QString::number(value, 'f', decimals);
        if (std::isfinite(value) && digitsIn(text) <= kDigits)
            return text;
    }
    return value < 0 ? QStringLiteral("-OL") : QStringLiteral("OL");
}

} // namespace vd
