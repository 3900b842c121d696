#pragma once

#include "SetPointPath.h"

namespace vd {

class PowerCommands;

// The set-point path of a program without knobs: it keeps the last set-points itself, clamps a
// voltage to 0..the voltage maximum as the voltage knob does, and sends every line through the
// link's command gate.
class LinkSetPointPath : public SetPointPath
{
public:
    LinkSetPointPath(PowerCommands* commands, double voltageMaximum);

    void setVoltageMaximum(double volts) { m_voltageMaximum = volts; }
    double voltageMaximum() const { return m_voltageMaximum; }

    double commandVoltage(double volts) override;
    // The pair goes out as given, as the knobs send it: the sequences check their values first.
    bool commandVoltageCurrent(double volts, double amperes) override;

    double voltage() const { return m_voltage; }
    double current() const { return m_current; }

private:
    PowerCommands* m_commands;
    double m_voltageMaximum;
    double m_voltage = 0.0;
    double m_current = 0.0;
};

} // namespace vd
