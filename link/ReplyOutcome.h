#pragma once

namespace vd {

// What the reply handler made of one complete line.
struct ReplyOutcome {
    bool received = false;  // ends a sender's wait (ReplyReceived)
    bool valid = false;     // a well-formed answer: only these count as a working link
};

} // namespace vd
