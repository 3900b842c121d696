/*
 * Checks the simulator's operator console: runSimCommand parses one text command against a
 * PtySimulator, returns whether it was accepted and writes a message. The table-driven test
 * applies each command to a simulator that was never started and, where a row gives a query, asks
 * the instrument directly through handleLine to see the effect. The second test starts a real
 * terminal and drives fault switching, hang-up and restart through the console.
 */
#include "PtySimulator.h"
#include "SimConsole.h"

#include <QTest>

using namespace vd;

class TestSimConsole : public QObject
{
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void hangUpAndRestart();
};

void TestSimConsole::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("query");  // asked afterwards ("" = none)
    // Compared with handleLine's whole return, line feed included, since the instrument is asked
    // without a port.
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("fault on") << "fault garbage on" << true << QByteArray() << QByteArray();
    QTest::newRow("unknown fault") << "fault sparks on" << false << QByteArray() << QByteArray();
    QTest::newRow("fault without state") << "fault split" << false << QByteArray() << QByteArray();
    QTest::newRow("delay") << "delay 250" << true << QByteArray() << QByteArray();
    QTest::newRow("delay not a number") << "delay soon" << false << QByteArray() << QByteArray();
    // With the 4 V set point and 3 A limit from the setup, 2 ohms draws 4 / 2 = 2 A, below the
    // limit, so the reading is 2.0000.
    QTest::newRow("load") << "load 2" << true << QByteArray("MEAS:CURR?") << QByteArray("2.0000\n");
    QTest::newRow("dvm") << "dvm 3.3" << true << QByteArray("MEAS:DVM?") << QByteArray("3.3000\n");
    QTest::newRow("area reply") << "area 3" << true << QByteArray("LIST:AREA?") << QByteArray("3\n");
    QTest::newRow("identification") << "idn XYZ,K3521,1,V1" << true << QByteArray("*IDN?")
                                    << QByteArray("XYZ,K3521,1,V1\n");
    QTest::newRow("number form") << "number-form unit" << true << QByteArray("VOLT?") << QByteArray("4.0000V\n");
    // A refused form leaves the plain number, so the reply stays 4.0000.
    QTest::newRow("unknown number form") << "number-form roman" << false << QByteArray("VOLT?")
                                         << QByteArray("4.0000\n");
    // With no repartition time, the new partition is already reported by the query later in the
    // same line.
    QTest::newRow("repartition at once") << "repartition 0" << true << QByteArray("LIST:AREA 2;:LIST:AREA?")
                                         << QByteArray("2\n");
    QTest::newRow("negative repartition") << "repartition -5" << false << QByteArray() << QByteArray();
    QTest::newRow("baud") << "baud 19200" << true << QByteArray() << QByteArray();
    QTest::newRow("baud not a rate") << "baud 0" << false << QByteArray() << QByteArray();
    QTest::newRow("parity") << "parity odd" << true << QByteArray() << QByteArray();
    QTest::newRow("unknown parity") << "parity mark" << false << QByteArray() << QByteArray();
    QTest::newRow("paced") << "paced on" << true << QByteArray() << QByteArray();
    QTest::newRow("paced without state") << "paced" << false << QByteArray() << QByteArray();
    QTest::newRow("garbage digit") << "garbage digit" << true << QByteArray() << QByteArray();
    QTest::newRow("unknown garbage") << "garbage loud" << false << QByteArray() << QByteArray();
    QTest::newRow("unknown command") << "frobnicate 1" << false << QByteArray() << QByteArray();
    // Blank input is refused, yet it still gets a message, as every row does.
    QTest::newRow("empty") << "   " << false << QByteArray() << QByteArray();
}

void TestSimConsole::commands()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, query);
    // Never started: commands and queries act on the simulator's state and instrument without a
    // terminal.
    PtySimulator sim;
    // Noise off keeps measured values exact, so MEAS replies can be compared as text.
    sim.instrument().setNoiseEnabled(false);
    // Set point 4 V, limit 3 A, output on: the base that every query row reads from.
    sim.instrument().handleLine("VOLT 4;CURR 3;:OUTP 1");
    QString message;
    // QTEST compares with the row's "accepted" column; the message must be non-empty for accepted
    // and refused commands alike.
    QTEST(runSimCommand(sim, command, &message), "accepted");
    QVERIFY(!message.isEmpty());
    if (command.startsWith(QLatin1String("fault garbage")))
        QVERIFY(sim.faultOn(SimFault::Garbage));
    if (command == QLatin1String("delay 250"))
        QCOMPARE(sim.replyDelayMs(), 250);
    // Only an accepted command changes anything.
    QCOMPARE(sim.lineSettings().baud, command == QLatin1String("baud 19200") ? 19200 : 9600);
    QCOMPARE(sim.lineSettings().parity, command == QLatin1String("parity odd") ? SimParity::Odd : SimParity::None);
    QCOMPARE(sim.paced(), command == QLatin1String("paced on"));
    // Bytes is the mode that remains when no garbage command has been accepted.
    QCOMPARE(sim.garbageMode(), command == QLatin1String("garbage digit") ? SimGarbageMode::Digit : SimGarbageMode::Bytes);
    if (!query.isEmpty())
        QTEST(sim.instrument().handleLine(query), "reply");
}

void TestSimConsole::hangUpAndRestart()
{
    PtySimulator sim;
    QVERIFY(sim.start());
    const QString first = sim.devicePath();
    // "all" switches every fault; two of them are sampled here, and one more after "all off".
    QVERIFY(runSimCommand(sim, QStringLiteral("fault all on"), nullptr));
    QVERIFY(sim.faultOn(SimFault::Silent) && sim.faultOn(SimFault::OverlongLines));
    QVERIFY(runSimCommand(sim, QStringLiteral("fault all off"), nullptr));
    QVERIFY(!sim.faultOn(SimFault::CrLf));
    QVERIFY(runSimCommand(sim, QStringLiteral("hangup"), nullptr));
    QVERIFY(!sim.isRunning());
    QString message;
    // After a restart the console's message is the new device path.
    QVERIFY(runSimCommand(sim, QStringLiteral("restart"), &message));
    QVERIFY(sim.isRunning());
    QCOMPARE(message, sim.devicePath());
    QVERIFY(!first.isEmpty());
}

QTEST_GUILESS_MAIN(TestSimConsole)
#include "tst_simconsole.moc"
