#include "SimReplyScheduler.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>

namespace vd {

SimReplyScheduler::SimReplyScheduler(Clock clock, Writer writer, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_writer(std::move(writer))
{
    m_sendTimer = new QTimer(this);
    m_sendTimer->setSingleShot(true);
    m_sendTimer->setTimerType(Qt::PreciseTimer);
    connect(m_sendTimer, &QTimer::timeout, this, &SimReplyScheduler::sendDue);

    m_babbleTimer = new QTimer(this);
    m_babbleTimer->setInterval(BabbleIntervalMs);
    connect(m_babbleTimer, &QTimer::timeout, this, [this] {
        // Printable noise that never holds a line feed.
        static const QByteArray noise("#~?%&*@!");
        m_writer(noise);
    });
}

void SimReplyScheduler::setFault(SimFault fault, bool on)
{
    if (on)
        m_faults.fetch_or(SimReplyShaper::bit(fault));
    else
        m_faults.fetch_and(~SimReplyShaper::bit(fault));
    if (fault == SimFault::Babble)
        QMetaObject::invokeMethod(this, &SimReplyScheduler::updateBabble, Qt::QueuedConnection);
}

bool SimReplyScheduler::faultOn(SimFault fault) const
{
    return (m_faults.load() & SimReplyShaper::bit(fault)) != 0;
}

void SimReplyScheduler::clearFaults()
{
    m_faults.store(0);
    QMetaObject::invokeMethod(this, &SimReplyScheduler::updateBabble, Qt::QueuedConnection);
}

void SimReplyScheduler::setSeed(quint64 seed)
{
    QMutexLocker lock(&m_shaperMutex);
    m_shaper.setSeed(seed);
}

void SimReplyScheduler::setReplyDelayMs(int ms)
{
    m_replyDelayMs.store(qMax(0, ms));
}

int SimReplyScheduler::replyDelayMs() const
{
    return m_replyDelayMs.load();
}

void SimReplyScheduler::setGarbageMode(SimGarbageMode mode)
{
    QMutexLocker lock(&m_shaperMutex);
    m_shaper.setGarbageMode(mode);
}

SimGarbageMode SimReplyScheduler::garbageMode() const
{
    QMutexLocker lock(&m_shaperMutex);
    return m_shaper.garbageMode();
}

void SimReplyScheduler::setLineOpen(bool open)
{
    m_lineOpen = open;
    updateBabble();
}

void SimReplyScheduler::updateBabble()
{
    if (faultOn(SimFault::Babble) && m_lineOpen)
        m_babbleTimer->start();
    else
        m_babbleTimer->stop();
}

void SimReplyScheduler::setLateAnswers(const QByteArray& query, int every, int delayMs)
{
    m_lateQuery = query.toUpper();
    m_lateEvery = qMax(0, every);
    m_lateDelayMs = delayMs;
    m_lateCount = 0;
}

void SimReplyScheduler::answer(const QByteArray& reply, qint64 receivedUsecs, const QByteArray& query)
{
    if (reply.isEmpty()) {
        m_setLineSinceQuery = true;
        return;
    }
    const bool busyApplying = m_setLineSinceQuery && faultOn(SimFault::DropAfterSet);
    m_setLineSinceQuery = false;
    if (busyApplying)
        return;
    if (m_lateEvery > 0 && query.trimmed().toUpper().startsWith(m_lateQuery) && ++m_lateCount % m_lateEvery == 0) {
        if (m_lateDelayMs < 0)
            return;
        receivedUsecs += qint64(m_lateDelayMs) * 1000;
    }
    QList<SimReplyShaper::Block> blocks;
    {
        QMutexLocker lock(&m_shaperMutex);
        blocks = m_shaper.shape(reply, m_faults.load(), m_replyDelayMs.load());
    }
    for (const SimReplyShaper::Block& block : blocks)
        schedule(receivedUsecs + block.delayUsecs, block.bytes);
}

void SimReplyScheduler::schedule(qint64 dueUsecs, const QByteArray& bytes)
{
    // Replies leave in the order their lines came in, whatever delays were switched meanwhile.
    if (!m_queue.isEmpty())
        dueUsecs = qMax(dueUsecs, m_queue.last().dueUsecs);
    if (m_queue.isEmpty() && dueUsecs <= m_clock()) {
        m_writer(bytes);
        return;
    }
    m_queue.append(Chunk{dueUsecs, bytes});
    if (m_queue.size() == 1)
        sendDue();
}

void SimReplyScheduler::sendDue()
{
    while (!m_queue.isEmpty() && m_queue.first().dueUsecs <= m_clock())
        m_writer(m_queue.takeFirst().bytes);
    if (!m_queue.isEmpty()) {
        const qint64 waitUsecs = m_queue.first().dueUsecs - m_clock();
        m_sendTimer->start(int(qMax<qint64>(0, (waitUsecs + 999) / 1000)));
    }
}

void SimReplyScheduler::clear()
{
    m_queue.clear();
    m_sendTimer->stop();
}

} // namespace vd
