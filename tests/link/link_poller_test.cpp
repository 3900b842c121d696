#include "LinkRig.h"

#include <QRandomGenerator>
#include <QTimer>

#include <QTest>
#include <algorithm>

using namespace vd;

namespace {
const QByteArray kVolt("MEAS:VOLT?");
const QByteArray kCurr("MEAS:CURR?");
const QByteArray kDvm("MEAS:DVM?");

} // namespace

class LinkPollerTest : public QObject
{
    Q_OBJECT
private slots:
    void rotationAndPauses_data();
    void rotationAndPauses();
    void focusAfterKnobChange_data();
    void focusAfterKnobChange();
    void heldFocusReadsOnlyThatQuantityUntilReleased_data();
    void heldFocusReadsOnlyThatQuantityUntilReleased();
    void oneOutstandingQuery_data();
    void oneOutstandingQuery();
    void silentInstrumentResumesWithNextQuery();
    void lateRepliesNeverChangeQuantity_data();
    void lateRepliesNeverChangeQuantity();
    void sweepReadsOnlyVoltageOnStandardProfile_data();
    void sweepReadsOnlyVoltageOnStandardProfile();
    void disabledPollingSendsNothing();
    void restartsOnlyARunningTimer();
    void pauseTicksCounted_data();
    void pauseTicksCounted();
    void everyOtherOutputIsReadBetweenRounds_data();
    void everyOtherOutputIsReadBetweenRounds();
    void setPointsKeepTheGapOfAnInstrumentWithoutTerminators();
};

void LinkPollerTest::rotationAndPauses_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<int>("tickMs");
    QTest::newRow("standard profile") << true << 300 << 20;
    QTest::newRow("fast profile") << false << 50 << 10;
}

void LinkPollerTest::rotationAndPauses()
{
    QFETCH(bool, standard);
    QFETCH(int, pauseMs);
    QFETCH(int, tickMs);
    LinkRig rig(QStringLiteral("K3562"), standard);
    QVERIFY(rig.startPolling());
    QCOMPARE(rig.state.TimingProfile, standard ? 0 : 1);
    QVERIFY(rig.waitForLines(47, 5000));
    rig.poller.stop();

    const QList<PtySimulator::LoggedLine> lines = rig.sim.receivedLines().mid(0, 47);
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray expected = i % 3 == 0 ? kVolt : i % 3 == 1 ? kCurr : kDvm;
        QCOMPARE(lines[i].line, expected);
    }
    // Ticks counted 5, 25, 45 (lines 5, 25, 45 counted from 1) are followed by the pause.
    QCOMPARE(rig.written.first().bytes, kVolt + '\n');
    const QList<qint64> gaps = rig.writtenGapsMs().mid(0, 46);
    QList<qint64> ordinary;
    for (int i = 0; i < gaps.size(); ++i) {
        const int tick = i + 1;
        if (tick % 20 == 5) {
            QVERIFY2(gaps[i] >= pauseMs - 5 && gaps[i] < pauseMs + 250,
                     qPrintable(QStringLiteral("pause after tick %1: %2 ms").arg(tick).arg(gaps[i])));
        } else {
            ordinary.append(gaps[i]);
        }
    }
    std::sort(ordinary.begin(), ordinary.end());
    const qint64 median = ordinary.at(ordinary.size() / 2);
    QVERIFY2(median >= tickMs - 2 && median < tickMs * 4,
             qPrintable(QStringLiteral("median gap %1 ms").arg(median)));
}

void LinkPollerTest::focusAfterKnobChange_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QList<QByteArray>>("next");
    QTest::newRow("voltage knob") << 1 << QList<QByteArray>{kVolt, kVolt, kVolt, kCurr, kDvm};
    QTest::newRow("current knob") << 2 << QList<QByteArray>{kCurr, kCurr, kCurr, kDvm, kVolt};
}

void LinkPollerTest::focusAfterKnobChange()
{
    QFETCH(int, focus);
    QFETCH(QList<QByteArray>, next);
    LinkRig rig(QStringLiteral("K3562"), true);
    QVERIFY(rig.startPolling());
    QVERIFY(rig.waitForLines(7));
    rig.poller.setPollingEnabled(false);
    QVERIFY(rig.waitIdle());
    QTest::qWait(30);
    const int before = int(rig.sim.receivedLines().size());

    rig.poller.focusAfterKnobChange(focus);
    QCOMPARE(rig.poller.interval(), 100);  // PollRestartDelay, standard profile
    rig.poller.setPollingEnabled(true);
    QVERIFY(rig.waitForLines(before + next.size()));
    rig.poller.stop();
    QCOMPARE(rig.lines().mid(before, next.size()), next);
    QCOMPARE(rig.poller.PollFocusCount(), 0);
}

void LinkPollerTest::heldFocusReadsOnlyThatQuantityUntilReleased_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("voltage") << 1 << kVolt;
    QTest::newRow("current") << 2 << kCurr;
}

void LinkPollerTest::heldFocusReadsOnlyThatQuantityUntilReleased()
{
    // A held focus outlasts the knob's three polls: a reading someone waits for keeps being
    // asked for, also after a reply was lost.
    QFETCH(int, focus);
    QFETCH(QByteArray, query);
    LinkRig rig;
    QVERIFY(rig.startPolling());
    QVERIFY(rig.waitForLines(4));
    rig.poller.holdFocus(focus);
    QVERIFY(rig.waitIdle());
    const int before = int(rig.sim.receivedLines().size());
    rig.sim.setFault(SimFault::Silent, true);  // one lost reply on the way
    QVERIFY(rig.waitForLines(before + 1));
    rig.sim.setFault(SimFault::Silent, false);
    // Reading questions only (the marker after the lost reply asks for no quantity).
    const auto readingLines = [&] {
        QList<QByteArray> lines = rig.lines().mid(before);
        lines.removeAll(QByteArrayLiteral("*IDN?"));
        return lines;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readingLines().size() >= 8, 5000);
    for (const QByteArray& line : readingLines().mid(0, 8))
        QCOMPARE(line, query);

    rig.poller.releaseFocus();
    QVERIFY(rig.waitIdle());
    const int released = int(rig.sim.receivedLines().size());
    QVERIFY(rig.waitForLines(released + 3));
    QList<QByteArray> next = rig.lines().mid(released, 3);
    std::sort(next.begin(), next.end());
    QCOMPARE(next, (QList<QByteArray>{kCurr, kDvm, kVolt}));
}

void LinkPollerTest::oneOutstandingQuery_data()
{
    QTest::addColumn<SimFault>("fault");
    QTest::addColumn<int>("replyDelayMs");
    QTest::newRow("prompt replies") << SimFault::CrLf << 0;
    QTest::newRow("replies after 30 ms") << SimFault::SplitReplies << 30;
    QTest::newRow("replies after the time-out (600 ms)") << SimFault::SlowReplies << 0;
}

void LinkPollerTest::oneOutstandingQuery()
{
    QFETCH(SimFault, fault);
    QFETCH(int, replyDelayMs);
    LinkRig rig;
    QVERIFY(rig.start() && rig.open());
    rig.commands.SendPowerReadProductInfomation(400);
    rig.sim.setFault(fault, true);
    rig.sim.setReplyDelayMs(replyDelayMs);
    rig.sim.clearLog();
    rig.written.clear();
    rig.received.clear();
    // A late line, used or dropped, is a reply line too.
    connect(&rig.engine, &LinkEngine::lateInputDiscarded, &rig.engine, [&rig](const QByteArray& line) {
        rig.received.append({rig.clock.nsecsElapsed() / 1000, line});
    });
    rig.poller.start();
    rig.poller.setPollingEnabled(true);
    QTest::qWait(1500);
    rig.poller.stop();

    // Every query after the first comes after a reply line to the one before, or after the
    // 400 ms time-out.
    QVERIFY(rig.written.size() >= 3);
    for (int i = 1; i < rig.written.size(); ++i) {
        const qint64 from = rig.written[i - 1].usecs;
        const qint64 to = rig.written[i].usecs;
        const bool replied = std::any_of(rig.received.begin(), rig.received.end(),
                                         [&](const LinkRig::Event& e) { return e.usecs > from && e.usecs < to; });
        QVERIFY2(replied || to - from >= 399000,
                 qPrintable(QStringLiteral("query %1 only %2 us after the previous one")
                                .arg(i).arg(to - from)));
    }
    for (const QByteArray& line : rig.lines())
        QVERIFY(!line.contains('\r'));
}

void LinkPollerTest::silentInstrumentResumesWithNextQuery()
{
    // While the instrument is silent it is asked only for the marker, every reply time-out;
    // when it answers again polling goes on with the quantity after the lost one.
    LinkRig rig;
    QVERIFY(rig.startPolling());
    QVERIFY(rig.waitForLines(3));
    rig.poller.setPollingEnabled(false);
    QVERIFY(rig.waitIdle());
    rig.sim.setFault(SimFault::Silent, true);
    rig.sim.clearLog();
    rig.written.clear();
    rig.poller.setPollQueryIndex(0);
    rig.poller.setPollingEnabled(true);
    QVERIFY(rig.waitForLines(4, 3000));
    rig.sim.setFault(SimFault::Silent, false);
    QTRY_VERIFY_WITH_TIMEOUT(rig.lines().contains(kCurr), 2000);
    rig.poller.stop();
    const QList<QByteArray> lines = rig.lines();
    QCOMPARE(lines.first(), kVolt);
    const int next = int(lines.indexOf(kCurr));
    QVERIFY(next >= 4);
    for (int i = 1; i < next; ++i)
        QCOMPARE(lines.at(i), QByteArray("*IDN?"));
    const QList<qint64> gaps = rig.writtenGapsMs();
    for (qint64 gap : gaps.mid(0, 3))
        QVERIFY2(gap >= 399 && gap < 700, qPrintable(QString::number(gap)));
}

void LinkPollerTest::lateRepliesNeverChangeQuantity_data()
{
    QTest::addColumn<int>("fromMs");
    QTest::addColumn<int>("toMs");
    QTest::newRow("350 ms, in time") << 350 << 350;
    QTest::newRow("400 ms, at the time-out") << 400 << 400;
    QTest::newRow("500 ms, late") << 500 << 500;
    QTest::newRow("700 ms, very late") << 700 << 700;
    QTest::newRow("350 to 700 ms, changing") << 350 << 700;
}

void LinkPollerTest::lateRepliesNeverChangeQuantity()
{
    // Three quantities far apart: a late answer taken for the next query would show at once.
    QFETCH(int, fromMs);
    QFETCH(int, toMs);
    LinkRig rig;
    rig.sim.instrument().handleLine("VOLT 12;CURR 5");
    rig.sim.instrument().handleLine("OUTP 1");
    rig.sim.instrument().setLoadOhms(10.0);
    rig.sim.instrument().setDvmInput(3.25, 0.0);
    QVERIFY(rig.startPolling());
    const double expected[] = {12.0, 1.2, 3.25};
    QList<QString> wrong;
    int readings = 0;
    connect(&rig.state, &InstrumentState::measured, this, [&](int channel, double value) {
        ++readings;
        if (qAbs(value - expected[channel]) > 1e-9)
            wrong.append(QStringLiteral("channel %1 got %2").arg(channel).arg(value));
    });
    QVERIFY(rig.waitForLines(6));
    QCOMPARE(readings > 0, true);
    readings = 0;
    rig.sim.setReplyDelayMs(fromMs);
    QRandomGenerator random(fromMs * 7 + toMs);
    QTimer change;
    connect(&change, &QTimer::timeout, [&] { rig.sim.setReplyDelayMs(int(random.bounded(fromMs, toMs + 1))); });
    if (toMs > fromMs)
        change.start(130);
    QTest::qWait(4000);
    change.stop();
    rig.poller.stop();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    if (toMs < LinkEngine::ReplyTimeout)
        QVERIFY(readings > 3);
}

void LinkPollerTest::sweepReadsOnlyVoltageOnStandardProfile_data()
{
    QTest::addColumn<bool>("standard");
    QTest::newRow("standard profile") << true;
    QTest::newRow("fast profile") << false;
}

void LinkPollerTest::sweepReadsOnlyVoltageOnStandardProfile()
{
    QFETCH(bool, standard);
    LinkRig rig(QStringLiteral("K3521"), standard);
    rig.poller.setSweepRunning(true);
    QVERIFY(rig.startPolling());
    QVERIFY(rig.waitForLines(6));
    rig.poller.stop();
    const QList<QByteArray> sent = rig.lines().mid(0, 6);
    const QList<QByteArray> expected = standard
        ? QList<QByteArray>{kVolt, kVolt, kVolt, kVolt, kVolt, kVolt}
        : QList<QByteArray>{kVolt, kCurr, kDvm, kVolt, kCurr, kDvm};
    QCOMPARE(sent, expected);
}

void LinkPollerTest::disabledPollingSendsNothing()
{
    LinkRig rig;
    QVERIFY(rig.startPolling());
    rig.poller.setPollingEnabled(false);
    QVERIFY(rig.waitIdle());
    QTest::qWait(20);
    rig.sim.clearLog();
    const qint64 ticks = rig.poller.PollTickCount();
    QTest::qWait(200);
    QVERIFY(rig.poller.isRunning());
    QVERIFY(rig.lines().isEmpty());
    QCOMPARE(rig.poller.PollTickCount(), ticks);

    rig.poller.setPollQueryIndex(7);  // out of range: one tick sends nothing, then voltage
    rig.poller.setPollingEnabled(true);
    QVERIFY(rig.waitForLines(1));
    QCOMPARE(rig.lines().first(), kVolt);
}

void LinkPollerTest::restartsOnlyARunningTimer()
{
    LinkEngine engine;
    PowerCommands commands(&engine);
    InstrumentState state;
    Poller poller(&engine, &commands, &state);
    poller.focusAfterKnobChange(1);
    QVERIFY(!poller.isRunning());
    QCOMPARE(poller.PollFocus(), 1);
    QCOMPARE(poller.PollFocusCount(), 3);
    poller.restartIfRunning(300);
    QVERIFY(!poller.isRunning());

    poller.start();
    poller.restartIfRunning(300);
    QCOMPARE(poller.interval(), 300);
    state.TimingProfile = 1;
    poller.focusAfterKnobChange(2);
    QCOMPARE(poller.interval(), 10);
    poller.restartIfRunning(0);
    QCOMPARE(poller.interval(), 10);
    QVERIFY(poller.isRunning());
}

void LinkPollerTest::pauseTicksCounted_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("tickMs");
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("standard profile") << 0 << 20 << 300;
    QTest::newRow("fast profile") << 1 << 10 << 50;
}

// The tick handler alone, without the clock: which ticks set the pause interval.
void LinkPollerTest::pauseTicksCounted()
{
    QFETCH(int, profile);
    QFETCH(int, tickMs);
    QFETCH(int, pauseMs);
    LinkEngine engine;  // closed: queries are dropped and nothing stays pending
    PowerCommands commands(&engine);
    InstrumentState state;
    state.TimingProfile = profile;
    Poller poller(&engine, &commands, &state);
    poller.TimerAutoReadVCMTimer();
    QCOMPARE(poller.PollTickCount(), 0);  // polling not enabled: the tick does not count
    poller.setPollingEnabled(true);
    for (int tick = 1; tick <= 65; ++tick) {
        poller.TimerAutoReadVCMTimer();
        QCOMPARE(poller.PollTickCount(), tick);
        QCOMPARE(poller.interval(), tick % 20 == 5 ? pauseMs : tickMs);
        QCOMPARE(poller.PollQueryIndex(), tick % 3);
    }
}

void LinkPollerTest::everyOtherOutputIsReadBetweenRounds_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("focusHeld");
    QTest::addColumn<QList<QByteArray>>("expected");  // the first lines, in order
    const QByteArray v2 = ":MEAS:VOLT? CH2", i2 = ":MEAS:CURR? CH2", o2 = ":OUTP? CH2";
    const QByteArray v3 = ":MEAS:VOLT? CH3", i3 = ":MEAS:CURR? CH3", o3 = ":OUTP? CH3";
    const QByteArray v1 = ":MEAS:VOLT? CH1", i1 = ":MEAS:CURR? CH1", o1 = ":OUTP? CH1";
    QTest::newRow("first selected") << 1 << false
                                    << QList<QByteArray>{v1, i1, v2, v1, i1, i2, v1, i1, o2, v1, i1, v3,
                                                         v1, i1, i3, v1, i1, o3, v1, i1, v2};
    QTest::newRow("second selected") << 2 << false
                                     << QList<QByteArray>{v2, i2, v1, v2, i2, i1, v2, i2, o1, v2, i2, v3};
    // A reading someone waits for (an auto-test step's) is never put off.
    QTest::newRow("reading awaited") << 1 << true << QList<QByteArray>{v1, v1, v1, v1, v1, v1, v1, v1};
}

void LinkPollerTest::everyOtherOutputIsReadBetweenRounds()
{
    QFETCH(int, selected);
    QFETCH(bool, focusHeld);
    QFETCH(QList<QByteArray>, expected);
    LinkRig rig;
    QVERIFY(rig.sim.setFamily(QStringLiteral("rigol-dp800"), QStringLiteral("DP832")));
    rig.sim.instrument().setNoiseEnabled(false);
    QVERIFY(rig.start() && rig.open());
    rig.commands.SendPowerReadProductInfomation(400);
    const InstrumentFamily& family = InstrumentFamilies::choose(QString(), rig.state.IdentificationText);
    QCOMPARE(QByteArray(family.id), QByteArray("rigol-dp800"));
    rig.state.applyFamily(family);
    rig.commands.setFamily(family);
    rig.commands.setChannel(selected);
    QCOMPARE(rig.state.Channels, 3);
    rig.sim.clearLog();
    if (focusHeld)
        rig.poller.holdFocus(1);
    rig.poller.setPollQueryIndex(0);
    rig.poller.start();
    rig.poller.setPollingEnabled(true);
    QVERIFY(rig.waitForLines(int(expected.size()), 5000));
    rig.poller.stop();
    QCOMPARE(rig.lines().mid(0, expected.size()), expected);
}

// The Korad reads a command as ended when the line falls quiet: two lines closer than its gap
// would be one garbled command. A set-point made while polling runs goes out whole, within
// about one gap, and polls wait for it rather than push it back again and again.
void LinkPollerTest::setPointsKeepTheGapOfAnInstrumentWithoutTerminators()
{
    LinkRig rig;
    QVERIFY(rig.sim.setFamily(QStringLiteral("korad-ka3000"), QStringLiteral("KA3005P")));
    QVERIFY(rig.start());
    rig.config.family = QStringLiteral("korad-ka3000");
    rig.setup.InitCommPara();
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Connected);
    const InstrumentFamily& korad = rig.commands.family();
    QCOMPARE(QByteArray(korad.id), QByteArray("korad-ka3000"));
    QTest::qWait(300);
    rig.written.clear();
    rig.sim.clearLog();

    QList<QByteArray> sent;
    qint64 longestMs = 0;
    for (int i = 0; i < 30; ++i) {
        QTest::qWait(3 + (i * 7) % 13);
        const double volts = 1.0 + i * 0.25;
        QElapsedTimer t;
        t.start();
        rig.commands.SendPowerSetVoltage(volts);
        longestMs = qMax(longestMs, t.elapsed());
        sent.append(korad.line(FamilyCommand::SetVoltage, 1, volts).toLatin1());
    }
    QTest::qWait(300);
    rig.poller.stop();

    for (const qint64 gap : rig.writtenGapsMs())
        QVERIFY2(gap >= korad.commandGapMs - 1, qPrintable(QString::number(gap)));
    QList<QByteArray> setLines;
    for (const QByteArray& line : rig.lines()) {
        QVERIFY2(line.startsWith("VSET1:") || line.startsWith("VOUT1?") || line.startsWith("IOUT1?"),
                 line.constData());
        if (line.startsWith("VSET1:"))
            setLines.append(line);
    }
    QCOMPARE(setLines, sent);
    QCOMPARE(rig.sim.instrument().voltageSet(), 1.0 + 29 * 0.25);
    // One gap, and a poll's reply under way at worst; never starved by the polls.
    QVERIFY2(longestMs < 4 * korad.commandGapMs, qPrintable(QString::number(longestMs)));
}

QTEST_GUILESS_MAIN(LinkPollerTest)
#include "link_poller_test.moc"
