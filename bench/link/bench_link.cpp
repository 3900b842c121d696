// The link against the simulator on a real pty: polling rate (unpaced, and paced at 9600
// baud as a real line is), idle CPU, and set-point latency against a bare pty write.
// The simulator runs in its own thread so it does not share the program's event loop.
#include "BenchSim.h"
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "LinkTiming.h"
#include "Poller.h"
#include "PowerCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace vd;
using namespace vd::bench;

namespace {

constexpr int kPollRunMs = 4000;
constexpr int kLatencySamples = 1000;

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
    ~Link()
    {
        poller.stop();
        engine.closePort();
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
        if (state.InstrumentModel.isEmpty()) {
            std::fprintf(stderr, "the simulator did not identify itself\n");
            return false;
        }
        engine.setConnectionState(ConnectionState::Connected);
        return true;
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

bool benchPolling(bool standardProfile, bool paced)
{
    SimThread simThread(standardProfile);
    PtySimulator* sim = simThread.sim();
    sim->instrument().setNoiseEnabled(true);
    if (paced) {
        SimLineSettings line; // 9600 8N1, the program's default
        sim->setLineSettings(line);
        sim->setPaced(true);
    }
    if (!simThread.start())
        return false;
    Link link;
    if (!link.connectTo(sim->devicePath()))
        return false;
    const int profile = link.state.TimingProfile;
    int readings = 0;
    QObject::connect(&link.state, &InstrumentState::measured, [&readings] { ++readings; });

    link.startPolling();
    runEventsFor(300); // settle into the rhythm
    readings = 0;
    sim->clearLog();
    QElapsedTimer wall;
    wall.start();
    const double threadCpu0 = cpuSeconds(RUSAGE_THREAD);
    runEventsFor(kPollRunMs);
    const double threadCpu = cpuSeconds(RUSAGE_THREAD) - threadCpu0;
    const double seconds = wall.nsecsElapsed() / 1e9;
    const int queries = int(sim->receivedLines().size());
    link.poller.stop();

    const QByteArray name = QByteArray(profile == 0 ? "standard" : "fast") + (paced ? "_paced_9600" : "_unpaced");
    const double rate = queries / seconds;
    // The fast rhythm is the reference; a standard-profile run is held against its own.
    const double ideal = idealPollRate(profile);
    std::printf("poll_rate_%s: %.1f queries/s (ratio %.3f to the %s rhythm's ideal %.1f/s)\n", name.constData(),
                rate, rate / ideal, profile == 0 ? "standard" : "fast", ideal);
    std::printf("poll_readings_%s: %.1f readings/s (ratio %.3f to the queries sent)\n", name.constData(),
                readings / seconds, queries > 0 ? double(readings) / queries : 0.0);
    const double cpuPercent = 100.0 * threadCpu / seconds;
    std::printf("idle_cpu_polling_%s: %.2f %% of one core (ratio %.4f to one core; program thread only)\n",
                name.constData(), cpuPercent, cpuPercent / 100.0);
    return true;
}

// From the call that sends a set-point to its line at the simulator, while polling runs.
bool benchSetPointLatency(const Figures& bare)
{
    SimThread simThread;
    if (!simThread.start())
        return false;
    Link link;
    if (!link.connectTo(simThread.sim()->devicePath()))
        return false;
    link.startPolling();
    runEventsFor(200);
    LineTimer timer(simThread.sim());
    const Figures f = timer.run(kLatencySamples, [&link](int i) {
        const QByteArray line = voltLine(i);
        link.commands.SendPowerSetVoltage(line.mid(5).toDouble());
        return line;
    });
    printLatency("setpoint_latency", f, bare, link.state.timing(TimingEntry::PollTickInterval));
    return f.samples > 0;
}

// Every voltage answer lost, at 9600 baud: from each lost question to the next reading
// question. The reply time-out is the floor; what is above it is the resynchronisation.
bool benchLostReplyRecovery()
{
    SimThread simThread;
    PtySimulator* sim = simThread.sim();
    sim->setLineSettings(SimLineSettings{});
    sim->setPaced(true);
    if (!simThread.start())
        return false;
    Link link;
    if (!link.connectTo(sim->devicePath()))
        return false;
    sim->setLateAnswers("MEAS:VOLT?", 1, -1);
    link.startPolling();
    runEventsFor(3000);
    link.poller.stop();
    const auto lines = sim->receivedLines();
    QList<double> recoveries;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).line != "MEAS:VOLT?")
            continue;
        for (int j = i + 1; j < lines.size(); ++j) {
            if (lines.at(j).line.startsWith("MEAS:")) {
                recoveries.append((lines.at(j).usecs - lines.at(i).usecs) / 1000.0);
                break;
            }
        }
    }
    if (recoveries.isEmpty())
        return false;
    std::sort(recoveries.begin(), recoveries.end());
    const double median = recoveries.at(recoveries.size() / 2);
    std::printf("lost_reply_recovery: %.0f ms median over %d losses (ratio %.2f to the %d ms reply time-out)\n",
                median, int(recoveries.size()), median / LinkEngine::ReplyTimeout, LinkEngine::ReplyTimeout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool ok = benchPolling(false, false);
    ok = benchPolling(false, true) && ok;
    ok = benchPolling(true, false) && ok;
    const Figures bare = bareWriteReference(kLatencySamples);
    printBare("bare_write_latency", bare);
    ok = bare.samples > 0 && ok;
    ok = benchSetPointLatency(bare) && ok;
    ok = benchLostReplyRecovery() && ok;
    return ok ? 0 : 1;
}
