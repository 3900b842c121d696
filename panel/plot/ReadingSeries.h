#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

namespace vd {

// One channel's readings in time order, held once for every view that draws them.
//
// Points live in fixed-size chunks (no reallocation copies as the series grows,
// 16 bytes per point). A min/max pyramid over the values answers "smallest and
// largest value between two indices" in O(log n), which lets a plot draw any
// time window from a few thousand summary values instead of every point. The
// pyramid and the running statistics are extended in O(1) amortised per append.
class ReadingSeries
{
public:
    static constexpr int ChunkBits = 16;
    static constexpr qint64 ChunkSize = qint64(1) << ChunkBits;
    static constexpr int FirstBucket = 16;   // raw points per level-1 bucket
    static constexpr int BucketFanOut = 8;   // buckets per bucket of the next level

    struct Chunk
    {
        double time[ChunkSize];
        double value[ChunkSize];
    };
    struct MinMax
    {
        double min;
        double max;
    };
    // Read-only view of the first `count` points; valid while the series is
    // only appended to (points below `count` never change), so a worker thread
    // can write them out while the GUI thread keeps appending.
    struct Snapshot
    {
        std::vector<const Chunk*> chunks;
        qint64 count = 0;
        double time(qint64 i) const { return chunks[size_t(i >> ChunkBits)]->time[i & (ChunkSize - 1)]; }
        double value(qint64 i) const { return chunks[size_t(i >> ChunkBits)]->value[i & (ChunkSize - 1)]; }
    };

    ReadingSeries() = default;
    ReadingSeries(ReadingSeries&&) noexcept = default;
    ReadingSeries& operator=(ReadingSeries&&) noexcept = default;
    ReadingSeries(const ReadingSeries&) = delete;
    ReadingSeries& operator=(const ReadingSeries&) = delete;

    // Non-finite values are dropped (returns false). Time never goes back: an
    // earlier or non-finite time is recorded as the latest time so far.
    bool append(double seconds, double value);
    void clear();

    qint64 size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    double time(qint64 i) const { return m_chunks[size_t(i >> ChunkBits)]->time[i & (ChunkSize - 1)]; }
    double value(qint64 i) const { return m_chunks[size_t(i >> ChunkBits)]->value[i & (ChunkSize - 1)]; }
    double firstTime() const { return m_count ? time(0) : 0.0; }
    double lastTime() const { return m_count ? time(m_count - 1) : 0.0; }
    double lastValue() const { return m_count ? value(m_count - 1) : 0.0; }

    // First index in [0, size()] whose time is >= t (or > t for upperBound).
    qint64 lowerBound(double t) const { return lowerBound(t, 0, m_count); }
    qint64 lowerBound(double t, qint64 from, qint64 to) const;
    qint64 upperBound(double t, qint64 from, qint64 to) const;

    // Smallest and largest value of the points [from, to); false when empty.
    bool rangeMinMax(qint64 from, qint64 to, MinMax* out) const;

    // Whole-series statistics; the sum is compensated so the mean stays exact
    // to the last bit over tens of millions of points.
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double mean() const;

    int levelCount() const { return int(m_levels.size()); }
    const std::vector<MinMax>& level(int i) const { return m_levels[size_t(i)]; }
    qint64 memoryBytes() const;
    Snapshot snapshot() const;

private:
    void closeBuckets();

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<std::vector<MinMax>> m_levels;  // level 1 = m_levels[0]
    qint64 m_count = 0;
    double m_min = 0.0;
    double m_max = 0.0;
    long double m_sum = 0.0L;
    long double m_compensation = 0.0L;
};

} // namespace vd
