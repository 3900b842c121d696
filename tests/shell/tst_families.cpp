// Every instrument family against the simulator playing that make: the identification picks
// the family, set-points from the knob path and a hot key reach the selected channel in the
// family's own syntax (the simulator parses as the maker's manual says, so a wrong table entry
// leaves its channel untouched), the output switch acts on that channel, and the readouts show
// that channel's readings.
#include "ShellFixture.h"

#include "ChannelSelector.h"
#include "ChannelStrip.h"
#include "InstrumentState.h"
#include "LivePlot.h"
#include "LinkEngine.h"
#include "PlotWindow.h"
#include "PowerCommands.h"
#include "ReadingStore.h"
#include "SeriesPlottable.h"
#include "WindowPlot.h"
#include "ReadingLogFormat.h"
#include "ReadingLogPanel.h"
#include "ReadingLogger.h"
#include "SegmentDisplay.h"
#include "SetPointControls.h"
#include "SwitchImage.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>

using namespace vd;
using namespace vd::test;

namespace {
// The simulator playing the make, noise off, the instrument lines (in its own language) taken
// before the program connects, then the window on it.
bool startOnFamily(ShellFixture& f, const QString& family, const QString& model,
                   const QStringList& instrumentLines = {})
{
    f.sim = std::make_unique<PtySimulator>();
    if (!f.sim->setFamily(family, model))
        return false;
    f.sim->instrument().setNoiseEnabled(false);
    for (const QString& line : instrumentLines)
        f.sim->instrument().handleLine(line.toLatin1());
    if (!f.sim->start() || !f.sim->makeLink(f.portPath()))
        return false;
    // No terminator: the Korad is recognised only once fixed in the settings.
    if (family == QLatin1String("korad-ka3000"))
        f.startWindow({{QStringLiteral("InstrumentFamily"), family}});
    else
        f.startWindow();
    return true;
}
} // namespace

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
        QVERIFY(startOnFamily(f, family, model));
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

    // Output 2 on at 7.5 V into the simulator's 10 ohm load, output 3 (if any) off, output 1
    // selected: polling reads every output in turn, the strip shows each, and the log names each.
    void everyOutputIsReadShownAndLogged_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("instrumentLines");  // in the make's own language
        QTest::newRow("channels in the command") << "rigol-dp800" << "DP832"
                                                 << QStringList{":SOUR2:CURR 1", ":SOUR2:VOLT 7.5", ":OUTP CH2,ON"};
        QTest::newRow("channel lists") << "keysight-e36300" << "E36312A"
                                       << QStringList{"CURR 1,(@2)", "VOLT 7.5,(@2)", "OUTP ON,(@2)"};
        QTest::newRow("selected channel") << "rs-hmc804x" << "HMC8043"
                                          << QStringList{"INST:NSEL 2", "CURR 1", "VOLT 7.5", "OUTP:CHAN ON",
                                                         "OUTP:MAST ON", "INST:NSEL 1"};
        QTest::newRow("no readable switch") << "siglent-spd3303" << "SPD3303X"
                                            << QStringList{"CH2:CURR 1", "CH2:VOLT 7.5", "OUTP CH2,ON"};
    }

    void everyOutputIsReadShownAndLogged()
    {
        QFETCH(QString, family);
        QFETCH(QString, model);
        QFETCH(QStringList, instrumentLines);
        ShellFixture f;
        QVERIFY(startOnFamily(f, family, model, instrumentLines));
        QVERIFY(f.sim->instrument().channelOutputOn(2));
        MainWindow* w = f.window.get();
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 10000);
        QCOMPARE(w->commands()->channel(), 1);
        const int outputs = w->instrument()->Channels;
        QVERIFY(outputs >= 2);

        QTemporaryDir logFolder;
        ReadingLogger* log =
            w->plotWindow()->findChild<ReadingLogPanel*>(QStringLiteral("PanelLogging"))->logger();
        log->start(logFolder.path(), false);

        auto* strip = findControl<ChannelStrip>(w, "LabelChannelStrip");
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->channelCount(), outputs);
        QTRY_VERIFY_WITH_TIMEOUT(strip->rowText(2).contains(QLatin1String("7.500V 0.750A")), 8000);
        if (outputs > 2)
            QTRY_VERIFY_WITH_TIMEOUT(strip->rowText(3).contains(QLatin1String("0.000V 0.000A")), 8000);
        QVERIFY(strip->rowText(1).startsWith(QLatin1Char('>')));
        if (w->commands()->family().has(FamilyCommand::ReadOutput)) {
            QTRY_VERIFY_WITH_TIMEOUT(strip->rowText(2).endsWith(QLatin1String("ON")), 5000);
            if (outputs > 2)
                QTRY_VERIFY_WITH_TIMEOUT(strip->rowText(3).endsWith(QLatin1String("OFF")), 5000);
        }
        // The selected output's readouts are still its own.
        auto* readout = findControl<SegmentDisplay>(w, "iAnalogVoltageRealValue");
        QCOMPARE(readout->value(), 0.0);
        // The plots draw each output's lines, output 2's from its own readings.
        for (ReadingPlot* plot : {static_cast<ReadingPlot*>(findControl<LivePlot>(w, "iPlotPower")),
                                  static_cast<ReadingPlot*>(w->plotWindow()->plot())}) {
            QVERIFY(plot->channel(ReadingStore::channelOf(2, 0))->visible());
            QCOMPARE(plot->channel(ReadingStore::channelOf(3, 1))->visible(), outputs > 2);
            QVERIFY(!plot->channel(ReadingStore::channelOf(4, 0))->visible());
        }
        const ReadingSeries* v2 = w->plotWindow()->plot()->series(ReadingStore::channelOf(2, 0));
        QVERIFY(v2->size() > 0);
        QCOMPARE(v2->minimum(), 7.5);
        QCOMPARE(v2->maximum(), 7.5);
        QCOMPARE(w->plotWindow()->plot()->series(0)->maximum(), 0.0);

        // A second of rows after every output was seen, then into the file.
        QTest::qWait(1000);
        QVERIFY(log->flush(5000));
        log->stop();
        QFile file(QDir(logFolder.path()).filePath(ReadingLogFormat::fileName(QDate::currentDate())));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QMap<QByteArray, QList<double>> byQuantity;
        for (const QByteArray& row : file.readAll().split('\n')) {
            const QList<QByteArray> fields = row.split(',');
            if (fields.size() == 3 && fields[0] != "time")
                byQuantity[fields[1]].append(fields[2].toDouble());
        }
        QVERIFY(!byQuantity.value("V").isEmpty());
        QVERIFY(!byQuantity.value("V2").isEmpty());
        QVERIFY(!byQuantity.value("I2").isEmpty());
        QVERIFY(!byQuantity.contains("DVM"));
        for (double v : byQuantity.value("V"))
            QCOMPARE(v, 0.0);
        for (double v : byQuantity.value("V2"))
            QCOMPARE(v, 7.5);
        for (double a : byQuantity.value("I2"))
            QCOMPARE(a, 0.75);
        QCOMPARE(byQuantity.contains("V3"), outputs > 2);
        for (double v : byQuantity.value("V3"))
            QCOMPARE(v, 0.0);
    }
};

QTEST_MAIN(TestFamilies)
#include "tst_families.moc"
