#pragma once

#include <QtGlobal>

namespace vd {

// Small deterministic generator (splitmix64): the same seed gives the same noise and
// the same garbage on every run and every platform, so failing tests can be replayed.
class SimRandom
{
public:
    explicit SimRandom(quint64 seed = 1) : m_state(seed) {}

    void seed(quint64 seed) { m_state = seed; }

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [low, high] (inclusive).
    int boundedInt(int low, int high)
    {
        if (high <= low)
            return low;
        const quint64 span = quint64(qint64(high) - qint64(low)) + 1;
        return int(qint64(low) + qint64(next() % span));
    }

    // Uniform in [-amplitude, +amplitude].
    double symmetric(double amplitude)
    {
        const double unit = double(next() >> 11) / double(1ULL << 53); // [0, 1)
        return (unit * 2.0 - 1.0) * amplitude;
    }

private:
    quint64 m_state;
};

} // namespace vd
