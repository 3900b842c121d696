// Every timing the instrument can see, measured on the real link against the simulator.
// Each figure is the smallest of several samples: load on the machine only ever makes things
// later, so the minimum stays within a fifth of the nominal value unless the constant moved.
#include "LinkRig.h"

#include <QTest>
#include <algorithm>

using namespace vd;

namespace {
bool within(qint64 measuredMs, int nominalMs)
{
    return measuredMs >= nominalMs * 0.8 && measuredMs < nominalMs * 1.2;
}

QString describe(const QList<qint64>& samples, int nominal)
{
    QStringList parts;
    for (qint64 s : samples)
        parts.append(QString::number(s));
    return QStringLiteral("nominal %1 ms, samples %2").arg(nominal).arg(parts.join(QLatin1Char(' ')));
}

qint64 minimum(const QList<qint64>& samples)
{
    return samples.isEmpty() ? -1 : *std::min_element(samples.begin(), samples.end());
}

// Polls every millisecond (QTRY_* looks only every 50 ms, too coarse to time anything).
template <typename Pred>
bool waitUntil(Pred pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QTest::qWait(1);
    }
    return true;
}

qint64 median(QList<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.isEmpty() ? -1 : samples.at(samples.size() / 2);
}

} // namespace

class LinkTimingPinsTest : public QObject
{
    Q_OBJECT

private slots:
    void replyTimeOutAndResync();
    void setupIdentificationAndRetry();
    void identificationWaitCatchesASlowAnswer();
    void pollTickAndPause_data();
    void pollTickAndPause();
    void restartDelayAfterKnob_data();
    void restartDelayAfterKnob();
    void ledRhythm();
};

void LinkTimingPinsTest::replyTimeOutAndResync()
{
    // Every voltage answer is lost; the marker's answer, a round trip after the time-out,
    // proves it lost and frees the link for the next question.
    LinkRig rig;
    rig.sim.setLateAnswers("MEAS:VOLT?", 1, -1);
    QVERIFY(rig.start() && rig.open());
    QList<qint64> timeouts, recoveries;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        rig.commands.SendPowerReadMeasVoltage(0);
        QVERIFY(waitUntil([&] { return rig.engine.PendingReplyKind() == 0; }, 2000));
        timeouts.append(t.elapsed());
        t.restart();
        QVERIFY(waitUntil([&] { return rig.engine.readyForQuery(); }, 2000));
        recoveries.append(t.elapsed());
    }
    QVERIFY2(within(minimum(timeouts), LinkEngine::ReplyTimeout) && LinkEngine::ReplyTimeout == 400,
             qPrintable(describe(timeouts, 400)));
    // An identification of some 30 characters at 9600 baud: a few tens of milliseconds.
    QVERIFY2(minimum(recoveries) < 120, qPrintable(describe(recoveries, 60)));
}

void LinkTimingPinsTest::setupIdentificationAndRetry()
{
    // Silent instrument: "*IDN?", again right after its time-out (400 ms), then the second
    // wait (400 ms) and the retry delay (1000 ms) before the next set-up's "*IDN?".
    LinkRig rig;
    rig.sim.setFault(SimFault::Silent, true);
    QVERIFY(rig.start());
    rig.setup.schedule(100);
    QTRY_VERIFY_WITH_TIMEOUT(rig.written.size() >= 6, 9000);
    rig.setup.setConfigProvider([] { return LinkConfig{}; });
    const QList<qint64> gaps = rig.writtenGapsMs();
    const QList<qint64> second{gaps[0], gaps[2], gaps[4]};
    const QList<qint64> retry{gaps[1], gaps[3]};
    QVERIFY2(within(minimum(second), 400), qPrintable(describe(second, 400)));
    QVERIFY2(within(minimum(retry), 1400), qPrintable(describe(retry, 1400)));
    QCOMPARE(LinkSetup::RetryDelay, 1000);
    QCOMPARE(LinkSetup::IdentificationWait, 400);
    QCOMPARE(LinkSetup::QueryWait, 300);
}

void LinkTimingPinsTest::identificationWaitCatchesASlowAnswer()
{
    // An answer at 85 % of the identification wait is caught by the first "*IDN?".
    LinkRig rig;
    rig.sim.setReplyDelayMs(LinkSetup::IdentificationWait * 85 / 100);
    QVERIFY(rig.start());
    rig.setup.schedule(100);
    QTRY_VERIFY_WITH_TIMEOUT(rig.poller.PollingEnabled(), 8000);
    QCOMPARE(rig.lines().count("*IDN?"), 1);
}

void LinkTimingPinsTest::pollTickAndPause_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("tickMs");
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("standard profile") << true << 20 << 300;
    QTest::newRow("fast profile") << false << 10 << 50;
}

void LinkTimingPinsTest::pollTickAndPause()
{
    QFETCH(bool, standard);
    QFETCH(int, tickMs);
    QFETCH(int, pauseMs);
    LinkRig rig(QStringLiteral("K3562"), standard);
    rig.sim.setFault(SimFault::SplitReplies, false);
    QVERIFY(rig.startPolling());
    QTRY_VERIFY_WITH_TIMEOUT(rig.written.size() >= 66, 10000);
    rig.poller.stop();
    const QList<qint64> gaps = rig.writtenGapsMs().mid(0, 65);
    QList<qint64> ticks, pauses;
    // Ticks counted 5, 25, 45, 65 are followed by the pause. A periodic timer catches up after a
    // late tick, so ordinary ticks are judged by their median.
    for (int i = 0; i < gaps.size(); ++i)
        ((i + 1) % 20 == 5 ? pauses : ticks).append(gaps[i]);
    QVERIFY2(within(median(ticks), tickMs), qPrintable(describe(ticks, tickMs)));
    QVERIFY2(within(minimum(pauses), pauseMs), qPrintable(describe(pauses, pauseMs)));
}

void LinkTimingPinsTest::restartDelayAfterKnob_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("standard profile") << true << 100;
}

void LinkTimingPinsTest::restartDelayAfterKnob()
{
    // (The fast profile's 10 ms equals its tick and cannot be told apart on the line.)
    QFETCH(bool, standard);
    QFETCH(int, delayMs);
    LinkRig rig(QStringLiteral("K3562"), standard);
    QVERIFY(rig.startPolling());
    QList<qint64> delays;
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(150);
        QVERIFY(rig.waitIdle());
        const int before = int(rig.written.size());
        const qint64 at = rig.clock.nsecsElapsed() / 1000;
        rig.poller.focusAfterKnobChange(1);
        QVERIFY(waitUntil([&] { return rig.written.size() > before; }, 2000));
        delays.append((rig.written.at(before).usecs - at) / 1000);
    }
    QVERIFY2(within(minimum(delays), delayMs), qPrintable(describe(delays, delayMs)));
}

void LinkTimingPinsTest::ledRhythm()
{
    // Port open, link working: the lamps are lit 300 ms, dark 150 ms.
    LinkRig rig;
    QVERIFY(rig.start() && rig.open());
    rig.commands.SendPowerReadOutputState(300);
    QVERIFY(rig.engine.LinkOk());
    QElapsedTimer clock;
    clock.start();
    QList<QPair<qint64, bool>> changes;
    connect(&rig.engine, &LinkEngine::ledsChanged,
            [&](bool tx, bool) { changes.append({clock.elapsed(), tx}); });
    // Keep the link working meanwhile, so the receive lamp's condition holds as well.
    QTimer keepAlive;
    connect(&keepAlive, &QTimer::timeout, [&] {
        if (rig.engine.readyForQuery())
            rig.commands.SendPowerReadOutputState(0);
    });
    keepAlive.start(100);
    QTest::qWait(2000);
    keepAlive.stop();
    QList<qint64> lit, dark;
    for (int i = 1; i < changes.size(); ++i)
        (changes[i - 1].second ? lit : dark).append(changes[i].first - changes[i - 1].first);
    QVERIFY2(within(minimum(lit), 300), qPrintable(describe(lit, 300)));
    QVERIFY2(within(minimum(dark), 150), qPrintable(describe(dark, 150)));
}

QTEST_GUILESS_MAIN(LinkTimingPinsTest)
#include "link_timing_pins_test.moc"
