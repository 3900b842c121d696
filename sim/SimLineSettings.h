#pragma once

#include <QString>

namespace vd {

enum class SimParity { None, Odd, Even, Other }; // Other: mark or space parity

// The framing of one end of the serial line: 8 data bits and 1 stop bit are the only
// framing the instrument knows; parity adds one bit per byte.
struct SimLineSettings {
    int baud = 9600;
    SimParity parity = SimParity::None;
    int dataBits = 8;

    int bitsPerByte() const { return 1 + dataBits + (parity == SimParity::None ? 0 : 1) + 1; }
    // Microseconds one byte occupies on the line.
    double byteUsecs() const { return baud > 0 ? 1e6 * bitsPerByte() / baud : 0.0; }
    bool operator==(const SimLineSettings& o) const
    {
        return baud == o.baud && parity == o.parity && dataBits == o.dataBits;
    }
    bool operator!=(const SimLineSettings& o) const { return !(*this == o); }
};

// "none", "odd", "even" (any case); false for anything else.
bool simParityFromName(const QString& name, SimParity* parity);
QString simParityName(SimParity parity);
QString describe(const SimLineSettings& settings); // "9600 8N1"

// The framing a program applied to its end of the pseudo-terminal (the slave's termios),
// read without disturbing it. False when fd is not a terminal.
bool readTerminalLine(int fd, SimLineSettings* out);
// Puts settings on the terminal, as an adapter's power-on default.
bool writeTerminalLine(int fd, const SimLineSettings& settings);

} // namespace vd
