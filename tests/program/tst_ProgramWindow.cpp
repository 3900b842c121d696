// The Program page inside the main window against the simulator: Download File and Run through
// their buttons, what the window locks meanwhile, the gauge, the questions and the messages.
#include "ProgramPageRig.h"
#include "ShellFixture.h"

#include "ControlLocker.h"
#include "ListAreaExchange.h"
#include "ListDownload.h"
#include "PageSwitcher.h"
#include "ProgramMessages.h"
#include "ProgramRun.h"
#include "ProgressGauge.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace vd;
using namespace vd::test;

namespace {
QString labelText(MainWindow* w, const char* name)
{
    auto* l = findControl<QLabel>(w, name);
    return l ? l->text() : QString();
}

bool connected(ShellFixture& f)
{
    QElapsedTimer t;
    t.start();
    while (labelText(f.window.get(), "LabelStatusBarSystem") != QLatin1String("Working Normally")) {
        if (t.elapsed() > 6000)
            return false;
        QTest::qWait(20);
    }
    f.window->pages()->SetPageControlShow(1);
    return true;
}

// Which lockable controls are usable now.
QStringList usable(MainWindow* w)
{
    QStringList out;
    for (const QString& name : LockableControls())
        if (QWidget* c = findControl<QWidget>(w, name); c && c->isEnabled())
            out << name;
    return out;
}

// Run, Set Area Mode, Download, Stop.
QList<bool> runButtons(MainWindow* w)
{
    QList<bool> out;
    for (const char* name : {"ButtonProgramRun", "ButtonProgramSetAreaMode", "ButtonProgramDownloadFile", "ButtonProgramStop"})
        out << findControl<QWidget>(w, name)->isEnabled();
    return out;
}

void click(MainWindow* w, const char* name)
{
    QTest::mouseClick(static_cast<QPushButton*>(findControl<QWidget>(w, name)), Qt::LeftButton);
}

QComboBox* combo(MainWindow* w, const char* name)
{
    return static_cast<QComboBox*>(findControl<QWidget>(w, name));
}

const QList<bool> kIdle{true, true, true, false};
const QList<bool> kNothing{false, false, false, false};
} // namespace

class TestProgramWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Translations::apply(1);
        QLocale::setDefault(QLocale::c());
    }
    void downloadThroughTheButtons();
    void runLocksUntilStop();
    void stepModeAppliesOneRowPerRun();
    void refusalsAreSaid();
    void linkLostDuringRunUnlocksAndSaysSo();
    void maximaReachTheInputsThroughTheWindow();
};

void TestProgramWindow::downloadThroughTheButtons()
{
    ShellFixture f;
    QVERIFY(f.startSim());
    f.startWindow();
    QVERIFY(connected(f));
    MainWindow* w = f.window.get();
    ProgramPage* page = w->programPage();
    page->model()->batchFill(1, 3, {true, 1.0, 3.0, true, 0.5, 0.5, true, 1.0});
    combo(w, "bsComboBoxProgramRunFileStepCount")->setCurrentIndex(1);  // 3 steps
    w->findChild<QRadioButton*>(QStringLiteral("RadioButtonProgramRunOption2"))->setChecked(true);

    // A fresh instrument has no partition: the question, answered Yes, partitions it.
    QList<QList<bool>> buttonsDuringQuestion;
    BoxAnswerer boxes({QMessageBox::Yes});
    boxes.onShown = [&] { buttonsDuringQuestion << runButtons(w); };
    QSignalSpy stopped(page->download(), &ListDownload::stopped);
    QList<QStringList> usableWhileDownloading;
    QList<bool> gaugeShown;
    connect(page->download(), &ListDownload::stepSent, this, [&] {
        usableWhileDownloading << usable(w);
        gaugeShown << w->gauge()->isVisible();
        buttonsDuringQuestion << runButtons(w);
    });
    click(w, "ButtonProgramDownloadFile");
    QVERIFY(stopped.wait(5000));

    QCOMPARE(boxes.texts, QStringList{ProgramMessages::question(ListQuestion::NoPartition)});
    QCOMPARE(boxes.icons.first(), QMessageBox::Warning);
    // No second download can start inside the first: the buttons stay off throughout.
    QCOMPARE(buttonsDuringQuestion.size(), 4);
    for (const QList<bool>& b : buttonsDuringQuestion)
        QCOMPARE(b, kNothing);
    QCOMPARE(usableWhileDownloading.size(), 3);
    for (const QStringList& u : usableWhileDownloading)
        QCOMPARE(u, QStringList{"PanelProgramRunMain"});
    QCOMPARE(gaugeShown, (QList<bool>{true, true, true}));

    QCOMPARE(usable(w), LockableControls());
    QCOMPARE(runButtons(w), kIdle);
    QVERIFY(!w->gauge()->isVisible());
    QStringList lines;
    for (const PtySimulator::LoggedLine& l : f.sim->receivedLines())
        if (l.line.startsWith("LIST:"))
            lines << QString::fromLatin1(l.line);
    QCOMPARE(lines, (QStringList{"LIST:AREA?", "LIST:AREA 1", "LIST:AREA?", "LIST:RCL 1", "LIST:MODE CONT", "LIST:COUN 3",
                                 "LIST:VOLT 1,1.0000;CURR 1,0.5000;WIDT 1,1000",
                                 "LIST:VOLT 2,2.0000;CURR 2,0.5000;WIDT 2,1000",
                                 "LIST:VOLT 3,3.0000;CURR 3,0.5000;WIDT 3,1000"}));
}

void TestProgramWindow::runLocksUntilStop()
{
    ShellFixture f;
    QVERIFY(f.startSim());
    f.startWindow();
    QVERIFY(connected(f));
    MainWindow* w = f.window.get();
    ProgramPage* page = w->programPage();
    page->model()->batchFill(1, 200, {true, 1.0, 20.0, true, 0.5, 0.5, true, 0.3});
    w->findChild<QRadioButton*>(QStringLiteral("RadioButtonProgramRunOption3"))->setChecked(true);
    QSignalSpy applied(page->run(), &ProgramRun::rowApplied);
    click(w, "ButtonProgramRun");
    QCOMPARE(usable(w), QStringList{"PanelProgramRunMain"});
    QCOMPARE(runButtons(w), (QList<bool>{false, false, false, true}));
    QVERIFY(w->gauge()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(applied.count() >= 2, 2000);
    // The grid follows the run and the gauge shows the share of the file applied.
    QCOMPARE(page->editorPanel()->currentRow(), 2);
    QCOMPARE(w->gauge()->value(), 1);  // 2 of 200 rows: 1 %
    click(w, "ButtonProgramStop");
    QCOMPARE(usable(w), LockableControls());
    QCOMPARE(runButtons(w), kIdle);
    QVERIFY(!w->gauge()->isVisible());
    const int sent = applied.count();
    QTest::qWait(500);
    QCOMPARE(applied.count(), sent);
    QTRY_COMPARE_WITH_TIMEOUT(f.sim->instrument().voltageSet(), page->model()->step(sent).volts, 1000);
}

void TestProgramWindow::stepModeAppliesOneRowPerRun()
{
    // Step: each Run applies the grid's current row alone and moves on to the next; a batch
    // edit in between leaves the place where the next Run starts.
    ShellFixture f;
    QVERIFY(f.startSim());
    f.startWindow();
    QVERIFY(connected(f));
    MainWindow* w = f.window.get();
    ProgramPage* page = w->programPage();
    page->model()->batchFill(1, 10, {true, 1.0, 10.0, true, 0.5, 0.5, true, 0.1});
    w->findChild<QRadioButton*>(QStringLiteral("RadioButtonProgramRunOption1"))->setChecked(true);
    page->editorPanel()->showRow(3);
    QSignalSpy applied(page->run(), &ProgramRun::rowApplied);
    QSignalSpy stopped(page->run(), &ProgramRun::stopped);
    for (int row : {3, 4, 5}) {
        click(w, "ButtonProgramRun");
        QVERIFY(stopped.wait(3000));
        QCOMPARE(stopped.last().at(0).value<ProgramRun::StopReason>(), ProgramRun::StopReason::StepDone);
        QCOMPARE(applied.size(), row - 2);
        QTRY_COMPARE_WITH_TIMEOUT(f.sim->instrument().voltageSet(), double(row), 1000);
        QCOMPARE(page->editorPanel()->currentRow(), row + 1);
        QCOMPARE(usable(w), LockableControls());
        QCOMPARE(runButtons(w), kIdle);
        if (row == 4) {
            combo(w, "bsComboBoxProgramStepFrom")->setCurrentIndex(7);  // 8
            combo(w, "bsComboBoxProgramStepTo")->setCurrentIndex(9);    // 10
            click(w, "ButtonProgramBatchClear");
        }
    }
}

void TestProgramWindow::refusalsAreSaid()
{
    ShellFixture f;
    QVERIFY(f.startSim());
    f.startWindow();
    QVERIFY(connected(f));
    MainWindow* w = f.window.get();
    ProgramPage* page = w->programPage();
    const double cvMax = f.settings->system().CV_MAX;
    page->model()->batchFill(1, 200, {true, 1.0, 2.0, true, 0.5, 0.5, true, 0.3});
    page->model()->setCellText(7, ListProgramModel::VoltageColumn, ListProgramModel::formatCell(cvMax + 1.0));
    f.sim->clearLog();
    {
        BoxAnswerer boxes;
        click(w, "ButtonProgramRun");
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 2000);
        QCOMPARE(boxes.texts.first(),
                 QStringLiteral("Step 7: the voltage %1 V is above the instrument's maximum of %2 V: nothing was sent.")
                     .arg(ListProgramModel::formatCell(cvMax + 1.0), ListProgramModel::formatCell(cvMax)));
        QCOMPARE(boxes.icons.first(), QMessageBox::Critical);
        QCOMPARE(page->editorPanel()->currentRow(), 7);
    }
    {
        BoxAnswerer boxes;
        click(w, "ButtonProgramDownloadFile");
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 2000);
        QVERIFY(boxes.texts.first().startsWith(QStringLiteral("Step 7: the voltage")));
    }
    QCOMPARE(usable(w), LockableControls());
    // The instrument goes away: the run panel stays usable, and says why nothing happens.
    f.sim->hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(!w->engine()->commandGateOpen(), 2000);
    page->model()->setCellText(7, ListProgramModel::VoltageColumn, QStringLiteral("1.000"));
    {
        BoxAnswerer boxes;
        click(w, "ButtonProgramDownloadFile");
        click(w, "ButtonProgramSetAreaMode");
        click(w, "ButtonProgramRun");
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 3, 3000);
        QCOMPARE(boxes.texts, QStringList(3, ProgramMessages::notConnected()));
    }
    QStringList sent;
    for (const PtySimulator::LoggedLine& l : f.sim->receivedLines())
        if (l.line.startsWith("LIST:") || l.line.startsWith("VOLT "))
            sent << QString::fromLatin1(l.line);
    QCOMPARE(sent, QStringList());
}

void TestProgramWindow::linkLostDuringRunUnlocksAndSaysSo()
{
    ShellFixture f;
    QVERIFY(f.startSim());
    f.startWindow();
    QVERIFY(connected(f));
    MainWindow* w = f.window.get();
    ProgramPage* page = w->programPage();
    page->model()->batchFill(1, 200, {true, 1.0, 20.0, true, 0.5, 0.5, true, 0.2});
    w->findChild<QRadioButton*>(QStringLiteral("RadioButtonProgramRunOption3"))->setChecked(true);
    QSignalSpy stopped(page->run(), &ProgramRun::stopped);
    BoxAnswerer boxes;
    click(w, "ButtonProgramRun");
    QTest::qWait(500);
    f.sim->hangUp();
    QVERIFY(stopped.wait(2000));
    // Said once on the status bar, as for every sequence a lost link stops: no box piles up.
    QTRY_COMPARE_WITH_TIMEOUT(labelText(w, "LabelStatusBarNotice"),
                              QStringLiteral("Program run stopped: the link to the instrument was lost"), 2000);
    QTest::qWait(200);
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(w->findChild<QWidget*>(QStringLiteral("PanelProgramRunOption"))->isEnabled());
    QVERIFY(w->findChild<QWidget*>(QStringLiteral("PanelProgramSetMain"))->isEnabled());
    QCOMPARE(runButtons(w), kIdle);
    QVERIFY(!w->gauge()->isVisible());
}

void TestProgramWindow::maximaReachTheInputsThroughTheWindow()
{
    ShellFixture f;
    f.startWindow({{QStringLiteral("CV_MAX"), QStringLiteral("30")}, {QStringLiteral("CC_MAX"), QStringLiteral("5")}});
    MainWindow* w = f.window.get();
    auto* vTo = w->findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogProgramSetVTo"));
    auto* cFrom = w->findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogProgramSetCFrom"));
    QCOMPARE(vTo->maximum(), 30.0);
    QCOMPARE(cFrom->maximum(), 5.0);
    vTo->setValue(25.0);
    vTo->setObjectName(QStringLiteral("someOtherName"));
    f.settings->system().CV_MAX = 12.0;
    w->SetListTestVoltageCurrentMAXPara();
    QCOMPARE(vTo->maximum(), 12.0);
    QCOMPARE(vTo->value(), 12.0);
}

QTEST_MAIN(TestProgramWindow)
#include "tst_ProgramWindow.moc"
