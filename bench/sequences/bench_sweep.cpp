// Voltage sweep step timing against the simulator on a real pty, with polling running as in
// the program: every "VOLT" line should reach the instrument at Run + k × delay.
// Usage: bench_sweep [steps] [delay seconds]   (default 1000 steps of 0.1 s)
#include "BenchSim.h"
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "SetPointPath.h"
#include "VoltageSweep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace vd;

namespace {
struct Path : SetPointPath {
    explicit Path(PowerCommands& c) : commands(c) {}
    double commandVoltage(double v) override
    {
        if (!commands.engine()->admitCommand())
            return -1;
        commands.SendPowerSetVoltage(v);
        return v;
    }
    bool commandVoltageCurrent(double v, double c) override
    {
        commands.SendPowerSetVoltageCurrent(v, c);
        return true;
    }
    PowerCommands& commands;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(2, atoi(argv[1])) : 1000;
    const double delay = argc > 2 ? atof(argv[2]) : 0.1;

    QMutex mutex;
    QList<qint64> arrivals;  // simulator clock, µs
    // Declared after the arrivals its handler fills, so on every return the simulator ends first.
    bench::SimThread simThread;
    if (!simThread.start())
        return 1;
    PtySimulator* sim = simThread.sim();
    QObject::connect(sim, &PtySimulator::lineReceived, sim, [&](const QByteArray& line, qint64 usecs) {
        if (line.startsWith("VOLT ")) {
            QMutexLocker lock(&mutex);
            arrivals.append(usecs);
        }
    }, Qt::DirectConnection);

    LinkEngine engine;
    InstrumentState state;
    PowerCommands commands(&engine);
    Poller poller(&engine, &commands, &state);
    engine.setReplyHandler([&](quint8 kind, const QByteArray& line) { return state.handleReply(kind, line); });
    QString error;
    if (!engine.openPort({sim->devicePath(), 9600, 0}, &error)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(error));
        return 1;
    }
    commands.SendPowerReadProductInfomation(400);
    engine.setConnectionState(ConnectionState::Connected);
    poller.start();
    poller.setPollingEnabled(true);

    Path path(commands);
    VoltageSweep sweep(&engine, &poller, &state, &path);
    // A range the step fills exactly: one line per step.
    sweep.setInputsProvider([&] { return VoltageSweep::Inputs{0.0, (steps - 1) * 0.01, 0.01, delay}; });
    QEventLoop loop;
    QObject::connect(&sweep, &VoltageSweep::stopped, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    if (sweep.run() != VoltageSweep::Refusal::None) {
        std::fprintf(stderr, "sweep refused\n");
        return 1;
    }
    loop.exec();
    const double programSeconds = wall.nsecsElapsed() / 1e9;
    // The serial port writes from the event loop: let the last line leave.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    QList<qint64> t;
    {
        QMutexLocker lock(&mutex);
        t = arrivals;
    }
    poller.stop();
    engine.closePort();

    if (t.size() != steps) {
        std::fprintf(stderr, "expected %d VOLT lines, the instrument got %d\n", steps, int(t.size()));
        return 1;
    }
    // Errors against the ideal staircase Run + k × delay. The instrument's clock is not the
    // program's, so the staircase is anchored at the median offset of all arrivals; a drift
    // shows as errors growing with k and in the length ratio.
    const double delayUs = delay * 1e6;
    QList<double> offsets;
    for (int k = 0; k < steps; ++k)
        offsets.append(double(t[k]) - k * delayUs);
    QList<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const double anchor = sorted.at(sorted.size() / 2);
    double worst = 0.0, sum = 0.0;
    for (double o : offsets) {
        const double error = std::fabs(o - anchor) / 1000.0;
        worst = std::max(worst, error);
        sum += error;
    }
    const double nominal = (steps - 1) * delay;
    const double measured = double(t.last() - t.first()) / 1e6;
    std::printf("sweep_steps: %d steps of %.3f s, %.1f s in the program\n", steps, delay, programSeconds);
    std::printf("sweep_step_error_max: %.2f ms (%.3f of the 20 ms target)\n", worst, worst / 20.0);
    std::printf("sweep_step_error_mean: %.2f ms (%.3f of the 20 ms target)\n", sum / steps, sum / steps / 20.0);
    std::printf("sweep_length: %.4f s (%.6f of nominal %.1f s)\n", measured, measured / nominal, nominal);
    return worst <= 20.0 ? 0 : 2;
}
