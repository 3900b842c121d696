// Link throughput, set-point latency and idle CPU against the simulator on a real pty.
// The simulator runs in its own thread so it does not share the program's event loop.
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "LinkTiming.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "PtySimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace vd;

namespace {

void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The simulator and its thread; the object is deleted in its own thread.
struct SimThread {
    QThread thread;
    PtySimulator* sim = nullptr;

    bool start(bool standardProfile)
    {
        sim = new PtySimulator(QStringLiteral("K3562"), standardProfile);
        sim->instrument().setNoiseEnabled(true);
        sim->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, sim, &QObject::deleteLater);
        thread.start();
        QString error;
        if (!sim->start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
            return false;
        }
        return true;
    }
    ~SimThread()
    {
        thread.quit();
        thread.wait();
    }
};

// The program's link objects, as the shell wires them.
struct Link {
    LinkEngine engine;
    InstrumentState state;
    PowerCommands commands{&engine};
    Poller poller{&engine, &commands, &state};

    Link()
    {
        engine.setReplyHandler(
            [this](quint8 kind, const QByteArray& line) { return state.handleReply(kind, line); });
    }

    bool connectTo(const QString& device)
    {
        QString error;
        if (!engine.openPort({device, 9600, 0}, &error)) {
            std::fprintf(stderr, "open: %s\n", qPrintable(error));
            return false;
        }
        commands.SendPowerReadProductInfomation(400);
        if (state.InstrumentModel.isEmpty())
            commands.SendPowerReadProductInfomation(400);
        return !state.InstrumentModel.isEmpty();
    }

    void startPolling()
    {
        poller.setPollQueryIndex(0);
        poller.start();
        poller.setPollingEnabled(true);
    }
};

// Queries per second of the rhythm itself: one query per tick, the pause every 20th tick.
double idealPollRate(int profile)
{
    const double tick = LinkTiming(TimingEntry::PollTickInterval, profile);
    const double pause = LinkTiming(TimingEntry::PollPauseInterval, profile);
    return 20.0 * 1000.0 / (19.0 * tick + pause);
}

bool benchPolling(bool standardProfile)
{
    SimThread simThread;
    if (!simThread.start(standardProfile))
        return false;
    Link link;
    if (!link.connectTo(simThread.sim->devicePath()))
        return false;
    const int profile = link.state.TimingProfile;
    int readings = 0;
    QObject::connect(&link.state, &InstrumentState::measured, [&readings] { ++readings; });

    constexpr int kRunMs = 5000;
    link.startPolling();
    runEventsFor(300);  // settle into the rhythm
    readings = 0;
    QElapsedTimer wall;
    wall.start();
    const double threadCpu0 = cpuSeconds(RUSAGE_THREAD);
    runEventsFor(kRunMs);
    const double threadCpu = cpuSeconds(RUSAGE_THREAD) - threadCpu0;
    const double seconds = wall.nsecsElapsed() / 1e9;
    link.poller.stop();

    const char* name = profile == 0 ? "standard" : "fast";
    const double rate = readings / seconds;
    const double ideal = idealPollRate(profile);
    std::printf("poll_rate_%s: %.1f readings/s (ratio %.3f to the ideal %.1f/s of the rhythm)\n",
                name, rate, rate / ideal, ideal);
    const double cpuPercent = 100.0 * threadCpu / seconds;
    std::printf("idle_cpu_polling_%s: %.2f %% of one core (ratio %.4f to one core; program thread "
                "only, simulator excluded)\n",
                name, cpuPercent, cpuPercent / 100.0);
    return true;
}

bool benchSetPointLatency()
{
    SimThread simThread;
    if (!simThread.start(false))
        return false;
    Link link;
    if (!link.connectTo(simThread.sim->devicePath()))
        return false;
    link.startPolling();
    runEventsFor(200);

    constexpr int kSends = 500;
    QHash<QByteArray, qint64> sentAt;
    for (int i = 0; i < kSends; ++i) {
        const double volts = 1.0 + i * 0.001;
        const QByteArray line = QByteArray("VOLT ") + QByteArray::number(volts, 'f', 4);
        sentAt.insert(line, simThread.sim->nowUsecs());
        link.commands.SendPowerSetVoltage(volts);
        runEventsFor(7 + i % 5);  // polling goes on between the set-points
    }
    runEventsFor(100);
    link.poller.stop();

    QList<double> latencies;
    for (const PtySimulator::LoggedLine& l : simThread.sim->receivedLines()) {
        const auto it = sentAt.constFind(l.line);
        if (it != sentAt.constEnd())
            latencies.append((l.usecs - it.value()) / 1000.0);
    }
    if (latencies.size() != kSends) {
        std::fprintf(stderr, "set-point lines arrived: %d of %d\n", int(latencies.size()), kSends);
        return false;
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies.at(latencies.size() / 2);
    const double p99 = latencies.at(int(latencies.size() * 0.99));
    const double tick = LinkTiming(TimingEntry::PollTickInterval, link.state.TimingProfile);
    std::printf("setpoint_latency_median: %.3f ms (ratio %.4f to one polling tick of %.0f ms)\n",
                median, median / tick, tick);
    std::printf("setpoint_latency_p99: %.3f ms (ratio %.4f to one polling tick of %.0f ms)\n", p99,
                p99 / tick, tick);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool ok = benchPolling(true);
    ok = benchPolling(false) && ok;
    ok = benchSetPointLatency() && ok;
    return ok ? 0 : 1;
}
