#include "SimLineClock.h"

#include <QtGlobal>

namespace vd {

double SimLineClock::receive(int n, qint64 nowUsecs)
{
    const double start = qMax(m_receiveFree, double(nowUsecs));
    m_receiveFree = start + n * m_byteUsecs;
    return start + m_byteUsecs;
}

void SimLineClock::queue(const QByteArray& bytes, qint64 nowUsecs)
{
    if (m_queue.isEmpty())
        m_sendFree = qMax(m_sendFree, double(nowUsecs)); // the line was idle until now
    m_queue += bytes;
}

QByteArray SimLineClock::takeSent(qint64 nowUsecs)
{
    int n = 0;
    while (n < m_queue.size() && m_sendFree + m_byteUsecs <= double(nowUsecs)) {
        m_sendFree += m_byteUsecs;
        ++n;
    }
    const QByteArray sent = m_queue.left(n);
    m_queue.remove(0, n);
    return sent;
}

void SimLineClock::clear()
{
    m_queue.clear();
    m_receiveFree = 0.0;
    m_sendFree = 0.0;
}

} // namespace vd
