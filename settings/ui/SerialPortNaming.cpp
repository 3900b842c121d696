#include "SerialPortNaming.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace vd {

QString SerialPortNaming::entry(const QString& location, const QString& bus)
{
    const QString b = bus.trimmed().toLower();
    if (b == QLatin1String("pnp") || b == QLatin1String("platform") || b == QLatin1String("acpi")
        || b == QLatin1String("amba"))
        return location;
    if (b.isEmpty() || b.startsWith(QLatin1String("usb")))
        return location + QStringLiteral(" (USB)");
    return location + QStringLiteral(" (") + b.left(4).toUpper() + QLatin1Char(')');
}

QString SerialPortNaming::busOf(const QString& portName)
{
    if (portName.isEmpty() || portName.contains(QLatin1Char('/')) || portName.contains(QLatin1String("..")))
        return {};
    // Newer kernels put a "serial-base" port device between the tty and the
    // hardware, so climb until the subsystem names a real bus.
    QString dir = QFileInfo(QStringLiteral("/sys/class/tty/") + portName + QStringLiteral("/device"))
                      .canonicalFilePath();
    for (int level = 0; level < 6 && !dir.isEmpty() && dir != QLatin1String("/sys"); ++level) {
        const QString subsystem =
            QFileInfo(QFileInfo(dir + QStringLiteral("/subsystem")).symLinkTarget()).fileName();
        if (!subsystem.isEmpty() && subsystem != QLatin1String("serial-base")
            && subsystem != QLatin1String("serial"))
            return subsystem;
        dir = QFileInfo(dir).path();
    }
    return {};
}

QStringList SerialPortNaming::availableEntries()
{
    QStringList entries;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        if (entries.size() >= 256)
            break;
        const QString location = info.systemLocation().isEmpty() ? info.portName() : info.systemLocation();
        QString bus = busOf(info.portName());
        if (bus.isEmpty() && info.hasVendorIdentifier())
            bus = QStringLiteral("usb");
        entries << entry(location, bus);
    }
    return entries;
}

} // namespace vd
