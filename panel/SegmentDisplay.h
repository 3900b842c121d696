#pragma once

#include <QLCDNumber>

namespace vd {

// Seven-segment readout holding a double. value() is the number last shown,
// unrounded, so a copy to another display or a knob loses nothing.
class SegmentDisplay : public QLCDNumber
{
    Q_OBJECT
public:
    explicit SegmentDisplay(int decimals, QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    int decimals() const { return m_decimals; }

    // A stale readout keeps its last value but is drawn dimmed: the value is no longer current.
    void setStale(bool stale);
    bool isStale() const { return m_stale; }
    // A quantity the instrument cannot measure: dashes, and readings are not shown.
    void setUnavailable(bool unavailable);
    bool isUnavailable() const { return m_unavailable; }

private:
    void applyStaleColour();

    QString textFor(double value) const;

    double m_value = 0.0;
    int m_decimals;
    bool m_stale = false;
    bool m_unavailable = false;
};

} // namespace vd
