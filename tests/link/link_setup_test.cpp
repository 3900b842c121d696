#include "LinkRig.h"
#include "Translations.h"

#include <QSignalSpy>
#include <QTest>

using namespace vd;

namespace {
// Records the set-up's signals (and the identification) by name, in order.
class SetupEvents : public QObject
{
public:
    explicit SetupEvents(LinkRig& rig)
    {
        auto record = [this](const char* name) { return [this, name] { names.append(QString::fromLatin1(name)); }; };
        connect(&rig.setup, &LinkSetup::setupBegan, this, record("setupBegan"));
        connect(&rig.setup, &LinkSetup::portOpened, this, record("portOpened"));
        connect(&rig.state, &InstrumentState::identified, this, record("identified"));
        connect(&rig.setup, &LinkSetup::modelTextChanged, this, record("modelTextChanged"));
        connect(&rig.setup, &LinkSetup::maximaRead, this, record("maximaRead"));
        connect(&rig.setup, &LinkSetup::statesRead, this, [this](quint8 output, quint8 sense) {
            names.append(QStringLiteral("statesRead"));
            states = {output, sense};
        });
        connect(&rig.setup, &LinkSetup::setupCompleted, this, record("setupCompleted"));
        connect(&rig.setup, &LinkSetup::openFailed, this, [this](const QString& message) {
            names.append(QStringLiteral("openFailed"));
            messages.append(message);
        });
    }
    int count(const char* name) const { return int(names.count(QString::fromLatin1(name))); }

    QStringList names;
    QStringList messages;
    QPair<quint8, quint8> states;
};

const QList<QByteArray> kHandshake{"*IDN?", "OUTP?", "SYST:SENS?", "VOLT:PROT?",
                                   "CURR? MAX", "VOLT?", "CURR?"};
} // namespace

class LinkSetupTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void handshake_data();
    void handshake();
    void changedMaximumIsSentOnce();
    void identificationForms_data();
    void identificationForms();
    void silentInstrumentRetriesEverySecond();
    void garbageDuringSetupNeverHangs();
    void openFailureIsReportedOnce_data();
    void openFailureIsReportedOnce();
    void lostPortRetriesQuietlyUntilBack_data();
    void lostPortRetriesQuietlyUntilBack();
    void portHeldByAnotherProgramIsReportedOnce();
    void connectionStatesInOrder();
    void instrumentSwitchedOffAndOnIsReadAgain_data();
    void instrumentSwitchedOffAndOnIsReadAgain();
};

void LinkSetupTest::cleanup()
{
    Translations::apply(1);
}

void LinkSetupTest::handshake_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("replyDelay");
    QTest::newRow("fast instrument") << "K3562" << false << 1 << 0;
    QTest::newRow("standard instrument") << "K3521" << true << 0 << 0;
    // Answers after the set-up's 300 ms waits but inside the time-out: each must still land in
    // its own field, never in the next query's.
    QTest::newRow("answers 350 ms after each query") << "K3562" << false << 1 << 350;
}

void LinkSetupTest::handshake()
{
    QFETCH(QString, model);
    QFETCH(bool, standard);
    QFETCH(int, profile);
    QFETCH(int, replyDelay);
    LinkRig rig(model, standard);
    rig.sim.instrument().handleLine("OUTP 1");
    rig.sim.instrument().handleLine("VOLT 12.5");
    rig.sim.instrument().handleLine("CURR 0.75");
    rig.sim.setReplyDelayMs(replyDelay);
    QVERIFY(rig.start());
    QSignalSpy presetCurrent(&rig.state, &InstrumentState::presetCurrentReceived);
    SetupEvents events(rig);
    QSignalSpy cvMax(&rig.state, &InstrumentState::cvMaxReceived);
    QSignalSpy preset(&rig.state, &InstrumentState::presetVoltageReceived);

    rig.setup.schedule(100);
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), 1, 6000);
    QCOMPARE(events.names,
             QStringList({"setupBegan", "portOpened", "identified", "modelTextChanged", "maximaRead",
                          "statesRead", "setupCompleted"}));
    QCOMPARE(rig.lines().mid(0, kHandshake.size()), kHandshake);
    QVERIFY(rig.waitForLines(kHandshake.size() + 1));
    QCOMPARE(rig.lines().at(kHandshake.size()), QByteArray("MEAS:VOLT?"));

    QCOMPARE(rig.state.InstrumentModel, model);
    QCOMPARE(rig.state.TimingProfile, profile);
    QCOMPARE(events.states, qMakePair(quint8(1), quint8(0)));
    QCOMPARE(cvMax.count(), 1);
    QCOMPARE(cvMax.first().at(0).toDouble(), rig.sim.instrument().cvMax());
    QCOMPARE(preset.count(), 1);
    QCOMPARE(preset.first().at(0).toDouble(), 12.5);
    QCOMPARE(presetCurrent.count(), 1);
    QCOMPARE(presetCurrent.first().at(0).toDouble(), 0.75);
    QVERIFY(rig.poller.isRunning());
    QVERIFY(rig.poller.PollingEnabled());
    QVERIFY(rig.engine.LinkOk());
    QVERIFY(!rig.setup.isScheduled());
}

void LinkSetupTest::changedMaximumIsSentOnce()
{
    LinkRig rig;
    QVERIFY(rig.start());
    SetupEvents events(rig);
    rig.config.CV_MAX = 20.0;
    rig.setup.setCvMaxChanged(true);
    rig.setup.schedule(100);
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), 1, 3000);
    QList<QByteArray> expected = kHandshake;
    expected.insert(1, "VOLT:PROT 20.0000");
    QCOMPARE(rig.lines().mid(0, expected.size()), expected);
    QVERIFY(!rig.setup.CvMaxChanged());
    QCOMPARE(rig.sim.instrument().cvMax(), 20.0);

    // A second set-up (the configuration dialog's OK) stops polling, reopens and starts over.
    rig.sim.clearLog();
    rig.setup.schedule(100);
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), 2, 3000);
    const QList<QByteArray> lines = rig.lines();
    const int idn = int(lines.indexOf("*IDN?"));
    QVERIFY(idn >= 0);
    QCOMPARE(lines.mid(idn, kHandshake.size()), kHandshake);
    QVERIFY(!lines.contains("VOLT:PROT 20.0000"));
}

void LinkSetupTest::identificationForms_data()
{
    QTest::addColumn<QByteArray>("idn");
    QTest::addColumn<int>("idnQueries");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("profile");
    QTest::addColumn<double>("voltageLimit");
    QTest::newRow("other maker: standard timings")
        << QByteArray("XYZ,K3523,1,V1") << 1 << "K3523" << 0 << 151.0;
    QTest::newRow("no model field: asked twice, default limits")
        << QByteArray("KORVEL") << 2 << "" << 1 << 31.0;
}

void LinkSetupTest::identificationForms()
{
    QFETCH(QByteArray, idn);
    QFETCH(int, idnQueries);
    QFETCH(QString, model);
    QFETCH(int, profile);
    QFETCH(double, voltageLimit);
    LinkRig rig;
    rig.sim.instrument().setIdentificationOverride(idn);
    QVERIFY(rig.start());
    SetupEvents events(rig);
    rig.setup.schedule(100);
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), 1, 4000);
    QList<QByteArray> expected = kHandshake;
    for (int i = 1; i < idnQueries; ++i)
        expected.prepend("*IDN?");
    QCOMPARE(rig.lines().mid(0, expected.size()), expected);
    QCOMPARE(events.count("identified"), idnQueries);
    QCOMPARE(rig.state.InstrumentModel, model);
    QCOMPARE(rig.state.TimingProfile, profile);
    QCOMPARE(rig.state.ModelVoltageLimit, voltageLimit);
}

void LinkSetupTest::silentInstrumentRetriesEverySecond()
{
    LinkRig rig;
    rig.sim.setFault(SimFault::Silent, true);
    QVERIFY(rig.start());
    SetupEvents events(rig);
    rig.setup.schedule(100);
    QTest::qWait(3500);
    rig.setup.setConfigProvider([] { return LinkConfig{}; });

    // Two identification attempts per set-up, 400 ms each, the second straight after the first's
    // time-out (an identification cannot be taken for a reading, so nothing is waited out);
    // the next set-up a second later.
    const QList<PtySimulator::LoggedLine> lines = rig.sim.receivedLines();
    QCOMPARE(lines.size(), 4);
    for (const auto& l : lines)
        QCOMPARE(l.line, QByteArray("*IDN?"));
    QCOMPARE(rig.written.size(), 4);
    const QList<qint64> gaps = rig.writtenGapsMs();
    const auto gap = [&](int i) { return gaps.at(i); };
    QVERIFY2(gap(0) >= 399 && gap(0) < 800, qPrintable(QString::number(gap(0))));
    QVERIFY2(gap(1) >= 1340 && gap(1) < 1900, qPrintable(QString::number(gap(1))));
    QVERIFY2(gap(2) >= 399 && gap(2) < 800, qPrintable(QString::number(gap(2))));
    QCOMPARE(events.count("setupBegan"), 2);
    QCOMPARE(events.count("portOpened"), 2);
    QCOMPARE(events.count("setupCompleted"), 0);
    QCOMPARE(events.count("openFailed"), 0);
    QVERIFY(!rig.engine.LinkOk());
    QVERIFY(!rig.poller.isRunning());
    QVERIFY(rig.state.InstrumentModel.isEmpty());
}

void LinkSetupTest::garbageDuringSetupNeverHangs()
{
    LinkRig rig;
    rig.sim.setFaultSeed(20261212);
    rig.sim.setFault(SimFault::Garbage, true);
    QVERIFY(rig.start());
    SetupEvents events(rig);
    QElapsedTimer t;
    t.start();
    rig.setup.schedule(100);
    // Random bytes, with or without a line feed: every wait ends by its deadline at the latest.
    QTRY_VERIFY_WITH_TIMEOUT(events.count("setupBegan") == 1
                                 && (events.count("setupCompleted") == 1 || rig.setup.isScheduled()),
                             8000);
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(events.count("openFailed"), 0);
    QVERIFY(rig.engine.isOpen());

    // The instrument comes to its senses: the next set-up identifies it.
    rig.sim.setFault(SimFault::Garbage, false);
    rig.poller.setPollingEnabled(false);
    QVERIFY(rig.waitIdle());
    rig.sim.clearLog();
    const int completed = events.count("setupCompleted");
    rig.setup.schedule(100);
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), completed + 1, 4000);
    QCOMPARE(rig.lines().mid(0, kHandshake.size()), kHandshake);
    QCOMPARE(rig.state.InstrumentModel, QStringLiteral("K3562"));
    QVERIFY(rig.poller.PollingEnabled());
}

void LinkSetupTest::openFailureIsReportedOnce_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("wording");
    QTest::newRow("English") << false << "does not exist";
    QTest::newRow("Chinese") << true << QStringLiteral("不存在");
}

void LinkSetupTest::openFailureIsReportedOnce()
{
    QFETCH(bool, chinese);
    QFETCH(QString, wording);
    Translations::apply(chinese ? 0 : 1);
    LinkRig rig;
    QVERIFY(rig.start());
    const QString missing = rig.dir.filePath(QStringLiteral("ttyMissing"));
    rig.config.port.CommPort = missing + QStringLiteral(" (USB)");
    SetupEvents events(rig);
    rig.setup.schedule(100);
    QTRY_COMPARE_WITH_TIMEOUT(events.count("openFailed"), 1, 2000);
    QCOMPARE(events.names, QStringList({"setupBegan", "openFailed"}));
    QVERIFY2(events.messages.first().contains(missing), qPrintable(events.messages.first()));
    QVERIFY2(events.messages.first().contains(wording), qPrintable(events.messages.first()));
    // The retry was armed before the message went out: nobody has to read it for the link to
    // go on, and it is not said again while the port stays missing.
    QVERIFY(rig.setup.isScheduled());
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Recovering);
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupBegan"), 3, 3000);
    QCOMPARE(events.count("openFailed"), 1);
    QVERIFY(rig.lines().isEmpty());
    // The adapter is plugged in: the next retry connects.
    QVERIFY(rig.sim.makeLink(missing));
    QTRY_COMPARE_WITH_TIMEOUT(rig.engine.connectionState(), ConnectionState::Connected, 3000);
    QCOMPARE(events.count("openFailed"), 1);
}

void LinkSetupTest::lostPortRetriesQuietlyUntilBack_data()
{
    QTest::addColumn<bool>("duringSetup");
    QTest::newRow("lost while polling") << false;
    QTest::newRow("lost during the identification wait") << true;
}

void LinkSetupTest::lostPortRetriesQuietlyUntilBack()
{
    QFETCH(bool, duringSetup);
    LinkRig rig;
    rig.sim.setFault(SimFault::Silent, duringSetup);
    QVERIFY(rig.start());
    SetupEvents events(rig);
    QSignalSpy lost(&rig.engine, &LinkEngine::portLost);
    if (duringSetup) {
        // Pulled 50 ms into the first identification wait of the set-up.
        connect(&rig.sim, &PtySimulator::lineReceived, &rig.sim, [&rig] {
            QTimer::singleShot(50, &rig.sim, [&rig] { rig.sim.hangUp(); });
        }, Qt::SingleShotConnection);
        rig.setup.schedule(100);
    } else {
        rig.setup.schedule(100);
        QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), 1, 3000);
        QVERIFY(rig.waitForLines(kHandshake.size() + 3));
        rig.sim.hangUp();
    }
    QVERIFY(lost.wait(3000));
    if (duringSetup)
        QCOMPARE(rig.lines(), QList<QByteArray>{"*IDN?"});
    QVERIFY(!rig.engine.LinkOk());
    QVERIFY(!rig.poller.PollingEnabled());
    QVERIFY(rig.setup.isRecoveringLostPort());
    events.names.clear();
    QTest::qWait(2300);
    QCOMPARE(events.count("openFailed"), 0);
    const int attempts = events.count("setupBegan");
    QVERIFY2(attempts >= 2 && attempts <= 3, qPrintable(QString::number(attempts)));
    QVERIFY(rig.setup.isScheduled());

    rig.sim.clearLog();
    rig.sim.setFault(SimFault::Silent, false);
    QVERIFY(rig.sim.restart());
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), 1, 3000);
    QCOMPARE(rig.lines().mid(0, kHandshake.size()), kHandshake);
    QVERIFY(rig.waitForLines(kHandshake.size() + 3));
    QVERIFY(rig.engine.LinkOk());
    QVERIFY(!rig.setup.isRecoveringLostPort());
    QCOMPARE(events.count("openFailed"), 0);
}

void LinkSetupTest::portHeldByAnotherProgramIsReportedOnce()
{
    // The adapter is pulled, comes back, but another program opens it first: one message with
    // the reason, quiet retries, and the link connects once the port is free.
    LinkRig rig;
    QVERIFY(rig.start());
    SetupEvents events(rig);
    QSignalSpy lost(&rig.engine, &LinkEngine::portLost);
    rig.setup.schedule(100);
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), 1, 3000);
    rig.sim.hangUp();
    QVERIFY(lost.wait(3000));
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Recovering);

    QVERIFY(rig.sim.restart());
    QSerialPort other;
    other.setPortName(rig.portPath);
    QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
    events.names.clear();
    events.messages.clear();
    QTRY_COMPARE_WITH_TIMEOUT(events.count("openFailed"), 1, 3000);
    QVERIFY2(events.messages.first().contains(QStringLiteral("in use")), qPrintable(events.messages.first()));
    QTest::qWait(2200);
    QCOMPARE(events.count("openFailed"), 1);
    QVERIFY2(events.count("setupBegan") >= 3, qPrintable(events.names.join(QLatin1Char(' '))));
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Recovering);

    other.close();
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), 1, 3000);
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Connected);
    QCOMPARE(events.count("openFailed"), 1);
}

void LinkSetupTest::connectionStatesInOrder()
{
    LinkRig rig;
    rig.sim.setFault(SimFault::Silent, true);
    QVERIFY(rig.start());
    QList<ConnectionState> states;
    connect(&rig.engine, &LinkEngine::connectionStateChanged, [&states](ConnectionState s) { states.append(s); });
    rig.setup.schedule(100);
    QTRY_VERIFY_WITH_TIMEOUT(states.contains(ConnectionState::Identifying), 2000);
    QVERIFY(!rig.engine.commandGateOpen());
    rig.sim.setFault(SimFault::Silent, false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.engine.connectionState(), ConnectionState::Connected, 6000);
    QVERIFY(rig.engine.commandGateOpen());
    rig.sim.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(rig.engine.connectionState(), ConnectionState::Recovering, 3000);
    QVERIFY(!rig.engine.commandGateOpen());
    // Each retry of a silent set-up reopens the port; no state is reported twice in a row.
    QVERIFY(states.size() >= 4);
    QCOMPARE(states.mid(0, 2), QList<ConnectionState>({ConnectionState::Opening, ConnectionState::Identifying}));
    QCOMPARE(states.mid(states.size() - 2), QList<ConnectionState>({ConnectionState::Connected, ConnectionState::Recovering}));
    for (int i = 2; i < states.size() - 2; ++i)
        QCOMPARE(states.at(i), i % 2 == 0 ? ConnectionState::Opening : ConnectionState::Identifying);
}

void LinkSetupTest::instrumentSwitchedOffAndOnIsReadAgain_data()
{
    QTest::addColumn<SimFault>("fault");
    QTest::newRow("switched off (silent)") << SimFault::Silent;
    // Bytes without end and never a line feed: no query can even go out, yet it is no answer.
    QTest::newRow("endless line noise") << SimFault::Babble;
}

void LinkSetupTest::instrumentSwitchedOffAndOnIsReadAgain()
{
    // Switched off while connected: the link stops claiming a connection (the gate closes) and
    // sets up again quietly; switched on with its output turned on at the front panel, the
    // program reads that state instead of showing the old one.
    QFETCH(SimFault, fault);
    LinkRig rig;
    QVERIFY(rig.start());
    SetupEvents events(rig);
    rig.setup.schedule(100);
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), 1, 3000);
    QCOMPARE(events.states, qMakePair(quint8(0), quint8(0)));
    QSignalSpy lost(&rig.engine, &LinkEngine::contactLost);
    QElapsedTimer t;
    t.start();
    rig.sim.setFault(fault, true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.engine.connectionState(), ConnectionState::Identifying, 6000);
    QVERIFY2(t.elapsed() >= LinkEngine::ContactLostAfter, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(lost.count(), 1);
    QVERIFY(!rig.engine.commandGateOpen());
    QTest::qWait(1500);
    QCOMPARE(events.count("openFailed"), 0);

    rig.sim.withInstrument([](SimInstrument& i) { i.handleLine("OUTP 1"); });
    rig.sim.setFault(fault, false);
    QTRY_COMPARE_WITH_TIMEOUT(events.count("setupCompleted"), 2, 6000);
    QCOMPARE(rig.engine.connectionState(), ConnectionState::Connected);
    QCOMPARE(events.states, qMakePair(quint8(1), quint8(0)));
    QCOMPARE(events.count("openFailed"), 0);
}

QTEST_GUILESS_MAIN(LinkSetupTest)
#include "link_setup_test.moc"
