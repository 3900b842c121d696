// The link's wire behaviour, the same whether the lines travel over a serial port (the
// simulator on a pseudo-terminal) or over a raw SCPI socket (the simulator on loopback TCP).
#include "LinkRig.h"
#include "LinkTiming.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vd;

namespace {
const QList<QByteArray> kHandshake{"*IDN?", "OUTP?", "SYST:SENS?", "VOLT:PROT?", "CURR? MAX", "VOLT?", "CURR?"};
const QByteArray kVolt("MEAS:VOLT?");
const QByteArray kCurr("MEAS:CURR?");
const QByteArray kDvm("MEAS:DVM?");

enum class WireCase { Setup, PollingRhythm, LostReply, LateReply, HangUpAndReconnect };

// Queries per second of the rhythm itself: one query per tick, a pause every 20th tick.
double idealPollRate(int profile)
{
    const double tick = LinkTiming(TimingEntry::PollTickInterval, profile);
    const double pause = LinkTiming(TimingEntry::PollPauseInterval, profile);
    return 20.0 * 1000.0 / (19.0 * tick + pause);
}
} // namespace

Q_DECLARE_METATYPE(WireCase)

class LinkTransportsTest : public QObject
{
    Q_OBJECT
private slots:
    void wire_data();
    void wire();
    void lateAnswersNeverLandInAnotherQuantity_data();
    void lateAnswersNeverLandInAnotherQuantity();
    void networkInstrumentSwitchedOnAfterTheProgram();
    void aHostNameThatDoesNotResolveIsReportedAsALookup();
    void connectingNeverHoldsTheWindow();

private:
    void setup(LinkRig& rig);
    void pollingRhythm(LinkRig& rig);
    void lostReply(LinkRig& rig);
    void lateReply(LinkRig& rig);
    void hangUpAndReconnect(LinkRig& rig);
    void completeSetup(LinkRig& rig, QSignalSpy& completed);
};

void LinkTransportsTest::wire_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<WireCase>("wireCase");
    const QList<QPair<const char*, WireCase>> cases{
        {"set-up", WireCase::Setup},
        {"polling rhythm against the profile's ideal", WireCase::PollingRhythm},
        {"lost reply", WireCase::LostReply},
        {"late reply", WireCase::LateReply},
        {"hang-up and reconnect", WireCase::HangUpAndReconnect},
    };
    for (const bool tcp : {false, true}) {
        for (const auto& c : cases)
            QTest::addRow("%s: %s", tcp ? "tcp" : "serial", c.first) << tcp << c.second;
    }
}

void LinkTransportsTest::wire()
{
    QFETCH(bool, tcp);
    QFETCH(WireCase, wireCase);
    LinkRig rig;
    rig.overTcp = tcp;
    switch (wireCase) {
    case WireCase::Setup:
        setup(rig);
        break;
    case WireCase::PollingRhythm:
        pollingRhythm(rig);
        break;
    case WireCase::LostReply:
        lostReply(rig);
        break;
    case WireCase::LateReply:
        lateReply(rig);
        break;
    case WireCase::HangUpAndReconnect:
        hangUpAndReconnect(rig);
        break;
    }
}

void LinkTransportsTest::completeSetup(LinkRig& rig, QSignalSpy& completed)
{
    rig.setup.schedule(0);
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 4000);
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Connected);
}

void LinkTransportsTest::setup(LinkRig& rig)
{
    rig.sim.instrument().handleLine("OUTP 1");
    rig.sim.instrument().handleLine("VOLT 12.5");
    QVERIFY(rig.start());
    QSignalSpy completed(&rig.setup, &LinkSetup::setupCompleted);
    QSignalSpy failed(&rig.setup, &LinkSetup::openFailed);
    completeSetup(rig, completed);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rig.lines().mid(0, kHandshake.size()), kHandshake);
    QVERIFY(rig.waitForLines(kHandshake.size() + 1));
    QCOMPARE(rig.lines().at(kHandshake.size()), kVolt);
    QCOMPARE(rig.state.InstrumentModel, QStringLiteral("K3562"));
    QCOMPARE(rig.state.OutputState, quint8(1));
    QVERIFY(rig.engine.LinkOk());
    QCOMPARE(rig.engine.isNetworkPort(), rig.overTcp);
    // What the status bar shows: the device, or the address as the operator would type it.
    QCOMPARE(rig.engine.portName(), rig.overTcp ? rig.sim.devicePath() : rig.portPath);
    QCOMPARE(failed.count(), 0);
}

void LinkTransportsTest::pollingRhythm(LinkRig& rig)
{
    QVERIFY(rig.startPolling());
    const int profile = rig.state.TimingProfile;
    QVERIFY(rig.waitForLines(3));
    // A second window when the first fell short: other work on the host (a server's clean-up
    // after a test, stalls shorter than the watcher sees) can slow one window; a slow rhythm
    // shows in both. A fast one fails at once.
    QList<QByteArray> lines;
    double rate = 0.0;
    double ratio = 0.0;
    for (int window = 0; window < 2 && ratio < 0.9; ++window) {
        rig.sim.clearLog();
        rig.written.clear();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(1500);
        const qint64 elapsed = wall.elapsed();
        lines = rig.lines();
        const qint64 stalledMs = test::stalledSince(wall);
        rate = lines.size() * 1000.0 / qMax<qint64>(1, elapsed - stalledMs);
        ratio = rate / idealPollRate(profile);
        if (ratio < 0.9)
            qInfo("window %d: %.1f queries/s, ratio %.3f", window + 1, rate, ratio);
    }
    rig.poller.stop();
    QVERIFY2(ratio >= 0.9 && ratio <= 1.05, qPrintable(QStringLiteral("%1 queries/s, ratio %2").arg(rate).arg(ratio)));
    // The rotation, one query at a time: every query answered before the next went out.
    const int first = int(lines.indexOf(kVolt));
    QVERIFY(first >= 0 && first + 3 <= lines.size());
    QCOMPARE(lines.mid(first, 3), QList<QByteArray>({kVolt, kCurr, kDvm}));
    QVERIFY2(rig.received.size() >= rig.written.size() - 1,
             qPrintable(QStringLiteral("%1 written, %2 answered").arg(rig.written.size()).arg(rig.received.size())));
}

void LinkTransportsTest::lostReply(LinkRig& rig)
{
    QVERIFY(rig.startPolling());
    QVERIFY(rig.waitForLines(3));
    rig.poller.setPollingEnabled(false);
    QVERIFY(rig.waitIdle());
    rig.sim.clearLog();
    rig.written.clear();
    // Exactly one reply goes missing: the instrument answers again shortly after that query.
    rig.sim.setFault(SimFault::Silent, true);
    connect(&rig.sim, &PtySimulator::lineReceived, &rig.sim, [&rig] {
        QTimer::singleShot(100, &rig.sim, [&rig] { rig.sim.setFault(SimFault::Silent, false); });
    }, Qt::SingleShotConnection);
    QSignalSpy readings(&rig.state, &InstrumentState::measured);
    rig.poller.setPollQueryIndex(0);
    rig.poller.setPollingEnabled(true);
    QVERIFY(rig.waitForLines(4, 3000));
    QTRY_VERIFY_WITH_TIMEOUT(readings.count() >= 2, 2000);
    rig.poller.stop();
    // The reply time-out, the marker, and the next question as soon as the marker's answer
    // proves the first answer lost.
    const QList<qint64> gaps = rig.writtenGapsMs();
    QVERIFY2(gaps.at(0) >= 399 && gaps.at(0) < 600, qPrintable(QString::number(gaps.at(0))));
    QVERIFY2(gaps.at(1) < 300, qPrintable(QString::number(gaps.at(1))));
    QCOMPARE(rig.lines().mid(0, 3), QList<QByteArray>({kVolt, "*IDN?", kCurr}));
    QVERIFY(rig.engine.LinkOk());
}

void LinkTransportsTest::lateReply(LinkRig& rig)
{
    // Three quantities far apart: a late answer taken for the next query would show at once.
    rig.sim.instrument().handleLine("VOLT 12;CURR 5");
    rig.sim.instrument().handleLine("OUTP 1");
    rig.sim.instrument().setLoadOhms(10.0);
    rig.sim.instrument().setDvmInput(3.25, 0.0);
    QVERIFY(rig.startPolling());
    const double expected[] = {12.0, 1.2, 3.25};
    QStringList wrong;
    int readings = 0;
    connect(&rig.state, &InstrumentState::measured, &rig.state, [&](int channel, double value) {
        ++readings;
        if (qAbs(value - expected[channel]) > 1e-9)
            wrong.append(QStringLiteral("channel %1 got %2").arg(channel).arg(value));
    });
    QSignalSpy discarded(&rig.engine, &LinkEngine::lateInputDiscarded);
    QVERIFY(rig.waitForLines(3));
    rig.sim.setReplyDelayMs(550);
    QTest::qWait(2000);
    QVERIFY(discarded.count() >= 1);
    rig.sim.setReplyDelayMs(0);
    readings = 0;
    QTRY_VERIFY_WITH_TIMEOUT(readings >= 3, 2500);
    rig.poller.stop();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void LinkTransportsTest::hangUpAndReconnect(LinkRig& rig)
{
    QVERIFY(rig.start());
    QSignalSpy completed(&rig.setup, &LinkSetup::setupCompleted);
    QSignalSpy failed(&rig.setup, &LinkSetup::openFailed);
    QSignalSpy began(&rig.setup, &LinkSetup::setupBegan);
    QSignalSpy lost(&rig.engine, &LinkEngine::portLost);
    QSignalSpy gateClosed(&rig.engine, &LinkEngine::commandGateClosed);
    completeSetup(rig, completed);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(rig.waitForLines(kHandshake.size() + 3));

    rig.sim.hangUp();
    QVERIFY(lost.wait(2000));
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Recovering);
    QCOMPARE(gateClosed.count(), 1);
    QVERIFY(!rig.engine.LinkOk());
    QVERIFY(!rig.poller.PollingEnabled());
    // Quiet retries every second while nothing is there: no message for "not there".
    began.clear();
    QTest::qWait(1300);
    QVERIFY2(began.count() >= 1 && began.count() <= 2, qPrintable(QString::number(began.count())));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Recovering);

    rig.sim.clearLog();
    QVERIFY(rig.sim.restart());
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 2, 3000);
    QCOMPARE(rig.lines().mid(0, kHandshake.size()), kHandshake);
    QVERIFY(rig.waitForLines(kHandshake.size() + 2));
    QVERIFY(rig.engine.LinkOk());
    QCOMPARE(failed.count(), 0);
}

void LinkTransportsTest::lateAnswersNeverLandInAnotherQuantity_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("lateMs");  // -1: the answer never comes
    QTest::addColumn<bool>("once");   // otherwise every 8th voltage answer
    QTest::newRow("serial: every 8th voltage answer 1.0 s late") << false << 1000 << false;
    QTest::newRow("serial: one voltage answer 3 s late") << false << 3000 << true;
    QTest::newRow("serial: every 8th voltage answer lost") << false << -1 << false;
    QTest::newRow("tcp: every 8th voltage answer 1.5 s late") << true << 1500 << false;
    QTest::newRow("tcp: one voltage answer 3 s late") << true << 3000 << true;
}

void LinkTransportsTest::lateAnswersNeverLandInAnotherQuantity()
{
    // The instrument answers in order, but now and then far past the reply time-out, or not at
    // all. Three quantities far apart: an answer taken for another question shows at once.
    QFETCH(bool, tcp);
    QFETCH(int, lateMs);
    QFETCH(bool, once);
    LinkRig rig;
    rig.overTcp = tcp;
    rig.sim.instrument().handleLine("VOLT 12;CURR 5");
    rig.sim.instrument().handleLine("OUTP 1");
    rig.sim.instrument().setLoadOhms(10.0);
    rig.sim.instrument().setDvmInput(3.25, 0.0);
    QVERIFY(rig.startPolling());
    const double expected[] = {12.0, 1.2, 3.25};
    QStringList wrong;
    int readings[3] = {0, 0, 0};
    connect(&rig.state, &InstrumentState::measured, &rig.state, [&](int channel, double value) {
        ++readings[channel];
        if (qAbs(value - expected[channel]) > 1e-9)
            wrong.append(QStringLiteral("channel %1 got %2").arg(channel).arg(value));
    });
    QSignalSpy timeOuts(&rig.engine, &LinkEngine::lateInputDiscarded);
    int lostOrLate = 0;
    connect(&rig.sim, &PtySimulator::lineReceived, &rig.state, [&](const QByteArray& line) {
        if (line == kVolt)
            ++lostOrLate;
    });
    QVERIFY(rig.waitForLines(3));
    rig.sim.setLateAnswers(kVolt, once ? 2 : 8, lateMs);
    lostOrLate = 0;
    // Long enough for two late answers of every 8th (each costs its lateness), or the one.
    const int lateEvents = once ? 1 : 2;
    QTRY_VERIFY_WITH_TIMEOUT(lostOrLate >= (once ? 2 : 8 * lateEvents), 15000);
    if (once)
        rig.sim.setLateAnswers(kVolt, 0, 0);
    if (lateMs > 0)
        QTRY_VERIFY_WITH_TIMEOUT(timeOuts.count() >= lateEvents, lateMs + 2000);
    // Reading goes on, every quantity, after the last late answer.
    const int before[] = {readings[0], readings[1], readings[2]};
    QTRY_VERIFY_WITH_TIMEOUT(readings[0] > before[0] + 2 && readings[1] > before[1] + 2
                                 && readings[2] > before[2] + 2,
                             4000);
    rig.poller.stop();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    QVERIFY(rig.engine.LinkOk());
}

void LinkTransportsTest::aHostNameThatDoesNotResolveIsReportedAsALookup()
{
    // The name is looked up on its own (a name server may answer "no such host" or not at
    // all): never reported as an instrument that did not accept the connection.
    LinkEngine engine;
    QString error;
    OpenFailure failure = OpenFailure::None;
    QElapsedTimer t;
    t.start();
    QVERIFY(!engine.openPort({QStringLiteral("tcp://no-such-host.invalid:5025"), 9600, 0}, &error, &failure));
    QVERIFY2(t.elapsed() < LinkEngine::TcpLookupTimeout + 1000, qPrintable(QString::number(t.elapsed())));
    QVERIFY2(error.contains(QStringLiteral("no-such-host.invalid")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("is not known")) || error.contains(QStringLiteral("looked up")), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("did not accept")), qPrintable(error));
    QCOMPARE(failure, OpenFailure::Other);
    QVERIFY(!engine.isOpen());
}

void LinkTransportsTest::networkInstrumentSwitchedOnAfterTheProgram()
{
    // The address is known but nothing listens yet: told once why, then quiet retries.
    LinkRig rig;
    rig.overTcp = true;
    QVERIFY(rig.start());
    const QString address = rig.sim.devicePath();
    rig.sim.hangUp();
    QSignalSpy completed(&rig.setup, &LinkSetup::setupCompleted);
    QSignalSpy failed(&rig.setup, &LinkSetup::openFailed);
    QSignalSpy began(&rig.setup, &LinkSetup::setupBegan);
    rig.setup.schedule(0);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 2000);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(address) && message.contains(QStringLiteral("refused")), qPrintable(message));
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Recovering);
    QTest::qWait(2200);
    QVERIFY2(began.count() >= 3, qPrintable(QString::number(began.count())));
    QCOMPARE(failed.count(), 1);

    QVERIFY(rig.sim.restart());
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 3000);
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Connected);
    QCOMPARE(rig.lines().mid(0, kHandshake.size()), kHandshake);
    QCOMPARE(failed.count(), 1);
}

void LinkTransportsTest::connectingNeverHoldsTheWindow()
{
    // A listener whose one-place queue is already taken drops every further handshake, as a
    // host that is switched off or cut off does: the connection attempt gets no answer at all.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
    QVERIFY(::listen(listener, 0) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    const quint16 port = ntohs(address.sin_port);
    QTcpSocket queued;
    queued.connectToHost(QStringLiteral("127.0.0.1"), port);
    QVERIFY(queued.waitForConnected(1000));

    LinkEngine engine;
    QTimer tick;
    int ticks = 0;
    connect(&tick, &QTimer::timeout, &tick, [&ticks] { ++ticks; });
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    QString error;
    OpenFailure failure = OpenFailure::None;
    const QString shown = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
    QVERIFY(!engine.openPort(LinkPortSettings{shown, 9600, 0}, &error, &failure));
    const qint64 elapsed = clock.elapsed();
    ::close(listener);
    QVERIFY2(elapsed >= LinkEngine::TcpConnectTimeout - 50 && elapsed < LinkEngine::TcpConnectTimeout + 1000,
             qPrintable(QString::number(elapsed)));
    // The event loop ran all along: the window would have kept answering.
    QVERIFY2(ticks >= (elapsed - test::stalledSince(clock)) / 20 / 2, qPrintable(QString::number(ticks)));
    QCOMPARE(failure, OpenFailure::DeviceNotFound);
    QVERIFY2(error.contains(shown) && error.contains(QStringLiteral("within 3 s")), qPrintable(error));
    QVERIFY(!engine.isOpen());
}

QTEST_GUILESS_MAIN(LinkTransportsTest)
#include "link_transports_test.moc"
