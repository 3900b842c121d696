#pragma once

#include "SimFault.h"
#include "SimReplyShaper.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>

class QTimer;

namespace vd {

// When the instrument's answers go out under the faults switched on: each reply shaped by
// SimReplyShaper and held until due, in the order the lines came in; the first query after
// set lines lost while DropAfterSet is on; endless noise while Babble is on and the line is
// open. The fault switches, the reply delay, the seed and the garbage mode are safe from any
// thread; the rest belongs to the object's thread.
class SimReplyScheduler : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;                   // steady microseconds
    using Writer = std::function<void(const QByteArray& bytes)>; // puts bytes on the line

    SimReplyScheduler(Clock clock, Writer writer, QObject* parent = nullptr);

    void setFault(SimFault fault, bool on);
    bool faultOn(SimFault fault) const;
    void clearFaults();
    void setSeed(quint64 seed);
    void setReplyDelayMs(int ms); // added to every reply (SlowReplies adds its own delay)
    int replyDelayMs() const;
    void setGarbageMode(SimGarbageMode mode);
    SimGarbageMode garbageMode() const;
    // Every `every`th answer to a query starting with `query` goes out delayMs late (the
    // answers after it wait their turn, as an instrument's do), or never when delayMs < 0.
    // every 0 switches it off; the count restarts.
    void setLateAnswers(const QByteArray& query, int every, int delayMs);

    // The instrument's answer to `query`, received at receivedUsecs; empty for a set line.
    void answer(const QByteArray& reply, qint64 receivedUsecs, const QByteArray& query = QByteArray());
    void setLineOpen(bool open); // noise only goes on an open line
    void clear();                // replies not yet sent are lost

private:
    void schedule(qint64 dueUsecs, const QByteArray& bytes);
    void sendDue();
    void updateBabble();

    Clock m_clock;
    Writer m_writer;

    std::atomic<quint32> m_faults{0};
    std::atomic<int> m_replyDelayMs{0};
    SimReplyShaper m_shaper;
    mutable QMutex m_shaperMutex;

    struct Chunk {
        qint64 dueUsecs = 0;
        QByteArray bytes;
    };
    QList<Chunk> m_queue;
    QTimer* m_sendTimer = nullptr;
    QTimer* m_babbleTimer = nullptr;
    bool m_lineOpen = false;
    QByteArray m_lateQuery;
    int m_lateEvery = 0;
    int m_lateDelayMs = 0;
    int m_lateCount = 0;
    bool m_setLineSinceQuery = false;
};

} // namespace vd
