// Latency from a knob's finished change (key release, wheel notch) to the set
// command's bytes arriving at the simulator, while polling runs, for both
// timing profiles. The simulator runs in its own thread, as an instrument would.
#include "InstrumentState.h"
#include "Knob.h"
#include "LinkEngine.h"
#include "LinkTiming.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "PtySimulator.h"
#include "SetPointControls.h"
#include "SystemParaStru.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace vd;

namespace {
constexpr int kSamples = 150;

struct Figures {
    double medianMs = 0;
    double p99Ms = 0;
    int lost = 0;
};

Figures summarise(std::vector<double> ms, int lost)
{
    Figures f;
    f.lost = lost;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.medianMs = ms[ms.size() / 2];
    f.p99Ms = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    return f;
}

class Bench
{
public:
    explicit Bench(int profile)
        : m_profile(profile)
        , m_commands(&m_engine)
        , m_poller(&m_engine, &m_commands, &m_state)
        , m_setPoints(&m_window, &m_commands, &m_poller)
    {
        m_sim = new PtySimulator(QStringLiteral("K3562"), profile == 0);
        m_sim->instrument().setNoiseEnabled(false);
        m_sim->moveToThread(&m_simThread);
        m_simThread.start();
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
        // The simulator's timers belong to its thread: it must die there.
        QMetaObject::invokeMethod(m_sim, [this] { delete m_sim; }, Qt::BlockingQueuedConnection);
        m_simThread.quit();
        m_simThread.wait();
    }

    bool open()
    {
        QString error;
        if (!m_sim->start(&error) || !m_engine.openPort(LinkPortSettings{m_sim->devicePath(), 9600, 0}, &error)) {
            std::fprintf(stderr, "bench_panel: %s\n", qPrintable(error));
            return false;
        }
        m_engine.setConnectionState(ConnectionState::Connected);
        m_poller.setPollQueryIndex(0);
        m_poller.setPollingEnabled(true);
        m_poller.start();
        QTest::qWait(200);
        return true;
    }

    // trigger runs the operator action whose change-finished sends the command.
    Figures measure(const std::function<void(int)>& trigger)
    {
        std::vector<double> ms;
        int lost = 0;
        Knob* knob = m_setPoints.knobVoltage();
        for (int i = 0; i < kSamples; ++i) {
            // Different phases of the poll cycle: a reply may be open or not.
            QTest::qWait(7 + (i * 13) % 23);
            m_sim->clearLog();
            const qint64 t0 = m_sim->nowUsecs();
            trigger(i);
            const QByteArray expected = QByteArray("VOLT ") + QByteArray::number(knob->position(), 'f', 4);
            qint64 arrived = -1;
            QElapsedTimer waited;
            waited.start();
            while (arrived < 0 && waited.elapsed() < 1000) {
                for (const auto& line : m_sim->receivedLines())
                    if (line.line == expected) {
                        arrived = line.usecs;
                        break;
                    }
                if (arrived < 0)
                    QTest::qWait(1);
            }
            if (arrived < 0)
                ++lost;
            else
                ms.push_back((arrived - t0) / 1000.0);
        }
        return summarise(ms, lost);
    }

    void report(const char* trigger, const Figures& f)
    {
        const char* profileName = m_profile == 0 ? "standard" : "fast";
        const int tick = LinkTiming(TimingEntry::PollTickInterval, m_profile);
        std::printf("knob_%s_to_wire_median_%s: %.3f ms (%.3f of the %d ms poll tick)\n", trigger, profileName,
                    f.medianMs, f.medianMs / tick, tick);
        std::printf("knob_%s_to_wire_p99_%s: %.3f ms (%.3f of the %d ms poll tick)\n", trigger, profileName, f.p99Ms,
                    f.p99Ms / tick, tick);
        if (f.lost > 0)
            std::printf("knob_%s_lost_%s: %d commands (%.3f of %d)\n", trigger, profileName, f.lost,
                        double(f.lost) / kSamples, kSamples);
    }

    Knob* knob() { return m_setPoints.knobVoltage(); }

private:
    int m_profile;
    QThread m_simThread;
    PtySimulator* m_sim = nullptr;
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
        bench.report("key_release", keys);
        const Figures wheel = bench.measure([knob](int i) {
            const QPointF at(knob->width() / 2.0, knob->height() / 2.0);
            QWheelEvent event(at, knob->mapToGlobal(at), QPoint(), QPoint(0, i % 2 == 0 ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(knob, &event);
        });
        bench.report("wheel_notch", wheel);
    }
    return 0;
}
