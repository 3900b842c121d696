#include "SequenceRig.h"
#include "VoltageSweep.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace vd;

namespace {
struct SweepRig
{
    explicit SweepRig(bool standard = false)
        : link(QStringLiteral("K3562"), standard)
        , path(link.commands, 30.0, 5.0)
        , sweep(&link.engine, &link.poller, &link.state, &path)
    {
        sweep.setInputsProvider([this] { return inputs; });
    }
    QList<double> volts() const
    {
        QList<double> out;
        for (const LinkRig::Event& e : sentLines(link, "VOLT "))
            out.append(e.bytes.mid(5).trimmed().toDouble());
        return out;
    }
    bool waitIdle(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (sweep.state() != VoltageSweep::State::Idle) {
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(5);
        }
        return true;
    }
    LinkRig link;
    DirectSetPointPath path;
    VoltageSweep sweep;
    VoltageSweep::Inputs inputs;
};
} // namespace

class TestVoltageSweep : public QObject
{
    Q_OBJECT

private slots:
    void stepArithmetic_data();
    void stepArithmetic();
    void delayMilliseconds_data();
    void delayMilliseconds();
    void firstSetPoint_data();
    void firstSetPoint();
    void pauseAndResume();
    void stopSendsNothingAndRestoresPolling();
    void beginAndEndReadAtEachStep();
    void refusals_data();
    void refusals();
    void linkLostStopsTheSweep();
    void shortStepsBackOffPollingOnStandardProfile();
    void pollBacksOffAfterEachShortStep_data();
    void pollBacksOffAfterEachShortStep();
    void stopRestartsPollingAfterTheProfilesDelay_data();
    void stopRestartsPollingAfterTheProfilesDelay();
};

void TestVoltageSweep::stepArithmetic_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::addColumn<double>("step");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("1 to 10 by 1") << 1.0 << 10.0 << 1.0
                                  << QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("0 to 10 by 3: step shrunk to 2.5") << 0.0 << 10.0 << 3.0 << QList<double>{0, 2.5, 5, 7.5, 10};
    QTest::newRow("0 to 1 by 0.1: the slack absorbs 1 / 0.1")
        << 0.0 << 1.0 << 0.1 << QList<double>{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
    QTest::newRow("2 to 3 by 5: one interval") << 2.0 << 3.0 << 5.0 << QList<double>{2, 3};
    QTest::newRow("uneven: 1 to 2 by 0.3") << 1.0 << 2.0 << 0.3 << QList<double>{1, 1.25, 1.5, 1.75, 2};
    QTest::newRow("thirds round to four decimals") << 0.0 << 1.0 << 0.34
                                                   << QList<double>{0, 0.3333, 0.6667, 1};
    // Below a ten-thousandth of the step the interval count would be 0: still begin, then end.
    QTest::newRow("range far below the step") << 5.0 << 5.00001 << 1.0 << QList<double>{5, 5};
}

void TestVoltageSweep::stepArithmetic()
{
    QFETCH(double, start);
    QFETCH(double, stop);
    QFETCH(double, step);
    QFETCH(QList<double>, expected);
    SweepRig rig;
    QVERIFY(connectAndPoll(rig.link));
    rig.inputs = {start, stop, step, 0.1};
    QSignalSpy stopped(&rig.sweep, &VoltageSweep::stopped);
    QCOMPARE(rig.sweep.run(), VoltageSweep::Refusal::None);
    QCOMPARE(rig.sweep.SweepStepCount(), int(expected.size()));
    QVERIFY(rig.waitIdle(5000));
    QCOMPARE(rig.volts(), expected);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().at(0).value<VoltageSweep::StopReason>(), VoltageSweep::StopReason::Finished);
    for (const LinkRig::Event& e : sentLines(rig.link, "VOLT "))
        QVERIFY2(QRegularExpression(QStringLiteral("^VOLT \\d+\\.\\d{4}\n$")).match(QString::fromLatin1(e.bytes)).hasMatch(),
                 e.bytes.constData());
}

void TestVoltageSweep::delayMilliseconds_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("ms");
    QTest::newRow("0.1 s") << 0.1 << 100;
    QTest::newRow("1.005 s has no binary drift") << 1.005 << 1005;
    QTest::newRow("0.29 s") << 0.29 << 290;
    QTest::newRow("a day") << 86400.0 << 86400000;
    QTest::newRow("zero steps every millisecond") << 0.0 << 1;
    QTest::newRow("below a millisecond") << 0.0004 << 1;
    QTest::newRow("negative") << -2.0 << 1;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1;
    QTest::newRow("milliseconds overflow") << 1e306 << 1;
    QTest::newRow("beyond the int range") << 1e12 << std::numeric_limits<int>::max();
}

void TestVoltageSweep::delayMilliseconds()
{
    QFETCH(double, seconds);
    QFETCH(int, ms);
    QCOMPARE(VoltageSweep::delayMs(seconds), ms);
}

void TestVoltageSweep::firstSetPoint_data()
{
    QTest::addColumn<double>("delay");
    QTest::addColumn<int>("firstAfterMs");
    QTest::newRow("0.5 s: the first set-point one delay after Run") << 0.5 << 500;
    QTest::newRow("1 s: the first set-point at once") << 1.0 << 0;
}

void TestVoltageSweep::firstSetPoint()
{
    QFETCH(double, delay);
    QFETCH(int, firstAfterMs);
    SweepRig rig;
    QVERIFY(connectAndPoll(rig.link));
    rig.inputs = {1.0, 3.0, 1.0, delay};
    const qint64 runAt = rig.link.clock.nsecsElapsed() / 1000;
    QCOMPARE(rig.sweep.run(), VoltageSweep::Refusal::None);
    QVERIFY(rig.waitIdle(5000));
    const QList<LinkRig::Event> sent = sentLines(rig.link, "VOLT ");
    QCOMPARE(rig.volts(), QList<double>({1, 2, 3}));
    const int delayMs = int(delay * 1000);
    for (int k = 0; k < sent.size(); ++k) {
        const qint64 due = firstAfterMs + k * delayMs;
        const qint64 at = (sent[k].usecs - runAt) / 1000;
        QVERIFY2(at >= due - 1 && at < due + 60 + test::stalledSince(rig.link.clock), qPrintable(QStringLiteral("set-point %1 at %2 ms, due %3").arg(k).arg(at).arg(due)));
    }
}

void TestVoltageSweep::pauseAndResume()
{
    SweepRig rig;
    QVERIFY(connectAndPoll(rig.link));
    rig.inputs = {1.0, 5.0, 1.0, 0.2};
    QCOMPARE(rig.sweep.run(), VoltageSweep::Refusal::None);
    QTRY_COMPARE_WITH_TIMEOUT(rig.volts().size(), 2, 2000);
    rig.sweep.pauseOrResume();
    QCOMPARE(rig.sweep.state(), VoltageSweep::State::Paused);
    QTest::qWait(600);
    QCOMPARE(rig.volts().size(), 2);
    const qint64 resumedAt = rig.link.clock.nsecsElapsed() / 1000;
    rig.sweep.pauseOrResume();
    QCOMPARE(rig.sweep.state(), VoltageSweep::State::Running);
    QVERIFY(rig.waitIdle(3000));
    QCOMPARE(rig.volts(), QList<double>({1, 2, 3, 4, 5}));
    // The next set-point comes one whole delay after Resume.
    const qint64 next = (sentLines(rig.link, "VOLT ").at(2).usecs - resumedAt) / 1000;
    QVERIFY2(next >= 199 && next < 260 + test::stalledSince(rig.link.clock), qPrintable(QString::number(next)));
}

void TestVoltageSweep::stopSendsNothingAndRestoresPolling()
{
    SweepRig rig(true);
    QVERIFY(connectAndPoll(rig.link));
    rig.inputs = {1.0, 10.0, 1.0, 0.2};
    QCOMPARE(rig.sweep.run(), VoltageSweep::Refusal::None);
    QVERIFY(rig.link.poller.SweepRunning());
    QTRY_COMPARE_WITH_TIMEOUT(rig.volts().size(), 2, 2000);
    rig.sweep.stop();
    QCOMPARE(rig.sweep.state(), VoltageSweep::State::Idle);
    QVERIFY(!rig.sweep.isStepTimerActive());
    QVERIFY(!rig.link.poller.SweepRunning());
    QVERIFY(rig.link.poller.PollingEnabled());
    QCOMPARE(rig.link.poller.PollQueryIndex(), 0);
    // Step interval 200 ms on a standard instrument: polling resumes after 1000 ms.
    QCOMPARE(rig.link.poller.interval(), 1000);
    QTest::qWait(500);
    QCOMPARE(rig.volts().size(), 2);
}

void TestVoltageSweep::beginAndEndReadAtEachStep()
{
    SweepRig rig;
    QVERIFY(connectAndPoll(rig.link));
    rig.inputs = {1.0, 10.0, 1.0, 0.15};
    QCOMPARE(rig.sweep.run(), VoltageSweep::Refusal::None);
    QTRY_COMPARE_WITH_TIMEOUT(rig.volts().size(), 3, 2000);
    rig.inputs.stop = 4.5;  // the operator lowers the end under the overlay
    QVERIFY(rig.waitIdle(5000));
    const QList<double> v = rig.volts();
    QCOMPARE(v.mid(0, 3), QList<double>({1, 2, 3}));
    QCOMPARE(v.at(3), 4.0);
    for (double x : v.mid(4))
        QCOMPARE(x, 4.5);
    QCOMPARE(v.size(), 10);
}

void TestVoltageSweep::refusals_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::addColumn<double>("step");
    QTest::addColumn<VoltageSweep::Refusal>("refusal");
    QTest::newRow("begin equals end") << true << 5.0 << 5.0 << 1.0 << VoltageSweep::Refusal::EndNotAboveBegin;
    QTest::newRow("end below begin") << true << 5.0 << 1.0 << 1.0 << VoltageSweep::Refusal::EndNotAboveBegin;
    QTest::newRow("step 0") << true << 1.0 << 5.0 << 0.0 << VoltageSweep::Refusal::StepNotPositive;
    QTest::newRow("instrument not connected") << false << 1.0 << 5.0 << 1.0 << VoltageSweep::Refusal::NotConnected;
}

void TestVoltageSweep::refusals()
{
    QFETCH(bool, connected);
    QFETCH(double, start);
    QFETCH(double, stop);
    QFETCH(double, step);
    QFETCH(VoltageSweep::Refusal, refusal);
    SweepRig rig;
    QVERIFY(connectAndPoll(rig.link));
    if (!connected)
        rig.link.engine.setConnectionState(ConnectionState::Identifying);
    rig.inputs = {start, stop, step, 1.0};
    QSignalSpy started(&rig.sweep, &VoltageSweep::started);
    QCOMPARE(rig.sweep.run(), refusal);
    QCOMPARE(started.count(), 0);
    QCOMPARE(rig.sweep.state(), VoltageSweep::State::Idle);
    QVERIFY(!rig.link.poller.SweepRunning());
    QTest::qWait(100);
    QVERIFY(rig.volts().isEmpty());
}

void TestVoltageSweep::linkLostStopsTheSweep()
{
    SweepRig rig;
    QVERIFY(connectAndPoll(rig.link));
    rig.inputs = {1.0, 10.0, 1.0, 0.2};
    QSignalSpy stopped(&rig.sweep, &VoltageSweep::stopped);
    QCOMPARE(rig.sweep.run(), VoltageSweep::Refusal::None);
    QTRY_COMPARE_WITH_TIMEOUT(rig.volts().size(), 1, 2000);
    rig.link.poller.setPollingEnabled(false);  // as the set-up does on a lost port
    rig.link.engine.setConnectionState(ConnectionState::Recovering);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().at(0).value<VoltageSweep::StopReason>(), VoltageSweep::StopReason::LinkLost);
    QVERIFY(!rig.link.poller.PollingEnabled());
    QTest::qWait(400);
    QCOMPARE(rig.volts().size(), 1);
}

void TestVoltageSweep::shortStepsBackOffPollingOnStandardProfile()
{
    // Only "MEAS:VOLT?" while a standard instrument sweeps, and the poll waits 300 ms after a
    // step of 100 ms so the set-points are not crowded out.
    SweepRig rig(true);
    QVERIFY(connectAndPoll(rig.link));
    rig.inputs = {1.0, 3.0, 1.0, 0.1};
    QCOMPARE(rig.sweep.run(), VoltageSweep::Refusal::None);
    QCOMPARE(rig.link.poller.interval(), 300);  // the start delay
    QVERIFY(rig.waitIdle(3000));
    for (const LinkRig::Event& e : rig.link.written)
        QVERIFY2(e.bytes.startsWith("VOLT ") || e.bytes == "MEAS:VOLT?\n", e.bytes.constData());
}

namespace {
// Milliseconds from `fromUsecs` to the first poll query written after it; -1 when none was.
qint64 msToNextQuery(const LinkRig& rig, qint64 fromUsecs)
{
    for (const LinkRig::Event& e : rig.written)
        if (e.usecs > fromUsecs && e.bytes.startsWith("MEAS:"))
            return (e.usecs - fromUsecs) / 1000;
    return -1;
}
} // namespace

void TestVoltageSweep::pollBacksOffAfterEachShortStep_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<double>("delay");
    QTest::addColumn<int>("minGap");
    QTest::addColumn<int>("maxGap");
    QTest::newRow("standard, 100 ms steps: 300 ms") << true << 0.10 << 300 << 400;
    QTest::newRow("standard, 110 ms steps: 400 ms") << true << 0.11 << 400 << 700;
    QTest::newRow("standard, 390 ms steps: 400 ms") << true << 0.39 << 400 << 700;
    QTest::newRow("standard, 400 ms steps: the usual rhythm") << true << 0.40 << 0 << 400;
    QTest::newRow("fast, 100 ms steps: the usual rhythm") << false << 0.10 << 0 << 300;
}

void TestVoltageSweep::pollBacksOffAfterEachShortStep()
{
    // Paused right after a step, the wire shows how long polling held back after it.
    QFETCH(bool, standard);
    QFETCH(double, delay);
    QFETCH(int, minGap);
    QFETCH(int, maxGap);
    SweepRig rig(standard);
    QVERIFY(connectAndPoll(rig.link));
    rig.inputs = {1.0, 20.0, 1.0, delay};
    QCOMPARE(rig.sweep.run(), VoltageSweep::Refusal::None);
    QTRY_VERIFY_WITH_TIMEOUT(rig.volts().size() >= 3, 3000);
    rig.sweep.pauseOrResume();
    const qint64 lastStep = sentLines(rig.link, "VOLT ").last().usecs;
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(msToNextQuery(rig.link, lastStep) >= 0, 2000);
    const qint64 gap = msToNextQuery(rig.link, lastStep);
    QVERIFY2(gap >= minGap - 2, qPrintable(QString::number(gap)));
    QVERIFY2(gap < maxGap + test::stalledSince(clock), qPrintable(QString::number(gap)));
}

void TestVoltageSweep::stopRestartsPollingAfterTheProfilesDelay_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<double>("delay");
    QTest::addColumn<int>("restart");
    QTest::addColumn<int>("nextLonger");  // the nearest delay it must not be taken for
    QTest::newRow("standard, steps below 500 ms") << true << 0.2 << 1000 << 1300;
    QTest::newRow("standard, steps of 500 ms or more") << true << 0.6 << 300 << 1000;
    QTest::newRow("fast, steps below 500 ms") << false << 0.2 << 200 << 300;
    QTest::newRow("fast, steps of 500 ms or more") << false << 0.6 << 50 << 200;
}

void TestVoltageSweep::stopRestartsPollingAfterTheProfilesDelay()
{
    QFETCH(bool, standard);
    QFETCH(double, delay);
    QFETCH(int, restart);
    QFETCH(int, nextLonger);
    SweepRig rig(standard);
    QVERIFY(connectAndPoll(rig.link));
    rig.inputs = {1.0, 20.0, 1.0, delay};
    QCOMPARE(rig.sweep.run(), VoltageSweep::Refusal::None);
    QTRY_VERIFY_WITH_TIMEOUT(rig.volts().size() >= 2, 3000);
    // Just after a step, so its own back-off does not decide.
    const int steps = int(rig.volts().size());
    QTRY_VERIFY_WITH_TIMEOUT(rig.volts().size() > steps, 3000);
    QTest::qWait(5);
    const qint64 stoppedAt = rig.link.clock.nsecsElapsed() / 1000;
    QElapsedTimer clock;
    clock.start();
    rig.sweep.stop();
    QTRY_VERIFY_WITH_TIMEOUT(msToNextQuery(rig.link, stoppedAt) >= 0, 3000);
    const qint64 gap = msToNextQuery(rig.link, stoppedAt);
    QVERIFY2(gap >= restart - 2, qPrintable(QString::number(gap)));
    QVERIFY2(gap < nextLonger + test::stalledSince(clock), qPrintable(QString::number(gap)));
}

QTEST_GUILESS_MAIN(TestVoltageSweep)
#include "tst_VoltageSweep.moc"
