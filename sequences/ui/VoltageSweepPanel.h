#pragma once
#include "VoltageSweep.h"

#include <QWidget>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace vd {

class SegmentDisplay;

// The voltage sweep panel (`PanelVoltageSweepMain`): the four inputs, which the settings file
// restores at start-up and saves at close, Run / Pause / Stop, and while a sweep runs the
// overlay (`PanelVoltageSweeping`) with all steps, the current step and the current voltage.
// The sweep itself is a VoltageSweep; this panel only starts it and shows it.
class VoltageSweepPanel : public QWidget
{
    Q_OBJECT
public:
    explicit VoltageSweepPanel(QWidget* parent = nullptr);

    void setSweep(VoltageSweep* sweep);
    VoltageSweep* sweep() const { return m_sweep; }

    void setValues(double start, double stop, double step, double delay);
    double start() const;
    double stop() const;
    double step() const;
    double delay() const;
    VoltageSweep::Inputs inputs() const;
    void setVoltageBound(double cvMax);   // upper bound of start, stop and step

    void ButtonVoltageRunClick();
    void ButtonVoltagePauseClick();
    void ButtonVoltageStopClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void onStarted(int stepCount, double firstVoltage);
    void onStepSent(int stepIndex, double volts);
    void onStateChanged(VoltageSweep::State state);
    void showRunning(bool running);

    VoltageSweep* m_sweep = nullptr;
    QLabel* m_title;
    QLabel* m_labels[4];
    QDoubleSpinBox* m_inputs[4];
    QLabel* m_units[4];
    QWidget* m_running;
    QLabel* m_stepCountCaption;
    QLabel* m_stepCountValue;
    QLabel* m_stepNowCaption;
    QLabel* m_stepNowValue;
    QLabel* m_voltageNowCaption;
    SegmentDisplay* m_voltageNow;
    QPushButton* m_run;
    QPushButton* m_pause;
    QPushButton* m_stop;
};

} // namespace vd
