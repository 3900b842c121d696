// What the identified instrument can do decides which controls it gets: the DVM readout and
// plot line, the remote-sense switch, the Program page's list memory. The simulator answers
// the identification as another make would; the window picks that make's row.
#include "ShellFixture.h"

#include "ControlLocker.h"
#include "LinkEngine.h"
#include "LivePlot.h"
#include "PlotWindow.h"
#include "SegmentDisplay.h"
#include "SeriesPlottable.h"
#include "SwitchImage.h"
#include "WindowPlot.h"

#include <QPushButton>

using namespace vd;
using namespace vd::test;

class TestCapabilities : public QObject
{
    Q_OBJECT

private slots:
    void controlsFollowTheInstrument_data()
    {
        QTest::addColumn<QByteArray>("identification");  // empty: the simulator's own
        QTest::addColumn<bool>("dvm");
        QTest::addColumn<bool>("sense");
        QTest::addColumn<bool>("lists");
        QTest::newRow("own family") << QByteArray() << true << true << true;
        QTest::newRow("remote sense only") << QByteArray("Keysight Technologies,E36103B,MY61001983,1.0.2-1.02") << false
                                           << true << false;
        QTest::newRow("none of them") << QByteArray("RIGOL TECHNOLOGIES,DP711,DP7A1234,00.01.05") << false << false
                                      << false;
    }

    void controlsFollowTheInstrument()
    {
        QFETCH(QByteArray, identification);
        QFETCH(bool, dvm);
        QFETCH(bool, sense);
        QFETCH(bool, lists);
        ShellFixture f;
        QVERIFY(f.startSim());
        f.sim->instrument().setIdentificationOverride(identification);
        f.startWindow();
        MainWindow* w = f.window.get();
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 10000);

        auto* dvmReadout = findControl<SegmentDisplay>(w, "iAnalogDVMVoltageValue");
        QCOMPARE(dvmReadout->isUnavailable(), !dvm);
        QCOMPARE(w->findChild<LivePlot*>()->channel(2)->visible(), dvm);
        QCOMPARE(w->plotWindow()->plot()->channel(2)->visible(), dvm);
        auto* senseSwitch = findControl<SwitchImage>(w, "ImageSenseState");
        auto* download = w->findChild<QPushButton*>(QStringLiteral("ButtonProgramDownloadFile"));
        QVERIFY(download);
        const auto check = [&] {
            QCOMPARE(senseSwitch->isEnabled(), sense);
            QCOMPARE(senseSwitch->toolTip().isEmpty(), sense);
            QCOMPARE(download->isEnabled(), lists);
            QCOMPARE(download->toolTip().isEmpty(), lists);
        };
        check();
        // Locking for a sweep and unlocking again gives nothing back that the instrument lacks.
        LockFormControls(w, LockReason::VoltageSweep, true);
        QVERIFY(!senseSwitch->isEnabled());
        LockFormControls(w, LockReason::VoltageSweep, false);
        check();
        // The reasons follow the language.
        if (!sense) {
            w->ChangeLanguage(0);
            QVERIFY(senseSwitch->toolTip() != QStringLiteral("This instrument has no remote sense switch"));
            w->ChangeLanguage(1);
            QCOMPARE(senseSwitch->toolTip(), QStringLiteral("This instrument has no remote sense switch"));
        }
        // Clicking a switch the instrument lacks sends nothing.
        if (!sense) {
            f.sim->clearLog();
            QTest::mouseClick(senseSwitch, Qt::LeftButton);
            QTest::qWait(300);
            for (const QByteArray& line : f.sim->receivedLineTexts())
                QVERIFY2(!line.contains("SENS"), line.constData());
        }
    }
};

QTEST_MAIN(TestCapabilities)
#include "tst_capabilities.moc"
