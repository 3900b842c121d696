#pragma once

#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <vector>

namespace vd {

class HistoryFile;

// One channel's readings in time order, held once for every view that draws them.
//
// Points live in fixed-size chunks (no reallocation copies as the series grows,
// 17 bytes per point with the chunk's finest summary). A min/max pyramid over
// the values answers "smallest and largest value between two indices" in
// O(log n), which lets a plot draw any time window from a few thousand summary
// values instead of every point. The pyramid and the running statistics are
// extended in O(1) amortised per append.
//
// With a history file attached, whole chunks older than the one being filled
// can move to the file (spillOldest). A chunk carries its own level-1
// buckets, so what stays in memory is about 0.3 byte per point: the coarser
// levels, and the first and last time of every IndexBucket points. Those
// answer time look-ups and min/max over whole index buckets without touching
// the file; only finer questions read the chunks concerned.
class ReadingSeries
{
public:
    static constexpr int ChunkBits = 14;
    static constexpr qint64 ChunkSize = qint64(1) << ChunkBits;
    static constexpr int FirstBucket = 16;   // raw points per level-1 bucket
    static constexpr int BucketFanOut = 8;   // buckets per bucket of the next level
    static constexpr qint64 IndexBucket = FirstBucket * BucketFanOut;  // points per level-2 bucket
    // Readings further apart than this were not taken (link down, polling paused).
    static constexpr double GapSeconds = 2.0;

    struct MinMax
    {
        double min;
        double max;
    };
    struct Chunk
    {
        double time[ChunkSize];
        double value[ChunkSize];
        MinMax level1[ChunkSize / FirstBucket];
    };
    // Read-only view of the first `count` points; valid while the series is
    // only appended to (points below `count` never change), so a worker thread
    // can write them out while the GUI thread keeps appending. Chunks already
    // in the history file are read from it; a failed read gives NaN and sets
    // failed().
    class Snapshot
    {
    public:
        qint64 count = 0;
        double time(qint64 i) const
        {
            const Chunk* c = at(i >> ChunkBits);
            return c ? c->time[i & (ChunkSize - 1)] : qQNaN();
        }
        double value(qint64 i) const
        {
            const Chunk* c = at(i >> ChunkBits);
            return c ? c->value[i & (ChunkSize - 1)] : qQNaN();
        }
        bool failed() const { return m_reader && m_reader->failed; }
        // A chunk dropped from memory without reaching the history file: its points are gone.
        bool isLost(qint64 chunk) const
        {
            return size_t(chunk) < m_offsets.size() && m_offsets[size_t(chunk)] < 0;
        }

    private:
        friend class ReadingSeries;
        struct Reader
        {
            std::unique_ptr<Chunk> buffer;
            qint64 index = -1;
            bool failed = false;
        };
        const Chunk* at(qint64 k) const
        {
            const auto& c = m_chunks[size_t(k)];
            return c ? c.get() : readSpilled(k);
        }
        const Chunk* readSpilled(qint64 k) const;

        std::vector<std::shared_ptr<const Chunk>> m_chunks;  // null where spilled
        std::vector<qint64> m_offsets;
        std::shared_ptr<const HistoryFile> m_file;
        std::shared_ptr<Reader> m_reader;
    };
    // The buckets of one pyramid level (0 = level 1), read in place.
    class Level
    {
    public:
        size_t size() const;
        MinMax operator[](size_t j) const;

    private:
        friend class ReadingSeries;
        Level(const ReadingSeries* s, int level) : m_series(s), m_level(level) {}
        const ReadingSeries* m_series;
        int m_level;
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
    // NaN where the point sits in a history file that can no longer be read.
    double time(qint64 i) const;
    double value(qint64 i) const;
    double firstTime() const { return m_count ? m_firstTime : 0.0; }
    double lastTime() const { return m_count ? time(m_count - 1) : 0.0; }
    double lastValue() const { return m_count ? value(m_count - 1) : 0.0; }

    // First index in [0, size()] whose time is >= t (or > t for upperBound).
    qint64 lowerBound(double t) const { return lowerBound(t, 0, m_count); }
    qint64 lowerBound(double t, qint64 from, qint64 to) const;
    qint64 upperBound(double t, qint64 from, qint64 to) const;

    // Smallest and largest value of the points [from, to); false when empty
    // (or wholly unreadable). Ranges aligned to IndexBucket never read the file.
    bool rangeMinMax(qint64 from, qint64 to, MinMax* out) const;

    // Index buckets: IndexBucket points each, then a last partial one. Their
    // times are always in memory, so coarse views need no file access.
    qint64 unitCount() const { return qint64(m_unitFirst.size()) + (m_count % IndexBucket ? 1 : 0); }
    qint64 unitStart(qint64 u) const { return std::min(u * IndexBucket, m_count); }
    double unitFirstTime(qint64 u) const;
    double unitLastTime(qint64 u) const;
    // First unit in [from, to) whose first time is >= t (> t for unitUpperBound).
    qint64 unitLowerBound(double t, qint64 from, qint64 to) const;
    qint64 unitUpperBound(double t, qint64 from, qint64 to) const;
    // First closed unit at or after `from` with a gap of more than GapSeconds
    // between two of its own points; unitCount() when there is none.
    qint64 nextGapUnit(qint64 from) const;

    // Whole-series statistics; the sum is compensated so the mean stays exact
    // to the last bit over tens of millions of points.
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double mean() const;

    int levelCount() const { return (m_count >= FirstBucket ? 1 : 0) + int(m_levels.size()); }
    Level level(int i) const { return Level(this, i); }
    // What the series holds in memory (not counting the history file's cache).
    qint64 memoryBytes() const;
    Snapshot snapshot() const;

    // Chunks go to this file from now on; shared by the channels of one store.
    void attachHistory(std::shared_ptr<HistoryFile> file) { m_history = std::move(file); }
    // Writes the oldest chunk still in memory (never the one being filled) to
    // the history file and frees it. False when there is none or the write failed.
    bool spillOldest();
    bool canSpill() const { return m_firstInMemory + 1 < qint64(m_chunks.size()); }
    // Frees the oldest chunk still in memory (never the one being filled)
    // without writing it anywhere, for when the history file cannot take it.
    // Its points read as NaN from then on; the statistics, the coarser levels
    // and the index buckets' times still include them.
    void dropOldest();
    // Chunks no longer in memory, whether in the history file or dropped.
    qint64 spilledChunks() const { return m_firstInMemory; }
    qint64 inMemoryChunks() const { return qint64(m_chunks.size()) - m_firstInMemory; }

private:
    void closeBuckets();
    const Chunk* chunk(qint64 k) const;

    std::vector<std::shared_ptr<Chunk>> m_chunks;  // null once spilled
    std::vector<qint64> m_offsets;                 // of the spilled chunks in the history file, -1 if dropped
    qint64 m_firstInMemory = 0;
    std::shared_ptr<HistoryFile> m_history;
    std::vector<std::vector<MinMax>> m_levels;  // level 2 = m_levels[0]
    std::vector<double> m_unitFirst;            // times of the first and last point
    std::vector<double> m_unitLast;             // of each closed level-2 bucket
    std::vector<qint64> m_gapUnits;             // closed units with a gap inside, in order
    qint64 m_count = 0;
    double m_firstTime = 0.0;
    double m_firstValue = 0.0;
    double m_min = 0.0;
    double m_max = 0.0;
    long double m_sum = 0.0L;
    long double m_compensation = 0.0L;
};

} // namespace vd
