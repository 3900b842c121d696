#pragma once

#include "SimFault.h"
#include "SimRandom.h"

#include <QByteArray>
#include <QList>

namespace vd {

// Turns one instrument reply into what goes on the line under the faults switched on:
// the blocks to write and when, relative to the moment the query came in.
class SimReplyShaper
{
public:
    struct Block {
        qint64 delayUsecs = 0;
        QByteArray bytes;
    };

    static quint32 bit(SimFault fault) { return 1u << static_cast<int>(fault); }

    void setSeed(quint64 seed) { m_random.seed(seed); }
    void setGarbageMode(SimGarbageMode mode) { m_garbageMode = mode; }
    SimGarbageMode garbageMode() const { return m_garbageMode; }

    // faults: a set of bit(); replyDelayMs: the delay every reply gets. Blocks come in
    // sending order with non-decreasing delays; an empty list when nothing is sent.
    QList<Block> shape(const QByteArray& reply, quint32 faults, int replyDelayMs);

private:
    QByteArray garbage();
    QByteArray withBadDigit(const QByteArray& reply);

    SimRandom m_random{0xfa17};
    int m_overlongCount = 0;
    SimGarbageMode m_garbageMode = SimGarbageMode::Bytes;
};

} // namespace vd
