#pragma once

namespace vd {

// The one way set-points reach the instrument, shared by the knobs, keypad, hot keys and every
// sequence: the knobs move (clamped to their range), the set-value displays and the keypad copy
// follow, and the command goes out through the link's command gate. Implemented by the knobs'
// owner; sequences see only this.
class SetPointPath
{
public:
    virtual ~SetPointPath() = default;

    // Moves the voltage knob to `volts`, shows it, and sends "VOLT" with the knob's position.
    // Returns the position sent (the knob clamps), or -1 when the gate refused the command.
    virtual double commandVoltage(double volts) = 0;

    // Moves both knobs and sends the pair in one line, reading the voltage first.
    virtual bool commandVoltageCurrent(double volts, double amperes) = 0;
};

} // namespace vd
