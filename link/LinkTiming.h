#pragma once
#include <QSerialPort>
#include <QString>

namespace vd {

enum class TimingEntry {
    PollRestartDelay,
    PollTickInterval,
    PollPauseInterval,
    SweepStartPollDelay,
    SweepStopPollDelayFast,
    SweepStopPollDelay,
    ListAreaReplyWait,
    TestStepSettleDelay,
    ListDownloadInterval,
};

// Milliseconds of one link timing; timingProfile 0 standard, 1 fast (any other value: standard).
int LinkTiming(TimingEntry entry, int timingProfile);

// Time of ten 11-bit characters at the baud rate plus 1 ms (computed in single precision,
// truncated). A non-positive baud rate counts as the default 9600.
int SerialReadIntervalTimeout(int baud);

// The stored port text up to its first "(" without surrounding blanks: the configuration
// dialog stores names such as "COM3 (USB)".
QString PortNameFromSetting(const QString& commPort);

// 0 none, 1 odd, 2 even; any other value keeps the parity already in force.
QSerialPort::Parity ParityFromSetting(int commParity, QSerialPort::Parity previous);

// The baud rate to open with: the stored one, or the default 9600 when it is not positive.
int BaudFromSetting(int commBaud);

} // namespace vd
