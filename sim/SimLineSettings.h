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

// The raw framing flags of a terminal. On a pseudo-terminal the kernel clears the
// parity-enable bit and forces 8 data bits whatever the program asks, but keeps the
// odd-parity flag and the mark/space flag as the program left them.
struct SimTerminalLine {
    int baud = 0;
    int dataBits = 8;
    bool parityEnable = false;
    bool parityOdd = false;
    bool markSpace = false;
};

bool readTerminalLine(int fd, SimTerminalLine* out); // false when fd is not a terminal
// A program has the terminal open in exclusive mode (QSerialPort does; terminal programs do not).
bool terminalHeldExclusively(int fd);

// The instrument's settings as a power-on default for programs that leave the line alone,
// with the odd-parity flag planted as plantedParityOdd(own): a program that asks for a
// parity flips it, one that asks for none leaves it.
bool plantTerminalLine(int fd, const SimLineSettings& own);
bool plantedParityOdd(const SimLineSettings& own);

// The program's settings from the terminal's flags and the flag planted before it opened.
// Where the parity-enable bit is lost, an untouched odd flag reads as no parity; so
// against our own "none", even parity cannot be told from none (odd can); against "odd"
// or "even" every other choice shows.
SimLineSettings interpretTerminalLine(const SimTerminalLine& seen, bool plantedOdd);

} // namespace vd
