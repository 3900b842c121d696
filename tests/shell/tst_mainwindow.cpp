#include "ShellFixture.h"

#include "BoundedSpinBox.h"
#include "ControlLocker.h"
#include "DecimalSeparators.h"
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "LinkSetup.h"
#include "PageSwitcher.h"
#include "StatusBar.h"
#include "SysConfigDialog.h"
#include "Knob.h"
#include "LivePlot.h"
#include "PlotWindow.h"
#include "WindowPlot.h"

#include <QAbstractButton>

#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTest>

using namespace vd;
using namespace vd::test;

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    static QWidget* control(MainWindow* w, const QString& name)
    {
        for (QWidget* c : w->findChildren<QWidget*>(name))
            if (c->window() == w)
                return c;
        return nullptr;
    }
    static QString labelText(MainWindow* w, const char* name)
    {
        auto* l = qobject_cast<QLabel*>(control(w, QLatin1String(name)));
        return l ? l->text() : QStringLiteral("<missing>");
    }

private slots:
    void init() { Translations::apply(1); }

    void silentInstrumentLeavesOnlySettingsAndEditorsUsable()
    {
        ShellFixture f;
        QVERIFY(f.startWithSilentInstrument());
        QTRY_VERIFY_WITH_TIMEOUT(f.window->engine()->isOpen(), 2000);
        const QStringList usable = {"ImageButtonSystemConfig", "ImageButtonSystemOpen", "ImageButtonSystemSave",
                                    "iPlotPower", "PanelProgramSetMain", "PanelTestSetMain"};
        for (const QString& name : LockableControls()) {
            QWidget* c = control(f.window.get(), name);
            QVERIFY2(c, qPrintable(name));
            QCOMPARE(c->isEnabled(), usable.contains(name));
        }
        QTRY_COMPARE_WITH_TIMEOUT(labelText(f.window.get(), "LabelStatusBarComm"), QStringLiteral("Comm Waiting..."), 1500);
        QCOMPARE(labelText(f.window.get(), "LabelStatusBarSystem"), QString());
        QCOMPARE(labelText(f.window.get(), "LabelStatusBarModel"), QStringLiteral("Model: "));
    }

    void identifiedInstrumentUnlocksAndPolls()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        QTRY_COMPARE_WITH_TIMEOUT(labelText(f.window.get(), "LabelStatusBarSystem"), QStringLiteral("Working Normally"), 5000);
        for (const QString& name : LockableControls())
            QVERIFY2(control(f.window.get(), name)->isEnabled(), qPrintable(name));
        QCOMPARE(labelText(f.window.get(), "LabelStatusBarModel"), QStringLiteral("Model: DC Power Supply"));
        QTRY_COMPARE_WITH_TIMEOUT(labelText(f.window.get(), "LabelStatusBarComm"), QStringLiteral("Comm Sucessful"), 1000);
        // The instrument's maxima were saved with the system section.
        IniFile ini(f.iniPath());
        QVERIFY(f.settings->system().CV_MAX != 120.0);  // replaced by the instrument's own maximum
        QCOMPARE(ini.readNumber(SettingsKeys::SystemPara, SettingsKeys::CV_MAX, QStringLiteral("0")), f.settings->system().CV_MAX);
        // Polling brings readings in.
        const int before = f.sim->receivedLines().size();
        QTest::qWait(300);
        QVERIFY(f.sim->receivedLines().size() > before + 5);
    }

    void pageSelectorShowsEachPageOnce()
    {
        ShellFixture f;
        MessageBoxCloser closer;  // the missing port's error box
        f.startWindow();
        QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 1, 3000);
        PageSwitcher* pages = f.window->pages();
        QCOMPARE(pages->CurrentPage(), 0);
        QVERIFY(control(f.window.get(), "PanelHotKeyMain")->isVisible());
        QVERIFY(!control(f.window.get(), "PanelTestSetMain")->isVisible());
        QTest::mouseClick(pages->selector(1), Qt::LeftButton);
        QCOMPARE(pages->CurrentPage(), 1);
        QVERIFY(control(f.window.get(), "PanelProgramSetMain")->isVisible());
        QVERIFY(!control(f.window.get(), "PanelHotKeyMain")->isVisible());
        QCOMPARE(pages->selector(1)->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(pages->selector(0)->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(pages->selector(1), Qt::LeftButton);
        QCOMPARE(pages->CurrentPage(), 1);
        QTest::mouseClick(pages->selector(2), Qt::LeftButton);
        QVERIFY(control(f.window.get(), "PanelTestRunMain")->isVisible());
        QVERIFY(!control(f.window.get(), "PanelProgramRunMain")->isVisible());
    }

    void portThatCannotOpenShowsErrorBoxAndGoesOn()
    {
        ShellFixture f;
        MessageBoxCloser closer;
        f.startWindow();
        QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 1, 3000);
        const QString text = closer.texts.first();
        QVERIFY2(text.contains(QStringLiteral("/nonexistent/port")), qPrintable(text));
        QVERIFY(!f.window->engine()->isOpen());
        // The retry was armed before the box: a port that appears later is taken quietly.
        QVERIFY(f.window->linkSetup()->isScheduled());
    }

    void portFailureSaysHowToChooseAnotherPort_data()
    {
        QTest::addColumn<QString>("manualLanguage");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("hint");
        QTest::newRow("english") << QStringLiteral("1") << QStringLiteral("does not exist")
                                 << QStringLiteral("Choose another port in System Config");
        QTest::newRow("chinese") << QStringLiteral("0") << QStringLiteral("不存在")
                                 << QStringLiteral("请在系统配置中选择其他串口");
    }

    void portFailureSaysHowToChooseAnotherPort()
    {
        QFETCH(QString, manualLanguage);
        QFETCH(QString, failure);
        QFETCH(QString, hint);
        ShellFixture f;
        MessageBoxCloser closer;
        f.startWindow({{SettingsKeys::ManualLanguage, manualLanguage}});
        QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 1, 3000);
        const QString text = closer.texts.first();
        // The failure's own text first, then where to pick another port.
        QVERIFY2(text.contains(QStringLiteral("/nonexistent/port")), qPrintable(text));
        QVERIFY2(text.contains(failure), qPrintable(text));
        QVERIFY2(text.contains(hint), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("psu-sim")), qPrintable(text));
        QVERIFY(text.indexOf(failure) < text.indexOf(hint));
        Translations::apply(1);
    }

    void closeWritesSweepAndDecimalSeparator()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        auto* start = qobject_cast<QDoubleSpinBox*>(control(f.window.get(), QStringLiteral("iAnalogVoltageSweepStart")));
        QVERIFY(start);
        start->setValue(2.5);
        const int rewrites = f.settings->rewriteCount();
        f.window->close();
        QCOMPARE(f.settings->rewriteCount(), rewrites + 1);  // sweep, both editors and PreSysDecimal at once
        IniFile ini(f.iniPath());
        QCOMPARE(ini.readString(SettingsKeys::VoltSweepPara, SettingsKeys::VoltSweepStart, QString()), QStringLiteral("2.5"));
        QCOMPARE(ini.readString(SettingsKeys::SystemPara, SettingsKeys::PreSysDecimal, QString()), QStringLiteral("."));
        QVERIFY(AppClosing::isSet());
    }

    void closeEndsARunningWait()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        QElapsedTimer t;
        QTimer::singleShot(50, f.window.get(), [&f] { f.window->close(); });
        t.start();
        DelayWithMessages(5000);
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    }

    void snapshotSaveThenOpenRestoresValues()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        auto* stop = qobject_cast<QDoubleSpinBox*>(control(f.window.get(), QStringLiteral("iAnalogVoltageSweepStop")));
        stop->setValue(7.25);
        const QString par = f.dir.filePath(QStringLiteral("bench.Par"));
        QVERIFY(f.window->saveSnapshotTo(par));
        stop->setValue(3.0);
        QVERIFY(f.window->openSnapshotFrom(par));
        QCOMPARE(stop->value(), 7.25);
    }

    void snapshotSavedWithoutExtensionGetsPar()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        QVERIFY(f.window->saveSnapshotTo(f.dir.filePath(QStringLiteral("bench"))));
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("bench.Par"))));
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("bench"))));
        QVERIFY(f.window->openSnapshotFrom(f.dir.filePath(QStringLiteral("bench.Par"))));
    }

    // A snapshot written on a PC whose locale writes "," is opened where "."
    // is the separator; the program then closes and starts twice more. Every
    // number keeps its value, and the file ends up in the local separator.
    void snapshotFromACommaLocaleKeepsEveryNumberAcrossRestarts()
    {
        const QLocale originalLocale;
        struct Restore
        {
            QLocale locale;
            ~Restore()
            {
                QLocale::setDefault(locale);
                DecimalSeparators::setSystem(DecimalSeparators::fromLocale(locale));
            }
        } restore{originalLocale};
        auto sweepInput = [](MainWindow* w, const char* name) {
            return qobject_cast<QDoubleSpinBox*>(control(w, QLatin1String(name)));
        };

        QTemporaryDir there;
        const QString par = there.filePath(QStringLiteral("bench"));  // saved as bench.Par
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        {
            ShellFixture f;
            MessageBoxCloser closer;  // the port of this test does not exist
            f.startWindow();
            QCOMPARE(DecimalSeparators::system(), QStringLiteral(","));
            SystemParaStru& s = f.settings->system();
            s.CV_DirectKey = 0.05;
            s.CV_PageUpDown = 0.5;
            s.CV_MouseScroll = 0.02;
            s.CV_MAX = 30.5;
            s.CC_DirectKey = 0.005;
            s.CC_PageUpDown = 0.25;
            s.CC_MouseScroll = 0.001;
            s.CC_MAX = 2.25;
            QVERIFY(f.settings->WriteSystemPara());
            f.settings->setHotKeyText(1, QStringLiteral("12,5V/1,25A"));
            f.settings->setHotKeyText(10, QStringLiteral("0,75V/0,1A"));
            QVERIFY(f.settings->WriteHotKeyPara());
            f.window->SetKnobVoltagePara();  // sweep inputs bounded by the new CV_MAX
            sweepInput(f.window.get(), "iAnalogVoltageSweepStart")->setValue(2.5);
            sweepInput(f.window.get(), "iAnalogVoltageSweepStop")->setValue(12.75);
            sweepInput(f.window.get(), "iAnalogVoltageSweepStep")->setValue(0.25);
            sweepInput(f.window.get(), "iAnalogVoltageSweepDelay")->setValue(1.5);
            QVERIFY(f.window->saveSnapshotTo(par));
        }
        QFile snapshot(par + QStringLiteral(".Par"));
        QVERIFY(snapshot.open(QIODevice::ReadOnly));
        const QByteArray written = snapshot.readAll();
        QVERIFY(written.contains("CV_MAX=30,5") && written.contains("PreSysDecimal=,"));

        auto everyNumberKept = [&](ShellFixture& f) {
            const SystemParaStru& s = f.settings->system();
            QCOMPARE(s.CV_DirectKey, 0.05);
            QCOMPARE(s.CV_PageUpDown, 0.5);
            QCOMPARE(s.CV_MouseScroll, 0.02);
            QCOMPARE(s.CV_MAX, 30.5);
            QCOMPARE(s.CC_DirectKey, 0.005);
            QCOMPARE(s.CC_PageUpDown, 0.25);
            QCOMPARE(s.CC_MouseScroll, 0.001);
            QCOMPARE(s.CC_MAX, 2.25);
            QCOMPARE(f.settings->hotKeyText(1), QStringLiteral("12.5V/1.25A"));
            QCOMPARE(f.settings->hotKeyText(10), QStringLiteral("0.75V/0.1A"));
            QCOMPARE(sweepInput(f.window.get(), "iAnalogVoltageSweepStart")->value(), 2.5);
            QCOMPARE(sweepInput(f.window.get(), "iAnalogVoltageSweepStop")->value(), 12.75);
            QCOMPARE(sweepInput(f.window.get(), "iAnalogVoltageSweepStep")->value(), 0.25);
            QCOMPARE(sweepInput(f.window.get(), "iAnalogVoltageSweepDelay")->value(), 1.5);
            QCOMPARE(sweepInput(f.window.get(), "iAnalogVoltageSweepStart")->maximum(), 30.5);
        };

        QLocale::setDefault(QLocale::c());
        ShellFixture f;
        MessageBoxCloser closer;
        f.startWindow();
        QCOMPARE(DecimalSeparators::system(), QStringLiteral("."));
        QVERIFY(f.window->openSnapshotFrom(par + QStringLiteral(".Par")));
        everyNumberKept(f);
        if (QTest::currentTestFailed())
            return;
        for (int restart = 1; restart <= 2; ++restart) {
            f.window->close();  // writes the sweep section and the separator
            f.window.reset();
            AppClosing::set(false);
            f.settings = std::make_unique<SettingsStore>(f.iniPath());
            f.window = std::make_unique<MainWindow>(f.settings.get());
            everyNumberKept(f);
            if (QTest::currentTestFailed())
                return;
        }
        f.window->close();
        QFile ini(f.iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray after = ini.readAll();
        QVERIFY2(!after.contains(','), after.constData());
        QVERIFY(after.contains("PreSysDecimal=.\n"));
    }

    void everyNumericInputOfTheWindowIsBounded()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        const QList<QDoubleSpinBox*> inputs = f.window->findChildren<QDoubleSpinBox*>();
        QVERIFY(!inputs.isEmpty());
        for (QDoubleSpinBox* input : inputs)
            QVERIFY2(qobject_cast<BoundedSpinBox*>(input), qPrintable(input->objectName()));
    }

    void snapshotThatIsNotASettingsFileIsRefused()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        f.window->close();  // settle the file as the close writes it
        QFile ini(f.iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray before = ini.readAll();
        ini.close();
        const QString junk = f.dir.filePath(QStringLiteral("junk.Par"));
        QFile j(junk);
        QVERIFY(j.open(QIODevice::WriteOnly));
        QByteArray bytes;
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 37 + 11) & 0xff));
        j.write(bytes);
        j.close();
        MessageBoxCloser closer;
        QVERIFY(!f.window->openSnapshotFrom(junk));
        QCOMPARE(closer.texts.size(), 1);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), before);
    }

    void startupPosition_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("1024x768 corner") << QSize(1024, 768) << QPoint(0, 0);
        QTest::newRow("narrow but tall screen corner") << QSize(1024, 1200) << QPoint(0, 0);
        QTest::newRow("1280x1024 centred") << QSize(1280, 1024) << QPoint((1280 - 1014) / 2, (1024 - 704) / 2);
        QTest::newRow("odd sizes truncate") << QSize(1281, 1025) << QPoint(133, 160);
    }

    void startupPosition()
    {
        QFETCH(QSize, screen);
        QFETCH(QPoint, expected);
        QCOMPARE(MainWindow::startupPosition(screen, QSize(1014, 704)), expected);
    }

    void instrumentMaximaBoundEveryVoltageInput()
    {
        ShellFixture f;
        QVERIFY(f.startSim(QStringLiteral("K3521")));  // reports 30 V / 5 A
        f.startWindow();
        auto* stop = qobject_cast<QDoubleSpinBox*>(control(f.window.get(), QStringLiteral("iAnalogVoltageSweepStop")));
        stop->setValue(100.0);  // allowed by the 120 V default until the instrument answers
        QCOMPARE(stop->value(), 100.0);
        QTRY_COMPARE_WITH_TIMEOUT(labelText(f.window.get(), "LabelStatusBarSystem"), QStringLiteral("Working Normally"), 5000);
        QCOMPARE(f.settings->system().CV_MAX, 30.0);
        QCOMPARE(f.settings->system().CC_MAX, 5.0);
        QCOMPARE(stop->maximum(), 30.0);
        QCOMPARE(stop->value(), 30.0);
        auto* knob = qobject_cast<Knob*>(control(f.window.get(), QStringLiteral("iKnobVoltage")));
        QVERIFY(knob);
        QCOMPARE(knob->maximum(), 30.0);
        auto* plot = qobject_cast<LivePlot*>(control(f.window.get(), QStringLiteral("iPlotPower")));
        QCOMPARE(plot->valueAxisMin(), -5.0);
        QCOMPARE(plot->valueAxisSpan(), 40.0);
        // The plot window follows the main plot's value axis.
        QCOMPARE(f.window->plotWindow()->plot()->valueAxisMin(), -5.0);
        QCOMPARE(f.window->plotWindow()->plot()->valueAxisSpan(), 40.0);
    }

    void configurationOkSavesAndReconnects()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        QTRY_COMPARE_WITH_TIMEOUT(labelText(f.window.get(), "LabelStatusBarSystem"), QStringLiteral("Working Normally"), 5000);
        f.sim->clearLog();
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<SysConfigDialog*>(w); dialog && dialog->isVisible()) {
                    if (auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("ButtonOk")))
                        ok->click();
                }
            }
        });
        clicker.start(50);
        QElapsedTimer t;
        t.start();
        f.window->ImageButtonSystemConfigClick();
        clicker.stop();
        QVERIFY(f.window->linkSetup()->isScheduled());
        QTRY_VERIFY_WITH_TIMEOUT(f.sim->receivedLineTexts().contains("*IDN?"), 3000);
        QVERIFY2(t.elapsed() >= 900, qPrintable(QString::number(t.elapsed())));
        IniFile ini(f.iniPath());
        QCOMPARE(ini.readString(SettingsKeys::SystemPara, SettingsKeys::CommPort, QString()), f.portPath());
        QCOMPARE(ini.readString(SettingsKeys::SystemPara, SettingsKeys::CommBaud, QString()), QStringLiteral("9600"));
        QTRY_COMPARE_WITH_TIMEOUT(labelText(f.window.get(), "LabelStatusBarSystem"), QStringLiteral("Working Normally"), 5000);
    }

    void shellCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("quick set tab") << "LabelSelectPage1" << QStringLiteral("快速设置") << "QuickSet";
        QTest::newRow("program tab") << "LabelSelectPage2" << QStringLiteral("程序") << "Program";
        QTest::newRow("auto test tab") << "LabelSelectPage3" << QStringLiteral("自动测试") << "AutoTest";
        QTest::newRow("model before identification") << "LabelStatusBarModel" << QStringLiteral("电源类型: ") << "Model: ";
        QTest::newRow("sweep title") << "LabelVoltageSweep" << QStringLiteral("电压扫描") << "Voltage Sweep";
        QTest::newRow("sweep begin") << "bsLabelVoltageSweepStart" << QStringLiteral("开始值") << "Begin Value";
        QTest::newRow("sweep end") << "bsLabelVoltageSweepStop" << QStringLiteral("停止值") << "End Value";
        QTest::newRow("sweep step") << "bsLabelVoltageSweepStep" << QStringLiteral("电压步进") << "Step Value";
        QTest::newRow("sweep delay") << "bsLabelVoltageSweepDelay" << QStringLiteral("延时") << "Delay";
    }

    void shellCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        ShellFixture f;
        QVERIFY(f.startWithSilentInstrument());
        f.window->ChangeLanguage(0);
        QCOMPARE(labelText(f.window.get(), name.toLatin1().constData()), chinese);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("电源监控软件"));
        f.window->ChangeLanguage(1);
        QCOMPARE(labelText(f.window.get(), name.toLatin1().constData()), english);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Power Monitor Software"));
    }

    void languageChangeKeepsEmptySystemTextAndIgnoresRepeats()
    {
        ShellFixture f;
        QVERIFY(f.startWithSilentInstrument());
        QCOMPARE(labelText(f.window.get(), "LabelStatusBarSystem"), QString());
        f.window->ChangeLanguage(0);
        QCOMPARE(labelText(f.window.get(), "LabelStatusBarSystem"), QString());
        // A repeat of the applied language touches nothing, not even the status texts.
        auto* comm = qobject_cast<QLabel*>(control(f.window.get(), QStringLiteral("LabelStatusBarComm")));
        comm->setText(QStringLiteral("marker"));
        f.window->ChangeLanguage(0);
        QCOMPARE(comm->text(), QStringLiteral("marker"));
        f.window->ChangeLanguage(1);
        QVERIFY(comm->text() != QStringLiteral("marker"));
    }

    void normalSystemTextFollowsTheLanguage()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        QTRY_COMPARE_WITH_TIMEOUT(labelText(f.window.get(), "LabelStatusBarSystem"), QStringLiteral("Working Normally"), 5000);
        f.window->ChangeLanguage(0);
        QCOMPARE(labelText(f.window.get(), "LabelStatusBarSystem"), QStringLiteral("系统正常"));
        QCOMPARE(labelText(f.window.get(), "LabelStatusBarComm"), QStringLiteral("通信正常"));
        f.window->ChangeLanguage(1);
        QCOMPARE(labelText(f.window.get(), "LabelStatusBarSystem"), QStringLiteral("Working Normally"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
