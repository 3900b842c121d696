#include "PtySimulator.h"
#include "SimInstrument.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSerialPort>
#include <QTest>
#include <QTimer>

using namespace vd;

namespace {

const QByteArray kKorad = "korad-ka3000";

// Lines separated by '|', each handed over as one received line; the last reply.
QByteArray run(SimInstrument& sim, const QByteArray& lines)
{
    QByteArray reply;
    for (const QByteArray& line : lines.split('|')) {
        if (!line.isEmpty())
            reply = sim.handleLine(line);
    }
    return reply;
}

// The reply as the make ends it: SCPI makes with a line feed, Korad with nothing.
QByteArray ended(const QByteArray& family, const QByteArray& text)
{
    return family == kKorad ? text : text + '\n';
}

double leadingNumber(const QByteArray& reply)
{
    int n = 0;
    while (n < reply.size() && QByteArray("+-.0123456789Ee").contains(reply.at(n)))
        ++n;
    return reply.left(n).toDouble();
}

// Every family's row with one dialect's own spelling of the same actions: channel 1 set to
// 5 V / 1 A; the last programmable channel to 3 V / 1 A (0.3 A into the 10 ohm load) and
// switched on and off.
struct Row {
    const char* family;
    const char* model;
    const char* idn;
    int lastChannel;
    const char* setFirst;
    const char* setLast;
    const char* voltageQuery; // of the last channel: answers 3 V
    const char* voltageReply;
    const char* outputPrep;   // leaves every channel off, the all-outputs switch ready
    const char* outputOn;     // the last channel on
    const char* outputOff;
    const char* outputQuery;
    const char* outputOnReply;
    const char* measureVoltage;
    const char* voltageReading;
    const char* measureCurrent;
    const char* currentReading;
    const char* allPrep;      // every channel switch on, all-outputs off ("" when the make has none)
    const char* allOn;
    const char* tooHigh;      // sets channel 1 beyond its range
};

const Row kRows[] = {
    {"keysight-e36100", "E36103B", "Keysight Technologies,E36103B,MY61001983,1.0.2-1.02", 1,
     "VOLT 5|CURR 1", "volt:lev 3;:SOURce:CURRent 1", "VOLT?", "+3.00000000E+00",
     "", "OUTP:STAT ON", "OUTP:STAT OFF", "OUTP:STAT?", "1",
     "MEAS:VOLT?", "+3.00000000E+00", "MEASure:CURRent?", "+3.00000000E-01", "", "", "VOLT 25"},
    {"keysight-e36300", "E36312A", "Keysight Technologies,E36312A,MY59002391,2.1.0-1.0.4-1.12", 3,
     ":INST:NSEL 1|:SOUR:VOLT 5|:SOUR:CURR 1", "VOLT 3,(@3);CURR 1, (@3)", "VOLT? (@3)", "+3.00000000E+00",
     "", "OUTP ON,(@3)", "OUTP OFF,(@3)", "OUTP? (@3)", "1",
     "MEAS:VOLT? (@3)", "+3.00000000E+00", "MEAS:CURR? (@3)", "+3.00000000E-01", "", "OUTP ON,(@1:3)",
     "VOLT 7,(@1)"},
    {"rigol-dp700", "DP711", "RIGOL TECHNOLOGIES,DP711,DP7A182100123,00.01.05", 1,
     ":SOUR:VOLT 5|:SOUR:CURR 1", ":APPL 3,1", ":SOUR:VOLT?", "3.000",
     "", ":OUTP ON", ":OUTP OFF", ":OUTP?", "ON",
     ":MEAS:VOLT?", "3.000", ":MEAS:CURR?", "0.3000", "", "", ":SOUR:VOLT 31"},
    {"rigol-dp800", "DP832", "RIGOL TECHNOLOGIES,DP832,DP8B224001812,00.01.16", 3,
     ":SOUR1:VOLT 5|:SOUR1:CURR 1", ":APPL CH3,3,1", ":SOUR3:VOLT?", "3.000",
     "", ":OUTP CH3,ON", ":OUTP CH3,OFF", ":OUTP? CH3", "ON",
     ":MEAS:VOLT? CH3", "3.000", ":MEAS:CURR? CH3", "0.3000", "", "", ":APPL CH1,33,1"},
    {"siglent-spd1000x", "SPD1305X", "Siglent Technologies,SPD1305X,SPD1XEAX4R0095,2.1.1.9R1,V1.0", 1,
     "CH1:VOLT 5|CH1:CURR 1", "INST CH1|VOLTage 3|current 1", "CH1:VOLT?", "3.000",
     "", "OUTP CH1,ON", "OUTP CH1,OFF", "SYST:STAT?", "0x0010",
     "MEAS:VOLT? CH1", "3.000", "MEAS:CURR? CH1", "0.300", "", "", "CH1:VOLT 31"},
    {"siglent-spd3303", "SPD3303X", "Siglent Technologies,SPD3303X,SPD3XIDX5R3677,1.01.01.02.07R2,V3.0", 2,
     "CH1:VOLT 5|CH1:CURR 1", "CH2:VOLT 3|CH2:CURR 1", "CH2:VOLT?", "3.000",
     "", "OUTP CH2,ON", "OUTP CH2,OFF", "SYST:STAT?", "0x0024",
     "MEAS:VOLT? CH2", "3.000", "MEAS:CURR? CH2", "0.300", "", "", "CH1:VOLT 33"},
    {"rs-hmc804x", "HMC8043", "Rohde&Schwarz,HMC8043,034889436,HW42000000,SW01.400", 3,
     "INST:NSEL 1|VOLT 5|CURR 1", "INST OUT3|VOLT 3|CURR 1", "INST:NSEL 3;VOLT?", "3.000",
     "", "INST:NSEL 3|OUTP:CHAN ON|OUTP:MAST ON", "INST:NSEL 3|OUTP:CHAN OFF", "INST:NSEL 3;:OUTP:CHAN?", "1",
     "INST:NSEL 3;:MEAS:VOLT?", "3.000", "INST:NSEL 3;:MEAS:CURR?", "0.3000",
     "INST:NSEL 1|OUTP:CHAN ON|INST:NSEL 2|OUTP:CHAN ON|INST:NSEL 3|OUTP:CHAN ON", "OUTP:MAST ON",
     "INST:NSEL 1|VOLT 33"},
    {"rs-hmp", "HMP4040", "ROHDE&SCHWARZ,HMP4040,103839,HW50020003/SW2.51", 4,
     "INST OUT1|VOLT 5|CURR 1", "INST:NSEL 4|APPL 3,1", "INST:NSEL 4;VOLT?", "3.000",
     "", "INST:NSEL 4|OUTP:SEL ON|OUTP:GEN ON", "INST:NSEL 4|OUTP:SEL OFF", "INST:NSEL 4;:OUTP:SEL?", "1",
     "INST:NSEL 4;:MEAS:VOLT?", "3.000", "INST:NSEL 4;:MEAS:CURR?", "0.3000",
     "INST:NSEL 1|OUTP:SEL ON|INST:NSEL 2|OUTP:SEL ON|INST:NSEL 3|OUTP:SEL ON|INST:NSEL 4|OUTP:SEL ON",
     "OUTP:GEN ON", "INST:NSEL 1|VOLT 33"},
    {"rs-nge100", "NGE103B", "Rohde&Schwarz,NGE103B,5601.3800k03/101863,1.54", 3,
     "INST:NSEL 1|VOLT 5|CURR 1", "INST OUTP3|SOURce:VOLTage:LEVel:IMMediate:AMPLitude 3|CURR 1",
     "INST:NSEL 3;VOLT?", "3.000",
     "", "INST:NSEL 3|OUTP:STAT 1", "INST:NSEL 3|OUTP 0", "INST:NSEL 3;:OUTP?", "1",
     "INST:NSEL 3;:MEASure:SCALar:VOLTage:DC?", "3.000", "INST:NSEL 3;:MEAS:CURR?", "0.3000",
     "INST:NSEL 1|OUTP 1|INST:NSEL 2|OUTP 1|INST:NSEL 3|OUTP 1|OUTP:GEN 0", "OUTP:GEN 1", "INST:NSEL 1|VOLT 33"},
    {"bk-9130", "9130B", "B&K PRECISION,9130B,602189010717510012,1.53-1.48", 3,
     "SYST:REM|INST:NSEL 1|VOLT 5|CURR 1", "INST CH3|VOLT 3|CURR 1", "INST:SEL CH3;:VOLT?", "3.000",
     "APP:OUT 0,0,0|OUTP 1", "INST:NSEL 3|CHAN:OUTP 1", "INST:NSEL 3|CHAN:OUTP 0", "INST:NSEL 3;:CHAN:OUTP?", "1",
     "INST:NSEL 3;:MEAS:VOLT?", "3.000", "INST:NSEL 3;:MEAS:CURR?", "0.300", "OUTP 0", "OUTP 1",
     "INST:NSEL 1|VOLT 31"},
    {"gw-psw", "PSW30-36", "GW-INSTEK,PSW30-36,GEW161978,02.53.20220419", 1,
     "VOLT 5|CURR 1", "APPL 3,1", "VOLT?", "3.000",
     "", "OUTP ON", "OUTP OFF", "OUTP?", "1",
     "MEAS:VOLT?", "3.000", "MEAS:CURR?", "0.300", "", "", "VOLT 31"},
    {"korad-ka3000", "KA3005P", "KORAD KA3005P V5.8 SN:12345678", 1,
     "VSET1:05.00|ISET1:1.000", "VSET1:03.00ISET1:1.000", "VSET1?", "03.00",
     "", "OUT1", "OUT0", "STATUS?", "\x51",
     "VOUT1?", "03.00", "IOUT1?", "0.300", "", "", ""},
};

void addRows(bool (*keep)(const Row&) = nullptr)
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        if (!keep || keep(kRows[i]))
            QTest::newRow(kRows[i].family) << i;
    }
}

void startAs(SimInstrument& sim, const Row& row)
{
    QVERIFY(sim.setFamily(QLatin1String(row.family), QLatin1String(row.model)));
}

} // namespace

class TestSimFamilies : public QObject
{
    Q_OBJECT

private slots:
    void registry();
    void identification_data() { addRows(); }
    void identification();
    void setPointsReachOnlyTheirChannel_data() { addRows(); }
    void setPointsReachOnlyTheirChannel();
    void outputsAndReadingsPerChannel_data() { addRows(); }
    void outputsAndReadingsPerChannel();
    void allOutputsSwitch_data()
    {
        addRows([](const Row& r) { return *r.allOn != '\0'; });
    }
    void allOutputsSwitch();
    void errorQueue_data()
    {
        addRows([](const Row& r) { return QByteArray(r.family) != kKorad; });
    }
    void errorQueue();
    void koradIgnoresWhatItDoesNotKnow();
    void koradOverAPtyWithoutTerminators();
    void faultsApplyToEveryFamily_data() { addRows(); }
    void faultsApplyToEveryFamily();
};

void TestSimFamilies::registry()
{
    const QStringList expected{"korvel", "keysight-e36100", "keysight-e36300", "rigol-dp700", "rigol-dp800",
                               "siglent-spd1000x", "siglent-spd3303", "rs-hmc804x", "rs-hmp", "rs-nge100",
                               "bk-9130", "gw-psw", "korad-ka3000"};
    QCOMPARE(SimInstrument::families(), expected);
    for (const QString& family : expected)
        QVERIFY2(!SimInstrument::familyModels(family).isEmpty(), qPrintable(family));
    QVERIFY(SimInstrument::familyModels(QStringLiteral("nobody")).isEmpty());

    SimInstrument sim;
    QCOMPARE(sim.family(), QStringLiteral("korvel"));
    QCOMPARE(sim.channelCount(), 1);
    QVERIFY(!sim.setFamily(QStringLiteral("nobody"), QString()));
    QVERIFY(!sim.setFamily(QStringLiteral("rigol-dp800"), QStringLiteral("DP1116")));
    QCOMPARE(sim.family(), QStringLiteral("korvel")); // a refused choice changes nothing
    QVERIFY(sim.setFamily(QStringLiteral("rs-hmp"), QStringLiteral("hmp2030")));
    QCOMPARE(sim.model(), QStringLiteral("HMP2030"));
    QCOMPARE(sim.channelCount(), 3);

    // Back to korvel: the program's own instrument, its single channel the one it always had.
    QVERIFY(sim.setFamily(QStringLiteral("korvel"), QString()));
    sim.handleLine("VOLT 12.5");
    sim.handleLine("OUTP 1");
    QCOMPARE(sim.channelVoltageSet(1), 12.5);
    QCOMPARE(sim.channelVoltageSet(1), sim.voltageSet());
    QCOMPARE(sim.channelOutputOn(1), true);

    PtySimulator pty;
    QVERIFY(pty.setFamily(QStringLiteral("korad-ka3000"), QStringLiteral("KA3005P")));
    QCOMPARE(pty.family(), QStringLiteral("korad-ka3000"));
    QVERIFY(!pty.setFamily(QStringLiteral("korad-ka3000"), QStringLiteral("E36312A")));
}

void TestSimFamilies::identification()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    SimInstrument sim;
    startAs(sim, r);
    QCOMPARE(sim.handleLine("*IDN?"), ended(r.family, r.idn));
}

void TestSimFamilies::setPointsReachOnlyTheirChannel()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    SimInstrument sim;
    startAs(sim, r);
    const int last = r.lastChannel;
    const auto voltages = [&sim] {
        QList<double> v;
        for (int ch = 1; ch <= sim.channelCount(); ++ch)
            v.append(sim.channelVoltageSet(ch));
        return v;
    };
    QList<double> expected = voltages();

    run(sim, r.setFirst);
    expected[0] = 5.0;
    QCOMPARE(voltages(), expected);
    QCOMPARE(sim.channelCurrentSet(1), 1.0);

    run(sim, r.setLast);
    expected[last - 1] = 3.0;
    QCOMPARE(voltages(), expected);
    QCOMPARE(sim.channelCurrentSet(last), 1.0);
    QCOMPARE(run(sim, r.voltageQuery), ended(r.family, r.voltageReply));
    QVERIFY(sim.pendingErrors().isEmpty());
}

void TestSimFamilies::outputsAndReadingsPerChannel()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    SimInstrument sim;
    startAs(sim, r);
    run(sim, r.setFirst);
    run(sim, r.setLast);
    run(sim, r.outputPrep);
    const int last = r.lastChannel;

    // Off: nothing at the terminals.
    QCOMPARE(sim.channelOutputOn(last), false);
    QCOMPARE(leadingNumber(run(sim, r.measureVoltage)), 0.0);

    run(sim, r.outputOn);
    for (int ch = 1; ch <= sim.channelCount(); ++ch)
        QCOMPARE(sim.channelOutputOn(ch), ch == last);
    QCOMPARE(run(sim, r.outputQuery), ended(r.family, r.outputOnReply));
    QCOMPARE(run(sim, r.measureVoltage), ended(r.family, r.voltageReading));
    QCOMPARE(run(sim, r.measureCurrent), ended(r.family, r.currentReading));

    run(sim, r.outputOff);
    QCOMPARE(sim.channelOutputOn(last), false);
    QCOMPARE(leadingNumber(run(sim, r.measureVoltage)), 0.0);
    QVERIFY(sim.pendingErrors().isEmpty());
}

void TestSimFamilies::allOutputsSwitch()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    SimInstrument sim;
    startAs(sim, r);
    run(sim, r.allPrep);
    for (int ch = 1; ch <= sim.channelCount(); ++ch)
        QCOMPARE(sim.channelOutputOn(ch), false);
    run(sim, r.allOn);
    for (int ch = 1; ch <= sim.channelCount(); ++ch)
        QCOMPARE(sim.channelOutputOn(ch), true);
    QVERIFY(sim.pendingErrors().isEmpty());
}

void TestSimFamilies::errorQueue()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    SimInstrument sim;
    startAs(sim, r);
    const bool keysight = QByteArray(r.family).startsWith("keysight");
    const bool siglent = QByteArray(r.family).startsWith("siglent");
    const auto entry = [&](int code, const char* text) {
        if (siglent)
            return QByteArray::number(code) + ' ' + text + '\n';
        return (keysight && code == 0 ? "+" : "") + QByteArray::number(code) + ",\"" + text + "\"\n";
    };
    const QByteArray none = siglent ? QByteArray("0 No Error\n") : entry(0, "No error");

    QCOMPARE(sim.handleLine("SYST:ERR?"), none);
    QCOMPARE(sim.handleLine("BOGUS:HEADER 1"), QByteArray());
    QCOMPARE(sim.handleLine(":SYSTem:ERRor?"), entry(-113, "Undefined header"));
    QCOMPARE(sim.handleLine("syst:err?"), none);

    run(sim, r.setFirst);
    run(sim, r.tooHigh);
    QCOMPARE(sim.channelVoltageSet(1), 5.0); // refused, not clamped
    QCOMPARE(sim.handleLine("SYST:ERR?"), entry(-222, "Data out of range"));
    QCOMPARE(sim.handleLine("SYST:ERR?"), none);
}

void TestSimFamilies::koradIgnoresWhatItDoesNotKnow()
{
    SimInstrument sim;
    QVERIFY(sim.setFamily(QString::fromLatin1(kKorad), QStringLiteral("KA3005P")));
    QCOMPARE(sim.handleLine("SYST:ERR?"), QByteArray());
    // Unknown bytes are skipped; the known commands around them still count.
    QCOMPARE(sim.handleLine("xxVSET1:12.34zzVSET1?"), QByteArray("12.34"));
    QCOMPARE(sim.handleLine("ISET1:2.5ISET1?VSET1?"), QByteArray("2.50012.34"));
    QVERIFY(sim.pendingErrors().isEmpty());
}

void TestSimFamilies::koradOverAPtyWithoutTerminators()
{
    PtySimulator sim;
    QVERIFY(sim.setFamily(QString::fromLatin1(kKorad), QStringLiteral("KA3005P")));
    QVERIFY(sim.start());
    QSerialPort port;
    port.setPortName(sim.devicePath());
    port.setBaudRate(9600);
    QVERIFY(port.open(QIODevice::ReadWrite));

    const auto quiet = [](int ms) { QTest::qWait(ms); };
    port.write("VSET1:05.00");
    quiet(100);
    port.write("ISET1:1.000");
    quiet(100);
    port.write("OUT1");
    quiet(100);
    port.write("VOUT1?");
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (reply.size() < 5 && clock.elapsed() < 2000) {
        QTest::qWait(10);
        reply += port.readAll();
    }
    QCOMPARE(reply, QByteArray("05.00"));
    quiet(150);
    QCOMPARE(port.readAll(), QByteArray()); // no terminator follows
    QCOMPARE(sim.receivedLineTexts(), (QList<QByteArray>{"VSET1:05.00", "ISET1:1.000", "OUT1", "VOUT1?"}));
    QCOMPARE(sim.instrument().channelVoltageSet(1), 5.0);
}

// The faults live at the line: a reply delay and a silent instrument act on any dialect.
void TestSimFamilies::faultsApplyToEveryFamily()
{
    QFETCH(int, row);
    const Row& r = kRows[row];
    PtySimulator sim;
    QVERIFY(sim.setFamily(QLatin1String(r.family), QLatin1String(r.model)));
    QVERIFY(sim.start());
    QSerialPort port;
    port.setPortName(sim.devicePath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    const QByteArray terminator = QByteArray(r.family) == kKorad ? QByteArray() : QByteArray("\n");
    const QByteArray expected = ended(r.family, r.idn);

    const auto ask = [&](int waitMs) {
        port.write("*IDN?" + terminator);
        QByteArray reply;
        QElapsedTimer clock;
        clock.start();
        while (reply.size() < expected.size() && clock.elapsed() < waitMs) {
            QTest::qWait(10);
            reply += port.readAll();
        }
        return qMakePair(reply, clock.elapsed());
    };
    sim.setReplyDelayMs(200);
    const auto delayed = ask(2000);
    QCOMPARE(delayed.first, expected);
    QVERIFY2(delayed.second >= 180, qPrintable(QString::number(delayed.second)));

    sim.setReplyDelayMs(0);
    sim.setFault(SimFault::Silent, true);
    QCOMPARE(ask(400).first, QByteArray());
    sim.setFault(SimFault::Silent, false);
    QTest::qWait(50);
    QCOMPARE(ask(2000).first, expected);
}

QTEST_GUILESS_MAIN(TestSimFamilies)
#include "tst_simfamilies.moc"
