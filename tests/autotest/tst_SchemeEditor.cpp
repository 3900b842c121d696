// The auto-test scheme editor: batch tools, row commands, typed cells, the in-cell chooser,
// the limit bounds and the captions in both languages.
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

namespace {
void typeInto(PageRig& rig, int step, int c, const QString& text)
{
    const QModelIndex index = rig.model()->index(step - 1, c);
    rig.grid()->setCurrentIndex(index);
    rig.grid()->edit(index);
    auto* editor = rig.grid()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 8);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(10);  // the delegate commits from the event loop
}

QPoint cellCentre(const PageRig& rig, int step, int c)
{
    return rig.grid()->visualRect(rig.model()->index(step - 1, c)).center();
}
} // namespace

class TestSchemeEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void batchFill_data();
    void batchFill();
    void batchClearEmptiesTheRangeInEitherDirection();
    void totalGrowsWithEmptyStepsAndDropsFromTheEnd();
    void insertAndDeleteMoveEveryColumn();
    void rowCommandsAtTheEdges();
    void typedCellsAreNormalised_data();
    void typedCellsAreNormalised();
    void resultAndItemColumnsCannotBeTyped();
    void inCellChooser();
    void uncheckedBoxGreysItsInputsAndLeavesItsColumn();
    void measuredItemSwitchesTheLimitBounds();
    void captions_data();
    void captions();
};

void TestSchemeEditor::init()
{
    Translations::apply(1);
    DecimalSeparators::setSystem(QStringLiteral("."));
    AppClosing::set(false);
}

void TestSchemeEditor::batchFill_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("onlyDelay");
    QTest::addColumn<QStringList>("volts");
    QTest::addColumn<QStringList>("delays");
    QTest::newRow("steps 1..5, 1 V to 5 V")
        << 1 << 5 << false << QStringList{"1.000", "2.000", "3.000", "4.000", "5.000"}
        << QStringList{"0.500", "0.500", "0.500", "0.500", "0.500"};
    QTest::newRow("steps 5..1: step 5 gets From")
        << 5 << 1 << false << QStringList{"5.000", "4.000", "3.000", "2.000", "1.000"}
        << QStringList{"0.500", "0.500", "0.500", "0.500", "0.500"};
    QTest::newRow("from = to: the From value")
        << 3 << 3 << false << QStringList{"", "", "1.000", "", ""} << QStringList{"", "", "0.500", "", ""};
    QTest::newRow("thirds in extended precision")
        << 1 << 4 << false << QStringList{"1.000", "2.333", "3.667", "5.000", ""}
        << QStringList{"0.500", "0.500", "0.500", "0.500", ""};
    QTest::newRow("only the delay box") << 1 << 5 << true << QStringList{"", "", "", "", ""}
                                        << QStringList{"0.500", "0.500", "0.500", "0.500", "0.500"};
}

void TestSchemeEditor::batchFill()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, onlyDelay);
    QFETCH(QStringList, volts);
    QFETCH(QStringList, delays);
    PageRig rig;
    selectTotal(rig, 5);
    setRange(rig, from, to);
    setInput(rig, "iAnalogTestSetVFrom", 1.0);
    setInput(rig, "iAnalogTestSetVTo", 5.0);
    setInput(rig, "iAnalogTestDelay", 0.5);
    rig.control<QComboBox>("bsComboBoxTestStepType")->setCurrentIndex(1);
    for (const char* box : {"CheckRadioBoxTestSetV", "CheckRadioBoxTestSetC", "CheckRadioBoxTestType",
                            "CheckRadioBoxTestMAX", "CheckRadioBoxTestMIN"})
        rig.control<QCheckBox>(box)->setChecked(!onlyDelay);
    rig.control<QPushButton>("ButtonTestBatchSet")->click();
    QCOMPARE(column(rig, TestStep::SetVoltage), volts);
    QCOMPARE(column(rig, TestStep::Delay), delays);
    for (int s = 1; s <= 5; ++s) {
        const bool filled = !volts[s - 1].isEmpty();
        QCOMPARE(rig.cell(s, TestStep::MeasuredItem), filled ? QStringLiteral("C") : QString());
        QCOMPARE(rig.cell(s, TestStep::SetCurrent), filled ? QStringLiteral("1.000") : QString());
        QVERIFY(rig.cell(s, TestStep::ActualValue).isEmpty());
        QVERIFY(rig.cell(s, TestStep::Verdict).isEmpty());
    }
}

void TestSchemeEditor::batchClearEmptiesTheRangeInEitherDirection()
{
    PageRig rig;
    rig.setSteps(fourSteps());
    setRange(rig, 3, 2);
    rig.control<QPushButton>("ButtonTestBatchClear")->click();
    QCOMPARE(column(rig, 1), (QStringList{"1.1", "", "", "4.1"}));
    QCOMPARE(column(rig, 8), (QStringList{"1.8", "", "", "4.8"}));
    QCOMPARE(rig.model()->index(1, 0).data().toString(), QStringLiteral("2"));  // the number stays
    // The first step of the range is scrolled to the top.
    selectTotal(rig, 60);
    setRange(rig, 41, 30);
    rig.control<QPushButton>("ButtonTestBatchClear")->click();
    QCOMPARE(rig.grid()->topStep(), 40);
    setRange(rig, 20, 25);
    rig.control<QPushButton>("ButtonTestBatchSet")->click();
    QCOMPARE(rig.grid()->topStep(), 19);
}

void TestSchemeEditor::totalGrowsWithEmptyStepsAndDropsFromTheEnd()
{
    PageRig rig;
    selectTotal(rig, 3);
    for (int s = 1; s <= 3; ++s)
        rig.model()->setCell(s - 1, 1, QStringLiteral("7.000"));
    selectTotal(rig, 5);
    QCOMPARE(column(rig, 1), (QStringList{"7.000", "7.000", "7.000", "", ""}));
    rig.model()->setCell(4, 1, QStringLiteral("9.000"));
    selectTotal(rig, 3);
    QCOMPARE(rig.model()->stepCount(), 3);
    selectTotal(rig, 5);
    QCOMPARE(column(rig, 1), (QStringList{"7.000", "7.000", "7.000", "", ""}));
    // The edit range follows the total.
    auto* from = rig.control<QComboBox>("bsComboBoxTestStepFrom");
    auto* to = rig.control<QComboBox>("bsComboBoxTestStepTo");
    QCOMPARE(from->count(), 5);
    QCOMPARE(from->currentText(), QStringLiteral("1"));
    QCOMPARE(to->currentText(), QStringLiteral("5"));
    QCOMPARE(rig.model()->index(4, 0).data().toString(), QStringLiteral("5"));
}

void TestSchemeEditor::insertAndDeleteMoveEveryColumn()
{
    PageRig rig;
    rig.setSteps(fourSteps());
    rig.grid()->selectStep(1);
    rig.grid()->popupMenu()->findChild<QAction*>(QStringLiteral("PopupMenuAdvStringGridTestInsert"))->trigger();
    QCOMPARE(rig.model()->stepCount(), 5);
    QCOMPARE(rig.control<QComboBox>("bsComboBoxTestStepTotal")->currentText(), QStringLiteral("5"));
    for (int c = 1; c <= 8; ++c)
        QCOMPARE(column(rig, c), (QStringList{QStringLiteral("1.%1").arg(c), QString(), QStringLiteral("2.%1").arg(c),
                                             QStringLiteral("3.%1").arg(c), QStringLiteral("4.%1").arg(c)}));
    QCOMPARE(rig.model()->index(4, 0).data().toString(), QStringLiteral("5"));

    rig.setSteps(fourSteps());
    rig.grid()->selectStep(1);
    rig.grid()->popupMenu()->findChild<QAction*>(QStringLiteral("PopupMenuAdvStringGridTestDelete"))->trigger();
    QCOMPARE(rig.model()->stepCount(), 3);
    QCOMPARE(rig.control<QComboBox>("bsComboBoxTestStepTo")->currentText(), QStringLiteral("3"));
    for (int c = 1; c <= 8; ++c)
        QCOMPARE(column(rig, c), (QStringList{QStringLiteral("1.%1").arg(c), QStringLiteral("3.%1").arg(c),
                                             QStringLiteral("4.%1").arg(c)}));
}

void TestSchemeEditor::rowCommandsAtTheEdges()
{
    PageRig rig;
    QAction* add = rig.grid()->popupMenu()->findChild<QAction*>(QStringLiteral("PopupMenuAdvStringGridTestAdd"));
    QAction* insert = rig.grid()->popupMenu()->findChild<QAction*>(QStringLiteral("PopupMenuAdvStringGridTestInsert"));
    QAction* remove = rig.grid()->popupMenu()->findChild<QAction*>(QStringLiteral("PopupMenuAdvStringGridTestDelete"));
    // The last step cannot go: it is emptied.
    rig.model()->setCell(0, 1, QStringLiteral("5.000"));
    remove->trigger();
    QCOMPARE(rig.model()->stepCount(), 1);
    QVERIFY(rig.cell(1, 1).isEmpty());
    QCOMPARE(rig.model()->index(0, 0).data().toString(), QStringLiteral("1"));
    add->trigger();
    QCOMPARE(rig.model()->stepCount(), 2);
    QCOMPARE(rig.control<QComboBox>("bsComboBoxTestStepTotal")->currentText(), QStringLiteral("2"));
    // At 200 steps Add and Insert do nothing.
    selectTotal(rig, 200);
    add->trigger();
    insert->trigger();
    QCOMPARE(rig.model()->stepCount(), 200);
}

void TestSchemeEditor::typedCellsAreNormalised_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("unit dropped") << "." << 1 << "12.5V" << "12.500";
    QTest::newRow("words become 0") << "." << 2 << "abc" << "0.000";
    QTest::newRow("comma under a point locale") << "." << 5 << "5,25" << "5.250";
    QTest::newRow("point under a comma locale") << "," << 6 << "5.25" << "5,250";
    QTest::newRow("delay") << "." << 7 << "0.1" << "0.100";
    QTest::newRow("at most 8 characters") << "." << 1 << "123456789" << "12345678.000";
}

void TestSchemeEditor::typedCellsAreNormalised()
{
    QFETCH(QString, system);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    DecimalSeparators::setSystem(system);
    PageRig rig;
    typeInto(rig, 1, column, typed);
    QCOMPARE(rig.cell(1, column), shown);
}

void TestSchemeEditor::resultAndItemColumnsCannotBeTyped()
{
    PageRig rig;
    for (int c : {0, 3, 4, 8}) {
        const QModelIndex index = rig.model()->index(0, c);
        QVERIFY(!(rig.model()->flags(index) & Qt::ItemIsEditable));
        QVERIFY(!rig.model()->setData(index, QStringLiteral("5"), Qt::EditRole));
    }
    for (int c : {1, 2, 5, 6, 7})
        QVERIFY(rig.model()->flags(rig.model()->index(0, c)) & Qt::ItemIsEditable);
    // Every cell is centred.
    QCOMPARE(rig.model()->index(0, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

void TestSchemeEditor::inCellChooser()
{
    PageRig rig;
    selectTotal(rig, 2);
    QComboBox* chooser = rig.grid()->chooser();
    QCOMPARE(chooser->objectName(), QStringLiteral("bsComboBoxTestGrdEditStepType"));
    QVERIFY(!chooser->isVisible());
    // A press on an empty measured-item cell chooses "V" at once and shows the chooser there.
    const QPoint at = cellCentre(rig, 1, 3);
    QTest::mouseClick(rig.grid()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(rig.cell(1, 3), QStringLiteral("V"));
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->pos(), rig.grid()->viewport()->mapTo(rig.grid(), at));
    emit chooser->activated(1);
    QCOMPARE(rig.cell(1, 3), QStringLiteral("C"));
    QVERIFY(!chooser->isVisible());
    // Opening it again on "C" keeps "C".
    QTest::mouseClick(rig.grid()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(chooser->currentText(), QStringLiteral("C"));
    QCOMPARE(rig.cell(1, 3), QStringLiteral("C"));
    // A press elsewhere hides it; a right press on the column does not open it.
    QTest::mouseClick(rig.grid()->viewport(), Qt::LeftButton, {}, cellCentre(rig, 2, 1));
    QVERIFY(!chooser->isVisible());
    QTest::mousePress(rig.grid()->viewport(), Qt::RightButton, {}, cellCentre(rig, 2, 3));
    QVERIFY(!chooser->isVisible());
    QVERIFY(rig.cell(2, 3).isEmpty());
}

void TestSchemeEditor::uncheckedBoxGreysItsInputsAndLeavesItsColumn()
{
    PageRig rig;
    rig.setSteps(fourSteps());
    rig.control<QCheckBox>("CheckRadioBoxTestMAX")->setChecked(false);
    QVERIFY(!rig.control("iAnalogTestMAXFrom")->isEnabled());
    QVERIFY(!rig.control("iAnalogTestMAXTo")->isEnabled());
    QVERIFY(rig.control("iAnalogTestMINFrom")->isEnabled());
    rig.control<QPushButton>("ButtonTestBatchSet")->click();
    QCOMPARE(column(rig, TestStep::MaxValue), (QStringList{"1.5", "2.5", "3.5", "4.5"}));
    QCOMPARE(rig.cell(1, TestStep::MinValue), QStringLiteral("0.000"));
    rig.control<QCheckBox>("CheckRadioBoxTestMAX")->setChecked(true);
    QVERIFY(rig.control("iAnalogTestMAXFrom")->isEnabled());
}

void TestSchemeEditor::measuredItemSwitchesTheLimitBounds()
{
    PageRig rig;
    rig.page.SetListTestVoltageCurrentMAXPara(30.0, 5.0);
    auto* maxFrom = rig.control<QDoubleSpinBox>("iAnalogTestMAXFrom");
    auto* minTo = rig.control<QDoubleSpinBox>("iAnalogTestMINTo");
    auto* setV = rig.control<QDoubleSpinBox>("iAnalogTestSetVTo");
    auto* setC = rig.control<QDoubleSpinBox>("iAnalogTestSetCFrom");
    QCOMPARE(maxFrom->maximum(), 30.0);
    QCOMPARE(maxFrom->suffix(), QStringLiteral(" V"));
    QCOMPARE(setV->maximum(), 30.0);
    QCOMPARE(setC->maximum(), 5.0);
    maxFrom->setValue(20.0);
    rig.control<QComboBox>("bsComboBoxTestStepType")->setCurrentIndex(1);
    QCOMPARE(maxFrom->suffix(), QStringLiteral(" A"));
    QCOMPARE(minTo->suffix(), QStringLiteral(" A"));
    QCOMPARE(maxFrom->maximum(), 5.0);
    QCOMPARE(minTo->maximum(), 5.0);
    QCOMPARE(maxFrom->value(), 5.0);
    QCOMPARE(setV->maximum(), 30.0);  // the set inputs keep theirs
    rig.control<QComboBox>("bsComboBoxTestStepType")->setCurrentIndex(0);
    QCOMPARE(maxFrom->maximum(), 30.0);
    // New maxima from the instrument follow the item shown.
    rig.page.SetListTestVoltageCurrentMAXPara(15.0, 60.0);
    QCOMPARE(maxFrom->maximum(), 15.0);
    QCOMPARE(setC->maximum(), 60.0);
}

void TestSchemeEditor::captions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("run") << "ButtonTestRun" << "Run" << "运行";
    QTest::newRow("stop") << "ButtonTestStop" << "Stop" << "停止";
    QTest::newRow("step") << "ButtonTestStep" << "Step" << "单步";
    QTest::newRow("clear result") << "ButtonTestClearRealValue" << "Clear Result" << "清除实测";
    QTest::newRow("open") << "ButtonTestOpenTestTable" << "Open Scheme" << "打开方案";
    QTest::newRow("save") << "ButtonTestSaveTestTable" << "Save Scheme" << "保存方案";
    QTest::newRow("report") << "ButtonTestReportManage" << "Show Report" << "报表操作";
    QTest::newRow("db label") << "LabelTestDBName" << "Database Filename" << "保存的数据库名称";
    QTest::newRow("total") << "LabelTestStepTotal" << "Total Steps" << "测试步骤总数";
    QTest::newRow("from") << "LabelTestEditStepFrom" << "Begin Step" << "起始步骤";
    QTest::newRow("to") << "LabelTestEditStepTo" << "End Step" << "截止步骤";
    QTest::newRow("set V") << "CheckRadioBoxTestSetV" << "Volt. set" << "设置电压";
    QTest::newRow("set C") << "CheckRadioBoxTestSetC" << "Curr. set" << "设置电流";
    QTest::newRow("type") << "CheckRadioBoxTestType" << "Meas. Item" << "测量项";
    QTest::newRow("max") << "CheckRadioBoxTestMAX" << "Max Value" << "最大值";
    QTest::newRow("min") << "CheckRadioBoxTestMIN" << "Min Value" << "最小值";
    QTest::newRow("delay") << "CheckRadioBoxTestDelay" << "Delay" << "延时";
    QTest::newRow("range sign") << "LabelTestMAXTo" << " ~" << " ～";
    QTest::newRow("batch set") << "ButtonTestBatchSet" << "Set" << "设置";
    QTest::newRow("batch clear") << "ButtonTestBatchClear" << "Clear" << "清除";
    QTest::newRow("menu add") << "PopupMenuAdvStringGridTestAdd" << "Add Row(&X)" << "增加行(&X)";
    QTest::newRow("menu insert") << "PopupMenuAdvStringGridTestInsert" << "Insert Row(&Y)" << "插入行(&Y)";
    QTest::newRow("menu delete") << "PopupMenuAdvStringGridTestDelete" << "Delete Row(&Z)" << "删除行(&Z)";
    QTest::newRow("header 3, width") << "3" << "Meas. Item 65" << "测量项 50";
    QTest::newRow("header 4, width") << "4" << "Actual Value 73" << "实际值 53";
    QTest::newRow("header 8, width") << "8" << "Pass 53" << "通过 53";
}

void TestSchemeEditor::captions()
{
    QFETCH(QString, name);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    PageRig rig;
    for (quint8 language : {quint8(1), quint8(0), quint8(1)}) {
        Translations::apply(language);
        QString shown;
        bool isColumn = false;
        const int c = name.toInt(&isColumn);
        if (isColumn) {
            shown = rig.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() + QLatin1Char(' ')
                + QString::number(rig.grid()->columnWidth(c));
        } else if (auto* a = rig.window.findChild<QAction*>(name)) {
            shown = a->text();
        } else if (auto* b = rig.window.findChild<QAbstractButton*>(name)) {
            shown = b->text();
        } else if (auto* l = rig.window.findChild<QLabel*>(name)) {
            shown = l->text();
        }
        QCOMPARE(shown, language == 0 ? chinese : english);
    }
}

QTEST_MAIN(TestSchemeEditor)
#include "tst_SchemeEditor.moc"
