// The auto-test page inside the main window: placed on its page, its settings section read at
// start and written at close and in snapshots, the window locked around a run, and the
// instrument's maxima bounding its inputs.
#include "ShellFixture.h"

#include "AutoTestPage.h"
#include "LinkEngine.h"
#include "PageSwitcher.h"
#include "ProgressGauge.h"
#include "RecordsFixture.h"
#include "TestGridModel.h"
#include "TestRunPanel.h"
#include "TestSetPanel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vd;
using namespace vd::test;

namespace {
bool waitConnected(ShellFixture& f)
{
    return QTest::qWaitFor([&] { return f.window->engine()->connectionState() == ConnectionState::Connected; }, 8000);
}

TestStep step(const char* v, const char* c, const char* item, const char* max, const char* min, const char* delay)
{
    TestStep s;
    s.cell(1) = QLatin1String(v);
    s.cell(2) = QLatin1String(c);
    s.cell(3) = QLatin1String(item);
    s.cell(5) = QLatin1String(max);
    s.cell(6) = QLatin1String(min);
    s.cell(7) = QLatin1String(delay);
    return s;
}

void setSteps(MainWindow* w, const QVector<TestStep>& steps)
{
    qobject_cast<QComboBox*>(findControl<QWidget>(w, "bsComboBoxTestStepTotal"))->setCurrentIndex(int(steps.size()) - 1);
    TestGridModel* model = w->autoTest()->setPanel()->model();
    for (int row = 0; row < steps.size(); ++row)
        for (int c = 1; c <= 8; ++c)
            model->setCell(row, c, steps[row].cell(c));
}
} // namespace

class TestAutoTestShell : public QObject
{
    Q_OBJECT

private slots:
    void init() { Translations::apply(1); }

    void thePageHasItsPanelsAndTheGaugeIsHidden()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        for (const char* name : {"PanelTestSetMain", "PanelTestRunMain", "PanelProgramRunGuage"})
            QVERIFY2(findControl<QWidget>(f.window.get(), name) && findControl<QWidget>(f.window.get(), name)->parentWidget() == f.window.get(), name);
        QVERIFY(!findControl<QWidget>(f.window.get(), "PanelTestSetMain")->isVisible());
        f.window->pages()->SetPageControlShow(2);
        QWidget* set = findControl<QWidget>(f.window.get(), "PanelTestSetMain");
        QWidget* run = findControl<QWidget>(f.window.get(), "PanelTestRunMain");
        QVERIFY(set->isVisible() && run->isVisible());
        // Placed at their fractions of the window, one above the other.
        QVERIFY2(qAbs(set->x() - int(f.window->width() * 0.696)) <= 2, qPrintable(QString::number(set->x())));
        QVERIFY(set->geometry().bottom() < run->geometry().top());
        QVERIFY(!f.window->gauge()->isVisible());
    }

    void schemeSurvivesARestartWithoutItsResults()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        setSteps(f.window.get(), {step("5.000", "1.000", "V", "5.100", "4.900", "1.000"),
                                  step("3.000", "0.500", "C", "0.600", "0.400", "0.300"),
                                  step("2.500", "1.000", "V", "2.600", "2.400", "0.500")});
        TestGridModel* model = f.window->autoTest()->setPanel()->model();
        model->setCell(0, TestStep::ActualValue, QStringLiteral("5.0001"));
        model->setCell(0, TestStep::Verdict, QStringLiteral("Pass"));
        f.window->autoTest()->runPanel()->databaseName()->setText(QStringLiteral("  Line 3 "));
        f.window->close();
        IniFile ini(f.iniPath());
        QCOMPARE(ini.readString(QStringLiteral("TestPara"), QStringLiteral("TestStepTotalIndex"), QString()), QStringLiteral("2"));
        QCOMPARE(ini.readString(QStringLiteral("TestPara"), QStringLiteral("TestDBName"), QString()), QStringLiteral("Line 3"));
        QCOMPARE(ini.readString(QStringLiteral("TestPara"), QStringLiteral("Grd4_1"), QString()), QStringLiteral("5.0001"));
        QCOMPARE(ini.readString(QStringLiteral("TestPara"), QStringLiteral("Grd3_2"), QString()), QStringLiteral("C"));

        f.window.reset();
        AppClosing::set(false);
        f.settings = std::make_unique<SettingsStore>(f.iniPath());
        f.window = std::make_unique<MainWindow>(f.settings.get());
        TestGridModel* restored = f.window->autoTest()->setPanel()->model();
        QCOMPARE(restored->stepCount(), 3);
        QCOMPARE(restored->step(1).cell(TestStep::MeasuredItem), QStringLiteral("C"));
        QCOMPARE(restored->step(2).cell(TestStep::Delay), QStringLiteral("0.500"));
        QVERIFY(restored->step(0).cell(TestStep::ActualValue).isEmpty());
        QVERIFY(restored->step(0).cell(TestStep::Verdict).isEmpty());
        QCOMPARE(f.window->autoTest()->runPanel()->databaseName()->text(), QStringLiteral("Line 3"));
    }

    void snapshotCarriesTheScheme()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        setSteps(f.window.get(), {step("7.000", "1.000", "V", "7.100", "6.900", "1.000"),
                                  step("8.000", "1.000", "V", "8.100", "7.900", "1.000")});
        const QString par = f.dir.filePath(QStringLiteral("bench.Par"));
        QVERIFY(f.window->saveSnapshotTo(par));
        setSteps(f.window.get(), {step("1.000", "1.000", "V", "1.100", "0.900", "1.000")});
        QVERIFY(f.window->openSnapshotFrom(par));
        TestGridModel* model = f.window->autoTest()->setPanel()->model();
        QCOMPARE(model->stepCount(), 2);
        QCOMPARE(model->step(1).cell(TestStep::SetVoltage), QStringLiteral("8.000"));
    }

    void aRunLocksEverythingButTheRunPanel()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.sim->instrument().setNoiseEnabled(false);
        f.startWindow();
        records_test::Folder records;
        f.window->autoTest()->setRecordDatabase(records.db);
        QVERIFY(waitConnected(f));
        f.window->pages()->SetPageControlShow(2);
        setSteps(f.window.get(), {step("0.000", "1.000", "V", "0.100", "0.000", "0.300"),
                                  step("0.000", "1.000", "V", "0.100", "0.000", "0.300")});
        MessageBoxCloser boxes;
        qobject_cast<QPushButton*>(findControl<QWidget>(f.window.get(), "ButtonTestRun"))->click();
        for (const char* name : {"iKnobVoltage", "iKnobCurrent", "PanelTestSetMain", "PanelHotKeyMain",
                                 "ImageButtonSystemConfig", "iPlotPower"})
            QVERIFY2(!findControl<QWidget>(f.window.get(), name)->isEnabled(), name);
        QVERIFY(findControl<QWidget>(f.window.get(), "PanelTestRunMain")->isEnabled());
        QVERIFY(findControl<QWidget>(f.window.get(), "ButtonTestStop")->isEnabled());
        QVERIFY(f.window->gauge()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 5000));
        QTest::qWait(50);
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Pass the test!")});
        for (const char* name : {"iKnobVoltage", "PanelTestSetMain", "ImageButtonSystemConfig", "iPlotPower",
                                 "ButtonTestStep", "EditTestDBName"})
            QVERIFY2(findControl<QWidget>(f.window.get(), name)->isEnabled(), name);
        QVERIFY(!f.window->gauge()->isVisible());
        QCOMPARE(records_test::plainRows(records.file(QStringLiteral("GoNG.mdb"))).size(), 2);
    }

    void instrumentMaximaBoundTheTestInputs()
    {
        ShellFixture f;
        QVERIFY(f.startSim(QStringLiteral("K3521")));  // reports 30 V / 5 A
        f.startWindow();
        QVERIFY(waitConnected(f));
        QTRY_COMPARE_WITH_TIMEOUT(f.settings->system().CC_MAX, 5.0, 3000);
        auto* setC = qobject_cast<QDoubleSpinBox*>(findControl<QWidget>(f.window.get(), "iAnalogTestSetCTo"));
        auto* setV = qobject_cast<QDoubleSpinBox*>(findControl<QWidget>(f.window.get(), "iAnalogTestSetVFrom"));
        auto* maxFrom = qobject_cast<QDoubleSpinBox*>(findControl<QWidget>(f.window.get(), "iAnalogTestMAXFrom"));
        QCOMPARE(setC->maximum(), 5.0);
        QCOMPARE(setV->maximum(), 30.0);
        QCOMPARE(maxFrom->maximum(), 30.0);
        qobject_cast<QComboBox*>(findControl<QWidget>(f.window.get(), "bsComboBoxTestStepType"))->setCurrentIndex(1);
        QCOMPARE(maxFrom->maximum(), 5.0);
        // Step and Run accept the same maxima.
        QCOMPARE(f.window->autoTest()->testRun()->ccMax(), 5.0);
    }
};

QTEST_MAIN(TestAutoTestShell)
#include "tst_AutoTestShell.moc"
