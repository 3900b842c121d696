#include "SimLineSettings.h"

// The kernel's own termios2 carries the baud rate as a number, also for rates that have
// no B-constant; it cannot share a file with <termios.h>, whose struct termios differs.
#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace vd {

bool simParityFromName(const QString& name, SimParity* parity)
{
    const QString n = name.trimmed().toLower();
    SimParity p;
    if (n == QLatin1String("none"))
        p = SimParity::None;
    else if (n == QLatin1String("odd"))
        p = SimParity::Odd;
    else if (n == QLatin1String("even"))
        p = SimParity::Even;
    else
        return false;
    if (parity)
        *parity = p;
    return true;
}

QString simParityName(SimParity parity)
{
    switch (parity) {
    case SimParity::None:
        return QStringLiteral("none");
    case SimParity::Odd:
        return QStringLiteral("odd");
    case SimParity::Even:
        return QStringLiteral("even");
    case SimParity::Other:
        break;
    }
    return QStringLiteral("mark/space");
}

QString describe(const SimLineSettings& s)
{
    const char parity = s.parity == SimParity::None ? 'N'
        : s.parity == SimParity::Odd                ? 'O'
        : s.parity == SimParity::Even               ? 'E'
                                                    : 'M';
    return QStringLiteral("%1 %2%3%4").arg(s.baud).arg(s.dataBits).arg(QLatin1Char(parity)).arg(1);
}

bool readTerminalLine(int fd, SimLineSettings* out)
{
    struct termios2 tio {};
    if (fd < 0 || ::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    SimLineSettings s;
    s.baud = int(tio.c_ospeed);
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    if (!(tio.c_cflag & PARENB))
        s.parity = SimParity::None;
    else if (tio.c_cflag & CMSPAR)
        s.parity = SimParity::Other;
    else
        s.parity = (tio.c_cflag & PARODD) ? SimParity::Odd : SimParity::Even;
    *out = s;
    return true;
}

bool writeTerminalLine(int fd, const SimLineSettings& s)
{
    struct termios2 tio {};
    if (fd < 0 || ::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~(CBAUD | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    tio.c_cflag |= BOTHER | CS8;
    if (s.parity != SimParity::None)
        tio.c_cflag |= PARENB;
    if (s.parity == SimParity::Odd)
        tio.c_cflag |= PARODD;
    tio.c_ospeed = tio.c_ispeed = unsigned(s.baud);
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace vd
