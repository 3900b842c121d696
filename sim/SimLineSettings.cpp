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

bool readTerminalLine(int fd, SimTerminalLine* out)
{
    struct termios2 tio {};
    if (fd < 0 || ::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    SimTerminalLine seen;
    seen.baud = int(tio.c_ospeed);
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        seen.dataBits = 5;
        break;
    case CS6:
        seen.dataBits = 6;
        break;
    case CS7:
        seen.dataBits = 7;
        break;
    default:
        seen.dataBits = 8;
        break;
    }
    seen.parityEnable = (tio.c_cflag & PARENB) != 0;
    seen.parityOdd = (tio.c_cflag & PARODD) != 0;
    seen.markSpace = (tio.c_cflag & CMSPAR) != 0;
    *out = seen;
    return true;
}

bool terminalHeldExclusively(int fd)
{
    int exclusive = 0;
    return fd >= 0 && ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

bool plantedParityOdd(const SimLineSettings& own)
{
    // Opposite to what a program at our own parity sets, so that a program asking for
    // none (which leaves the flag) is told from one asking for ours.
    return own.parity == SimParity::Even;
}

bool plantTerminalLine(int fd, const SimLineSettings& own)
{
    struct termios2 tio {};
    if (fd < 0 || ::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~(CBAUD | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    tio.c_cflag |= BOTHER | CS8;
    if (plantedParityOdd(own))
        tio.c_cflag |= PARODD;
    tio.c_ospeed = tio.c_ispeed = unsigned(own.baud);
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

SimLineSettings interpretTerminalLine(const SimTerminalLine& seen, bool plantedOdd)
{
    SimLineSettings s;
    s.baud = seen.baud;
    s.dataBits = seen.dataBits;
    if (seen.markSpace)
        s.parity = SimParity::Other;
    else if (seen.parityEnable) // a real serial port keeps the bit
        s.parity = seen.parityOdd ? SimParity::Odd : SimParity::Even;
    else if (seen.parityOdd == plantedOdd)
        s.parity = SimParity::None;
    else
        s.parity = seen.parityOdd ? SimParity::Odd : SimParity::Even;
    return s;
}

} // namespace vd
