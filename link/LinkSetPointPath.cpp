#include "LinkSetPointPath.h"

#include "LinkEngine.h"
#include "PowerCommands.h"

#include <algorithm>

namespace vd {

LinkSetPointPath::LinkSetPointPath(PowerCommands* commands, double voltageMaximum)
    : m_commands(commands)
    , m_voltageMaximum(voltageMaximum)
{
}

double LinkSetPointPath::commandVoltage(double volts)
{
    // A maximum below zero (a damaged settings file) must not turn the clamp inside out.
    m_voltage = std::clamp(volts, 0.0, std::max(0.0, m_voltageMaximum));
    if (!m_commands->engine()->admitCommand())
        return -1.0;
    m_commands->SendPowerSetVoltage(m_voltage);
    return m_voltage;
}

bool LinkSetPointPath::commandVoltageCurrent(double volts, double amperes)
{
    if (!m_commands->engine()->admitCommand())
        return false;
    m_voltage = volts;
    m_current = amperes;
    m_commands->SendPowerSetVoltageCurrent(volts, amperes);
    return true;
}

} // namespace vd
