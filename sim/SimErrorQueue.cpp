#include "SimErrorQueue.h"

namespace vd {

namespace {
constexpr int kErrorQueueSize = 16;
} // namespace

void SimErrorQueue::push(int code, const char* text)
{
    const QString entry = QStringLiteral("%1,\"%2\"").arg(code).arg(QLatin1String(text));
    if (m_entries.size() >= kErrorQueueSize) {
        m_entries.last() = QStringLiteral("-350,\"Queue overflow\"");
        return;
    }
    m_entries.append(entry);
}

QByteArray SimErrorQueue::pop()
{
    if (m_entries.isEmpty())
        return QByteArrayLiteral("0,\"No error\"");
    return m_entries.takeFirst().toLatin1();
}

} // namespace vd
