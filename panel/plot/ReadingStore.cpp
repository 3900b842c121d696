#include "ReadingStore.h"

#include "HistoryFile.h"

#include <QDir>
#include <QFileInfo>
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
    m_overflow = std::max(budgetBytes / 4, MinOverflowBytes);
    m_failing = m_failureReported = m_dropReported = false;
    m_retryDelayMs = FirstRetryMs;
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

QString ReadingStore::historyFolder() const
{
    return m_history ? QFileInfo(m_history->path()).absolutePath() : QString();
}

ReadingSeries* ReadingStore::channelToSpill()
{
    // The channel with the most chunks in memory gives up its oldest.
    ReadingSeries* fullest = nullptr;
    qint64 most = 0;
    for (auto& s : m_series) {
        if (s.canSpill() && s.inMemoryChunks() > most) {
            most = s.inMemoryChunks();
            fullest = &s;
        }
    }
    return fullest;
}

void ReadingStore::keepWithinBudget()
{
    while (memoryBytes() > m_budget) {
        ReadingSeries* fullest = channelToSpill();
        if (!fullest)
            return;  // only the chunks being filled are left
        if (!m_failing || m_clock.elapsed() >= m_retryAtMs) {
            if (fullest->spillOldest()) {
                m_failing = false;
                m_retryDelayMs = FirstRetryMs;
                continue;
            }
            m_failing = true;
            m_retryAtMs = m_clock.elapsed() + m_retryDelayMs;
            m_retryDelayMs = std::min(2 * m_retryDelayMs, LongestRetryMs);
            if (!m_failureReported) {
                m_failureReported = true;
                emit historyFailed(m_history->lastError());
            }
        }
        if (memoryBytes() <= m_budget + m_overflow)
            return;
        fullest->dropOldest();
        m_droppedPoints += ReadingSeries::ChunkSize;
        if (!m_dropReported) {
            m_dropReported = true;
            emit historyFailed(tr("The plot history file \"%1\" still cannot be written and the plot holds "
                                  "%2 MB more than its memory budget: the oldest readings are dropped from the plot.")
                                   .arg(QDir::toNativeSeparators(m_history->path()))
                                   .arg(m_overflow >> 20));
        }
    }
}

} // namespace vd
