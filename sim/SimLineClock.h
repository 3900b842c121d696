#pragma once

#include <QByteArray>

namespace vd {

// Paces one direction of the serial line: a byte takes bits-per-byte / baud to cross it,
// and bytes queue behind each other. Times are microseconds on any steady clock.
class SimLineClock
{
public:
    void setByteUsecs(double usecs) { m_byteUsecs = usecs > 0.0 ? usecs : 0.0; }
    double byteUsecs() const { return m_byteUsecs; }

    // Receiving: n bytes appeared at nowUsecs; returns when the i-th of them (0-based)
    // has fully arrived is firstDoneUsecs + i * byteUsecs().
    double receive(int n, qint64 nowUsecs);

    // Sending: bytes join the queue at nowUsecs.
    void queue(const QByteArray& bytes, qint64 nowUsecs);
    // The bytes whose last bit has left by nowUsecs, taken off the queue.
    QByteArray takeSent(qint64 nowUsecs);
    bool hasQueued() const { return !m_queue.isEmpty(); }
    // When the next queued byte will have left; meaningless when nothing is queued.
    qint64 nextDoneUsecs() const { return qint64(m_sendFree + m_byteUsecs + 0.999); }
    void clear();

private:
    double m_byteUsecs = 0.0;
    double m_receiveFree = 0.0; // the receive line is busy until then
    double m_sendFree = 0.0;    // the last byte taken has left at this time
    QByteArray m_queue;
};

} // namespace vd
