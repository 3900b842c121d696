// The auto-test page: ".Gng" open and save, the database name, and Step / Run / Stop as the
// operator sees them.
#include "DecimalSeparators.h"
#include "PageRig.h"
#include "QueryReportWindow.h"
#include "TestParaFile.h"
#include "Translations.h"
#include "Waits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace vd;

class TestAutoTestPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void schemeRoundTripThroughThePage_data();
    void schemeRoundTripThroughThePage();
    void loadedLimitsAreNotClampedByThePreviousItem();
    void foreignSchemeIsRefusedAndChangesNothing();
    void runShowsTheVerdictAndUnlocks_data();
    void runShowsTheVerdictAndUnlocks();
    void recordFailureIsShownAndTheVerdictStillComes();
    void singleStepRecordsTheWaitUsedAndMovesOn();
    void singleStepThatCannotBeRecordedSaysSoAndStays();
    void schemeTotalOutsideTheListWritesNothingPastTheGrid();
    void stopEndsTheRunSilently();
    void refusalsAreExplained_data();
    void refusalsAreExplained();
    void databaseNameRule_data();
    void databaseNameRule();
    void linkLossIsExplained();
    void reportButtonOpensTheQueryWindow();
};

void TestAutoTestPage::init()
{
    Translations::apply(1);
    DecimalSeparators::setSystem(QStringLiteral("."));
    AppClosing::set(false);
}

void TestAutoTestPage::schemeRoundTripThroughThePage_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("point to comma") << "." << ",";
    QTest::newRow("comma to point") << "," << ".";
}

void TestAutoTestPage::schemeRoundTripThroughThePage()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    DecimalSeparators::setSystem(written);
    PageRig rig;
    selectTotal(rig, 4);
    setRange(rig, 2, 3);
    setInput(rig, "iAnalogTestSetVFrom", 2.5);
    setInput(rig, "iAnalogTestSetVTo", 7.25);
    setInput(rig, "iAnalogTestMINTo", 0.125);
    rig.control<QCheckBox>("CheckRadioBoxTestSetC")->setChecked(false);
    rig.control<QComboBox>("bsComboBoxTestStepType")->setCurrentIndex(1);
    rig.control<QPushButton>("ButtonTestBatchSet")->click();
    rig.model()->setCell(0, TestStep::ActualValue, TestStep::numberText(2.5003, 4));
    rig.model()->setCell(0, TestStep::Verdict, QStringLiteral("Pass"));
    rig.page.runPanel()->databaseName()->setText(QStringLiteral("Line 3"));
    const TestParaStru saved = rig.page.testPara();
    const QString path = rig.folder.dir.filePath(QStringLiteral("scheme"));
    QVERIFY(rig.page.saveSchemeTo(path));
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".Gng")));

    DecimalSeparators::setSystem(read);
    PageRig other;
    other.model()->setCell(0, TestStep::ActualValue, QStringLiteral("kept"));
    BoxWatcher boxes;
    QVERIFY(other.page.openSchemeFrom(path + QStringLiteral(".Gng")));
    QVERIFY(boxes.texts.isEmpty());
    const TestParaStru loaded = other.page.testPara();
    QCOMPARE(loaded.TestStepTotalIndex, 3);
    QCOMPARE(loaded.EditStepFromIndex, 1);
    QCOMPARE(loaded.EditStepToIndex, 2);
    QCOMPARE(loaded.SetVFrom, 2.5);
    QCOMPARE(loaded.SetVTo, 7.25);
    QCOMPARE(loaded.MINTo, 0.125);
    QCOMPARE(loaded.CheckSetC, false);
    QCOMPARE(loaded.TestTypeIndex, 1);
    QCOMPARE(loaded.TestDBName, QStringLiteral("Line 3"));
    for (int s = 1; s <= 4; ++s) {
        for (int c : {1, 2, 5, 6, 7}) {
            QCOMPARE(TestStep::number(other.cell(s, c)), TestStep::number(saved.Grd[s - 1].cell(c)));
            QVERIFY(!other.cell(s, c).contains(written == read ? QStringLiteral("?") : written));
        }
        QCOMPARE(other.cell(s, 3), saved.Grd[s - 1].cell(3));
    }
    // Readings and verdicts are not restored: the grid keeps what it held.
    QCOMPARE(other.cell(1, TestStep::ActualValue), QStringLiteral("kept"));
    QVERIFY(other.cell(1, TestStep::Verdict).isEmpty());
}

void TestAutoTestPage::loadedLimitsAreNotClampedByThePreviousItem()
{
    PageRig rig;
    rig.page.SetListTestVoltageCurrentMAXPara(30.0, 5.0);
    rig.control<QComboBox>("bsComboBoxTestStepType")->setCurrentIndex(1);  // limits bounded at 5 A
    const QString path = rig.folder.dir.filePath(QStringLiteral("v.Gng"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[TestPara]\nTestTypeIndex=0\nMAXFrom=20\nMAXTo=25,5\nMINFrom=12\n");
    f.close();
    QVERIFY(rig.page.openSchemeFrom(path));
    QCOMPARE(rig.control<QComboBox>("bsComboBoxTestStepType")->currentIndex(), 0);
    QCOMPARE(rig.control<QDoubleSpinBox>("iAnalogTestMAXFrom")->value(), 20.0);
    QCOMPARE(rig.control<QDoubleSpinBox>("iAnalogTestMAXTo")->value(), 25.5);
    QCOMPARE(rig.control<QDoubleSpinBox>("iAnalogTestMINFrom")->value(), 12.0);
}

void TestAutoTestPage::foreignSchemeIsRefusedAndChangesNothing()
{
    PageRig rig;
    rig.setSteps(fourSteps());
    const TestParaStru before = rig.page.testPara();
    const QString path = rig.folder.dir.filePath(QStringLiteral("foreign.Gng"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Scheme]\nTestStepTotalIndex=9\nGrd1_1=99\n");
    f.close();
    BoxWatcher boxes;
    QVERIFY(!rig.page.openSchemeFrom(path));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("File error")), qPrintable(boxes.texts.first()));
    const TestParaStru after = rig.page.testPara();
    QCOMPARE(after.TestStepTotalIndex, before.TestStepTotalIndex);
    for (int s = 0; s < 4; ++s)
        QCOMPARE(after.Grd[s].cells, before.Grd[s].cells);
}

void TestAutoTestPage::runShowsTheVerdictAndUnlocks_data()
{
    QTest::addColumn<double>("secondVolts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::newRow("all pass") << 3.0 << "Pass the test!" << int(QMessageBox::Information);
    QTest::newRow("one fails") << 3.5 << "Fail the test!" << int(QMessageBox::Critical);
}

void TestAutoTestPage::runShowsTheVerdictAndUnlocks()
{
    QFETCH(double, secondVolts);
    QFETCH(QString, message);
    QFETCH(int, icon);
    PageRig rig;
    QVERIFY(rig.connect());
    rig.setSteps({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3),
                  schemeStep(secondVolts, 1.0, QStringLiteral("V"), 3.1, 2.9, 0.3)});
    BoxWatcher boxes;
    rig.control<QPushButton>("ButtonTestRun")->click();
    // Running layout: Stop is the only usable control of the page.
    QCOMPARE(rig.locks, QList<AutoTestPage::Lock>{AutoTestPage::Lock::Run});
    QVERIFY(rig.control("PanelButtonTestStop")->isVisible());
    QVERIFY(!rig.control("PanelButtonTestRun")->isVisible());
    for (const char* name : {"EditTestDBName", "ButtonTestStep", "ButtonTestClearRealValue", "ButtonTestOpenTestTable",
                             "ButtonTestSaveTestTable", "ButtonTestReportManage"})
        QVERIFY2(!rig.control(name)->isEnabled(), name);
    QVERIFY(rig.control("ButtonTestStop")->isEnabled());
    QVERIFY(rig.waitIdle(5000));
    QCOMPARE(boxes.texts, QStringList{message});
    QCOMPARE(int(boxes.icons.first()), icon);
    QCOMPARE(rig.locks.last(), AutoTestPage::Lock::None);
    QVERIFY(rig.control("PanelButtonTestRun")->isVisible());
    QVERIFY(!rig.control("PanelButtonTestStop")->isVisible());
    for (const char* name : {"EditTestDBName", "ButtonTestStep", "ButtonTestClearRealValue", "ButtonTestOpenTestTable",
                             "ButtonTestSaveTestTable", "ButtonTestReportManage", "ButtonTestRun"})
        QVERIFY2(rig.control(name)->isEnabled(), name);
    QCOMPARE(rig.gauge, (QList<double>{0.0, 0.5, 1.0, 1.5, -1.0}));
    QCOMPARE(rig.cell(1, TestStep::ActualValue), QStringLiteral("5.0000"));
    QCOMPARE(rig.cell(1, TestStep::Verdict), QStringLiteral("Pass"));
    QCOMPARE(rig.cell(2, TestStep::Verdict), secondVolts == 3.0 ? QStringLiteral("Pass") : QStringLiteral("NoPass"));
    QCOMPARE(records_test::plainRows(rig.dbFile()).size(), 2);
    // Clear Result empties readings and verdicts only.
    rig.control<QPushButton>("ButtonTestClearRealValue")->click();
    QVERIFY(rig.cell(1, TestStep::ActualValue).isEmpty());
    QVERIFY(rig.cell(2, TestStep::Verdict).isEmpty());
    QCOMPARE(rig.cell(1, TestStep::SetVoltage), QStringLiteral("5.000"));
}

void TestAutoTestPage::recordFailureIsShownAndTheVerdictStillComes()
{
    PageRig rig;
    QVERIFY(rig.connect());
    records_test::writeBytes(rig.dbFile(), QByteArray(2048, '\x7f'));
    rig.setSteps({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.2)});
    BoxWatcher boxes;
    rig.control<QPushButton>("ButtonTestRun")->click();
    QVERIFY(rig.waitIdle(4000));
    QCOMPARE(boxes.texts, (QStringList{"File error, save failed!", "Pass the test!"}));
    QVERIFY(rig.control("PanelButtonTestRun")->isVisible());
    QCOMPARE(rig.gauge.last(), -1.0);
}

void TestAutoTestPage::singleStepRecordsTheWaitUsedAndMovesOn()
{
    PageRig rig;
    QVERIFY(rig.connect());
    rig.setSteps({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3),
                  schemeStep(3.0, 1.0, QStringLiteral("V"), 3.1, 2.9, 0.3)});
    rig.grid()->selectStep(0);
    BoxWatcher boxes;
    rig.control<QPushButton>("ButtonTestStep")->click();
    QCOMPARE(rig.locks, QList<AutoTestPage::Lock>{AutoTestPage::Lock::SingleStep});
    for (const char* name : {"ButtonTestStep", "ButtonTestRun", "EditTestDBName", "ButtonTestReportManage"})
        QVERIFY2(!rig.control(name)->isEnabled(), name);
    QVERIFY(rig.waitIdle(3000));
    QVERIFY(boxes.texts.isEmpty());  // a single step shows no verdict box
    QCOMPARE(rig.grid()->selectedStep(), 1);
    QCOMPARE(rig.cell(1, TestStep::Verdict), QStringLiteral("Pass"));
    QVERIFY(rig.control("ButtonTestStep")->isEnabled());
    // The last step goes back to step 1.
    rig.control<QPushButton>("ButtonTestStep")->click();
    QVERIFY(QTest::qWaitFor([&] { return rig.locks.size() == 4; }, 3000));
    QCOMPARE(rig.grid()->selectedStep(), 0);
    const QStringList rows = records_test::plainRows(rig.dbFile());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].section(QLatin1Char('|'), 8, 8), QStringLiteral("0.301"));
    QCOMPARE(rows[1].section(QLatin1Char('|'), 2, 2), QStringLiteral("3.000"));
    // Two single steps are two recordings, each with its own date-time.
    QVERIFY(!rows[0].section(QLatin1Char('|'), 1, 1).isEmpty());
}

void TestAutoTestPage::singleStepThatCannotBeRecordedSaysSoAndStays()
{
    PageRig rig;
    QVERIFY(rig.connect());
    rig.setSteps({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.2),
                  schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.2)});
    rig.page.runPanel()->databaseName()->setText(QStringLiteral("../Line3"));
    rig.grid()->selectStep(0);
    BoxWatcher boxes;
    rig.control<QPushButton>("ButtonTestStep")->click();
    QVERIFY(rig.waitIdle(3000));
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("File error, save failed!")});
    QCOMPARE(rig.cell(1, TestStep::Verdict), QStringLiteral("Pass"));  // the verdict stands in the grid
    QCOMPARE(rig.grid()->selectedStep(), 0);  // not moved on: the step can be run again
    QVERIFY(rig.control("ButtonTestStep")->isEnabled());
    QVERIFY(!QFileInfo::exists(rig.folder.dir.filePath(QStringLiteral("Line3.mdb"))));
}

void TestAutoTestPage::schemeTotalOutsideTheListWritesNothingPastTheGrid()
{
    PageRig rig;
    selectTotal(rig, 3);
    const QString path = rig.folder.dir.filePath(QStringLiteral("big.Gng"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray text = "[TestPara]\nTestStepTotalIndex=500\n";
    for (int n = 1; n <= 250; ++n)
        text += "Grd1_" + QByteArray::number(n) + "=" + QByteArray::number(n) + ".000\n";
    f.write(text);
    f.close();
    QVERIFY(rig.page.openSchemeFrom(path));
    QCOMPARE(rig.model()->stepCount(), 3);  // an index outside the list selects nothing new
    QCOMPARE(column(rig, TestStep::SetVoltage), (QStringList{"1.000", "2.000", "3.000"}));
}

void TestAutoTestPage::stopEndsTheRunSilently()
{
    PageRig rig;
    QVERIFY(rig.connect());
    rig.setSteps({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3),
                  schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3),
                  schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3)});
    BoxWatcher boxes;
    rig.control<QPushButton>("ButtonTestRun")->click();
    QVERIFY(QTest::qWaitFor([&] { return !rig.cell(1, TestStep::Verdict).isEmpty(); }, 3000));
    rig.control<QPushButton>("ButtonTestStop")->click();
    QVERIFY(rig.idle());
    QCOMPARE(rig.locks.last(), AutoTestPage::Lock::None);
    QCOMPARE(rig.gauge.last(), -1.0);
    QTest::qWait(100);
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(rig.cell(1, TestStep::Verdict), QStringLiteral("Pass"));  // judged steps stay
    QVERIFY(rig.cell(3, TestStep::Verdict).isEmpty());
    QVERIFY(!QFileInfo::exists(rig.dbFile()));
}

void TestAutoTestPage::refusalsAreExplained_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<double>("volts");
    QTest::addColumn<QString>("message");
    QTest::newRow("not connected") << false << 5.0 << "The instrument is not connected: the test was not started.";
    QTest::newRow("voltage above the maximum")
        << true << 31.0
        << "Step 2: the set voltage or current is negative or above the maximum (30.000 V, 5.000 A). The test was not started.";
}

void TestAutoTestPage::refusalsAreExplained()
{
    QFETCH(bool, connected);
    QFETCH(double, volts);
    QFETCH(QString, message);
    PageRig rig;
    if (connected)
        QVERIFY(rig.connect());
    rig.setSteps({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3),
                  schemeStep(volts, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3)});
    BoxWatcher boxes;
    rig.control<QPushButton>("ButtonTestRun")->click();
    QCOMPARE(boxes.texts, QStringList{message});
    QVERIFY(rig.locks.isEmpty());
    QVERIFY(rig.control("PanelButtonTestRun")->isVisible());
    QVERIFY(rig.control("ButtonTestStep")->isEnabled());
}

void TestAutoTestPage::databaseNameRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("blanks around") << "  Line 3  " << "Line 3";
    QTest::newRow("empty") << "" << "GoNG";
    QTest::newRow("all blank") << "    " << "GoNG";
}

void TestAutoTestPage::databaseNameRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    PageRig rig;
    QLineEdit* edit = rig.page.runPanel()->databaseName();
    edit->setText(typed);
    emit edit->editingFinished();
    QCOMPARE(edit->text(), kept);
    QCOMPARE(rig.page.testPara().TestDBName, kept);
}

void TestAutoTestPage::linkLossIsExplained()
{
    PageRig rig;
    QVERIFY(rig.connect());
    rig.setSteps({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.5),
                  schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.5)});
    BoxWatcher boxes;
    rig.control<QPushButton>("ButtonTestRun")->click();
    QTest::qWait(300);
    rig.link.sim.hangUp();
    QVERIFY(rig.waitIdle(3000));
    QCOMPARE(boxes.texts,
             QStringList{"The link to the instrument was lost: the test was stopped and nothing was recorded."});
    QVERIFY(rig.control("PanelButtonTestRun")->isVisible());
    QVERIFY(!QFileInfo::exists(rig.dbFile()));
}

void TestAutoTestPage::reportButtonOpensTheQueryWindow()
{
    PageRig rig;
    QString opened;
    QTimer::singleShot(300, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = w->windowTitle();
            w->close();
        }
    });
    rig.control<QPushButton>("ButtonTestReportManage")->click();
    QCOMPARE(opened, QueryReportWindow::caption());
}

QTEST_MAIN(TestAutoTestPage)
#include "tst_AutoTestPage.moc"
