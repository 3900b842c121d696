#include "ReadingSeries.h"

#include <algorithm>
#include <cmath>

namespace vd {

bool ReadingSeries::append(double seconds, double value)
{
    if (!std::isfinite(value))
        return false;
    if (m_count > 0) {
        const double last = lastTime();
        if (!(seconds >= last))  // also catches NaN
            seconds = last;
    } else if (!std::isfinite(seconds)) {
        seconds = 0.0;
    }
    const size_t chunk = size_t(m_count >> ChunkBits);
    if (chunk == m_chunks.size())
        m_chunks.push_back(std::make_unique<Chunk>());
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
    MinMax b{value(m_count - FirstBucket), value(m_count - FirstBucket)};
    for (qint64 i = m_count - FirstBucket + 1; i < m_count; ++i) {
        const double v = value(i);
        b.min = std::min(b.min, v);
        b.max = std::max(b.max, v);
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
    m_levels.clear();
    m_count = 0;
    m_min = m_max = 0.0;
    m_sum = m_compensation = 0.0L;
}

qint64 ReadingSeries::lowerBound(double t, qint64 from, qint64 to) const
{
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
    double lo = value(from);
    double hi = lo;
    auto take = [&](double mn, double mx) {
        lo = std::min(lo, mn);
        hi = std::max(hi, mx);
    };
    // Walk up the pyramid: peel unaligned ends off at each level, then hand the
    // aligned middle to the next coarser level.
    int level = 0;  // 0 = raw points
    while (from < to) {
        const qint64 factor = level == 0 ? FirstBucket : BucketFanOut;
        const bool coarserExists = size_t(level) < m_levels.size();
        auto takeAt = [&](qint64 i) {
            if (level == 0) {
                const double v = value(i);
                take(v, v);
            } else {
                const MinMax& m = m_levels[size_t(level - 1)][size_t(i)];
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
        + qint64(m_chunks.size() * sizeof(Chunk)) + qint64(m_levels.capacity() * sizeof(m_levels[0]));
    for (const auto& lv : m_levels)
        bytes += qint64(lv.capacity() * sizeof(MinMax));
    return bytes;
}

ReadingSeries::Snapshot ReadingSeries::snapshot() const
{
    Snapshot s;
    s.count = m_count;
    s.chunks.reserve(m_chunks.size());
    for (const auto& c : m_chunks)
        s.chunks.push_back(c.get());
    return s;
}

} // namespace vd
