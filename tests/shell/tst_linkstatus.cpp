// What the operator sees of the link when the instrument misbehaves.
#include "ShellFixture.h"

#include "InstrumentState.h"
#include "LinkEngine.h"
#include "LinkSetup.h"
#include "SegmentDisplay.h"
#include "SwitchImage.h"

#include <QLabel>
#include <QTest>

using namespace vd;
using namespace vd::test;

class TestLinkStatus : public QObject
{
    Q_OBJECT

private:
    template <typename T>
    static T* find(MainWindow* w, const char* name)
    {
        return findControl<T>(w, name);
    }
    static QString text(MainWindow* w, const char* name)
    {
        auto* l = find<QLabel>(w, name);
        return l ? l->text() : QStringLiteral("<missing>");
    }
    static bool anyStale(MainWindow* w)
    {
        for (const char* name : {"iAnalogVoltageRealValue", "iAnalogCurrentRealValue", "iAnalogDVMVoltageValue"})
            if (find<SegmentDisplay>(w, name)->isStale())
                return true;
        return false;
    }
    static bool allStale(MainWindow* w)
    {
        for (const char* name : {"iAnalogVoltageRealValue", "iAnalogCurrentRealValue", "iAnalogDVMVoltageValue"})
            if (!find<SegmentDisplay>(w, name)->isStale())
                return false;
        return true;
    }

private slots:
    void init() { Translations::apply(1); }

    void garbageShowsWaitingAndDimmedReadouts()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        MainWindow* w = f.window.get();
        QTRY_COMPARE_WITH_TIMEOUT(text(w, "LabelStatusBarSystem"), QStringLiteral("Working Normally"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!anyStale(w), 2000);
        QCOMPARE(text(w, "LabelStatusBarComm"), QStringLiteral("Comm Sucessful"));

        f.sim->setFault(SimFault::Garbage, true);
        QTRY_COMPARE_WITH_TIMEOUT(text(w, "LabelStatusBarComm"), QStringLiteral("Comm Waiting..."), 2000);
        const double shown = find<SegmentDisplay>(w, "iAnalogVoltageRealValue")->value();
        QTRY_VERIFY_WITH_TIMEOUT(allStale(w), 3000);
        // Through seconds of noise the status never claims a working link.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1500) {
            QCOMPARE(text(w, "LabelStatusBarComm"), QStringLiteral("Comm Waiting..."));
            QTest::qWait(20);
        }
        QCOMPARE(find<SegmentDisplay>(w, "iAnalogVoltageRealValue")->value(), shown);

        f.sim->setFault(SimFault::Garbage, false);
        QTRY_COMPARE_WITH_TIMEOUT(text(w, "LabelStatusBarComm"), QStringLiteral("Comm Sucessful"), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!anyStale(w), 3000);
    }

    void networkInstrumentShowsItsAddress_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<int>("language");
        QTest::newRow("serial port: no address shown") << false << 1;
        QTest::newRow("network instrument, English") << true << 1;
        QTest::newRow("network instrument, Chinese") << true << 0;
    }

    void networkInstrumentShowsItsAddress()
    {
        QFETCH(bool, tcp);
        QFETCH(int, language);
        ShellFixture f;
        QVERIFY(f.startSim(QStringLiteral("K3562"), tcp));
        f.startWindow({{QStringLiteral("ManualLanguage"), QString::number(language)}});
        MainWindow* w = f.window.get();
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(w->engine()->LinkOk(), 3000);
        auto* port = find<QLabel>(w, "LabelStatusBarPort");
        QCOMPARE(port->isVisible(), tcp);
        if (!tcp)
            return;
        QCOMPARE(port->text(), f.sim->devicePath());
        QVERIFY2(port->toolTip().endsWith(f.sim->devicePath()), qPrintable(port->toolTip()));
        QCOMPARE(port->toolTip().startsWith(QStringLiteral("Instrument at")), language == 1);
        // Dropped and back: the address stays in view while the link recovers.
        f.sim->hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Recovering, 3000);
        QVERIFY(port->isVisible());
        QCOMPARE(port->text(), f.sim->devicePath());
        // A refusal's notice takes the address's place in the row, then gives it back.
        QVERIFY(!w->engine()->admitCommand());
        QVERIFY(!find<QLabel>(w, "LabelStatusBarNotice")->text().isEmpty());
        QVERIFY(!port->isVisible());
        QVERIFY(f.sim->restart());
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 3000);
        QVERIFY(port->isVisible());
    }

    void wrongBaudNeverConnectsNorReads_data()
    {
        QTest::addColumn<int>("instrumentBaud");
        QTest::addColumn<int>("instrumentParity");
        QTest::newRow("instrument at 19200, program at 9600") << 19200 << int(SimParity::None);
        QTest::newRow("instrument at 4800, program at 9600") << 4800 << int(SimParity::None);
        QTest::newRow("instrument with odd parity, program with none") << 9600 << int(SimParity::Odd);
    }

    void wrongBaudNeverConnectsNorReads()
    {
        QFETCH(int, instrumentBaud);
        QFETCH(int, instrumentParity);
        ShellFixture f;
        QVERIFY(f.startSim());
        f.sim->setLineSettings({instrumentBaud, SimParity(instrumentParity)});
        MessageBoxCloser closer;
        f.startWindow();
        MainWindow* w = f.window.get();
        int readings = 0;
        QObject::connect(w->instrument(), &InstrumentState::measured, [&readings] { ++readings; });
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 4000) {
            QVERIFY(w->engine()->connectionState() != ConnectionState::Connected);
            QTest::qWait(50);
            if (t.elapsed() > 1000)
                QCOMPARE(text(w, "LabelStatusBarComm"), QStringLiteral("Comm Waiting..."));
        }
        QVERIFY(f.sim->lineMismatched());
        QCOMPARE(readings, 0);
        QVERIFY(w->instrument()->InstrumentModel.isEmpty());
        QVERIFY(closer.texts.isEmpty());

        // Set right, the next set-up connects.
        f.sim->setLineSettings({9600, SimParity::None});
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 6000);
        QTRY_COMPARE_WITH_TIMEOUT(text(w, "LabelStatusBarComm"), QStringLiteral("Comm Sucessful"), 1000);
    }

    void refusedClickThenReconnect()
    {
        // The adapter is not there at start: the error box (retries go on behind it), then a click
        // on the output switch is refused with a notice; once the port is back the link connects
        // by itself and the notice goes.
        ShellFixture f;
        QVERIFY(f.startSim());
        const QString link = f.dir.filePath(QStringLiteral("ttyLater"));
        MessageBoxCloser closer;
        f.startWindow({{QStringLiteral("CommPort"), link}});
        MainWindow* w = f.window.get();
        QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 1, 3000);
        QCOMPARE(w->engine()->connectionState(), ConnectionState::Recovering);

        auto* output = find<SwitchImage>(w, "ImageOutputState");
        QVERIFY(output->isEnabled());
        QTest::mouseClick(output, Qt::LeftButton);
        QCOMPARE(text(w, "LabelStatusBarNotice"), QStringLiteral("Not connected"));
        QCOMPARE(text(w, "LabelStatusBarComm"), QStringLiteral("Comm Waiting..."));
        QVERIFY(!output->isOn());
        QTest::qWait(100);
        QVERIFY(f.sim->receivedLineTexts().isEmpty());

        QVERIFY(f.sim->makeLink(link));
        w->linkSetup()->schedule(100);
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 5000);
        QCOMPARE(text(w, "LabelStatusBarNotice"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(text(w, "LabelStatusBarComm"), QStringLiteral("Comm Sucessful"), 1000);
        QTest::mouseClick(output, Qt::LeftButton);
        QVERIFY(output->isOn());
        QTRY_VERIFY_WITH_TIMEOUT(f.sim->receivedLineTexts().contains("OUTP 1"), 1000);
        QCOMPARE(text(w, "LabelStatusBarNotice"), QString());
        QCOMPARE(closer.texts.size(), 1);
    }

    void noticeFollowsTheLanguage()
    {
        ShellFixture f;
        MessageBoxCloser closer;
        f.startWindow();
        MainWindow* w = f.window.get();
        QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 1, 3000);
        QTest::mouseClick(find<SwitchImage>(w, "ImageSenseState"), Qt::LeftButton);
        QCOMPARE(text(w, "LabelStatusBarNotice"), QStringLiteral("Not connected"));
        w->ChangeLanguage(0);
        QCOMPARE(text(w, "LabelStatusBarNotice"), QStringLiteral("未连接仪器"));
        QCOMPARE(text(w, "LabelStatusBarComm"), QStringLiteral("通信等待..."));
        w->ChangeLanguage(1);
    }
};

QTEST_MAIN(TestLinkStatus)
#include "tst_linkstatus.moc"
