#pragma once
// Shared by the benchmarks that talk to the simulator: the simulator in a thread of its own
// (as an instrument would be), latency figures, and the bare reference they are compared with.
#include "PtySimulator.h"

#include <QByteArray>
#include <QEventLoop>
#include <QMetaObject>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace vd::bench {

struct Figures {
    double medianMs = 0.0;
    double p99Ms = 0.0;
    int samples = 0;
    int lost = 0;
};

inline Figures summarise(std::vector<double> ms, int lost)
{
    Figures f;
    f.lost = lost;
    f.samples = int(ms.size());
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.medianMs = ms[ms.size() / 2];
    f.p99Ms = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    return f;
}

// Runs the event loop for ms milliseconds.
inline void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Spread of the pauses between samples (2 to 14 ms), so the samples fall on every phase of
// the 10 and 20 ms poll ticks: some while a reply is open, some while the link is idle.
inline int sampleGapMs(int i)
{
    return 2 + (i * 7) % 13;
}

// The simulator living in its own thread; deleted there.
class SimThread
{
public:
    // overTcp: on a loopback socket (devicePath() is its tcp:// address) instead of a pty.
    explicit SimThread(bool standardProfile = false, const QString& model = QStringLiteral("K3562"),
                       bool overTcp = false)
    {
        m_sim = new PtySimulator(model, standardProfile);
        if (overTcp)
            m_sim->serveOverTcp();
        m_sim->moveToThread(&m_thread);
        m_thread.start();
    }
    ~SimThread()
    {
        PtySimulator* sim = m_sim;
        QMetaObject::invokeMethod(sim, [sim] { delete sim; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    SimThread(const SimThread&) = delete;
    SimThread& operator=(const SimThread&) = delete;

    bool start()
    {
        QString error;
        if (!m_sim->start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
            return false;
        }
        return true;
    }
    PtySimulator* sim() const { return m_sim; }

private:
    QThread m_thread;
    PtySimulator* m_sim = nullptr;
};

// Times lines from the moment a sample starts to the simulator's receive stamp of the
// expected line (taken in the simulator's thread, so waiting here adds nothing to it).
class LineTimer
{
public:
    explicit LineTimer(PtySimulator* sim) : m_sim(sim)
    {
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        m_connection = QObject::connect(sim, &PtySimulator::lineReceived, &m_context,
                                        [this](const QByteArray& line, qint64 usecs) {
                                            m_seen.push_back({line, usecs});
                                            if (!m_expected.isEmpty() && line == m_expected)
                                                m_loop.quit();
                                        });
    }
    ~LineTimer() { QObject::disconnect(m_connection); }

    // trigger() makes a line go out and returns it (it may run the event loop meanwhile);
    // the latency in ms, or -1 when the line did not arrive within a second.
    double time(const std::function<QByteArray()>& trigger)
    {
        m_seen.clear();
        m_expected.clear();
        const qint64 t0 = m_sim->nowUsecs();
        const QByteArray expected = trigger();
        qint64 arrived = find(expected);
        if (arrived < 0) {
            m_expected = expected;
            m_deadline.start(1000);
            m_loop.exec();
            m_deadline.stop();
            m_expected.clear();
            arrived = find(expected);
        }
        return arrived < 0 ? -1.0 : (arrived - t0) / 1000.0;
    }

    Figures run(int samples, const std::function<QByteArray(int)>& trigger)
    {
        std::vector<double> ms;
        int lost = 0;
        for (int i = 0; i < samples; ++i) {
            runEventsFor(sampleGapMs(i));
            const double latency = time([&] { return trigger(i); });
            if (latency < 0)
                ++lost;
            else
                ms.push_back(latency);
        }
        return summarise(ms, lost);
    }

private:
    qint64 find(const QByteArray& line) const
    {
        for (const auto& seen : m_seen) {
            if (seen.first == line)
                return seen.second;
        }
        return -1;
    }

    PtySimulator* m_sim;
    QObject m_context;
    QEventLoop m_loop;
    QTimer m_deadline;
    QMetaObject::Connection m_connection;
    QByteArray m_expected;
    std::vector<std::pair<QByteArray, qint64>> m_seen;
};

inline QByteArray voltLine(int i)
{
    return QByteArray("VOLT ") + QByteArray::number(1.0 + (i % 2000) * 0.001, 'f', 4);
}

// The floor: the same set lines written on the pty by a bare QSerialPort, with nothing else
// in the event loop (no polling, no link engine, no widgets).
inline Figures bareWriteReference(int samples)
{
    SimThread simThread;
    if (!simThread.start())
        return Figures{};
    QSerialPort port;
    port.setPortName(simThread.sim()->devicePath());
    port.setBaudRate(9600);
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "bare reference: %s\n", qPrintable(port.errorString()));
        return Figures{};
    }
    LineTimer timer(simThread.sim());
    return timer.run(samples, [&port](int i) {
        const QByteArray line = voltLine(i);
        port.write(line + '\n');
        return line;
    });
}

inline void printBare(const char* name, const Figures& bare)
{
    std::printf("%s_median: %.3f ms (reference: bare QSerialPort write on the pty, %d samples)\n", name,
                bare.medianMs, bare.samples);
    std::printf("%s_p99: %.3f ms (reference: bare QSerialPort write on the pty, %d samples)\n", name, bare.p99Ms,
                bare.samples);
}

// Median and 99th percentile, each as a ratio to the bare reference and to the poll tick.
inline void printLatency(const QByteArray& name, const Figures& f, const Figures& bare, int tickMs)
{
    const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    const char* n = name.constData();
    std::printf("%s_median: %.3f ms (ratio %.2f to the bare write's %.3f ms)\n", n, f.medianMs,
                ratio(f.medianMs, bare.medianMs), bare.medianMs);
    std::printf("%s_p99: %.3f ms (ratio %.2f to the bare write's %.3f ms)\n", n, f.p99Ms, ratio(f.p99Ms, bare.p99Ms),
                bare.p99Ms);
    std::printf("%s_median_per_tick: %.3f ms (ratio %.3f to the %d ms poll tick)\n", n, f.medianMs,
                ratio(f.medianMs, tickMs), tickMs);
    std::printf("%s_p99_per_tick: %.3f ms (ratio %.3f to the %d ms poll tick)\n", n, f.p99Ms, ratio(f.p99Ms, tickMs),
                tickMs);
    if (f.lost > 0)
        std::printf("%s_lost: %d commands (ratio %.4f to %d sent)\n", n, f.lost, double(f.lost) / (f.samples + f.lost),
                    f.samples + f.lost);
}

} // namespace vd::bench
