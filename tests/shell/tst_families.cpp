// Every instrument family against the simulator playing that make: the identification picks
// the family, set-points from the knob path and a hot key reach the selected channel in the
// family's own syntax (the simulator parses as the maker's manual says, so a wrong table entry
// leaves its channel untouched), the output switch acts on that channel, and the readouts show
// that channel's readings.
#include "ShellFixture.h"

#include "ChannelSelector.h"
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "PowerCommands.h"
#include "SegmentDisplay.h"
#include "SetPointControls.h"
#include "SwitchImage.h"

#include <QComboBox>
#include <QPushButton>

using namespace vd;
using namespace vd::test;

class TestFamilies : public QObject
{
    Q_OBJECT

private slots:
    void init() { Translations::apply(1); }

    void theSelectedChannelIsDrivenInTheFamilysSyntax_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("channels");
        QTest::newRow("own") << "korvel" << "K3562" << 1 << 1;
        QTest::newRow("Keysight E36100") << "keysight-e36100" << "E36103A" << 1 << 1;
        QTest::newRow("Keysight E36300") << "keysight-e36300" << "E36312A" << 3 << 3;
        QTest::newRow("Rigol DP700") << "rigol-dp700" << "DP711" << 1 << 1;
        QTest::newRow("Rigol DP800") << "rigol-dp800" << "DP832" << 2 << 3;
        QTest::newRow("Siglent SPD1000X") << "siglent-spd1000x" << "SPD1305X" << 1 << 1;
        QTest::newRow("Siglent SPD3303X") << "siglent-spd3303" << "SPD3303X" << 2 << 2;
        QTest::newRow("R&S HMC804x") << "rs-hmc804x" << "HMC8043" << 3 << 3;
        QTest::newRow("R&S HMP") << "rs-hmp" << "HMP4030" << 2 << 3;
        QTest::newRow("R&S NGE100") << "rs-nge100" << "NGE103B" << 2 << 3;
        QTest::newRow("B&K 9130") << "bk-9130" << "9130B" << 2 << 3;
        QTest::newRow("GW Instek PSW") << "gw-psw" << "PSW30-36" << 1 << 1;
        // No terminator: recognised only once fixed in the settings.
        QTest::newRow("Korad KA3000") << "korad-ka3000" << "KA3005P" << 1 << 1;
    }

    void theSelectedChannelIsDrivenInTheFamilysSyntax()
    {
        QFETCH(QString, family);
        QFETCH(QString, model);
        QFETCH(int, channel);
        QFETCH(int, channels);
        ShellFixture f;
        f.sim = std::make_unique<PtySimulator>();
        QVERIFY(f.sim->setFamily(family, model));
        f.sim->instrument().setNoiseEnabled(false);
        QVERIFY(f.sim->start());
        QVERIFY(f.sim->makeLink(f.portPath()));
        if (family == QLatin1String("korad-ka3000"))
            f.startWindow({{QStringLiteral("InstrumentFamily"), family}});
        else
            f.startWindow();
        MainWindow* w = f.window.get();
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 10000);
        QCOMPARE(QString::fromLatin1(w->instrument()->Family->id), family);
        QCOMPARE(w->instrument()->Channels, channels);

        auto* selector = findControl<QComboBox>(w, "ComboBoxChannel");
        QCOMPARE(selector->isVisible(), channels > 1);
        if (channel > 1) {
            QCOMPARE(selector->count(), channels);
            emit selector->activated(channel - 1);
            QCOMPARE(w->commands()->channel(), channel);
        }

        // A hot key sets voltage and current together, the knob path a voltage alone.
        const SimInstrument& sim = f.sim->instrument();
        QVERIFY(w->setPoints()->commandVoltageCurrent(4.0, 1.0));
        QTRY_COMPARE_WITH_TIMEOUT(sim.channelCurrentSet(channel), 1.0, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(sim.channelVoltageSet(channel), 4.0, 3000);
        w->setPoints()->commandVoltage(3.25);
        QTRY_COMPARE_WITH_TIMEOUT(sim.channelVoltageSet(channel), 3.25, 3000);
        for (int other = 1; other <= sim.channelCount(); ++other)
            if (other != channel)
                QVERIFY2(sim.channelVoltageSet(other) != 3.25, qPrintable(QString::number(other)));

        // The output switch acts on this channel alone; then its reading shows.
        QList<bool> before;
        for (int other = 1; other <= channels; ++other)
            before.append(sim.channelOutputOn(other));
        // The switch shows the channel's own state; where a master switch gates the channels,
        // a channel that is on but not delivering takes a second click (off, then on with the
        // master).
        for (int click = 0; click < 2 && !sim.channelOutputOn(channel); ++click) {
            QTest::mouseClick(findControl<SwitchImage>(w, "ImageOutputState"), Qt::LeftButton);
            QTest::qWait(300);
        }
        QTRY_VERIFY_WITH_TIMEOUT(sim.channelOutputOn(channel), 3000);
        // Where a master switch gates every channel, switching it on is the instrument's own
        // way and may bring others on with it.
        if (!w->instrument()->Family->masterGatesOutputs)
            for (int other = 1; other <= channels; ++other)
                if (other != channel)
                    QVERIFY2(sim.channelOutputOn(other) == before.at(other - 1), qPrintable(QString::number(other)));
        auto* readout = findControl<SegmentDisplay>(w, "iAnalogVoltageRealValue");
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(readout->value() - 3.25) < 0.01, 5000);
    }
};

QTEST_MAIN(TestFamilies)
#include "tst_families.moc"
