// Latency from a knob's finished change (key release, wheel notch) to the set command's
// line arriving at the simulator, while polling runs, for both timing profiles, held
// against a bare pty write measured in the same run. The simulator runs in its own thread,
// as an instrument would.
#include "BenchSim.h"
#include "InstrumentState.h"
#include "Knob.h"
#include "LinkEngine.h"
#include "LinkTiming.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "SetPointControls.h"
#include "SystemParaStru.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <cstdio>

using namespace vd;
using namespace vd::bench;

namespace {
constexpr int kSamples = 1000;

class Bench
{
public:
    explicit Bench(int profile)
        : m_profile(profile)
        , m_simThread(profile == 0)
        , m_commands(&m_engine)
        , m_poller(&m_engine, &m_commands, &m_state)
        , m_setPoints(&m_window, &m_commands, &m_poller)
    {
        m_simThread.sim()->instrument().setNoiseEnabled(false);
        m_state.TimingProfile = profile;
        m_engine.setReplyHandler([this](quint8 kind, const QByteArray& line) { return m_state.handleReply(kind, line); });
        SystemParaStru para;
        para.CV_MAX = 30.0;
        m_setPoints.SetKnobVoltagePara(para);
        m_setPoints.knobVoltage()->setGeometry(0, 0, 160, 160);
        m_setPoints.knobVoltage()->setPosition(10.0);
    }

    ~Bench()
    {
        m_poller.stop();
        m_engine.closePort();
    }

    bool open()
    {
        QString error;
        if (!m_simThread.start()
            || !m_engine.openPort(LinkPortSettings{m_simThread.sim()->devicePath(), 9600, 0}, &error)) {
            std::fprintf(stderr, "bench_panel: %s\n", qPrintable(error));
            return false;
        }
        m_engine.setConnectionState(ConnectionState::Connected);
        m_poller.setPollQueryIndex(0);
        m_poller.setPollingEnabled(true);
        m_poller.start();
        runEventsFor(200);
        return true;
    }

    // trigger runs the operator action whose change-finished sends the command.
    Figures measure(const std::function<void(int)>& trigger)
    {
        LineTimer timer(m_simThread.sim());
        Knob* knob = m_setPoints.knobVoltage();
        return timer.run(kSamples, [&](int i) {
            trigger(i);
            return QByteArray("VOLT ") + QByteArray::number(knob->position(), 'f', 4);
        });
    }

    void report(const char* trigger, const Figures& f, const Figures& bare)
    {
        const QByteArray name = QByteArray("knob_") + trigger + "_to_wire_" + (m_profile == 0 ? "standard" : "fast");
        printLatency(name, f, bare, LinkTiming(TimingEntry::PollTickInterval, m_profile));
    }

    Knob* knob() { return m_setPoints.knobVoltage(); }

private:
    int m_profile;
    SimThread m_simThread; // first in, last out: the link closes before the simulator goes
    QWidget m_window;
    LinkEngine m_engine;
    InstrumentState m_state;
    PowerCommands m_commands;
    Poller m_poller;
    SetPointControls m_setPoints;
};
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Figures bare = bareWriteReference(kSamples);
    if (bare.samples == 0)
        return 1;
    printBare("bare_write_latency", bare);
    for (int profile : {0, 1}) {
        Bench bench(profile);
        if (!bench.open())
            return 1;
        Knob* knob = bench.knob();
        const Figures keys = bench.measure([knob](int i) {
            const Qt::Key key = i % 2 == 0 ? Qt::Key_Right : Qt::Key_Left;
            QTest::keyPress(knob, key);
            QTest::keyRelease(knob, key);
        });
        bench.report("key_release", keys, bare);
        const Figures wheel = bench.measure([knob](int i) {
            const QPointF at(knob->width() / 2.0, knob->height() / 2.0);
            QWheelEvent event(at, knob->mapToGlobal(at), QPoint(), QPoint(0, i % 2 == 0 ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(knob, &event);
        });
        bench.report("wheel_notch", wheel, bare);
    }
    return 0;
}
