// The whole program (main window, link, poller, readouts) against the simulator
// under each line fault in turn: the window keeps answering, no error boxes
// pile up, no reading is shown that the instrument did not send, and the link
// comes back by itself once the fault ends.
#include "../shell/ShellFixture.h"
#include "../support/MachineStalls.h"

#include "InstrumentState.h"
#include "LinkEngine.h"
#include "SegmentDisplay.h"
#include "SimInstrument.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <vector>

using namespace vd;
using namespace vd::test;

namespace {
using Clock = MachineStalls::Clock;

// The event loop's answer time is the gap between ticks of a short timer, less
// any part of the gap in which the whole machine was stalled.
class LoopProbe : public QObject
{
public:
    static constexpr int IntervalMs = 10;
    LoopProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const Clock::time_point now = Clock::now();
            const qint64 late = MachineStalls::msBetween(m_last, now) - IntervalMs;
            rawWorstMs = qMax(rawWorstMs, late);
            if (late > 20)
                m_lateTicks.push_back({m_last, now});
            m_last = now;
        });
        machineStalls();
        m_last = Clock::now();
        m_timer.start(IntervalMs);
    }
    // Judged after the run: the stall log hears of a stall only once it wakes.
    qint64 worstMs()
    {
        qint64 worst = qMin<qint64>(rawWorstMs, 20);
        for (const auto& [from, to] : m_lateTicks)
            worst = qMax(worst, MachineStalls::msBetween(from, to) - IntervalMs - machineStalls().stalledMs(from, to));
        return worst;
    }
    qint64 rawWorstMs = 0;

private:
    QTimer m_timer;
    Clock::time_point m_last;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_lateTicks;
};

SegmentDisplay* readout(MainWindow* w, const char* name)
{
    return findControl<SegmentDisplay>(w, name);
}

QString label(MainWindow* w, const char* name)
{
    auto* l = findControl<QLabel>(w, name);
    return l ? l->text() : QString();
}

const char* const kReadouts[3] = {"iAnalogVoltageRealValue", "iAnalogCurrentRealValue", "iAnalogDVMVoltageValue"};

bool allFresh(MainWindow* w)
{
    for (const char* name : kReadouts)
        if (readout(w, name)->isStale())
            return false;
    return true;
}
} // namespace

class TestFaultMatrix : public QObject
{
    Q_OBJECT

private slots:
    void init() { Translations::apply(1); }

    // The probe must still see the window's own freeze while the machine is fine.
    void probeCatchesABlockedLoop()
    {
        LoopProbe probe;
        QTest::qWait(50);
        QThread::msleep(300);
        QTest::qWait(50);
        QVERIFY2(probe.worstMs() >= 250, qPrintable(QString::number(probe.worstMs())));
    }

    void faultThenRecovery_data()
    {
        // A SimFault; -1: the adapter pulled and plugged back (over TCP: the connection
        // dropped and the instrument's server restarted on the same port); -2: the instrument
        // switched to another baud rate and back.
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("tcp");  // the instrument on its LAN port instead of a serial line
        QTest::newRow("silent instrument") << int(SimFault::Silent) << false;
        QTest::newRow("garbage bytes") << int(SimFault::Garbage) << false;
        QTest::newRow("replies split across blocks") << int(SimFault::SplitReplies) << false;
        QTest::newRow("CR LF line ends") << int(SimFault::CrLf) << false;
        QTest::newRow("replies past the time-out") << int(SimFault::SlowReplies) << false;
        QTest::newRow("over-long lines") << int(SimFault::OverlongLines) << false;
        QTest::newRow("endless line noise") << int(SimFault::Babble) << false;
        QTest::newRow("first query after a set line lost") << int(SimFault::DropAfterSet) << false;
        QTest::newRow("hang-up and restart") << -1 << false;
        QTest::newRow("wrong baud rate") << -2 << false;
        QTest::newRow("TCP: connection dropped mid-run, server restarted") << -1 << true;
        QTest::newRow("TCP: replies past the time-out") << int(SimFault::SlowReplies) << true;
    }

    void faultThenRecovery()
    {
        QFETCH(int, fault);
        QFETCH(bool, tcp);
        // Readouts under a sanitizer run several times slower; a frozen loop
        // (a blocking wait for a reply) shows as 400 ms or more either way.
#if defined(__SANITIZE_ADDRESS__)
        const qint64 answerBoundMs = 250;
#else
        const qint64 answerBoundMs = 100;
#endif
        ShellFixture f;
        QVERIFY(f.startSim(QStringLiteral("K3562"), tcp));
        f.sim->setFaultSeed(14);
        // Noise off and a steady DVM input: every reading the instrument sends is
        // its noise-free output, written with four decimals.
        f.sim->withInstrument([](SimInstrument& s) {
            s.setNoiseEnabled(false);
            s.setLoadOhms(10.0);
            s.setDvmInput(5.0, 0.0);
            s.handleLine("VOLT 12;CURR 2");
            s.handleLine("OUTP 1");
        });
        const auto sending = [&f](int channel) {
            double value = 0.0;
            f.sim->withInstrument([&](SimInstrument& s) {
                value = channel == 0 ? s.outputVoltage() : channel == 1 ? s.outputCurrent() : s.dvmInput();
            });
            return QByteArray::number(value, 'f', 4).toDouble();
        };

        MessageBoxCloser boxes;
        f.startWindow();
        MainWindow* w = f.window.get();

        QStringList wrong;
        connect(w->instrument(), &InstrumentState::measured, this, [&](int channel, double value) {
            if (channel < 0 || channel > 2 || value != sending(channel))
                wrong << QStringLiteral("channel %1 decoded %2").arg(channel).arg(value, 0, 'g', 17);
        });
        const auto shownAsSent = [&] {
            for (int c = 0; c < 3; ++c)
                if (readout(w, kReadouts[c])->value() != sending(c))
                    return false;
            return true;
        };
        QTRY_COMPARE_WITH_TIMEOUT(label(w, "LabelStatusBarComm"), QStringLiteral("Comm Sucessful"), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(shownAsSent() && allFresh(w), 8000);
        QVERIFY(sending(0) > 1.0 && sending(1) > 0.1);  // a live output, not readings of 0

        LoopProbe probe;
        const auto checkShown = [&] {
            for (int c = 0; c < 3; ++c) {
                const double shown = readout(w, kReadouts[c])->value();
                if (shown != sending(c))
                    wrong << QStringLiteral("%1 shows %2").arg(QLatin1String(kReadouts[c])).arg(shown, 0, 'g', 17);
            }
        };
        const auto runFor = [&](int ms) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < ms) {
                QTest::qWait(50);
                checkShown();
            }
        };

        const SimLineSettings programLine = f.sim->programLineSettings();
        if (fault >= 0) {
            f.sim->setFault(SimFault(fault), true);
        } else if (fault == -1) {
            f.sim->hangUp();
        } else {
            SimLineSettings other = programLine;
            other.baud = programLine.baud == 19200 ? 9600 : 19200;
            f.sim->setLineSettings(other);
            QVERIFY(f.sim->lineMismatched());
        }
        runFor(3000);
        if (fault == int(SimFault::Silent) || fault == int(SimFault::Babble)) {
            // Nothing answers: the link gives the instrument up instead of claiming it works.
            QTRY_VERIFY_WITH_TIMEOUT(w->engine()->connectionState() != ConnectionState::Connected, 2000);
            QCOMPARE(label(w, "LabelStatusBarSystem"), QString());
            QCOMPARE(label(w, "LabelStatusBarComm"), QStringLiteral("Comm Waiting..."));
        }
        if (fault >= 0)
            f.sim->setFault(SimFault(fault), false);
        else if (fault == -1)
            QVERIFY(f.sim->restart());
        else
            f.sim->setLineSettings(programLine);

        // Recovery: identified again if the link went down, polling, every readout fresh.
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 8000);
        QTRY_COMPARE_WITH_TIMEOUT(label(w, "LabelStatusBarComm"), QStringLiteral("Comm Sucessful"), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(allFresh(w), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(shownAsSent(), 3000);
        runFor(1000);

        const qint64 worstMs = probe.worstMs();
        qInfo("worst event-loop answer %lld ms (%lld ms before machine stalls are taken out), %lld error boxes",
              worstMs, probe.rawWorstMs, qlonglong(boxes.texts.size()));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join(QStringLiteral("; "))));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QStringLiteral(" | "))));
        QVERIFY2(worstMs <= answerBoundMs, qPrintable(QString::number(worstMs)));
    }
};

QTEST_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
