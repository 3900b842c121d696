#include "ReadingStore.h"

#include "HistoryFile.h"

#include <algorithm>

namespace vd {

ReadingStore::ReadingStore(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
}

ReadingStore::~ReadingStore() = default;

void ReadingStore::append(int channel, double seconds, double value)
{
    if (channel < 0 || channel >= ChannelCount)
        return;
    ReadingSeries& s = m_series[size_t(channel)];
    if (!s.append(seconds, value))
        return;
    // Memory only grows when a chunk starts or a summary bucket closes.
    if (m_history && (s.size() % ReadingSeries::IndexBucket == 0 || s.size() % ReadingSeries::ChunkSize == 1))
        keepWithinBudget();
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
    if (m_history)
        bytes += qint64(sizeof(HistoryFile)) + qint64(m_history->cacheCapacity() + 1) * HistoryFile::RecordBytes;
    return bytes;
}

void ReadingStore::attachHistory(std::unique_ptr<HistoryFile> file, qint64 budgetBytes)
{
    m_history = std::move(file);
    m_budget = budgetBytes;
    m_historyBroken = false;
    if (m_history) {
        // A sixteenth of the budget for reading back, counted in full from the
        // start (the cache fills while drawing, when nothing is spilled): a
        // zoomed view of a few hundred thousand points per channel stays in
        // the cache across redraws.
        m_history->setCacheCapacity(int(std::clamp<qint64>(budgetBytes / 16 / HistoryFile::RecordBytes, 1, 64)));
    }
    for (auto& s : m_series)
        s.attachHistory(m_history);
    if (m_history)
        keepWithinBudget();
}

qint64 ReadingStore::spilledChunks() const
{
    qint64 n = 0;
    for (const auto& s : m_series)
        n += s.spilledChunks();
    return n;
}

void ReadingStore::keepWithinBudget()
{
    if (m_historyBroken)
        return;
    while (memoryBytes() > m_budget) {
        // The channel with the most chunks in memory gives up its oldest.
        ReadingSeries* oldest = nullptr;
        qint64 most = 0;
        for (auto& s : m_series) {
            const qint64 inMemory = qint64(s.size() + ReadingSeries::ChunkSize - 1) / ReadingSeries::ChunkSize
                - s.spilledChunks();
            if (s.canSpill() && inMemory > most) {
                most = inMemory;
                oldest = &s;
            }
        }
        if (!oldest)
            return;  // only the chunks being filled are left
        if (!oldest->spillOldest()) {
            m_historyBroken = true;
            emit historyFailed(m_history->lastError());
            return;
        }
    }
}

} // namespace vd
