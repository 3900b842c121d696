#pragma once
// Timing checks on a shared machine: a thread that only sleeps and wakes keeps
// the spans in which it woke late. When it was late as well, the whole machine
// stood still (a busy host, a swapped page) and the code under test cannot be
// blamed for that span; its own lateness is what remains.
#include <QElapsedTimer>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vd::test {

class MachineStalls
{
public:
    using Clock = std::chrono::steady_clock;

    static qint64 msBetween(Clock::time_point a, Clock::time_point b)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
    }

    MachineStalls()
        : m_thread([this] {
            constexpr auto nap = std::chrono::milliseconds(2);
            Clock::time_point last = Clock::now();
            while (!m_stop.load()) {
                std::this_thread::sleep_for(nap);
                const Clock::time_point now = Clock::now();
                if (msBetween(last, now) > 10) {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_stalls.push_back({last + nap, now});
                }
                last = now;
            }
        })
    {
    }
    ~MachineStalls()
    {
        m_stop.store(true);
        m_thread.join();
    }
    MachineStalls(const MachineStalls&) = delete;
    MachineStalls& operator=(const MachineStalls&) = delete;

    // How much of [from, to] the machine as a whole spent stalled.
    qint64 stalledMs(Clock::time_point from, Clock::time_point to)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        qint64 total = 0;
        for (const auto& [begin, end] : m_stalls)
            total += qMax<qint64>(0, msBetween(qMax(begin, from), qMin(end, to)));
        return total;
    }
    // How much of the last windowMs milliseconds the machine spent stalled.
    qint64 recentStalledMs(qint64 windowMs)
    {
        const Clock::time_point now = Clock::now();
        return stalledMs(now - std::chrono::milliseconds(windowMs), now);
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_stalls;
    std::thread m_thread;
};

// One log per test program, started on first use: call it before the timed work.
inline MachineStalls& machineStalls()
{
    static MachineStalls log;
    return log;
}

// The machine's stalls since `clock` was started: the lateness a timing check
// may forgive on top of its own budget.
inline qint64 stalledSince(const QElapsedTimer& clock)
{
    return machineStalls().recentStalledMs(clock.elapsed() + 1);
}

} // namespace vd::test
