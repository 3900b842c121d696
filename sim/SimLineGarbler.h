#pragma once

#include "SimLineSettings.h"
#include "SimRandom.h"

#include <QByteArray>

namespace vd {

// What a receiver makes of bytes sent with other line settings. A receiver at the wrong
// rate or framing takes edges inside the bytes for start bits: it sees as many frames as
// its own frame time fits into the sender's (more at a higher rate, fewer at a lower one),
// each a wrong byte, and reports framing errors as NUL. The result is deterministic for a
// seed. A garbled byte is never a line feed: at a mismatch no line ever completes, so the
// program finds no valid reply and the instrument no command.
class SimLineGarbler
{
public:
    void setSeed(quint64 seed) { m_random.seed(seed); }

    // Bytes unchanged when the settings agree.
    QByteArray garble(const QByteArray& bytes, const SimLineSettings& sender, const SimLineSettings& receiver);

    // Frames the receiver sees per frame sent.
    static double frameRatio(const SimLineSettings& sender, const SimLineSettings& receiver);

private:
    SimRandom m_random{0x6a7b};
    double m_carry = 0.0; // fraction of a received frame left over from the previous byte
};

} // namespace vd
