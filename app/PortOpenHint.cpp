#include "PortOpenHint.h"

#include <QCoreApplication>

namespace vd {

QString withChoosePortHint(const QString& failure)
{
    const QString hint = QCoreApplication::translate(
        "vd::PortOpenHint",
        "Choose another port in System Config: pick one from the list, or type a device path "
        "such as /dev/ttyUSB0, /dev/ttyACM0 or the link printed by the simulator (psu-sim), or the "
        "address of an instrument on the network such as tcp://192.168.1.40:5025.");
    return failure + QStringLiteral("\n\n") + hint;
}

} // namespace vd
