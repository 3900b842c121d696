#pragma once

#include <QString>

namespace vd {

// Faults of the line that PtySimulator can inject; any combination may be on.
enum class SimFault {
    Silent,        // no replies at all
    Garbage,       // replies replaced by random bytes, sometimes without a line feed
    SplitReplies,  // each reply written in 2 to 4 pieces a few milliseconds apart
    CrLf,          // replies end in carriage return + line feed
    SlowReplies,   // replies delayed by SlowReplyDelayMs, past the program's time-out
    OverlongLines, // replies of several thousand bytes without a line feed
};

constexpr int SimFaultCount = 6;
constexpr int SlowReplyDelayMs = 600;
constexpr int OverlongLineBytes = 6000;

// "silent", "garbage", "split", "crlf", "slow", "overlong"; false for any other name.
bool simFaultFromName(const QString& name, SimFault* fault);
QString simFaultName(SimFault fault);

} // namespace vd
