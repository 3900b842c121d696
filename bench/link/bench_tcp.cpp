// The link to an instrument on the network: the simulator served on a loopback TCP socket
// (in its own thread, as an instrument would be). Polling rate as a ratio to the timing
// profile's ideal rhythm, and latency from a knob's key release to the set line arriving at
// the instrument while polling runs, as a ratio to one poll tick and to a bare socket write.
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
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include <cstdio>

using namespace vd;
using namespace vd::bench;

namespace {
constexpr int kPollRunMs = 4000;
constexpr int kSamples = 1000;

double idealPollRate(int profile)
{
    const double tick = LinkTiming(TimingEntry::PollTickInterval, profile);
    const double pause = LinkTiming(TimingEntry::PollPauseInterval, profile);
    return 20.0 * 1000.0 / (19.0 * tick + pause);
}

// The program's link parts and a voltage knob, as the shell wires them.
class NetworkLink
{
public:
    explicit NetworkLink(bool standardProfile)
        : m_simThread(standardProfile, QStringLiteral("K3562"), true)
        , m_commands(&m_engine)
        , m_poller(&m_engine, &m_commands, &m_state)
        , m_setPoints(&m_window, &m_commands, &m_poller)
    {
        m_simThread.sim()->instrument().setNoiseEnabled(false);
        m_engine.setReplyHandler([this](quint8 kind, const QByteArray& line) { return m_state.handleReply(kind, line); });
        SystemParaStru para;
        para.CV_MAX = 30.0;
        m_setPoints.SetKnobVoltagePara(para);
        m_setPoints.knobVoltage()->setGeometry(0, 0, 160, 160);
        m_setPoints.knobVoltage()->setPosition(10.0);
    }
    ~NetworkLink()
    {
        m_poller.stop();
        m_engine.closePort();
    }

    bool connectAndPoll()
    {
        QString error;
        if (!m_simThread.start()
            || !m_engine.openPort(LinkPortSettings{m_simThread.sim()->devicePath(), 9600, 0}, &error)) {
            std::fprintf(stderr, "bench_tcp: %s\n", qPrintable(error));
            return false;
        }
        m_commands.SendPowerReadProductInfomation(400);
        if (m_state.InstrumentModel.isEmpty()) {
            std::fprintf(stderr, "bench_tcp: the simulator did not identify itself\n");
            return false;
        }
        m_engine.setConnectionState(ConnectionState::Connected);
        m_poller.setPollQueryIndex(0);
        m_poller.start();
        m_poller.setPollingEnabled(true);
        runEventsFor(300); // settle into the rhythm
        return true;
    }

    PtySimulator* sim() const { return m_simThread.sim(); }
    int profile() const { return m_state.TimingProfile; }
    Knob* knob() { return m_setPoints.knobVoltage(); }

private:
    SimThread m_simThread; // first in, last out: the link closes before the simulator goes
    QWidget m_window;
    LinkEngine m_engine;
    InstrumentState m_state;
    PowerCommands m_commands;
    Poller m_poller;
    SetPointControls m_setPoints;
};

bool benchPolling(bool standardProfile)
{
    NetworkLink link(standardProfile);
    if (!link.connectAndPoll())
        return false;
    link.sim()->clearLog();
    QElapsedTimer wall;
    wall.start();
    runEventsFor(kPollRunMs);
    const double seconds = wall.nsecsElapsed() / 1e9;
    const int queries = int(link.sim()->receivedLines().size());
    const int profile = link.profile();
    const double rate = queries / seconds;
    const double ideal = idealPollRate(profile);
    const char* name = profile == 0 ? "standard" : "fast";
    std::printf("tcp_poll_rate_%s: %.1f queries/s (ratio %.3f to the %s rhythm's ideal %.1f/s)\n", name, rate,
                rate / ideal, name, ideal);
    return queries > 0;
}

// The floor: the same set lines written by a bare QTcpSocket to the simulator, nothing else
// in the event loop.
Figures bareSocketReference()
{
    SimThread simThread(false, QStringLiteral("K3562"), true);
    if (!simThread.start())
        return Figures{};
    const QString address = simThread.sim()->devicePath();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), simThread.sim()->tcpPort());
    if (!socket.waitForConnected(3000)) {
        std::fprintf(stderr, "bare reference: %s: %s\n", qPrintable(address), qPrintable(socket.errorString()));
        return Figures{};
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    LineTimer timer(simThread.sim());
    return timer.run(kSamples, [&socket](int i) {
        const QByteArray line = voltLine(i);
        socket.write(line + '\n');
        return line;
    });
}

bool benchKnobToWire(bool standardProfile, const Figures& bare)
{
    NetworkLink link(standardProfile);
    if (!link.connectAndPoll())
        return false;
    Knob* knob = link.knob();
    LineTimer timer(link.sim());
    const Figures f = timer.run(kSamples, [knob](int i) {
        const Qt::Key key = i % 2 == 0 ? Qt::Key_Right : Qt::Key_Left;
        QTest::keyPress(knob, key);
        QTest::keyRelease(knob, key);
        return QByteArray("VOLT ") + QByteArray::number(knob->position(), 'f', 4);
    });
    const int profile = link.profile();
    printLatency(QByteArray("tcp_knob_to_wire_") + (profile == 0 ? "standard" : "fast"), f, bare,
                 LinkTiming(TimingEntry::PollTickInterval, profile));
    return f.samples > 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool ok = benchPolling(false);
    ok = benchPolling(true) && ok;
    const Figures bare = bareSocketReference();
    if (bare.samples == 0)
        return 1;
    std::printf("tcp_bare_write_latency_median: %.3f ms (reference: bare QTcpSocket write on loopback, %d samples)\n",
                bare.medianMs, bare.samples);
    std::printf("tcp_bare_write_latency_p99: %.3f ms (reference: bare QTcpSocket write on loopback, %d samples)\n",
                bare.p99Ms, bare.samples);
    ok = benchKnobToWire(false, bare) && ok;
    ok = benchKnobToWire(true, bare) && ok;
    return ok ? 0 : 1;
}
