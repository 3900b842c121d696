#include "ReadingStore.h"

namespace vd {

ReadingStore::ReadingStore(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
}

void ReadingStore::append(int channel, double seconds, double value)
{
    if (channel < 0 || channel >= ChannelCount)
        return;
    if (m_series[size_t(channel)].append(seconds, value))
        emit appended(channel);
}

void ReadingStore::appendNow(int channel, double value)
{
    append(channel, elapsedSeconds(), value);
}

double ReadingStore::elapsedSeconds() const
{
    return double(m_clock.nsecsElapsed()) / 1e9;
}

qint64 ReadingStore::memoryBytes() const
{
    qint64 bytes = sizeof(*this);
    for (const auto& s : m_series)
        bytes += s.memoryBytes() - qint64(sizeof(s));
    return bytes;
}

} // namespace vd
