#include "DecimalSeparators.h"
#include "LinkRig.h"

#include <QLocale>
#include <QTest>
#include <functional>

using namespace vd;

using Command = std::function<void(PowerCommands&)>;
Q_DECLARE_METATYPE(Command)

class LinkCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void commandLines_data();
    void commandLines();
    void commaLocaleStillWritesPoint_data();
    void commaLocaleStillWritesPoint();
    void listModeNames();

private:
    void checkSent(const QByteArray& line);
    std::unique_ptr<LinkRig> m_rig;
};

void LinkCommandsTest::initTestCase()
{
    m_rig = std::make_unique<LinkRig>();
    QVERIFY(m_rig->start());
    QVERIFY(m_rig->open());
}

void LinkCommandsTest::cleanupTestCase()
{
    m_rig.reset();
    DecimalSeparators::setSystem(QStringLiteral("."));
    QLocale::setDefault(QLocale::c());
}

void LinkCommandsTest::init()
{
    QVERIFY(m_rig->waitIdle());
    QTest::qWait(20);
    m_rig->sim.clearLog();
}

void LinkCommandsTest::checkSent(const QByteArray& line)
{
    QVERIFY(m_rig->waitForLines(1));
    QCOMPARE(m_rig->lines(), QList<QByteArray>{line});
    QVERIFY(!line.contains('\r'));
}

void LinkCommandsTest::commandLines_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");  // pending right after the call; 0 = no reply expected

    auto row = [](const char* name, Command c, const char* line, int kind) {
        QTest::newRow(name) << c << QByteArray(line) << kind;
    };
    row("identification", [](PowerCommands& p) { p.SendPowerReadProductInfomation(0); }, "*IDN?", 1);
    row("output state", [](PowerCommands& p) { p.SendPowerReadOutputState(0); }, "OUTP?", 3);
    row("sense state", [](PowerCommands& p) { p.SendPowerReadSenseState(0); }, "SYST:SENS?", 4);
    row("voltage maximum", [](PowerCommands& p) { p.SendPowerReadCVMAX(0); }, "VOLT:PROT?", 6);
    row("current maximum keeps its blank", [](PowerCommands& p) { p.SendPowerReadCCMAX(0); }, "CURR? MAX", 7);
    row("preset voltage", [](PowerCommands& p) { p.SendPowerReadPreSetVoltage(0); }, "VOLT?", 8);
    row("preset current", [](PowerCommands& p) { p.SendPowerReadPreSetCurrent(0); }, "CURR?", 9);
    row("measured voltage", [](PowerCommands& p) { p.SendPowerReadMeasVoltage(0); }, "MEAS:VOLT?", 10);
    row("measured current", [](PowerCommands& p) { p.SendPowerReadMeasCurrent(0); }, "MEAS:CURR?", 11);
    row("DVM", [](PowerCommands& p) { p.SendPowerReadMeasDVM(0); }, "MEAS:DVM?", 12);
    row("list area", [](PowerCommands& p) { p.SendPowerReadListArea(0); }, "LIST:AREA?", 13);

    row("output on", [](PowerCommands& p) { p.SendPowerSetOutputState(true); }, "OUTP 1", 0);
    row("output off", [](PowerCommands& p) { p.SendPowerSetOutputState(false); }, "OUTP 0", 0);
    row("sense on", [](PowerCommands& p) { p.SendPowerSetSenseState(true); }, "SYST:SENS 1", 0);
    row("sense off", [](PowerCommands& p) { p.SendPowerSetSenseState(false); }, "SYST:SENS 0", 0);
    row("voltage knob 30 V", [](PowerCommands& p) { p.SendPowerSetVoltage(30.0); }, "VOLT 30.0000", 0);
    row("half a volt", [](PowerCommands& p) { p.SendPowerSetVoltage(0.5); }, "VOLT 0.5000", 0);
    row("rounded to four decimals", [](PowerCommands& p) { p.SendPowerSetVoltage(1.23456); }, "VOLT 1.2346", 0);
    row("negative real", [](PowerCommands& p) { p.SendPowerSetCurrent(-0.25); }, "CURR -0.2500", 0);
    row("voltage maximum set", [](PowerCommands& p) { p.SendPowerSetCVMAX(31); }, "VOLT:PROT 31.0000", 0);
    row("current maximum set", [](PowerCommands& p) { p.SendPowerSetCCMAX(5.1); }, "CURR:PROT 5.1000", 0);
    row("voltage and current", [](PowerCommands& p) { p.SendPowerSetVoltageCurrent(12, 1.5); },
        "VOLT 12.0000;CURR 1.5000", 0);
    row("list area 4", [](PowerCommands& p) { p.SendPowerSetListArea(4); }, "LIST:AREA 4", 0);
    row("list recall", [](PowerCommands& p) { p.SendPowerSetListRCL(2); }, "LIST:RCL 2", 0);
    row("list mode", [](PowerCommands& p) { p.SendPowerSetListMode(PowerCommands::ListModeName(2)); },
        "LIST:MODE LOOP", 0);
    row("list step count", [](PowerCommands& p) { p.SendPowerSetListStepCount(25); }, "LIST:COUN 25", 0);
    row("list step voltage", [](PowerCommands& p) { p.SendPowerSetListVoltage(3, 5); }, "LIST:VOLT 3,5.0000", 0);
    row("list step current", [](PowerCommands& p) { p.SendPowerSetListCurrent(3, 0.2); }, "LIST:CURR 3,0.2000", 0);
    row("list step width", [](PowerCommands& p) { p.SendPowerSetListWidth(3, 1000); }, "LIST:WIDT 3,1000", 0);
    row("list step, all values",
        [](PowerCommands& p) { p.SendPowerSetListVoltageCurrentWidth(3, 1000, 5, 0.2); },
        "LIST:VOLT 3,5.0000;CURR 3,0.2000;WIDT 3,1000", 0);
    row("negative integer", [](PowerCommands& p) { p.SendPowerSetListRCL(-1); }, "LIST:RCL -1", 0);

    row("output with error query", [](PowerCommands& p) { p.SendPowerSetOutputState(true, true); },
        "OUTP 1;:SYST:ERR?", 50);
    row("sense with error query", [](PowerCommands& p) { p.SendPowerSetSenseState(false, true); },
        "SYST:SENS 0;:SYST:ERR?", 51);
    row("voltage maximum with error query", [](PowerCommands& p) { p.SendPowerSetCVMAX(30, true); },
        "VOLT:PROT 30.0000;:SYST:ERR?", 53);
    row("current maximum with error query", [](PowerCommands& p) { p.SendPowerSetCCMAX(5, true); },
        "CURR:PROT 5.0000;:SYST:ERR?", 54);
    row("voltage with error query", [](PowerCommands& p) { p.SendPowerSetVoltage(1, true); },
        "VOLT 1.0000;:SYST:ERR?", 55);
    row("current with error query", [](PowerCommands& p) { p.SendPowerSetCurrent(1, true); },
        "CURR 1.0000;:SYST:ERR?", 56);
    row("pair with error query", [](PowerCommands& p) { p.SendPowerSetVoltageCurrent(1, 2, true); },
        "VOLT 1.0000;CURR 2.0000;:SYST:ERR?", 57);
    row("list area with error query", [](PowerCommands& p) { p.SendPowerSetListArea(8, true); },
        "LIST:AREA 8;:SYST:ERR?", 80);
    row("list recall with error query", [](PowerCommands& p) { p.SendPowerSetListRCL(1, true); },
        "LIST:RCL 1;:SYST:ERR?", 81);
    row("list mode with error query", [](PowerCommands& p) { p.SendPowerSetListMode(QStringLiteral("STEP"), true); },
        "LIST:MODE STEP;:SYST:ERR?", 82);
    row("list count with error query", [](PowerCommands& p) { p.SendPowerSetListStepCount(5, true); },
        "LIST:COUN 5;:SYST:ERR?", 83);
    row("list voltage with error query", [](PowerCommands& p) { p.SendPowerSetListVoltage(1, 2, true); },
        "LIST:VOLT 1,2.0000;:SYST:ERR?", 84);
    row("list current with error query", [](PowerCommands& p) { p.SendPowerSetListCurrent(1, 2, true); },
        "LIST:CURR 1,2.0000;:SYST:ERR?", 85);
    row("list width with error query", [](PowerCommands& p) { p.SendPowerSetListWidth(1, 50, true); },
        "LIST:WIDT 1,50;:SYST:ERR?", 86);
    row("list step with error query",
        [](PowerCommands& p) { p.SendPowerSetListVoltageCurrentWidth(1, 50, 2, 3, true); },
        "LIST:VOLT 1,2.0000;CURR 1,3.0000;WIDT 1,50;:SYST:ERR?", 87);
}

void LinkCommandsTest::commandLines()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    command(m_rig->commands);
    QCOMPARE(int(m_rig->engine.PendingReplyKind()), kind);
    checkSent(line);
}

void LinkCommandsTest::commaLocaleStillWritesPoint_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("voltage") << Command([](PowerCommands& p) { p.SendPowerSetVoltage(2.5); })
                             << QByteArray("VOLT 2.5000");
    QTest::newRow("voltage knob 30 V") << Command([](PowerCommands& p) { p.SendPowerSetVoltage(30.0); })
                                       << QByteArray("VOLT 30.0000");
    QTest::newRow("changed maximum") << Command([](PowerCommands& p) { p.SendPowerSetCVMAX(20.25); })
                                     << QByteArray("VOLT:PROT 20.2500");
    QTest::newRow("thousands") << Command([](PowerCommands& p) { p.SendPowerSetVoltageCurrent(1234.5, 0.75); })
                               << QByteArray("VOLT 1234.5000;CURR 0.7500");
    QTest::newRow("list step") << Command([](PowerCommands& p) { p.SendPowerSetListVoltageCurrentWidth(12, 500, 1.5, 2.25); })
                               << QByteArray("LIST:VOLT 12,1.5000;CURR 12,2.2500;WIDT 12,500");
}

void LinkCommandsTest::commaLocaleStillWritesPoint()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, line);
    DecimalSeparators::setSystem(QStringLiteral(","));
    QLocale::setDefault(QLocale(QLocale::German));
    command(m_rig->commands);
    DecimalSeparators::setSystem(QStringLiteral("."));
    QLocale::setDefault(QLocale::c());
    checkSent(line);
}

void LinkCommandsTest::listModeNames()
{
    QCOMPARE(PowerCommands::ListModeName(0), QStringLiteral("STEP"));
    QCOMPARE(PowerCommands::ListModeName(1), QStringLiteral("CONT"));
    QCOMPARE(PowerCommands::ListModeName(2), QStringLiteral("LOOP"));
    QCOMPARE(PowerCommands::ListModeName(3), QString());
}

QTEST_GUILESS_MAIN(LinkCommandsTest)
#include "link_commands_test.moc"
