// The voltage sweep as the operator runs it from the QuickSet page.
#include "ShellFixture.h"

#include "ControlLocker.h"
#include "LinkEngine.h"
#include "SegmentDisplay.h"
#include "VoltageSweep.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace vd;
using namespace vd::test;

class TestSweepPanel : public QObject
{
    Q_OBJECT

private:
    template <typename T>
    static T* find(MainWindow* w, const char* name)
    {
        return findControl<T>(w, name);
    }
    static void setInput(MainWindow* w, const char* name, double value)
    {
        find<QDoubleSpinBox>(w, name)->setValue(value);
    }
    static bool connect(ShellFixture& f)
    {
        if (!f.startSim())
            return false;
        f.startWindow();
        QElapsedTimer t;
        t.start();
        while (f.window->engine()->connectionState() != ConnectionState::Connected && t.elapsed() < 6000)
            QTest::qWait(20);
        return f.window->engine()->connectionState() == ConnectionState::Connected;
    }
    static QList<QByteArray> voltLines(const ShellFixture& f)
    {
        QList<QByteArray> out;
        for (const QByteArray& l : f.sim->receivedLineTexts())
            if (l.startsWith("VOLT "))
                out.append(l);
        return out;
    }
    static void shoot(MainWindow* w, const QString& name)
    {
        const QString dir = QStringLiteral(VOLTDECK_SHOTS_DIR);
        QDir().mkpath(dir);
        w->grab().save(dir + QLatin1Char('/') + name);
    }

private slots:
    void init() { Translations::apply(1); }

    void runLocksShowsProgressAndUnlocks_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("pause");
        QTest::addColumn<QString>("resume");
        QTest::addColumn<QString>("allSteps");
        QTest::newRow("English") << 1 << "Pause" << "Resume" << "All Steps";
        QTest::newRow("Chinese") << 0 << "暂停" << "继续" << "所有步骤";
    }

    void runLocksShowsProgressAndUnlocks()
    {
        QFETCH(int, language);
        QFETCH(QString, pause);
        QFETCH(QString, resume);
        QFETCH(QString, allSteps);
        ShellFixture f;
        QVERIFY(connect(f));
        MainWindow* w = f.window.get();
        w->ChangeLanguage(quint8(language));
        setInput(w, "iAnalogVoltageSweepStart", 1.0);
        setInput(w, "iAnalogVoltageSweepStop", 4.0);
        setInput(w, "iAnalogVoltageSweepStep", 1.0);
        setInput(w, "iAnalogVoltageSweepDelay", 0.3);
        f.sim->clearLog();

        QTest::mouseClick(find<QPushButton>(w, "ButtonVoltageRun"), Qt::LeftButton);
        QCOMPARE(w->voltageSweep()->state(), VoltageSweep::State::Running);
        QVERIFY(find<QWidget>(w, "PanelVoltageSweeping")->isVisible());
        QVERIFY(!find<QPushButton>(w, "ButtonVoltageRun")->isVisible());
        QCOMPARE(find<QPushButton>(w, "ButtonVoltagePause")->text(), pause);
        QCOMPARE(find<QLabel>(w, "bsLabelVoltageSweepStepCount")->text(), allSteps);
        QCOMPARE(find<QLabel>(w, "bsLabelVoltageSweepStepCountValue")->text(), QStringLiteral("4"));
        for (const QString& name : LockableControls())
            QCOMPARE(find<QWidget>(w, qPrintable(name))->isEnabled(),
                     name == QLatin1String("PanelVoltageSweepMain") || name == QLatin1String("iPlotPower"));

        QTRY_COMPARE_WITH_TIMEOUT(voltLines(f).size(), 2, 2000);
        QCOMPARE(find<QLabel>(w, "bsLabelVoltageSweepStepNowValue")->text(), QStringLiteral("2"));
        QCOMPARE(find<SegmentDisplay>(w, "iAnalogVoltageSweepStepNow")->value(), 2.0);
        shoot(w, QStringLiteral("sweep-running-%1.png").arg(language == 0 ? "zh" : "en"));
        QTest::mouseClick(find<QPushButton>(w, "ButtonVoltagePause"), Qt::LeftButton);
        QCOMPARE(find<QPushButton>(w, "ButtonVoltagePause")->text(), resume);
        shoot(w, QStringLiteral("sweep-paused-%1.png").arg(language == 0 ? "zh" : "en"));
        QTest::qWait(500);
        QCOMPARE(voltLines(f).size(), 2);
        QTest::mouseClick(find<QPushButton>(w, "ButtonVoltagePause"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w->voltageSweep()->state(), VoltageSweep::State::Idle, 3000);
        // The last set-point leaves in the tick that ends the sweep; the instrument logs it just after.
        QTRY_COMPARE_WITH_TIMEOUT(voltLines(f), QList<QByteArray>({"VOLT 1.0000", "VOLT 2.0000", "VOLT 3.0000", "VOLT 4.0000"}), 500);
        QVERIFY(!find<QWidget>(w, "PanelVoltageSweeping")->isVisible());
        QVERIFY(find<QPushButton>(w, "ButtonVoltageRun")->isVisible());
        QVERIFY(!find<QPushButton>(w, "ButtonVoltageStop")->isEnabled());
        for (const QString& name : LockableControls())
            QVERIFY2(find<QWidget>(w, qPrintable(name))->isEnabled(), qPrintable(name));
        // The knob followed the staircase.
        QCOMPARE(find<SegmentDisplay>(w, "iAnalogVoltageSetValue")->value(), 4.0);
        w->ChangeLanguage(1);
    }

    void refusalsSayWhyAndChangeNothing_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("stop");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("end not above begin, English") << 1 << true << 5.0 << 5.0 << 1.0
            << "End value should be bigger than begin value, please reset it.";
        QTest::newRow("end not above begin, Chinese") << 0 << true << 5.0 << 2.0 << 1.0 << "停止值要大于开始值，请重新设置！";
        QTest::newRow("step 0, English") << 1 << true << 1.0 << 5.0 << 0.0
            << "The step value should be bigger than 0, please reset it.";
        QTest::newRow("step 0, Chinese") << 0 << true << 1.0 << 5.0 << 0.0 << "电压步进要大于0，请重新设置！";
        QTest::newRow("not connected, English") << 1 << false << 1.0 << 5.0 << 1.0
            << "The instrument is not connected: the sweep cannot start.";
        QTest::newRow("not connected, Chinese") << 0 << false << 1.0 << 5.0 << 1.0 << "仪器未连接，电压扫描无法开始。";
    }

    void refusalsSayWhyAndChangeNothing()
    {
        QFETCH(int, language);
        QFETCH(bool, connected);
        QFETCH(double, start);
        QFETCH(double, stop);
        QFETCH(double, step);
        QFETCH(QString, message);
        ShellFixture f;
        if (connected) {
            QVERIFY(connect(f));
        } else {
            MessageBoxCloser opening;
            f.startWindow();  // no port at all
            QTRY_COMPARE_WITH_TIMEOUT(opening.texts.size(), 1, 3000);
        }
        MainWindow* w = f.window.get();
        w->ChangeLanguage(quint8(language));
        setInput(w, "iAnalogVoltageSweepStart", start);
        setInput(w, "iAnalogVoltageSweepStop", stop);
        setInput(w, "iAnalogVoltageSweepStep", step);
        if (f.sim)
            f.sim->clearLog();
        MessageBoxCloser closer;
        QTest::mouseClick(find<QPushButton>(w, "ButtonVoltageRun"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 1, 2000);
        QCOMPARE(closer.texts.first(), message);
        QCOMPARE(w->voltageSweep()->state(), VoltageSweep::State::Idle);
        QVERIFY(!find<QWidget>(w, "PanelVoltageSweeping")->isVisible());
        QVERIFY(find<QWidget>(w, "iKnobVoltage")->isEnabled());
        QTest::qWait(200);
        if (f.sim)
            QVERIFY(voltLines(f).isEmpty());
        w->ChangeLanguage(1);
    }

    void lostLinkStopsUnlocksAndSaysWhy()
    {
        ShellFixture f;
        // A reappearing port briefly held by someone else gives one message: never a hang.
        MessageBoxCloser closer;
        QVERIFY(connect(f));
        MainWindow* w = f.window.get();
        setInput(w, "iAnalogVoltageSweepStart", 1.0);
        setInput(w, "iAnalogVoltageSweepStop", 10.0);
        setInput(w, "iAnalogVoltageSweepDelay", 0.2);
        QTest::mouseClick(find<QPushButton>(w, "ButtonVoltageRun"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(voltLines(f).size() >= 1, 2000);
        f.sim->hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(w->voltageSweep()->state(), VoltageSweep::State::Idle, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(find<QLabel>(w, "LabelStatusBarNotice")->text(),
                                  QStringLiteral("Sweep stopped: the link to the instrument was lost"), 1000);
        QVERIFY(!find<QWidget>(w, "PanelVoltageSweeping")->isVisible());
        QVERIFY(find<QWidget>(w, "ImageButtonSystemConfig")->isEnabled());
        // The notice stays while the link is down, and goes when it comes back.
        QTest::qWait(1200);
        QCOMPARE(find<QLabel>(w, "LabelStatusBarNotice")->text(),
                 QStringLiteral("Sweep stopped: the link to the instrument was lost"));
        QVERIFY(f.sim->restart());
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 5000);
        QCOMPARE(find<QLabel>(w, "LabelStatusBarNotice")->text(), QString());
    }

    void silentInstrumentKeepsTheStopNoticeWhileTheSetUpRetries()
    {
        // Switched off during a sweep: the set-up retries again and again (Opening, Identifying
        // each time); why the sweep stopped stays in view until the instrument is back.
        ShellFixture f;
        QVERIFY(connect(f));
        MainWindow* w = f.window.get();
        setInput(w, "iAnalogVoltageSweepStart", 1.0);
        setInput(w, "iAnalogVoltageSweepStop", 10.0);
        setInput(w, "iAnalogVoltageSweepDelay", 0.5);
        QTest::mouseClick(find<QPushButton>(w, "ButtonVoltageRun"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(voltLines(f).size() >= 1, 2000);
        QList<ConnectionState> states;
        QObject::connect(w->engine(), &LinkEngine::connectionStateChanged,
                         [&states](ConnectionState s) { states.append(s); });
        f.sim->setFault(SimFault::Silent, true);
        QTRY_COMPARE_WITH_TIMEOUT(w->voltageSweep()->state(), VoltageSweep::State::Idle, 6000);
        const QString notice = QStringLiteral("Sweep stopped: the link to the instrument was lost");
        QTRY_COMPARE_WITH_TIMEOUT(find<QLabel>(w, "LabelStatusBarNotice")->text(), notice, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(states.count(ConnectionState::Opening) >= 2, 8000);
        QCOMPARE(find<QLabel>(w, "LabelStatusBarNotice")->text(), notice);
        f.sim->setFault(SimFault::Silent, false);
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 6000);
        QCOMPARE(find<QLabel>(w, "LabelStatusBarNotice")->text(), QString());
    }
};

QTEST_MAIN(TestSweepPanel)
#include "tst_sweeppanel.moc"
