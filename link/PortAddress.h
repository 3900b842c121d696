#pragma once
#include <QCoreApplication>
#include <QString>

namespace vd {

// What a stored CommPort names: a serial device, or an instrument on the network reached
// through a raw SCPI socket ("tcp://HOST:PORT", HOST a name, an IPv4 address or a bracketed
// IPv6 address; PORT 5025 when left out). Pure: no lookups, no sockets.
struct PortAddress {
    Q_DECLARE_TR_FUNCTIONS(vd::PortAddress)

public:
    enum class Kind { None, Serial, Tcp, Invalid };
    static constexpr quint16 DefaultTcpPort = 5025;

    Kind kind = Kind::None;
    QString serialName;  // Serial: the device as the port-name rule leaves it
    QString host;        // Tcp: without brackets
    quint16 tcpPort = 0;
    QString error;       // Invalid: why, in the current language

    // The stored text with the port-name rule applied first ("COM3 (USB)" -> "COM3").
    static PortAddress fromSetting(const QString& commPort);
    // True when the text is meant as a network address, valid or not: the dialog greys the
    // line settings for it.
    static bool looksLikeTcp(const QString& commPort);

    bool isTcp() const { return kind == Kind::Tcp; }
    // "tcp://host:port" (IPv6 hosts bracketed again), or the serial name.
    QString display() const;
};

} // namespace vd
