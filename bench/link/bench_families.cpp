// Every instrument family against the simulator playing it, through the program's own
// set-up: the polling rate against the rhythm's ideal with one output and with three, and the
// time from a set-point call to its line at the instrument, against the poll tick.
#include "BenchSim.h"
#include "InstrumentFamily.h"
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "LinkSetup.h"
#include "LinkTiming.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "SimInstrument.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace vd;
using namespace vd::bench;

namespace {

constexpr int kPollRunMs = 3000;
constexpr int kLatencySamples = 200;

struct Link {
    LinkEngine engine;
    InstrumentState state;
    PowerCommands commands{&engine};
    Poller poller{&engine, &commands, &state};
    LinkSetup setup{&engine, &commands, &state, &poller};
    LinkConfig config;

    Link()
    {
        engine.setReplyHandler([this](quint8 kind, const QByteArray& line) { return state.handleReply(kind, line); });
        setup.setConfigProvider([this] { return config; });
    }
    ~Link()
    {
        poller.stop();
        engine.closePort();
    }
};

// The rhythm's queries per second: one per tick, the pause every 20th; an instrument that
// needs time between lines stretches every tick, and the pause, to at least that time.
double idealRate(const InstrumentState& state, const InstrumentFamily& family)
{
    const double gap = qMax(0, family.commandGapMs);
    const double tick = qMax(double(state.timing(TimingEntry::PollTickInterval)), gap);
    const double pause = qMax(double(state.timing(TimingEntry::PollPauseInterval)), gap);
    return 20.0 * 1000.0 / (19.0 * tick + pause);
}

// A model of the family with that many outputs, or an empty name.
QString modelWithOutputs(const QString& family, int outputs)
{
    for (const QString& model : SimInstrument::familyModels(family)) {
        SimInstrument probe;
        if (probe.setFamily(family, model) && probe.channelCount() == outputs)
            return model;
    }
    return QString();
}

bool benchFamily(const QString& family, const QString& model)
{
    SimThread simThread;
    PtySimulator* sim = simThread.sim();
    if (!sim->setFamily(family, model))
        return false;
    sim->instrument().setNoiseEnabled(true);
    if (!simThread.start())
        return false;
    Link link;
    link.config.port = {sim->devicePath(), 9600, 0};
    link.config.family = family;
    link.config.channel = 1;
    link.setup.InitCommPara();
    if (link.engine.connectionState() != ConnectionState::Connected) {
        std::fprintf(stderr, "%s %s: not connected\n", qPrintable(family), qPrintable(model));
        return false;
    }
    const InstrumentFamily& row = link.commands.family();
    const int outputs = link.state.Channels;
    runEventsFor(300);  // into the rhythm
    sim->clearLog();
    QElapsedTimer wall;
    wall.start();
    runEventsFor(kPollRunMs);
    const double seconds = wall.nsecsElapsed() / 1e9;
    int queries = 0;
    for (const auto& line : sim->receivedLines())
        queries += line.line.contains('?') ? 1 : 0;
    const double rate = queries / seconds;
    const double ideal = idealRate(link.state, row);
    const QByteArray name = (family + QLatin1Char('_') + QString::number(outputs) + QStringLiteral("ch")).toLatin1();
    std::printf("poll_rate_%s: %.1f queries/s (ratio %.3f to the ideal %.1f/s; %s)\n", name.constData(), rate,
                rate / ideal, ideal, qPrintable(model));

    LineTimer timer(sim);
    const int tick = link.state.timing(TimingEntry::PollTickInterval);
    const Figures f = timer.run(kLatencySamples, [&](int i) {
        const double volts = 1.0 + (i % 200) * 0.01;
        link.commands.SendPowerSetVoltage(volts);
        return row.line(FamilyCommand::SetVoltage, link.commands.channel(), volts).toLatin1();
    });
    std::printf("setpoint_latency_%s_p99: %.3f ms (ratio %.3f to the %d ms poll tick; median %.3f ms)\n",
                name.constData(), f.p99Ms, f.p99Ms / tick, tick, f.medianMs);
    if (f.lost > 0)
        std::printf("setpoint_latency_%s_lost: %d of %d\n", name.constData(), f.lost, f.samples + f.lost);
    return f.samples > 0 && queries > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool ok = true;
    for (int i = 0; i < InstrumentFamilies::count(); ++i) {
        const QString family = QString::fromLatin1(InstrumentFamilies::at(i).id);
        for (int outputs : {1, 3}) {
            const QString model = modelWithOutputs(family, outputs);
            if (!model.isEmpty())
                ok = benchFamily(family, model) && ok;
        }
    }
    return ok ? 0 : 1;
}
