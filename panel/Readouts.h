#pragma once

#include <QObject>
#include <QTimer>

#include <array>

class QLabel;
class QWidget;

namespace vd {

class LabelAnchor;
class SegmentDisplay;

// Seven-segment readouts of the measured voltage, current and DVM voltage. A readout whose
// quantity has had no valid reading for StaleAfter is dimmed until the next one comes.
class Readouts : public QObject
{
    Q_OBJECT
public:
    static constexpr int StaleAfter = 2000;

    explicit Readouts(QWidget* parent);

    SegmentDisplay* voltage() const { return m_voltage; }
    SegmentDisplay* current() const { return m_current; }
    SegmentDisplay* dvm() const { return m_dvm; }
    SegmentDisplay* display(int channel) const;

public slots:
    void showMeasured(int channel, double value);  // 0 voltage, 1 current, 2 DVM
    // An instrument without a DVM input: its readout shows dashes instead of a dimmed number.
    void setDvmAvailable(bool available);
    void retranslate();

protected:
    bool event(QEvent* event) override;

private:
    SegmentDisplay* m_voltage;
    SegmentDisplay* m_current;
    SegmentDisplay* m_dvm;
    QLabel* m_voltageCaption;
    QLabel* m_currentCaption;
    QList<LabelAnchor*> m_anchors;
    std::array<QTimer*, 3> m_staleTimers{};
};

} // namespace vd
