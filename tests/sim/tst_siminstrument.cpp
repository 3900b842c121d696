#include "SimInstrument.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace vd;

namespace {

// What the program's decoder demands of a measurement: five number characters first.
bool looksLikeMeasurement(const QByteArray& reply)
{
    if (reply.size() < 5 || !reply.endsWith('\n'))
        return false;
    for (int i = 0; i < 5; ++i) {
        if (!QByteArray(" +-.0123456789Ee").contains(reply.at(i)))
            return false;
    }
    return true;
}

// The program's conversion: the number characters in front, as one number.
double leadingNumber(const QByteArray& reply)
{
    int n = 0;
    while (n < reply.size() && QByteArray(" +-.0123456789Ee").contains(reply.at(n)))
        ++n;
    return reply.left(n).toDouble();
}

void runLines(SimInstrument& sim, const QByteArray& lines)
{
    for (const QByteArray& line : lines.split('|')) {
        if (!line.isEmpty())
            sim.handleLine(line);
    }
}

} // namespace

class TestSimInstrument : public QObject
{
    Q_OBJECT

private slots:
    void identification_data();
    void identification();
    void identificationOverride();
    void ratingsWithinModelLimits_data();
    void ratingsWithinModelLimits();
    void replyForms_data();
    void replyForms();
    void setEffects_data();
    void setEffects();
    void regulation_data();
    void regulation();
    void measurementsCarryBoundedNoise();
    void dvmFollowsItsInput();
    void listMemory_data();
    void listMemory();
    void listPartitionErasesFiles();
    void listAreaReplyOverride();
    void repartitionTakesTime();
    void numberForms_data();
    void numberForms();
    void readingsStayValidInEveryForm_data();
    void readingsStayValidInEveryForm();
    void errorQueueOrderAndOverflow();
    void hostileBytesNeverBreakIt();
};

void TestSimInstrument::identification_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QByteArray>("expected");
    for (const QString& model : SimInstrument::knownModels()) {
        const QByteArray m = model.toLatin1();
        QTest::addRow("%s fast", m.constData()) << model << false << QByteArray("KORVEL," + m + ",000001,V1.20\n");
        QTest::addRow("%s standard", m.constData())
            << model << true << QByteArray("KORVEL ELECTRONIC," + m + ",000001,V6.00\n");
    }
    QTest::newRow("model outside the table") << QStringLiteral("X1") << false << QByteArray("KORVEL,X1,000001,V1.20\n");
}

void TestSimInstrument::identification()
{
    QFETCH(QString, model);
    QFETCH(bool, standard);
    QFETCH(QByteArray, expected);
    SimInstrument sim(model, standard);
    QCOMPARE(sim.handleLine("*IDN?"), expected);
    QCOMPARE(sim.handleLine("*idn?"), expected);
    QCOMPARE(SimInstrument::knownModels().size(), 11);
}

void TestSimInstrument::identificationOverride()
{
    SimInstrument sim;
    sim.setIdentificationOverride("XYZ,K3521,1,V1");
    QCOMPARE(sim.handleLine("*IDN?"), QByteArray("XYZ,K3521,1,V1\n"));
    sim.setIdentificationOverride(QByteArray());
    QCOMPARE(sim.handleLine("*IDN?"), QByteArray("KORVEL,K3562,000001,V1.20\n"));
}

void TestSimInstrument::ratingsWithinModelLimits_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<double>("voltageLimit");
    QTest::addColumn<double>("currentLimit");
    const struct { const char* model; double v; double i; } limits[] = {
        {"K3521", 31.0, 5.1},  {"K3522", 76.0, 2.1},  {"K3523", 151.0, 1.1}, {"K3541", 7.0, 60.1},
        {"K3542", 31.0, 20.1}, {"K3543", 76.0, 8.1},  {"K3561", 16.0, 60.1}, {"K3562", 31.0, 35.1},
        {"K3563", 76.0, 15.1}, {"K3564", 100.0, 12.6}, {"K3509", 33.1, 3.1},
    };
    for (const auto& l : limits)
        QTest::newRow(l.model) << QString::fromLatin1(l.model) << l.v << l.i;
}

void TestSimInstrument::ratingsWithinModelLimits()
{
    QFETCH(QString, model);
    QFETCH(double, voltageLimit);
    QFETCH(double, currentLimit);
    SimInstrument sim(model);
    const double cvMax = sim.handleLine("VOLT:PROT?").toDouble();
    const double ccMax = sim.handleLine("CURR? MAX").toDouble();
    QCOMPARE(cvMax, sim.ratedVoltage());
    QCOMPARE(ccMax, sim.ratedCurrent());
    QVERIFY(cvMax > 0.8 * voltageLimit && cvMax <= voltageLimit);
    QVERIFY(ccMax > 0.8 * currentLimit && ccMax <= currentLimit);
}

void TestSimInstrument::replyForms_data()
{
    QTest::addColumn<QByteArray>("setup"); // lines separated by "|"
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("output off at power-up") << QByteArray() << QByteArray("OUTP?") << QByteArray("0\n");
    QTest::newRow("output on") << QByteArray("OUTP 1") << QByteArray("OUTP?") << QByteArray("1\n");
    QTest::newRow("output off again") << QByteArray("OUTP 1|OUTP 0") << QByteArray("OUTP?") << QByteArray("0\n");
    QTest::newRow("sense off") << QByteArray() << QByteArray("SYST:SENS?") << QByteArray("0\n");
    QTest::newRow("sense on") << QByteArray("SYST:SENS 1") << QByteArray("SYST:SENS?") << QByteArray("1\n");
    QTest::newRow("maximum voltage") << QByteArray() << QByteArray("VOLT:PROT?") << QByteArray("30.0000\n");
    QTest::newRow("maximum voltage after change") << QByteArray("VOLT:PROT 20.5000") << QByteArray("VOLT:PROT?")
                                                  << QByteArray("20.5000\n");
    QTest::newRow("maximum current with space before MAX") << QByteArray() << QByteArray("CURR? MAX")
                                                           << QByteArray("35.0000\n");
    QTest::newRow("maximum current after change") << QByteArray("CURR:PROT 12.0000") << QByteArray("CURR? MAX")
                                                  << QByteArray("12.0000\n");
    QTest::newRow("voltage set-point") << QByteArray("VOLT 12.0000") << QByteArray("VOLT?") << QByteArray("12.0000\n");
    QTest::newRow("current set-point") << QByteArray("CURR 1.5000") << QByteArray("CURR?") << QByteArray("1.5000\n");
    QTest::newRow("pair in one line") << QByteArray("VOLT 12.0000;CURR 1.5000") << QByteArray("VOLT?;CURR?")
                                      << QByteArray("12.0000;1.5000\n");
    QTest::newRow("exponent notation accepted") << QByteArray("VOLT 1.2345E+01") << QByteArray("VOLT?")
                                                << QByteArray("12.3450\n");
    QTest::newRow("long forms any case") << QByteArray("voltage 3.3") << QByteArray("Voltage?")
                                         << QByteArray("3.3000\n");
    QTest::newRow("carriage return tolerated") << QByteArray("VOLT 2\r") << QByteArray("VOLT?\r")
                                               << QByteArray("2.0000\n");
    QTest::newRow("measured voltage, output off") << QByteArray("VOLT 12") << QByteArray("MEAS:VOLT?")
                                                  << QByteArray("0.0000\n");
    QTest::newRow("measured current, output off") << QByteArray("VOLT 12") << QByteArray("MEAS:CURR?")
                                                  << QByteArray("0.0000\n");
    QTest::newRow("list area unpartitioned") << QByteArray() << QByteArray("LIST:AREA?") << QByteArray("0\n");
    QTest::newRow("list area 8") << QByteArray("LIST:AREA 8") << QByteArray("LIST:AREA?") << QByteArray("8\n");
    QTest::newRow("set command answers nothing") << QByteArray() << QByteArray("VOLT 12.0000") << QByteArray();
    QTest::newRow("list step answers nothing") << QByteArray("LIST:AREA 4")
                                               << QByteArray("LIST:VOLT 3,5.0000;CURR 3,0.2000;WIDT 3,1000")
                                               << QByteArray();
    QTest::newRow("error suffix, no error") << QByteArray() << QByteArray("VOLT 12.0000;:SYST:ERR?")
                                            << QByteArray("0,\"No error\"\n");
    QTest::newRow("error suffix on output") << QByteArray() << QByteArray("OUTP 1;:SYST:ERR?")
                                            << QByteArray("0,\"No error\"\n");
    QTest::newRow("error suffix after unknown command") << QByteArray("FROB 1")
                                                        << QByteArray("VOLT 1.0000;:SYST:ERR?")
                                                        << QByteArray("-113,\"Undefined header\"\n");
    QTest::newRow("error suffix, value out of range") << QByteArray() << QByteArray("VOLT 99.0000;:SYST:ERR?")
                                                      << QByteArray("-222,\"Data out of range\"\n");
    QTest::newRow("error suffix, list without partition") << QByteArray() << QByteArray("LIST:RCL 1;:SYST:ERR?")
                                                          << QByteArray("-221,\"Settings conflict\"\n");
    QTest::newRow("unknown query answers nothing") << QByteArray() << QByteArray("FROB?") << QByteArray();
    QTest::newRow("unknown query leaves an error") << QByteArray("FROB?") << QByteArray("SYST:ERR?")
                                                   << QByteArray("-113,\"Undefined header\"\n");
    QTest::newRow("known query after unknown one") << QByteArray() << QByteArray("FROB?;:OUTP?") << QByteArray("0\n");
    QTest::newRow("empty line") << QByteArray() << QByteArray("") << QByteArray();
}

void TestSimInstrument::replyForms()
{
    QFETCH(QByteArray, setup);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    SimInstrument sim;
    sim.setRepartitionMs(0); // answers, not timing
    runLines(sim, setup);
    QCOMPARE(sim.handleLine(line), expected);
}

void TestSimInstrument::setEffects_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("cvMax");
    QTest::addColumn<double>("ccMax");
    QTest::addColumn<bool>("output");
    QTest::addColumn<bool>("sense");

    QTest::newRow("power-up") << QByteArray() << 0.0 << 0.0 << 30.0 << 35.0 << false << false;
    QTest::newRow("voltage and current") << QByteArray("VOLT 12.0000|CURR 1.5000") << 12.0 << 1.5 << 30.0 << 35.0
                                         << false << false;
    QTest::newRow("pair line") << QByteArray("VOLT 5.0000;CURR 0.2500") << 5.0 << 0.25 << 30.0 << 35.0 << false
                               << false;
    QTest::newRow("switches") << QByteArray("OUTP 1|SYST:SENS 1") << 0.0 << 0.0 << 30.0 << 35.0 << true << true;
    QTest::newRow("switches by name") << QByteArray("OUTP ON|SYST:SENS ON|OUTP OFF") << 0.0 << 0.0 << 30.0 << 35.0
                                      << false << true;
    QTest::newRow("voltage above maximum is clamped") << QByteArray("VOLT 50") << 30.0 << 0.0 << 30.0 << 35.0
                                                      << false << false;
    QTest::newRow("negative voltage is clamped to 0") << QByteArray("VOLT 5|VOLT -1.0000") << 0.0 << 0.0 << 30.0
                                                      << 35.0 << false << false;
    QTest::newRow("set-point bounded by protection") << QByteArray("VOLT:PROT 20.0000|VOLT 25.0000") << 20.0 << 0.0
                                                     << 20.0 << 35.0 << false << false;
    QTest::newRow("lower protection pulls the set-point down") << QByteArray("VOLT 25|VOLT:PROT 20") << 20.0 << 0.0
                                                               << 20.0 << 35.0 << false << false;
    QTest::newRow("protection bounded by rating") << QByteArray("VOLT:PROT 40") << 0.0 << 0.0 << 30.0 << 35.0
                                                  << false << false;
    QTest::newRow("current protection") << QByteArray("CURR:PROT 10|CURR 20") << 0.0 << 10.0 << 30.0 << 10.0
                                        << false << false;
    QTest::newRow("VOLT then PROT in one branch") << QByteArray("VOLT:PROT 25;VOLT 26") << 25.0 << 0.0 << 25.0
                                                  << 35.0 << false << false;
    QTest::newRow("unparsable value ignored") << QByteArray("VOLT 3|VOLT abc|CURR nan") << 3.0 << 0.0 << 30.0
                                              << 35.0 << false << false;
    QTest::newRow("unknown set command ignored") << QByteArray("VOLT 3|VOLT:SLEW 9|OUTP 7") << 3.0 << 0.0 << 30.0
                                                 << 35.0 << false << false;
    QTest::newRow("reset") << QByteArray("VOLT 3|OUTP 1|VOLT:PROT 10|*RST") << 0.0 << 0.0 << 30.0 << 35.0
                           << false << false;
}

void TestSimInstrument::setEffects()
{
    QFETCH(QByteArray, lines);
    SimInstrument sim;
    runLines(sim, lines);
    QTEST(sim.voltageSet(), "voltage");
    QTEST(sim.currentSet(), "current");
    QTEST(sim.cvMax(), "cvMax");
    QTEST(sim.ccMax(), "ccMax");
    QTEST(sim.outputOn(), "output");
    QTEST(sim.senseOn(), "sense");
}

void TestSimInstrument::regulation_data()
{
    QTest::addColumn<double>("voltage");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("ohms");
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("measuredVoltage");
    QTest::addColumn<double>("measuredCurrent");

    const int off = int(SimInstrument::Regulation::Off);
    const int cv = int(SimInstrument::Regulation::ConstantVoltage);
    const int cc = int(SimInstrument::Regulation::ConstantCurrent);
    QTest::newRow("output off reads zero") << 12.0 << 1.5 << 10.0 << false << off << 0.0 << 0.0;
    QTest::newRow("CV below the current limit") << 12.0 << 1.5 << 10.0 << true << cv << 12.0 << 1.2;
    QTest::newRow("CC when the load wants more") << 12.0 << 1.0 << 10.0 << true << cc << 10.0 << 1.0;
    QTest::newRow("exactly at the limit stays CV") << 10.0 << 1.0 << 10.0 << true << cv << 10.0 << 1.0;
    QTest::newRow("short circuit") << 12.0 << 2.0 << 0.0 << true << cc << 0.0 << 2.0;
    QTest::newRow("open output") << 12.0 << 2.0 << qInf() << true << cv << 12.0 << 0.0;
}

void TestSimInstrument::regulation()
{
    QFETCH(double, voltage);
    QFETCH(double, current);
    QFETCH(double, ohms);
    QFETCH(bool, output);
    SimInstrument sim;
    sim.setNoiseEnabled(false);
    sim.setLoadOhms(ohms);
    sim.handleLine("VOLT " + QByteArray::number(voltage, 'f', 4) + ";CURR " + QByteArray::number(current, 'f', 4));
    sim.handleLine(output ? "OUTP 1" : "OUTP 0");
    QTEST(int(sim.regulation()), "mode");
    QTEST(sim.handleLine("MEAS:VOLT?").toDouble(), "measuredVoltage");
    QTEST(sim.handleLine("MEAS:CURR?").toDouble(), "measuredCurrent");
}

void TestSimInstrument::measurementsCarryBoundedNoise()
{
    SimInstrument a;
    SimInstrument b;
    a.setNoiseSeed(42);
    b.setNoiseSeed(42);
    a.setDvmInput(5.0, 0.0);
    b.setDvmInput(5.0, 0.0);
    for (SimInstrument* sim : {&a, &b})
        sim->handleLine("VOLT 12.0000;CURR 2.0000;:OUTP 1");
    QSet<QByteArray> distinct;
    for (int i = 0; i < 200; ++i) {
        const QByteArray v = a.handleLine("MEAS:VOLT?");
        const QByteArray c = a.handleLine("MEAS:CURR?");
        const QByteArray d = a.handleLine("MEAS:DVM?");
        QCOMPARE(b.handleLine("MEAS:VOLT?"), v); // same seed, same readings
        QCOMPARE(b.handleLine("MEAS:CURR?"), c);
        QCOMPARE(b.handleLine("MEAS:DVM?"), d);
        QVERIFY2(looksLikeMeasurement(v) && looksLikeMeasurement(c) && looksLikeMeasurement(d), v + c + d);
        QVERIFY(std::abs(v.toDouble() - 12.0) <= 0.00051);
        QVERIFY(std::abs(c.toDouble() - 1.2) <= 0.00011);
        QVERIFY(std::abs(d.toDouble() - 5.0) <= 0.00051);
        distinct.insert(v);
    }
    QVERIFY2(distinct.size() > 3, "readings do not vary");
}

void TestSimInstrument::dvmFollowsItsInput()
{
    SimInstrument sim;
    sim.setNoiseEnabled(false);
    QVERIFY(std::abs(sim.handleLine("MEAS:DVM?").toDouble() - 5.0) <= 0.06); // default: about 5 V
    sim.setDvmInput(-3.25, 0.0);
    QCOMPARE(sim.handleLine("MEAS:DVM?"), QByteArray("-3.2500\n"));
    QVERIFY(looksLikeMeasurement(sim.handleLine("MEAS:DVM?")));
    sim.setDvmInput(0.0, 0.0);
    QCOMPARE(sim.handleLine("MEAS:DVM?"), QByteArray("0.0000\n"));
}

void TestSimInstrument::listMemory_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("step");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<double>("current");
    QTest::addColumn<int>("widthMs");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("count");

    QTest::newRow("download of file 3 in four files")
        << QByteArray("LIST:AREA 4|LIST:RCL 3|LIST:MODE LOOP|LIST:COUN 50|"
                      "LIST:VOLT 3,5.0000;CURR 3,0.2000;WIDT 3,1000")
        << 3 << 3 << 5.0 << 0.2 << 1000 << QByteArray("LOOP") << 50;
    QTest::newRow("separate step commands")
        << QByteArray("LIST:AREA 2|LIST:RCL 2|LIST:MODE CONT|LIST:COUN 2|LIST:VOLT 100,7.5|LIST:CURR 100,1.25|"
                      "LIST:WIDT 100,1")
        << 2 << 100 << 7.5 << 1.25 << 1 << QByteArray("CONT") << 2;
    QTest::newRow("one file of 200 steps")
        << QByteArray("LIST:AREA 1|LIST:RCL 1|LIST:COUN 200|LIST:VOLT 200,30.0000;CURR 200,35.0000;WIDT 200,0")
        << 1 << 200 << 30.0 << 35.0 << 0 << QByteArray("STEP") << 200;
    QTest::newRow("other files untouched")
        << QByteArray("LIST:AREA 8|LIST:RCL 8|LIST:VOLT 1,9.0000;CURR 1,1.0000;WIDT 1,500")
        << 7 << 1 << 0.0 << 0.0 << 0 << QByteArray("STEP") << 0;
    QTest::newRow("step beyond the file refused")
        << QByteArray("LIST:AREA 8|LIST:RCL 1|LIST:VOLT 26,9.0000;CURR 26,1.0000|LIST:VOLT 25,2;CURR 25,1")
        << 1 << 25 << 2.0 << 1.0 << 0 << QByteArray("STEP") << 0;
    QTest::newRow("file beyond the partition refused")
        << QByteArray("LIST:AREA 2|LIST:RCL 3|LIST:VOLT 1,4.0000") << 1 << 1 << 4.0 << 0.0 << 0
        << QByteArray("STEP") << 0;
    QTest::newRow("values above the rating refused")
        << QByteArray("LIST:AREA 1|LIST:VOLT 1,31.0000;CURR 1,36.0000;WIDT 1,-5") << 1 << 1 << 0.0 << 0.0 << 0
        << QByteArray("STEP") << 0;
    QTest::newRow("unknown mode and count refused")
        << QByteArray("LIST:AREA 4|LIST:MODE FAST|LIST:COUN 51|LIST:COUN 0") << 1 << 1 << 0.0 << 0.0 << 0
        << QByteArray("STEP") << 0;
}

void TestSimInstrument::listMemory()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, file);
    QFETCH(int, step);
    SimInstrument sim;
    sim.setRepartitionMs(0); // storage, not timing
    runLines(sim, lines);
    const SimListMemory::File f = sim.listMemory().file(file);
    QVERIFY(step >= 1 && step <= f.steps.size());
    const SimListMemory::Step s = f.steps.at(step - 1);
    QTEST(s.voltage, "voltage");
    QTEST(s.current, "current");
    QTEST(s.widthMs, "widthMs");
    QTEST(f.mode, "mode");
    QTEST(f.count, "count");
}

void TestSimInstrument::listPartitionErasesFiles()
{
    SimInstrument sim;
    sim.setRepartitionMs(0);
    QCOMPARE(sim.handleLine("LIST:VOLT 1,1.0000;:SYST:ERR?"), QByteArray("-221,\"Settings conflict\"\n"));
    sim.handleLine("LIST:AREA 4");
    QCOMPARE(sim.listMemory().stepsPerFile(), 50);
    sim.handleLine("LIST:RCL 2;COUN 10;VOLT 1,3.0000");
    QCOMPARE(sim.handleLine("LIST:RCL?;COUN?;VOLT? 1"), QByteArray("2;10;3.0000\n"));
    sim.handleLine("LIST:AREA 3"); // not a partition: refused, memory kept
    QCOMPARE(sim.handleLine("SYST:ERR?"), QByteArray("-224,\"Illegal parameter value\"\n"));
    QCOMPARE(sim.listArea(), 4);
    QCOMPARE(sim.listMemory().file(2).count, 10);
    sim.handleLine("LIST:AREA 2");
    QCOMPARE(sim.handleLine("LIST:AREA?"), QByteArray("2\n"));
    QCOMPARE(sim.listMemory().stepsPerFile(), 100);
    QCOMPARE(sim.listMemory().file(2).count, 0);
    QCOMPARE(sim.listMemory().file(2).steps.at(0).voltage, 0.0);
}

void TestSimInstrument::listAreaReplyOverride()
{
    SimInstrument sim;
    sim.setRepartitionMs(0);
    sim.setListAreaReply(3);
    QCOMPARE(sim.handleLine("LIST:AREA?"), QByteArray("3\n"));
    sim.handleLine("LIST:AREA 4"); // a real partition ends the odd answer
    QCOMPARE(sim.handleLine("LIST:AREA?"), QByteArray("4\n"));
}

void TestSimInstrument::repartitionTakesTime()
{
    SimInstrument sim;
    QCOMPARE(sim.repartitionMs(), SimInstrument::DefaultRepartitionMs);
    sim.setRepartitionMs(150);
    sim.handleLine("LIST:AREA 4");
    QVERIFY(sim.repartitioning());
    // Busy: the old (absent) partition is reported and list commands are refused.
    QCOMPARE(sim.handleLine("LIST:AREA?"), QByteArray("0\n"));
    QCOMPARE(sim.handleLine("LIST:RCL 2;:SYST:ERR?"), QByteArray("-221,\"Settings conflict\"\n"));
    QTest::qWait(170);
    QCOMPARE(sim.handleLine("LIST:AREA?"), QByteArray("4\n"));
    sim.handleLine("LIST:RCL 2;COUN 10;VOLT 1,3.0000");
    QCOMPARE(sim.listMemory().file(2).count, 10);

    // A repartition under way is replaced by a newer one; the old files live until it ends.
    sim.setRepartitionMs(300);
    QElapsedTimer clock;
    clock.start();
    sim.handleLine("LIST:AREA 2");
    QTest::qWait(100);
    const qint64 second = clock.elapsed();
    sim.handleLine("LIST:AREA 8");
    QCOMPARE(sim.handleLine("LIST:AREA?"), QByteArray("4\n"));
    QCOMPARE(sim.listMemory().file(2).count, 10);
    QTest::qWait(int(qMax<qint64>(0, 320 - clock.elapsed())));
    if (clock.elapsed() - second < 280)
        QCOMPARE(sim.listArea(), 4); // the first command's time is over, but it was replaced
    while (sim.listArea() != 8 && clock.elapsed() < 2000)
        QTest::qWait(5);
    QCOMPARE(sim.listArea(), 8);
    QVERIFY2(clock.elapsed() - second >= 295, "repartition finished early");
    QVERIFY(!sim.repartitioning());
    QCOMPARE(sim.listMemory().file(2).count, 0);
    QCOMPARE(sim.listMemory().stepsPerFile(), 25);
}

void TestSimInstrument::numberForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("expected");

    // Set-up for every row: 12.3456 V / 5 A into 10 ohms (CV, 1.23456 A), DVM at -1.5 V.
    QTest::newRow("plain voltage") << "plain" << QByteArray("MEAS:VOLT?") << QByteArray("12.3456\n");
    QTest::newRow("plain current") << "plain" << QByteArray("MEAS:CURR?") << QByteArray("1.2346\n");
    QTest::newRow("sign voltage") << "sign" << QByteArray("MEAS:VOLT?") << QByteArray("+12.3456\n");
    QTest::newRow("sign negative DVM") << "sign" << QByteArray("MEAS:DVM?") << QByteArray("-1.5000\n");
    QTest::newRow("sign set-point pair") << "sign" << QByteArray("VOLT?;CURR?") << QByteArray("+12.3456;+5.0000\n");
    QTest::newRow("exponent voltage") << "exponent" << QByteArray("MEAS:VOLT?") << QByteArray("1.23456E+01\n");
    QTest::newRow("exponent maximum") << "exponent" << QByteArray("VOLT:PROT?") << QByteArray("3.00000E+01\n");
    QTest::newRow("unit voltage") << "unit" << QByteArray("MEAS:VOLT?") << QByteArray("12.3456V\n");
    QTest::newRow("unit current maximum") << "unit" << QByteArray("CURR? MAX") << QByteArray("35.0000A\n");
    QTest::newRow("five decimals current") << "current5" << QByteArray("MEAS:CURR?") << QByteArray("1.23456\n");
    QTest::newRow("five decimals leave voltage") << "current5" << QByteArray("MEAS:VOLT?") << QByteArray("12.3456\n");
    QTest::newRow("integers keep their form") << "exponent" << QByteArray("OUTP?;LIST:AREA?") << QByteArray("1;0\n");
}

void TestSimInstrument::numberForms()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, query);
    SimNumberForm f;
    QVERIFY(simNumberFormFromName(form, &f));
    QCOMPARE(simNumberFormName(f), form);
    SimInstrument sim;
    sim.setNoiseEnabled(false);
    sim.setDvmInput(-1.5, 0.0);
    sim.handleLine("VOLT 12.3456;CURR 5;:OUTP 1");
    sim.setNumberForm(f);
    QTEST(sim.handleLine(query), "expected");
}

void TestSimInstrument::readingsStayValidInEveryForm_data()
{
    QTest::addColumn<int>("form");
    for (SimNumberForm f : {SimNumberForm::Plain, SimNumberForm::Sign, SimNumberForm::Exponent, SimNumberForm::Unit,
                            SimNumberForm::Current5})
        QTest::newRow(qPrintable(simNumberFormName(f))) << int(f);
}

void TestSimInstrument::readingsStayValidInEveryForm()
{
    QFETCH(int, form);
    SimInstrument sim;
    sim.setNoiseEnabled(false);
    sim.setNumberForm(SimNumberForm(form));
    // From an idle output (zeros) to full scale, and a small DVM value.
    for (const QByteArray& setup : {QByteArray("OUTP 0"), QByteArray("VOLT 0.001;CURR 1;:OUTP 1"),
                                    QByteArray("VOLT 30;CURR 35;:OUTP 1")}) {
        sim.setDvmInput(0.0123, 0.0);
        sim.handleLine(setup);
        const struct { QByteArray query; double value; } readings[] = {
            {"MEAS:VOLT?", sim.outputVoltage()}, {"MEAS:CURR?", sim.outputCurrent()}, {"MEAS:DVM?", 0.0123}};
        for (const auto& r : readings) {
            const QByteArray reply = sim.handleLine(r.query);
            QVERIFY2(looksLikeMeasurement(reply), reply.constData());
            QVERIFY2(qAbs(leadingNumber(reply) - r.value) < 1e-4, reply.constData());
        }
    }
}

void TestSimInstrument::errorQueueOrderAndOverflow()
{
    SimInstrument sim;
    sim.handleLine("FROB 1");
    sim.handleLine("VOLT 99");
    QCOMPARE(sim.handleLine("SYST:ERR?"), QByteArray("-113,\"Undefined header\"\n"));
    QCOMPARE(sim.handleLine("SYST:ERR?"), QByteArray("-222,\"Data out of range\"\n"));
    QCOMPARE(sim.handleLine("SYST:ERR?"), QByteArray("0,\"No error\"\n"));
    for (int i = 0; i < 40; ++i)
        sim.handleLine("FROB?");
    QCOMPARE(sim.pendingErrors().size(), 16);
    QCOMPARE(sim.pendingErrors().last(), QStringLiteral("-350,\"Queue overflow\""));
    sim.handleLine("*CLS");
    QCOMPARE(sim.handleLine("SYST:ERR?"), QByteArray("0,\"No error\"\n"));
}

void TestSimInstrument::hostileBytesNeverBreakIt()
{
    SimInstrument sim;
    SimRandom random(7);
    for (int i = 0; i < 2000; ++i) {
        QByteArray line(random.boundedInt(0, 60), '\0');
        for (char& c : line)
            c = char(random.boundedInt(0, 255));
        const QByteArray reply = sim.handleLine(line);
        QVERIFY(reply.isEmpty() || reply.endsWith('\n'));
    }
    const QByteArray odd[] = {";;;", ":", "::VOLT 1", "VOLT?? 1", "LIST:VOLT ,", "LIST:WIDT 1,1e300",
                              "VOLT 1e400", "CURR? MAX,MIN,", QByteArray(70000, 'V')};
    for (const QByteArray& line : odd)
        sim.handleLine(line);
    QCOMPARE(sim.handleLine("*IDN?"), QByteArray("KORVEL,K3562,000001,V1.20\n"));
}

QTEST_APPLESS_MAIN(TestSimInstrument)
#include "tst_siminstrument.moc"
