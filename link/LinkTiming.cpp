#include "LinkTiming.h"

#include "Helpers.h"

#include <array>

namespace vd {

namespace {
struct TimingPair {
    int standard;
    int fast;
};

constexpr std::array<TimingPair, 9> kTimings{{
    {100, 10},   // PollRestartDelay
    {20, 10},    // PollTickInterval
    {300, 50},   // PollPauseInterval
    {300, 50},   // SweepStartPollDelay
    {1000, 200}, // SweepStopPollDelayFast
    {300, 50},   // SweepStopPollDelay
    {600, 200},  // ListAreaReplyWait
    {600, 200},  // TestStepSettleDelay
    {1000, 300}, // ListDownloadInterval
}};

constexpr int kDefaultBaud = 9600;
} // namespace

int LinkTiming(TimingEntry entry, int timingProfile)
{
    const auto index = static_cast<std::size_t>(entry);
    if (index >= kTimings.size())
        return 0;
    return timingProfile == 1 ? kTimings[index].fast : kTimings[index].standard;
}

int BaudFromSetting(int commBaud)
{
    return commBaud > 0 ? commBaud : kDefaultBaud;
}

int SerialReadIntervalTimeout(int baud)
{
    const float charactersTime = 10.0f * 11.0f * 1000.0f / static_cast<float>(BaudFromSetting(baud));
    return static_cast<int>(charactersTime) + 1;
}

QString PortNameFromSetting(const QString& commPort)
{
    return GetDelimitedField(commPort, QLatin1Char('('), 0).trimmed();
}

QSerialPort::Parity ParityFromSetting(int commParity, QSerialPort::Parity previous)
{
    switch (commParity) {
    case 0:
        return QSerialPort::NoParity;
    case 1:
        return QSerialPort::OddParity;
    case 2:
        return QSerialPort::EvenParity;
    default:
        return previous;
    }
}

} // namespace vd
