#include "LinkRig.h"
#include "InstrumentFamilyTable.h"
#include "../support/SimOnItsThread.h"
#include "Waits.h"

#include <QSignalSpy>
#include <algorithm>
#include <QTest>

using namespace vd;

class LinkEngineTest : public QObject
{
    Q_OBJECT
private slots:
    void closedPortSendsNothing();
    void openAppliesPortSettings_data();
    void openAppliesPortSettings();
    void setCommandFraming();
    void quietFramedLinesLeaveApartWhenTheThreadIsHeld();
    void queryWaitEndsOnReply();
    void invalidReadingWaitsToDeadline();
    void sendFromReplyListener_data();
    void sendFromReplyListener();
    void listenersQueryGoesOutAtOnceAndFreesTheSender_data();
    void listenersQueryGoesOutAtOnceAndFreesTheSender();
    void setLineLeavesThePendingQuerysTimeOutRunning();
    void gateClosedIsSaidOncePerClosing_data();
    void gateClosedIsSaidOncePerClosing();
    void replyForms_data();
    void replyForms();
    void lateReplyAfterTimeOut();
    void queryWaitsForResync();
    void setLineKeepsPartReply();
    void lineSerialsTellWhichQueryAReadingAnswers();
    void commStateMarksLinkDown();
    void ledsBlinkWhileSilent();
    void garbageKeepsLastReading();
    void overlongLinesDiscarded();
    void appClosingEndsWait();
    void hangUpClosesQuietly();
};

void LinkEngineTest::closedPortSendsNothing()
{
    LinkEngine engine;
    engine.SendDataToCommPort(QStringLiteral("MEAS:VOLT?"), 10, 300);
    QCOMPARE(engine.PendingReplyKind(), quint8(0));
    QVERIFY(!engine.isReplyTimeoutRunning());
    QVERIFY(!engine.isCommStateRunning());
}

void LinkEngineTest::openAppliesPortSettings_data()
{
    QTest::addColumn<int>("firstParity");  // setting of an earlier opening; -1: none
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("appliedBaud");
    QTest::addColumn<QSerialPort::Parity>("appliedParity");
    QTest::newRow("4800 baud, odd") << -1 << 4800 << 1 << 4800 << QSerialPort::OddParity;
    QTest::newRow("38400 baud, even") << -1 << 38400 << 2 << 38400 << QSerialPort::EvenParity;
    QTest::newRow("19200 baud, none after even") << 2 << 19200 << 0 << 19200 << QSerialPort::NoParity;
    QTest::newRow("parity 3 at first start is none") << -1 << 9600 << 3 << 9600 << QSerialPort::NoParity;
    QTest::newRow("parity 3 keeps odd") << 1 << 9600 << 3 << 9600 << QSerialPort::OddParity;
    QTest::newRow("baud 0 opens at 9600") << -1 << 0 << 0 << 9600 << QSerialPort::NoParity;
}

void LinkEngineTest::openAppliesPortSettings()
{
    QFETCH(int, firstParity);
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, appliedBaud);
    QFETCH(QSerialPort::Parity, appliedParity);
    LinkRig rig;
    QVERIFY(rig.start());
    QString error;
    if (firstParity >= 0) {
        QVERIFY(rig.engine.openPort({rig.portPath, 9600, firstParity}, &error));
        rig.engine.closePort();
    }
    // The configuration dialog stores names with a suffix such as " (USB)".
    QVERIFY2(rig.engine.openPort({rig.portPath + QStringLiteral(" (USB)"), baud, parity}, &error),
             qPrintable(error));
    QCOMPARE(rig.engine.portName(), rig.portPath);
    QCOMPARE(rig.engine.baudRate(), appliedBaud);
    QCOMPARE(rig.engine.parity(), appliedParity);
    // A pty has no modem lines: the refused DTR/RTS requests leave the port usable.
    QSignalSpy lost(&rig.engine, &LinkEngine::portLost);
    rig.commands.SendPowerReadOutputState(2000);
    QVERIFY(rig.engine.ReplyReceived());
    QVERIFY(rig.engine.isOpen());
    QCOMPARE(lost.count(), 0);
}

void LinkEngineTest::setCommandFraming()
{
    LinkRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QSignalSpy written(&rig.engine, &LinkEngine::bytesWritten);
    rig.commands.SendPowerSetVoltage(30.0);
    QCOMPARE(rig.engine.PendingReplyKind(), quint8(0));
    // Nothing comes back for a set line, so there is no reply to time out.
    QVERIFY(!rig.engine.isReplyTimeoutRunning());
    QVERIFY(rig.engine.isCommStateRunning());
    QVERIFY(rig.waitForLines(1));
    QCOMPARE(rig.lines(), QList<QByteArray>{"VOLT 30.0000"});
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.first().at(0).toByteArray(), QByteArray("VOLT 30.0000\n"));
    QTRY_COMPARE(rig.sim.instrument().voltageSet(), 30.0);
}

void LinkEngineTest::queryWaitEndsOnReply()
{
    LinkRig rig;
    rig.sim.instrument().setDvmInput(1.2345);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QElapsedTimer t;
    t.start();
    rig.commands.SendPowerReadMeasDVM(3000);
    QVERIFY2(t.elapsed() < 1500, "the wait must end when the reply is handled");
    QVERIFY(rig.engine.ReplyReceived());
    QCOMPARE(rig.state.MeasuredDvm, 1.2345);
    QCOMPARE(rig.engine.PendingReplyKind(), quint8(0));
    QVERIFY(rig.engine.LinkOk());
    QVERIFY(!rig.engine.isReplyTimeoutRunning());
    QVERIFY(!rig.engine.isCommStateRunning());
    QVERIFY(rig.engine.ReceiveBuffer().isEmpty());
}

void LinkEngineTest::invalidReadingWaitsToDeadline()
{
    LinkRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    rig.state.MeasuredVoltage = 7.0;
    QSignalSpy lines(&rig.engine, &LinkEngine::lineReceived);
    QElapsedTimer t;
    t.start();
    // "0" is no measurement: the line ends the transaction but not the sender's wait.
    rig.engine.SendDataToCommPort(QStringLiteral("OUTP?"), 10, 300);
    const qint64 waited = t.elapsed();
    QCOMPARE(lines.count(), 1);
    QCOMPARE(lines.first().at(0).toByteArray(), QByteArray("0\n"));
    QVERIFY2(waited >= 290, qPrintable(QString::number(waited)));
    QVERIFY(!rig.engine.ReplyReceived());
    QCOMPARE(rig.state.MeasuredVoltage, 7.0);
    QCOMPARE(rig.engine.PendingReplyKind(), quint8(0));
    // A line that is no reading does not show the link as working.
    QVERIFY(!rig.engine.LinkOk());
    QVERIFY(rig.engine.isCommStateRunning());
    QVERIFY(!rig.engine.isReplyTimeoutRunning());
}

void LinkEngineTest::sendFromReplyListener_data()
{
    QTest::addColumn<bool>("query");
    QTest::addColumn<int>("pendingAfter");
    QTest::newRow("set command: the transaction ends") << false << 0;
    QTest::newRow("query: its own transaction stays open") << true << 10;
}

void LinkEngineTest::sendFromReplyListener()
{
    QFETCH(bool, query);
    QFETCH(int, pendingAfter);
    LinkRig rig;
    rig.sim.instrument().setDvmInput(2.5);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    bool sent = false;
    connect(&rig.state, &InstrumentState::measured, [&] {
        if (sent)
            return;
        sent = true;
        if (query) {
            rig.sim.setFault(SimFault::Silent, true);  // keeps the new query open while we look
            rig.commands.SendPowerReadMeasVoltage(0);
        } else {
            rig.commands.SendPowerSetVoltage(1.0);
        }
    });
    rig.commands.SendPowerReadMeasDVM(2000);
    QVERIFY(sent);
    QCOMPARE(int(rig.engine.PendingReplyKind()), pendingAfter);
    QCOMPARE(rig.engine.isReplyTimeoutRunning(), query);
    QCOMPARE(rig.engine.isCommStateRunning(), query);
    QVERIFY(rig.engine.LinkOk());
    QVERIFY(rig.waitForLines(2));
    QCOMPARE(rig.lines().at(1), query ? QByteArray("MEAS:VOLT?") : QByteArray("VOLT 1.0000"));
}

void LinkEngineTest::replyForms_data()
{
    QTest::addColumn<SimFault>("fault");
    QTest::newRow("reply split across blocks") << SimFault::SplitReplies;
    QTest::newRow("CR LF endings") << SimFault::CrLf;
}

void LinkEngineTest::replyForms()
{
    QFETCH(SimFault, fault);
    LinkRig rig;
    rig.sim.instrument().setDvmInput(12.345);
    rig.sim.setFault(fault, true);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QSignalSpy measured(&rig.state, &InstrumentState::measured);
    QSignalSpy lines(&rig.engine, &LinkEngine::lineReceived);
    for (int i = 0; i < 5; ++i) {
        measured.clear();
        lines.clear();
        rig.commands.SendPowerReadMeasDVM(300);
        QVERIFY(rig.engine.ReplyReceived());
        QTest::qWait(30);  // a second decoding of the same line would show up here
        QCOMPARE(lines.count(), 1);
        QCOMPARE(measured.count(), 1);
        QCOMPARE(measured.first().at(1).toDouble(), 12.345);
    }
}

void LinkEngineTest::lateReplyAfterTimeOut()
{
    LinkRig rig;
    rig.sim.instrument().setDvmInput(2.5);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    rig.commands.SendPowerReadMeasDVM(300);
    QCOMPARE(rig.state.MeasuredDvm, 2.5);

    rig.sim.withInstrument([](SimInstrument& i) { i.setDvmInput(7.5); });
    rig.sim.setFault(SimFault::SlowReplies, true);
    QSignalSpy linkOk(&rig.engine, &LinkEngine::linkOkChanged);
    QSignalSpy lines(&rig.engine, &LinkEngine::lineReceived);
    QSignalSpy discarded(&rig.engine, &LinkEngine::lateInputDiscarded);
    QElapsedTimer t;
    t.start();
    rig.commands.SendPowerReadMeasDVM(0);
    QCOMPARE(rig.engine.PendingReplyKind(), quint8(12));
    QTRY_COMPARE_WITH_TIMEOUT(rig.engine.PendingReplyKind(), quint8(0), 1000);
    const qint64 freedAfter = t.elapsed();
    QVERIFY2(freedAfter >= 395 && freedAfter < 1000, qPrintable(QString::number(freedAfter)));
    // Free, but no query may go out until the late answer has come and gone.
    QVERIFY(rig.engine.isResynchronising());
    QVERIFY(!rig.engine.readyForQuery());

    // The link shows as down at 500 ms; the answer comes at 600 ms: it ends no transaction and
    // does not count as a working link, but it is the DVM's own answer and is read as such.
    QTRY_VERIFY_WITH_TIMEOUT(discarded.count() > 0, 1500);
    QTRY_VERIFY_WITH_TIMEOUT(rig.engine.readyForQuery(), 500);
    QCOMPARE(lines.count(), 0);
    QCOMPARE(rig.state.MeasuredDvm, 7.5);
    QVERIFY(!rig.engine.LinkOk());
    QCOMPARE(linkOk.count(), 1);
    QCOMPARE(linkOk.at(0).at(0).toBool(), false);

    // The marker sent at the time-out is answered late too, in its turn; after it the next
    // question gets its own answer.
    rig.sim.setFault(SimFault::SlowReplies, false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.engine.owedAnswers(), 0, 1500);
    rig.commands.SendPowerReadMeasVoltage(300);
    QVERIFY(rig.engine.ReplyReceived());
    QVERIFY(rig.engine.LinkOk());
    QCOMPARE(rig.state.MeasuredDvm, 7.5);
}

void LinkEngineTest::queryWaitsForResync()
{
    // A sender that waits for its reply (set-up, list memory) is held back while a late
    // answer may still arrive, and then gets its own answer.
    LinkRig rig;
    rig.sim.instrument().setDvmInput(7.5);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    rig.sim.setLateAnswers("MEAS:DVM?", 1, 550);
    rig.commands.SendPowerReadMeasDVM(0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.engine.isResynchronising(), 1000);
    rig.commands.SendPowerReadOutputState(300);
    QVERIFY(rig.engine.ReplyReceived());
    QCOMPARE(rig.state.OutputState, quint8(0));
    QCOMPARE(rig.state.MeasuredDvm, 7.5);  // the late answer, read as its own quantity
    // The question went out only after the late answer had come and gone.
    const auto log = rig.sim.receivedLines();
    const auto at = [&](const QByteArray& text) {
        for (const auto& l : log)
            if (l.line == text)
                return l.usecs;
        return qint64(-1);
    };
    QVERIFY(at("MEAS:DVM?") >= 0 && at("OUTP?") >= 0);
    QVERIFY2(at("OUTP?") - at("MEAS:DVM?") >= 549000, qPrintable(QString::number(at("OUTP?") - at("MEAS:DVM?"))));
}

void LinkEngineTest::listenersQueryGoesOutAtOnceAndFreesTheSender_data()
{
    QTest::addColumn<bool>("fromReplyHandler");  // otherwise from a lineReceived listener
    QTest::newRow("a reading's listener") << true;
    QTest::newRow("a line listener") << false;
}

void LinkEngineTest::listenersQueryGoesOutAtOnceAndFreesTheSender()
{
    // A listener that asks for the next quantity as soon as one arrives: its query goes out at
    // once (no reply time-out in between), and the sender whose answer came is free at once,
    // not held until the listener's query is answered or its own wait runs out.
    QFETCH(bool, fromReplyHandler);
    LinkRig rig;
    rig.sim.instrument().setDvmInput(2.5);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    bool sent = false;
    const auto askNext = [&] {
        if (sent)
            return;
        sent = true;
        rig.sim.setFault(SimFault::SlowReplies, true);  // the listener's answer comes late
        rig.commands.SendPowerReadMeasVoltage(0);
    };
    if (fromReplyHandler)
        connect(&rig.state, &InstrumentState::measured, askNext);
    else
        connect(&rig.engine, &LinkEngine::lineReceived, askNext);
    QElapsedTimer clock;
    clock.start();
    rig.commands.SendPowerReadMeasDVM(2000);
    const qint64 senderHeld = clock.elapsed();
    QVERIFY(sent);
    QVERIFY2(senderHeld < 300 + test::stalledSince(clock), qPrintable(QString::number(senderHeld)));
    QVERIFY(rig.waitForLines(2));
    QCOMPARE(rig.lines().at(1), QByteArray("MEAS:VOLT?"));
    QVERIFY(rig.received.size() >= 1 && rig.written.size() >= 2);
    const qint64 gapMs = (rig.written.at(1).usecs - rig.received.first().usecs) / 1000;
    QVERIFY2(gapMs < 50 + test::stalledSince(clock), qPrintable(QString::number(gapMs)));
}

void LinkEngineTest::setLineLeavesThePendingQuerysTimeOutRunning()
{
    // A set line sent while a query waits for its answer neither ends that transaction nor
    // restarts its time-out: the query is given up ReplyTimeout after it went out.
    LinkRig rig;
    rig.sim.setFault(SimFault::Silent, true);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QElapsedTimer clock;
    clock.start();
    rig.commands.SendPowerReadMeasVoltage(0);
    QVERIFY(rig.engine.PendingReplyKind() != 0);
    QTest::qWait(150);
    rig.commands.SendPowerSetVoltage(2.0);
    QVERIFY(rig.engine.PendingReplyKind() != 0);
    QVERIFY(rig.engine.isReplyTimeoutRunning());
    QTRY_COMPARE_WITH_TIMEOUT(rig.engine.PendingReplyKind(), quint8(0), 1000);
    const qint64 cleared = clock.elapsed();
    QVERIFY2(cleared >= LinkEngine::ReplyTimeout - 2, qPrintable(QString::number(cleared)));
    QVERIFY2(cleared < LinkEngine::ReplyTimeout + 100 + test::stalledSince(clock), qPrintable(QString::number(cleared)));
    // Then the marker that proves the lost answer lost.
    QVERIFY(rig.waitForLines(3));
    QCOMPARE(rig.lines().mid(0, 3), (QList<QByteArray>{"MEAS:VOLT?", "VOLT 2.0000", "*IDN?"}));
}

void LinkEngineTest::gateClosedIsSaidOncePerClosing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("instrument given up") << "identifying";
    QTest::newRow("port vanished") << "recovering";
    QTest::newRow("port closed for a new set-up") << "close";
}

void LinkEngineTest::gateClosedIsSaidOncePerClosing()
{
    QFETCH(QString, how);
    LinkRig rig;
    QVERIFY(rig.start());
    QSignalSpy closed(&rig.engine, &LinkEngine::commandGateClosed);
    QVERIFY(rig.open());
    rig.engine.setConnectionState(ConnectionState::Identifying);
    QCOMPARE(closed.count(), 0);  // it was never open
    rig.engine.setConnectionState(ConnectionState::Connected);
    QVERIFY(rig.engine.commandGateOpen());
    if (how == QLatin1String("identifying")) {
        rig.engine.setConnectionState(ConnectionState::Identifying);
    } else if (how == QLatin1String("recovering")) {
        rig.engine.closePort();
        rig.engine.setConnectionState(ConnectionState::Recovering);
    } else {
        rig.engine.closePort();
        rig.engine.setConnectionState(ConnectionState::Opening);
    }
    QCOMPARE(closed.count(), 1);
    QVERIFY(!rig.engine.commandGateOpen());
    rig.engine.setConnectionState(ConnectionState::Closed);
    QCOMPARE(closed.count(), 1);
}

void LinkEngineTest::setLineKeepsPartReply()
{
    // A knob turned while a reading is half-way in: the set line goes out, the reading
    // arrives whole and its time-out keeps running from the query.
    LinkRig rig;
    rig.sim.instrument().setDvmInput(12.3456);
    rig.sim.setFault(SimFault::SplitReplies, true);
    rig.sim.setReplyDelayMs(5);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QSignalSpy measured(&rig.state, &InstrumentState::measured);
    int midReply = 0;
    for (int round = 0; round < 40 && midReply < 5; ++round) {
        measured.clear();
        rig.commands.SendPowerReadMeasDVM(0);
        QElapsedTimer t;
        t.start();
        while (rig.engine.ReceiveBuffer().isEmpty() && rig.engine.PendingReplyKind() != 0
               && t.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!rig.engine.ReceiveBuffer().isEmpty()) {
            ++midReply;
            rig.commands.SendPowerSetVoltage(1.0 + round * 0.01);
            QCOMPARE(rig.engine.PendingReplyKind(), quint8(12));
            QVERIFY(!rig.engine.ReceiveBuffer().isEmpty());
        }
        QVERIFY(rig.waitIdle(1200));
        QCOMPARE(measured.count(), 1);
        QCOMPARE(measured.first().at(1).toDouble(), 12.3456);
    }
    QVERIFY2(midReply >= 5, qPrintable(QString::number(midReply)));
}

void LinkEngineTest::lineSerialsTellWhichQueryAReadingAnswers()
{
    // A reading asked for before a set line but arriving after it must still be known as
    // older than the set line; one asked for after it as newer.
    LinkRig rig;
    rig.sim.instrument().setDvmInput(3.25);
    rig.sim.setReplyDelayMs(60);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QList<quint64> answered;
    connect(&rig.state, &InstrumentState::measured, [&] { answered.append(rig.engine.answeredQueryLine()); });

    QCOMPARE(rig.engine.lastLineSerial(), quint64(0));
    rig.commands.SendPowerReadMeasDVM(0);          // line 1, answered 60 ms later
    rig.commands.SendPowerSetVoltage(1.0);         // line 2 goes out while line 1 is pending
    QCOMPARE(rig.engine.lastLineSerial(), quint64(2));
    QVERIFY(rig.waitIdle(1000));
    rig.commands.SendPowerReadMeasDVM(1000);       // line 3
    QCOMPARE(answered, (QList<quint64>{1, 3}));
    QCOMPARE(rig.engine.lastLineSerial(), quint64(3));
    // Outside the handling of a reply nothing is being answered.
    QCOMPARE(rig.engine.answeredQueryLine(), quint64(0));
    QVERIFY(rig.waitForLines(3));
    QCOMPARE(rig.lines(), (QList<QByteArray>{"MEAS:DVM?", "VOLT 1.0000", "MEAS:DVM?"}));
}

void LinkEngineTest::commStateMarksLinkDown()
{
    LinkRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    rig.commands.SendPowerReadOutputState(300);
    QVERIFY(rig.engine.LinkOk());

    QSignalSpy linkOk(&rig.engine, &LinkEngine::linkOkChanged);
    QElapsedTimer t;
    t.start();
    rig.commands.SendPowerSetOutputState(true);
    QVERIFY(linkOk.wait(1000));
    QVERIFY2(t.elapsed() >= 480, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(linkOk.first().at(0).toBool(), false);
    QTest::qWait(600);
    QVERIFY(rig.engine.isCommStateRunning());
    QVERIFY(!rig.engine.LinkOk());

    rig.commands.SendPowerReadOutputState(300);
    QVERIFY(rig.engine.LinkOk());
    QCOMPARE(rig.state.OutputState, quint8(1));
    QVERIFY(!rig.engine.isCommStateRunning());
}

void LinkEngineTest::ledsBlinkWhileSilent()
{
    LinkRig rig;
    rig.sim.setFault(SimFault::Silent, true);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QList<QPair<bool, bool>> states;
    connect(&rig.engine, &LinkEngine::ledsChanged,
            [&states](bool tx, bool rx) { states.append({tx, rx}); });
    rig.commands.SendPowerReadProductInfomation(400);
    const auto txOn = [&states] {
        return std::count_if(states.begin(), states.end(), [](const auto& s) { return s.first; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(txOn() >= 2, 3000);
    for (const auto& s : states)
        QVERIFY2(!s.second, "the receive LED stays dark without replies");
}

void LinkEngineTest::garbageKeepsLastReading()
{
    LinkRig rig;
    rig.sim.instrument().setDvmInput(3.25);
    rig.sim.setFaultSeed(20240607);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    rig.commands.SendPowerReadMeasDVM(300);
    QCOMPARE(rig.state.MeasuredDvm, 3.25);

    rig.sim.setFault(SimFault::Garbage, true);
    QSignalSpy measured(&rig.state, &InstrumentState::measured);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 12; ++i) {
        rig.commands.SendPowerReadMeasDVM(0);
        QVERIFY(rig.waitIdle(2500));  // a reply line, or the time-out and a marker's answer, free the link
        QCOMPARE(rig.state.MeasuredDvm, 3.25);
    }
    QCOMPARE(measured.count(), 0);
    QVERIFY(rig.engine.ReceiveBuffer().size() < LinkEngine::MaxLineLength);

    rig.sim.setFault(SimFault::Garbage, false);
    rig.sim.withInstrument([](SimInstrument& i) { i.setDvmInput(4.5); });
    rig.commands.SendPowerReadMeasDVM(300);
    QCOMPARE(rig.state.MeasuredDvm, 4.5);
}

void LinkEngineTest::overlongLinesDiscarded()
{
    LinkRig rig;
    rig.sim.instrument().setDvmInput(1.5);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    rig.commands.SendPowerReadMeasDVM(300);
    QCOMPARE(rig.state.MeasuredDvm, 1.5);

    // Over-long replies begin like a reading ("9.0000012345...") but must never count.
    rig.sim.withInstrument([](SimInstrument& i) { i.setDvmInput(9.0); });
    rig.sim.setFault(SimFault::OverlongLines, true);
    int maxBuffer = 0;
    connect(&rig.engine, &LinkEngine::lineReceived,
            [&] { maxBuffer = qMax(maxBuffer, int(rig.engine.ReceiveBuffer().size())); });
    for (int i = 0; i < 4; ++i) {
        rig.commands.SendPowerReadMeasDVM(0);
        QVERIFY(rig.waitIdle(1200));
        for (int k = 0; k < 20; ++k) {
            QTest::qWait(10);
            maxBuffer = qMax(maxBuffer, int(rig.engine.ReceiveBuffer().size()));
        }
        QCOMPARE(rig.state.MeasuredDvm, 1.5);
    }
    QVERIFY(maxBuffer <= LinkEngine::MaxLineLength);

    rig.sim.setFault(SimFault::OverlongLines, false);
    rig.commands.SendPowerReadMeasDVM(300);
    QCOMPARE(rig.state.MeasuredDvm, 9.0);
}

void LinkEngineTest::appClosingEndsWait()
{
    LinkRig rig;
    rig.sim.setFault(SimFault::Silent, true);
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QTimer::singleShot(50, [] { AppClosing::set(true); });
    QElapsedTimer t;
    t.start();
    rig.commands.SendPowerReadProductInfomation(3000);
    const qint64 waited = t.elapsed();
    AppClosing::set(false);
    QVERIFY2(waited < 1500, qPrintable(QString::number(waited)));
}

void LinkEngineTest::hangUpClosesQuietly()
{
    LinkRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    rig.commands.SendPowerReadOutputState(300);
    QVERIFY(rig.engine.LinkOk());

    QSignalSpy lost(&rig.engine, &LinkEngine::portLost);
    rig.commands.SendPowerReadMeasVoltage(0);
    rig.sim.hangUp();
    QVERIFY(lost.wait(2000));
    QCOMPARE(lost.count(), 1);
    QVERIFY(!rig.engine.isOpen());
    QVERIFY(!rig.engine.LinkOk());
    QCOMPARE(rig.engine.PendingReplyKind(), quint8(0));
    QVERIFY(!rig.engine.isReplyTimeoutRunning());

    rig.commands.SendPowerReadMeasVoltage(300);  // dropped at once
    QCOMPARE(rig.engine.PendingReplyKind(), quint8(0));
    QTest::qWait(100);
    QCOMPARE(lost.count(), 1);
}

// An instrument that frames commands by silence reads two lines that reach it together as one.
// A line must leave when it is sent, not when the program's thread next runs its event loop:
// held up right after sending (a redraw, a slow file), the thread would otherwise send it
// together with the next one. The simulator on its own thread times the wire.
void LinkEngineTest::quietFramedLinesLeaveApartWhenTheThreadIsHeld()
{
    const InstrumentFamily* korad = InstrumentFamilies::byId(QStringLiteral("korad-ka3000"));
    QVERIFY(korad && korad->commandGapMs > 0);
    QTemporaryDir dir;
    test::SimOnItsThread s;
    QVERIFY(s.sim->setFamily(QStringLiteral("korad-ka3000"), QStringLiteral("KA3005P")));
    QVERIFY(s.start());
    const QString port = dir.filePath(QStringLiteral("ttyPSU"));
    QVERIFY(s.sim->makeLink(port));
    LinkEngine engine;
    QString error;
    QVERIFY2(engine.openPort({port, 9600, 0}, &error), qPrintable(error));
    engine.setLineFormat(QByteArray(korad->terminator), korad->quietEndMs, korad->commandGapMs);

    const QList<QByteArray> lines{"VSET1:01.00", "VSET1:02.00"};
    engine.SendDataToCommPort(QString::fromLatin1(lines[0]), LinkEngine::NoReplyExpected, 0, 0);
    QThread::msleep(korad->commandGapMs);
    engine.SendDataToCommPort(QString::fromLatin1(lines[1]), LinkEngine::NoReplyExpected, 0, 0);

    QTRY_VERIFY_WITH_TIMEOUT(!s.sim->receivedLines().isEmpty(), 2000);
    QTest::qWait(korad->commandGapMs + 2 * PtySimulator::QuietGapMs);
    const QList<PtySimulator::LoggedLine> received = s.sim->receivedLines();
    QList<QByteArray> texts;
    for (const PtySimulator::LoggedLine& line : received)
        texts.append(line.line);
    QCOMPARE(texts, lines);
    // Lines sent together arrive as one (above). Their spacing as the simulator saw it also holds
    // its thread's delay in taking the first: with other tests busy, 69 ms of the 80 were seen.
    const qint64 gapMs = (received[1].usecs - received[0].usecs) / 1000;
    QVERIFY2(gapMs >= korad->commandGapMs / 2, qPrintable(QString::number(gapMs)));
}

QTEST_GUILESS_MAIN(LinkEngineTest)
#include "link_engine_test.moc"
