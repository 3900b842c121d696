// The table of instrument families: which row an identification picks, what a setting fixes,
// and that the program's own family still spells every line as it always has.
#include "InstrumentFamily.h"

#include <QTest>

using namespace vd;

Q_DECLARE_METATYPE(vd::FamilyCommand)

class LinkFamiliesTest : public QObject
{
    Q_OBJECT

private slots:
    void identificationPicksTheFamily_data()
    {
        QTest::addColumn<QString>("identification");
        QTest::addColumn<QString>("family");
        QTest::newRow("own, fast") << QStringLiteral("KORVEL,K3562,A1,V1.00") << QStringLiteral("korvel");
        QTest::newRow("own, standard") << QStringLiteral("KORVEL ELECTRONIC,K3521,A1,V6.00") << QStringLiteral("korvel");
        QTest::newRow("unknown make") << QStringLiteral("ACME,PS-1,1,1") << QStringLiteral("korvel");
        QTest::newRow("line noise") << QStringLiteral("5.0012") << QStringLiteral("korvel");
        QTest::newRow("E36103B") << QStringLiteral("Keysight Technologies,E36103B,MY61001983,1.0.2-1.02")
                                 << QStringLiteral("keysight-e36100");
        QTest::newRow("E36312A") << QStringLiteral("Keysight Technologies,E36312A,MY59002391,2.1.0-1.0.4-1.12")
                                 << QStringLiteral("keysight-e36300");
        QTest::newRow("older E3631A is not an E36300") << QStringLiteral("Agilent Technologies,E3631A,0,1.2-5.0-1.0")
                                                       << QStringLiteral("korvel");
        QTest::newRow("DP711") << QStringLiteral("RIGOL TECHNOLOGIES,DP711,DP7A1234,00.01.05") << QStringLiteral("rigol-dp700");
        QTest::newRow("DP832A") << QStringLiteral("RIGOL TECHNOLOGIES,DP832A,DP8B224001812,00.01.16")
                                << QStringLiteral("rigol-dp800");
        QTest::newRow("SPD1305X") << QStringLiteral("Siglent Technologies,SPD1305X,SPD13DCQ7R0719,1.0.1.16R4")
                                  << QStringLiteral("siglent-spd1000x");
        QTest::newRow("SPD3303X-E") << QStringLiteral("Siglent Technologies,SPD3303X-E,SPD3XIDX5R3677,1.01.01.02.07R2,V3.0")
                                    << QStringLiteral("siglent-spd3303");
        QTest::newRow("HMC8043") << QStringLiteral("Rohde&Schwarz,HMC8043,034889436,HW42000000,SW01.400")
                                 << QStringLiteral("rs-hmc804x");
        QTest::newRow("HMP4040 as HAMEG") << QStringLiteral("HAMEG,HMP4040,012345,HW50020001/SW2.41") << QStringLiteral("rs-hmp");
        QTest::newRow("NGE103B") << QStringLiteral("Rohde&Schwarz,NGE103B,5601.3800k03/101863,1.54") << QStringLiteral("rs-nge100");
        QTest::newRow("9130B") << QStringLiteral("B&K PRECISION,9130B,802200012,1.10-1.06") << QStringLiteral("bk-9130");
        QTest::newRow("PSW") << QStringLiteral("GW-INSTEK,PSW-3036,TW123456,01.00.20110101") << QStringLiteral("gw-psw");
        QTest::newRow("KA3005P") << QStringLiteral("KORAD KA3005P V5.8 SN:12345678") << QStringLiteral("korad-ka3000");
    }

    void identificationPicksTheFamily()
    {
        QFETCH(QString, identification);
        QFETCH(QString, family);
        QCOMPARE(QString::fromLatin1(InstrumentFamilies::forIdentification(identification).id), family);
        QCOMPARE(QString::fromLatin1(InstrumentFamilies::choose(QStringLiteral("auto"), identification).id), family);
    }

    void aFixedFamilyOverridesTheIdentification_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("family");
        QTest::newRow("fixed") << QStringLiteral("rigol-dp800") << QStringLiteral("rigol-dp800");
        QTest::newRow("fixed, other case") << QStringLiteral("GW-PSW") << QStringLiteral("gw-psw");
        QTest::newRow("automatic") << QStringLiteral("auto") << QStringLiteral("keysight-e36300");
        // A file written by a later program, naming a family this one does not know.
        QTest::newRow("unknown id") << QStringLiteral("acme-9000") << QStringLiteral("keysight-e36300");
        QTest::newRow("empty") << QString() << QStringLiteral("keysight-e36300");
    }

    void aFixedFamilyOverridesTheIdentification()
    {
        QFETCH(QString, setting);
        QFETCH(QString, family);
        const QString identification = QStringLiteral("Keysight Technologies,E36312A,MY1,1");
        QCOMPARE(QString::fromLatin1(InstrumentFamilies::choose(setting, identification).id), family);
    }

    void theOwnFamilySpellsEveryLineAsBefore_data()
    {
        QTest::addColumn<FamilyCommand>("command");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("value2");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("line");
        using C = FamilyCommand;
        QTest::newRow("output?") << C::ReadOutput << 0.0 << 0.0 << false << QStringLiteral("OUTP?");
        QTest::newRow("sense?") << C::ReadSense << 0.0 << 0.0 << false << QStringLiteral("SYST:SENS?");
        QTest::newRow("cv max?") << C::ReadVoltageMax << 0.0 << 0.0 << false << QStringLiteral("VOLT:PROT?");
        QTest::newRow("cc max?") << C::ReadCurrentMax << 0.0 << 0.0 << false << QStringLiteral("CURR? MAX");
        QTest::newRow("volt?") << C::ReadVoltageSet << 0.0 << 0.0 << false << QStringLiteral("VOLT?");
        QTest::newRow("curr?") << C::ReadCurrentSet << 0.0 << 0.0 << false << QStringLiteral("CURR?");
        QTest::newRow("meas volt") << C::MeasureVoltage << 0.0 << 0.0 << false << QStringLiteral("MEAS:VOLT?");
        QTest::newRow("meas curr") << C::MeasureCurrent << 0.0 << 0.0 << false << QStringLiteral("MEAS:CURR?");
        QTest::newRow("meas dvm") << C::MeasureDvm << 0.0 << 0.0 << false << QStringLiteral("MEAS:DVM?");
        QTest::newRow("output on") << C::SetOutput << 0.0 << 0.0 << true << QStringLiteral("OUTP 1");
        QTest::newRow("output off") << C::SetOutput << 0.0 << 0.0 << false << QStringLiteral("OUTP 0");
        QTest::newRow("sense on") << C::SetSense << 0.0 << 0.0 << true << QStringLiteral("SYST:SENS 1");
        QTest::newRow("cv max") << C::SetVoltageMax << 31.0 << 0.0 << false << QStringLiteral("VOLT:PROT 31.0000");
        QTest::newRow("cc max") << C::SetCurrentMax << 5.1 << 0.0 << false << QStringLiteral("CURR:PROT 5.1000");
        QTest::newRow("volt") << C::SetVoltage << 12.34567 << 0.0 << false << QStringLiteral("VOLT 12.3457");
        QTest::newRow("curr") << C::SetCurrent << 0.5 << 0.0 << false << QStringLiteral("CURR 0.5000");
        QTest::newRow("volt and curr") << C::SetVoltageCurrent << 5.0 << 1.25 << false
                                       << QStringLiteral("VOLT 5.0000;CURR 1.2500");
        QTest::newRow("error?") << C::ReadError << 0.0 << 0.0 << false << QStringLiteral("SYST:ERR?");
        QTest::newRow("no channel selection") << C::SelectChannel << 0.0 << 0.0 << false << QString();
    }

    void theOwnFamilySpellsEveryLineAsBefore()
    {
        QFETCH(FamilyCommand, command);
        QFETCH(double, value);
        QFETCH(double, value2);
        QFETCH(bool, on);
        QFETCH(QString, line);
        const InstrumentFamily& own = InstrumentFamilies::original();
        QCOMPARE(QString::fromLatin1(own.id), QStringLiteral("korvel"));
        QCOMPARE(own.line(command, 1, value, value2, on), line);
    }

    void templatesTakeChannelsWordsAndTheirOwnDecimals()
    {
        const InstrumentFamily* rigol = InstrumentFamilies::byId(QStringLiteral("rigol-dp800"));
        QVERIFY(rigol);
        QCOMPARE(rigol->line(FamilyCommand::SetVoltage, 2, 5.0), QStringLiteral(":SOUR2:VOLT 5.000"));
        QCOMPARE(rigol->line(FamilyCommand::SetOutput, 3, 0, 0, true), QStringLiteral(":OUTP CH3,ON"));
        QCOMPARE(rigol->line(FamilyCommand::SetVoltageCurrent, 1, 1.5, 0.25), QStringLiteral(":APPL CH1,1.500,0.250"));
        QVERIFY(!rigol->has(FamilyCommand::MeasureDvm));
        QCOMPARE(rigol->line(FamilyCommand::MeasureDvm, 1), QString());

        const InstrumentFamily* korad = InstrumentFamilies::byId(QStringLiteral("korad-ka3000"));
        QVERIFY(korad);
        QCOMPARE(korad->line(FamilyCommand::SetVoltage, 1, 5.0), QStringLiteral("VSET1:05.00"));
        QCOMPARE(korad->line(FamilyCommand::SetCurrent, 1, 1.5), QStringLiteral("ISET1:1.500"));
        QCOMPARE(korad->line(FamilyCommand::SetOutput, 1, 0, 0, true), QStringLiteral("OUT1"));
        QCOMPARE(korad->line(FamilyCommand::SetOutput, 1, 0, 0, false), QStringLiteral("OUT0"));
        QCOMPARE(QByteArray(korad->terminator), QByteArray());

        const InstrumentFamily* keysight = InstrumentFamilies::byId(QStringLiteral("keysight-e36100"));
        QVERIFY(keysight);
        QCOMPARE(keysight->line(FamilyCommand::SetSense, 1, 0, 0, true), QStringLiteral("VOLT:SENS EXT"));
        QCOMPARE(keysight->line(FamilyCommand::SetSense, 1, 0, 0, false), QStringLiteral("VOLT:SENS INT"));
    }

    void everyRowIsWhole()
    {
        // Ids are unique and lower case (they are kept in files); every row reads and sets
        // the basics, knows its maxima one way or the other, and names a channel count.
        QStringList ids;
        for (int i = 0; i < InstrumentFamilies::count(); ++i) {
            const InstrumentFamily& f = InstrumentFamilies::at(i);
            const QString id = QString::fromLatin1(f.id);
            QVERIFY2(!ids.contains(id), qPrintable(id));
            QCOMPARE(id, id.toLower());
            ids.append(id);
            for (FamilyCommand c : {FamilyCommand::MeasureVoltage, FamilyCommand::MeasureCurrent, FamilyCommand::SetVoltage,
                                    FamilyCommand::SetCurrent, FamilyCommand::SetOutput, FamilyCommand::ReadVoltageSet})
                QVERIFY2(f.has(c), qPrintable(id));
            QVERIFY2(f.maximaByQuery ? f.has(FamilyCommand::ReadVoltageMax) : f.modelCount > 0, qPrintable(id));
            QVERIFY2(f.capabilities.maxChannels >= 1 && f.capabilities.maxChannels <= 4, qPrintable(id));
            if (f.capabilities.maxChannels > 1 && !f.has(FamilyCommand::SelectChannel))
                QVERIFY2(QString::fromLatin1(f.commands[size_t(FamilyCommand::SetVoltage)]).contains(QLatin1String("{ch}")),
                         qPrintable(id));
            for (int m = 0; m < f.modelCount; ++m)
                for (int ch = 1; ch <= f.models[m].channels; ++ch) {
                    ChannelLimits limits;
                    QVERIFY(f.modelLimits(QString::fromLatin1(f.models[m].model).toLower(), ch, &limits));
                    QVERIFY2(limits.volts > 0 && limits.amps > 0, f.models[m].model);
                }
        }
        QCOMPARE(ids.first(), QStringLiteral("korvel"));
    }
};

QTEST_GUILESS_MAIN(LinkFamiliesTest)
#include "link_families_test.moc"
