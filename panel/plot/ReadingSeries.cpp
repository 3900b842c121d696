#include "ReadingSeries.h"

#include "HistoryFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace vd {
namespace {
// Chunks come straight from the system and go back to it when they move to the
// history file: through malloc, freed chunks would stay in the heap and the
// program's resident memory would keep the high-water mark instead of the budget.
std::shared_ptr<ReadingSeries::Chunk> newChunk()
{
    void* p = ::mmap(nullptr, sizeof(ReadingSeries::Chunk), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Anonymous pages start zeroed: no constructor needs to run.
    return std::shared_ptr<ReadingSeries::Chunk>(static_cast<ReadingSeries::Chunk*>(p), [](ReadingSeries::Chunk* c) {
        ::munmap(c, sizeof(ReadingSeries::Chunk));
    });
}
} // namespace

bool ReadingSeries::append(double seconds, double value)
{
    if (!std::isfinite(value))
        return false;
    if (m_count > 0) {
        const double last = lastTime();
        if (!(seconds >= last))  // also catches NaN
            seconds = last;
    } else {
        if (!std::isfinite(seconds))
            seconds = 0.0;
        m_firstTime = seconds;
        m_firstValue = value;
    }
    const size_t chunk = size_t(m_count >> ChunkBits);
    if (chunk == m_chunks.size()) {
        std::shared_ptr<Chunk> fresh = m_history ? m_history->takeSpare() : nullptr;
        m_chunks.push_back(fresh ? std::move(fresh) : newChunk());
    }
    Chunk& c = *m_chunks[chunk];
    c.time[m_count & (ChunkSize - 1)] = seconds;
    c.value[m_count & (ChunkSize - 1)] = value;

    if (m_count == 0) {
        m_min = m_max = value;
    } else {
        m_min = std::min(m_min, value);
        m_max = std::max(m_max, value);
    }
    // Neumaier's variant of Kahan summation.
    const long double v = value;
    const long double t = m_sum + v;
    if (std::fabs(m_sum) >= std::fabs(v))
        m_compensation += (m_sum - t) + v;
    else
        m_compensation += (v - t) + m_sum;
    m_sum = t;

    ++m_count;
    if (m_count % FirstBucket == 0)
        closeBuckets();
    return true;
}

void ReadingSeries::closeBuckets()
{
    // The points just closed are in the chunk being filled, always in memory.
    Chunk& c = *m_chunks.back();
    const qint64 end = ((m_count - 1) & (ChunkSize - 1)) + 1;
    MinMax b{c.value[end - FirstBucket], c.value[end - FirstBucket]};
    for (qint64 i = end - FirstBucket + 1; i < end; ++i) {
        b.min = std::min(b.min, c.value[i]);
        b.max = std::max(b.max, c.value[i]);
    }
    c.level1[(end - 1) / FirstBucket] = b;
    if (m_count % IndexBucket != 0)
        return;
    if (c.time[end - 1] - c.time[end - IndexBucket] > GapSeconds) {
        for (qint64 i = end - IndexBucket + 1; i < end; ++i) {
            if (c.time[i] - c.time[i - 1] > GapSeconds) {
                m_gapUnits.push_back(qint64(m_unitFirst.size()));
                break;
            }
        }
    }
    m_unitFirst.push_back(c.time[end - IndexBucket]);
    m_unitLast.push_back(c.time[end - 1]);
    b = c.level1[(end - IndexBucket) / FirstBucket];
    for (qint64 j = (end - IndexBucket) / FirstBucket + 1; j < end / FirstBucket; ++j) {
        b.min = std::min(b.min, c.level1[j].min);
        b.max = std::max(b.max, c.level1[j].max);
    }
    size_t level = 0;
    for (;;) {
        if (m_levels.size() == level)
            m_levels.emplace_back();
        std::vector<MinMax>& lv = m_levels[level];
        lv.push_back(b);
        if (lv.size() % BucketFanOut != 0)
            break;
        const auto first = lv.end() - BucketFanOut;
        b = *first;
        for (auto it = first + 1; it != lv.end(); ++it) {
            b.min = std::min(b.min, it->min);
            b.max = std::max(b.max, it->max);
        }
        ++level;
    }
}

void ReadingSeries::clear()
{
    m_chunks.clear();
    m_offsets.clear();
    m_firstInMemory = 0;
    m_levels.clear();
    m_unitFirst.clear();
    m_unitLast.clear();
    m_gapUnits.clear();
    m_count = 0;
    m_firstTime = m_firstValue = 0.0;
    m_min = m_max = 0.0;
    m_sum = m_compensation = 0.0L;
}

const ReadingSeries::Chunk* ReadingSeries::chunk(qint64 k) const
{
    if (k >= m_firstInMemory)
        return m_chunks[size_t(k)].get();
    const qint64 offset = m_offsets[size_t(k)];
    return m_history && offset >= 0 ? m_history->cached(offset) : nullptr;
}

double ReadingSeries::time(qint64 i) const
{
    if (i == 0)
        return m_firstTime;
    const Chunk* c = chunk(i >> ChunkBits);
    return c ? c->time[i & (ChunkSize - 1)] : qQNaN();
}

double ReadingSeries::value(qint64 i) const
{
    if (i == 0)
        return m_firstValue;
    const Chunk* c = chunk(i >> ChunkBits);
    return c ? c->value[i & (ChunkSize - 1)] : qQNaN();
}

double ReadingSeries::unitFirstTime(qint64 u) const
{
    return u < qint64(m_unitFirst.size()) ? m_unitFirst[size_t(u)] : time(u * IndexBucket);
}

double ReadingSeries::unitLastTime(qint64 u) const
{
    return u < qint64(m_unitLast.size()) ? m_unitLast[size_t(u)] : lastTime();
}

qint64 ReadingSeries::unitLowerBound(double t, qint64 from, qint64 to) const
{
    while (from < to) {
        const qint64 mid = from + (to - from) / 2;
        if (unitFirstTime(mid) < t)
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

qint64 ReadingSeries::unitUpperBound(double t, qint64 from, qint64 to) const
{
    while (from < to) {
        const qint64 mid = from + (to - from) / 2;
        if (unitFirstTime(mid) <= t)
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

qint64 ReadingSeries::nextGapUnit(qint64 from) const
{
    const auto it = std::lower_bound(m_gapUnits.begin(), m_gapUnits.end(), from);
    return it == m_gapUnits.end() ? unitCount() : *it;
}

qint64 ReadingSeries::lowerBound(double t, qint64 from, qint64 to) const
{
    // Narrow down on the index buckets' first times (in memory), so a search
    // over spilled points reads one chunk instead of one per halving.
    const qint64 u0 = (from + IndexBucket - 1) / IndexBucket;
    const qint64 u1 = std::min<qint64>(to / IndexBucket, qint64(m_unitFirst.size()));
    if (u0 < u1) {
        const qint64 u = unitLowerBound(t, u0, u1);
        if (u > u0)
            from = std::max(from, (u - 1) * IndexBucket + 1);
        if (u < u1)
            to = std::min(to, u * IndexBucket);
    }
    while (from < to) {
        const qint64 mid = from + (to - from) / 2;
        if (time(mid) < t)
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

qint64 ReadingSeries::upperBound(double t, qint64 from, qint64 to) const
{
    const qint64 u0 = (from + IndexBucket - 1) / IndexBucket;
    const qint64 u1 = std::min<qint64>(to / IndexBucket, qint64(m_unitFirst.size()));
    if (u0 < u1) {
        const qint64 u = unitUpperBound(t, u0, u1);
        if (u > u0)
            from = std::max(from, (u - 1) * IndexBucket + 1);
        if (u < u1)
            to = std::min(to, u * IndexBucket);
    }
    while (from < to) {
        const qint64 mid = from + (to - from) / 2;
        if (time(mid) <= t)
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

bool ReadingSeries::rangeMinMax(qint64 from, qint64 to, MinMax* out) const
{
    from = std::max<qint64>(from, 0);
    to = std::min(to, m_count);
    if (from >= to)
        return false;
    // NaN from an unreadable chunk never wins a comparison, so it drops out.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    auto take = [&](double mn, double mx) {
        lo = std::min(lo, mn);
        hi = std::max(hi, mx);
    };
    // Walk up the pyramid: peel unaligned ends off at each level, then hand the
    // aligned middle to the next coarser level.
    int level = 0;  // 0 = raw points
    while (from < to) {
        const qint64 factor = level == 0 ? FirstBucket : BucketFanOut;
        const bool coarserExists = level == 0 ? m_count >= FirstBucket : size_t(level - 1) < m_levels.size();
        auto takeAt = [&](qint64 i) {
            if (level == 0) {
                const double v = value(i);
                take(v, v);
            } else if (level == 1) {
                const qint64 k = (i * FirstBucket) >> ChunkBits;
                if (const Chunk* c = chunk(k)) {
                    const MinMax& m = c->level1[i & (ChunkSize / FirstBucket - 1)];
                    take(m.min, m.max);
                }
            } else {
                const MinMax& m = m_levels[size_t(level - 2)][size_t(i)];
                take(m.min, m.max);
            }
        };
        if (!coarserExists) {
            for (qint64 i = from; i < to; ++i)
                takeAt(i);
            break;
        }
        while (from < to && from % factor != 0)
            takeAt(from++);
        while (to > from && to % factor != 0)
            takeAt(--to);
        from /= factor;
        to /= factor;
        ++level;
    }
    if (!(lo <= hi))
        return false;
    out->min = lo;
    out->max = hi;
    return true;
}

double ReadingSeries::mean() const
{
    if (m_count == 0)
        return 0.0;
    return double((m_sum + m_compensation) / static_cast<long double>(m_count));
}

qint64 ReadingSeries::memoryBytes() const
{
    qint64 bytes = qint64(sizeof(*this)) + qint64(m_chunks.capacity() * sizeof(m_chunks[0]))
        + qint64(m_chunks.size() - size_t(m_firstInMemory)) * qint64(sizeof(Chunk))
        + qint64(m_offsets.capacity() * sizeof(qint64)) + qint64(m_levels.capacity() * sizeof(m_levels[0]))
        + qint64((m_unitFirst.capacity() + m_unitLast.capacity()) * sizeof(double))
        + qint64(m_gapUnits.capacity() * sizeof(qint64));
    for (const auto& lv : m_levels)
        bytes += qint64(lv.capacity() * sizeof(MinMax));
    return bytes;
}

bool ReadingSeries::spillOldest()
{
    if (!m_history || !canSpill())
        return false;
    const qint64 offset = m_history->write(*m_chunks[size_t(m_firstInMemory)]);
    if (offset < 0)
        return false;
    m_offsets.push_back(offset);
    std::shared_ptr<Chunk>& done = m_chunks[size_t(m_firstInMemory)];
    if (done.use_count() == 1)  // no snapshot still reads it
        m_history->keepSpare(std::move(done));
    done.reset();
    ++m_firstInMemory;
    return true;
}

void ReadingSeries::dropOldest()
{
    if (!canSpill())
        return;
    m_offsets.push_back(-1);
    std::shared_ptr<Chunk>& done = m_chunks[size_t(m_firstInMemory)];
    if (m_history && done.use_count() == 1)
        m_history->keepSpare(std::move(done));
    done.reset();
    ++m_firstInMemory;
}

ReadingSeries::Snapshot ReadingSeries::snapshot() const
{
    Snapshot s;
    s.count = m_count;
    s.m_chunks.assign(m_chunks.begin(), m_chunks.end());
    s.m_offsets = m_offsets;
    s.m_file = m_history;
    s.m_reader = std::make_shared<Snapshot::Reader>();
    return s;
}

const ReadingSeries::Chunk* ReadingSeries::Snapshot::readSpilled(qint64 k) const
{
    Reader& r = *m_reader;
    if (r.index == k)
        return r.buffer.get();
    if (!r.buffer)
        r.buffer = std::make_unique<Chunk>();
    r.index = -1;
    if (!m_file || size_t(k) >= m_offsets.size() || m_offsets[size_t(k)] < 0
        || !m_file->read(m_offsets[size_t(k)], r.buffer.get())) {
        r.failed = true;
        return nullptr;
    }
    r.index = k;
    return r.buffer.get();
}

size_t ReadingSeries::Level::size() const
{
    if (m_level == 0)
        return size_t(m_series->m_count / FirstBucket);
    return m_series->m_levels[size_t(m_level - 1)].size();
}

ReadingSeries::MinMax ReadingSeries::Level::operator[](size_t j) const
{
    if (m_level > 0)
        return m_series->m_levels[size_t(m_level - 1)][j];
    const Chunk* c = m_series->chunk(qint64(j * FirstBucket) >> ChunkBits);
    return c ? c->level1[j & (ChunkSize / FirstBucket - 1)] : MinMax{qQNaN(), qQNaN()};
}

} // namespace vd
