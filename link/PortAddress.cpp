#include "PortAddress.h"

#include "LinkTiming.h"

namespace vd {

namespace {
const QString kScheme = QStringLiteral("tcp://");

bool parsePort(const QString& text, quint16* port)
{
    // Digits only: toUInt would accept "+5025" and " 5025".
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const uint value = text.toUInt();
    if (value < 1 || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}
} // namespace

bool PortAddress::looksLikeTcp(const QString& commPort)
{
    return commPort.trimmed().startsWith(kScheme, Qt::CaseInsensitive);
}

PortAddress PortAddress::fromSetting(const QString& commPort)
{
    PortAddress address;
    if (!looksLikeTcp(commPort)) {
        address.serialName = PortNameFromSetting(commPort);
        address.kind = address.serialName.isEmpty() ? Kind::None : Kind::Serial;
        return address;
    }
    // A network address holds no "(": the port-name rule is not applied to it, so a bad
    // address is shown to the operator as typed.
    const QString typed = commPort.trimmed();
    const QString rest = typed.mid(kScheme.size());
    address.kind = Kind::Invalid;
    QString hostPart;
    QString portPart;
    bool hasPort = false;
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            address.error = tr("The network address %1 has an unclosed \"[\".").arg(typed);
            return address;
        }
        hostPart = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':'))) {
                address.error = tr("The network address %1 is not of the form tcp://HOST:PORT.").arg(typed);
                return address;
            }
            hasPort = true;
            portPart = after.mid(1);
        }
        if (!hostPart.contains(QLatin1Char(':'))) {
            address.error = tr("The network address %1: only IPv6 addresses go in brackets.").arg(typed);
            return address;
        }
    } else {
        const int colon = rest.indexOf(QLatin1Char(':'));
        if (colon >= 0 && rest.indexOf(QLatin1Char(':'), colon + 1) >= 0) {
            address.error = tr("The network address %1: an IPv6 address must be written in brackets, "
                               "e.g. tcp://[::1]:5025.").arg(typed);
            return address;
        }
        hostPart = colon < 0 ? rest : rest.left(colon);
        hasPort = colon >= 0;
        portPart = colon < 0 ? QString() : rest.mid(colon + 1);
    }
    if (hostPart.isEmpty() || hostPart.contains(QLatin1Char(' ')) || hostPart.contains(QLatin1Char('/'))) {
        address.error = tr("The network address %1 names no host.").arg(typed);
        return address;
    }
    quint16 port = DefaultTcpPort;
    if (hasPort && !parsePort(portPart, &port)) {
        address.error = tr("The network address %1 has no valid port number (1 to 65535).").arg(typed);
        return address;
    }
    address.kind = Kind::Tcp;
    address.host = hostPart;
    address.tcpPort = port;
    return address;
}

QString PortAddress::display() const
{
    switch (kind) {
    case Kind::Serial:
        return serialName;
    case Kind::Tcp:
        return host.contains(QLatin1Char(':'))
                   ? QStringLiteral("tcp://[%1]:%2").arg(host).arg(tcpPort)
                   : QStringLiteral("tcp://%1:%2").arg(host).arg(tcpPort);
    default:
        return QString();
    }
}

} // namespace vd
