#pragma once

#include <QString>

namespace vd {

// Faults of the line that PtySimulator can inject; any combination may be on.
enum class SimFault {
    Silent,        // no replies at all
    Garbage,       // replies replaced by random bytes, sometimes without a line feed
                   // (or one bad digit: SimGarbageMode::Digit)
    SplitReplies,  // each reply written in 2 to 4 pieces a few milliseconds apart
    CrLf,          // replies end in carriage return + line feed
    SlowReplies,   // replies delayed by SlowReplyDelayMs, past the program's time-out
    OverlongLines, // replies of several thousand bytes without a line feed
    Babble,        // endless line noise instead of replies: a few bytes without a line feed
                   // every BabbleIntervalMs
    DropAfterSet,  // the first query after each set line goes unanswered (busy applying it)
};

constexpr int SimFaultCount = 8;
constexpr int BabbleIntervalMs = 10;
constexpr int SlowReplyDelayMs = 600;
constexpr int OverlongLineBytes = 6000;

// What the Garbage fault does to a reply.
enum class SimGarbageMode {
    Bytes, // the reply is replaced by random bytes
    Digit, // one digit of the reply is hit by a bit error; everything else stays plausible
};

// "silent", "garbage", "split", "crlf", "slow", "overlong"; false for any other name.
bool simFaultFromName(const QString& name, SimFault* fault);
QString simFaultName(SimFault fault);
// "bytes", "digit"; false for any other name.
bool simGarbageModeFromName(const QString& name, SimGarbageMode* mode);
QString simGarbageModeName(SimGarbageMode mode);

} // namespace vd
