#pragma once

#include <QByteArray>
#include <QString>

namespace vd {

// How the instrument writes real numbers in its answers. Every form keeps at least five
// number characters in front, so readings stay valid for the program's decoder.
enum class SimNumberForm {
    Plain,    // 12.3456
    Sign,     // +12.3456
    Exponent, // 1.23456E+01
    Unit,     // 12.3456V, 1.2345A
    Current5, // currents with five decimals: 1.23456; voltages plain
};

enum class SimQuantity { Voltage, Current };

QByteArray formatSimNumber(double value, SimQuantity quantity, SimNumberForm form);

// "plain", "sign", "exponent", "unit", "current5"; false for any other name.
bool simNumberFormFromName(const QString& name, SimNumberForm* form);
QString simNumberFormName(SimNumberForm form);

} // namespace vd
