#pragma once

#include <QString>
#include <QStringList>

class QSerialPortInfo;

namespace vd {

// The operator sees each listed port as its device path plus a short hint of
// where it sits: nothing for an on-board port, " (USB)" for an adapter or a
// port whose bus cannot be found, otherwise the first four letters of the bus
// in upper case (" (PCI)"). The link strips everything from the "(" on.
class SerialPortNaming
{
public:
    static QString entry(const QString& location, const QString& bus);
    // Bus of a tty device as the kernel lists it ("pnp", "usb-serial", "pci"),
    // empty when it cannot be told.
    static QString busOf(const QString& portName);
    static QStringList availableEntries();
};

} // namespace vd
