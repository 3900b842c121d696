#pragma once

#include "KeypadPanel.h"
#include "SetPointPath.h"

#include <QFont>
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace vd {

class Knob;
class LabelAnchor;
class Poller;
class PowerCommands;
class SegmentDisplay;
struct SystemParaStru;

// The two set-point knobs with their set-value displays. The knobs are the
// program's record of the set-points; every change the operator finishes is
// shown, copied to the keypad and sent at once, one command per change, so a
// fast wheel loses nothing and keeps the order.
class SetPointControls : public QObject, public SetPointPath
{
    Q_OBJECT
public:
    SetPointControls(QWidget* parent, PowerCommands* commands, Poller* poller);

    Knob* knobVoltage() const { return m_knobVoltage; }
    Knob* knobCurrent() const { return m_knobCurrent; }
    SegmentDisplay* voltageSetValue() const { return m_voltageSetValue; }
    SegmentDisplay* currentSetValue() const { return m_currentSetValue; }

    // The keypad mirrors the selected set value and applies through the knobs.
    void attachKeypad(KeypadPanel* keypad);

    // Knob part only: steps (arrow and page halved), wheel step, maximum.
    void SetKnobVoltagePara(const SystemParaStru& para);
    void SetKnobCurrentPara(const SystemParaStru& para);

    // Moves both knobs and shows the values as given (not clamped); sends nothing.
    void SetInphaseVoltageCurrent(double voltage, double current);

    double commandVoltage(double volts) override;
    bool commandVoltageCurrent(double volts, double amperes) override;

    void iKnobVoltagePositionChangeFinished();
    void iKnobCurrentPositionChangeFinished();

public slots:
    // Knob set (clamped), display shows the knob, keypad copy; nothing sent.
    // For the instrument's stored set-points (InstrumentState::presetVoltageReceived /
    // presetCurrentReceived) and for sweep steps.
    void setVoltageSetPoint(double voltage);
    void setCurrentSetPoint(double current);
    void applyFromKeypad(vd::KeypadPanel::Quantity quantity, double value);
    void retranslate();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyToKeypad(KeypadPanel::Quantity quantity, double value);
    void fitNotice(QLabel* notice);

    PowerCommands* m_commands;
    Poller* m_poller;
    QPointer<KeypadPanel> m_keypad;
    Knob* m_knobVoltage;
    Knob* m_knobCurrent;
    SegmentDisplay* m_voltageSetValue;
    SegmentDisplay* m_currentSetValue;
    QLabel* m_voltageUnit;
    QLabel* m_currentUnit;
    QLabel* m_voltageCaption;
    QLabel* m_currentCaption;
    QLabel* m_voltageNotice;
    QLabel* m_currentNotice;
    QFont m_noticeFont;
    QList<LabelAnchor*> m_anchors;
};

} // namespace vd
