#pragma once
// The link's real parts against the simulator, with the set-point path as the knobs take it
// (clamp to the maximum, command gate, one line per set-point) but without widgets.
#include "LinkRig.h"
#include "SetPointPath.h"

#include <algorithm>

namespace vd {

class DirectSetPointPath : public SetPointPath
{
public:
    DirectSetPointPath(PowerCommands& commands, double cvMax, double ccMax)
        : m_commands(commands), m_cvMax(cvMax), m_ccMax(ccMax)
    {
    }
    double commandVoltage(double volts) override
    {
        voltage = std::clamp(volts, 0.0, m_cvMax);
        if (!m_commands.engine()->admitCommand())
            return -1.0;
        m_commands.SendPowerSetVoltage(voltage);
        return voltage;
    }
    bool commandVoltageCurrent(double volts, double amperes) override
    {
        if (!m_commands.engine()->admitCommand())
            return false;
        voltage = volts;
        current = amperes;
        m_commands.SendPowerSetVoltageCurrent(volts, amperes);
        return true;
    }
    double voltage = 0.0;
    double current = 0.0;

private:
    PowerCommands& m_commands;
    double m_cvMax;
    double m_ccMax;
};

// Starts polling on an identified instrument, as a completed set-up leaves it.
inline bool connectAndPoll(LinkRig& rig)
{
    if (!rig.startPolling())
        return false;
    rig.engine.setConnectionState(ConnectionState::Connected);
    return true;
}

// Lines of the program's own sends that start with `prefix`, with their send times (µs).
inline QList<LinkRig::Event> sentLines(const LinkRig& rig, const QByteArray& prefix)
{
    QList<LinkRig::Event> out;
    for (const LinkRig::Event& e : rig.written)
        if (e.bytes.startsWith(prefix))
            out.append(e);
    return out;
}

} // namespace vd
