// The Program page's editor and run selectors as the operator uses them, its captions in both
// languages, and the ProgramPara section written and read back under both decimal separators.
#include "ProgramPageRig.h"

#include "DecimalSeparators.h"
#include "IniFile.h"
#include "ProgramParaStru.h"
#include "ProgressGauge.h"
#include "SettingsKeys.h"
#include "Translations.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

using namespace vd;
using namespace vd::test;

namespace {
QStringList numbers(int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QString::number(n);
    return out;
}

QLocale localeWith(const QString& separator)
{
    return separator == QLatin1String(",") ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::English, QLocale::UnitedStates);
}

// The process's locale and the settings store's view of it, as at start-up.
void useLocale(SettingsStore& store, const QString& separator)
{
    QLocale::setDefault(localeWith(separator));
    store.ReadSysDecimalPara();
}

// A page state that differs from the defaults in every key.
void editEverything(ProgramPageRig& rig)
{
    rig.combo("bsComboBoxProgramListArea")->setCurrentIndex(2);
    rig.combo("bsComboBoxProgramFileNum")->setCurrentIndex(2);
    rig.combo("bsComboBoxProgramStepFrom")->setCurrentIndex(2);
    rig.combo("bsComboBoxProgramStepTo")->setCurrentIndex(40);
    rig.control<QCheckBox>("CheckRadioBoxProgramSetV")->setChecked(false);
    rig.control<QDoubleSpinBox>("iAnalogProgramSetVFrom")->setValue(2.5);
    rig.control<QDoubleSpinBox>("iAnalogProgramSetVTo")->setValue(12.25);
    rig.control<QDoubleSpinBox>("iAnalogProgramSetCFrom")->setValue(0.125);
    rig.control<QDoubleSpinBox>("iAnalogProgramSetCTo")->setValue(1.5);
    rig.control<QCheckBox>("CheckRadioBoxProgramDelay")->setChecked(false);
    rig.control<QDoubleSpinBox>("iAnalogProgramDelay")->setValue(0.75);
    rig.control<QRadioButton>("RadioButtonProgramRunOption3")->setChecked(true);
    rig.combo("bsComboBoxProgramRunFileNum")->setCurrentIndex(1);
    rig.combo("bsComboBoxProgramRunFileStepCount")->setCurrentIndex(10);
    ListProgramModel* m = rig.page->model();
    m->batchFill(1, 200, {true, 0.0, 19.9, true, 0.5, 2.5, true, 0.25});
    m->setCellText(7, ListProgramModel::DelayColumn, QString());
}

ProgramParaStru stateOf(const ProgramPageRig& rig)
{
    ProgramParaStru p;
    rig.page->editorPanel()->storeState(p);
    rig.page->runPanel()->storeState(p);
    for (int c = ListProgramModel::FileColumn; c <= ListProgramModel::DelayColumn; ++c)
        (c == 1 ? p.GrdFileNumStr : c == 2 ? p.GrdV : c == 3 ? p.GrdC : p.GrdW) = rig.page->model()->columnTexts(c);
    return p;
}
} // namespace

class TestProgramEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { Translations::apply(1); }
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        DecimalSeparators::setSystem(QStringLiteral("."));
        DecimalSeparators::setRecorded(QStringLiteral("."));
    }
    void startsAsOneFileOf200();
    void selectorsFollowTheAreaMode();
    void captions_data();
    void captions();
    void cellEditNormalises_data();
    void cellEditNormalises();
    void batchButtons();
    void maximaBoundTheInputs();
    void programParaRoundTrip_data();
    void programParaRoundTrip();
    void programParaKeepsStaleKeysAndWritesEveryRow();
    void programParaOutOfRangeIndexesChangeNothing();
    void batchShowsFromAndKeepsTheCurrentRow();
    void gauge_data();
    void gauge();
};

void TestProgramEditor::startsAsOneFileOf200()
{
    ProgramPageRig rig;
    QCOMPARE(rig.combo("bsComboBoxProgramListArea")->currentIndex(), 0);
    QCOMPARE(ProgramPageRig::items(rig.combo("bsComboBoxProgramFileNum")), QStringList{"1"});
    QCOMPARE(ProgramPageRig::items(rig.combo("bsComboBoxProgramStepFrom")), numbers(1, 200));
    QCOMPARE(rig.combo("bsComboBoxProgramStepTo")->currentText(), QStringLiteral("200"));
    QCOMPARE(ProgramPageRig::items(rig.combo("bsComboBoxProgramRunFileStepCount")), numbers(2, 200));
    QCOMPARE(rig.combo("bsComboBoxProgramRunFileStepCount")->currentText(), QStringLiteral("200"));
    QCOMPARE(rig.page->model()->cellText(200, ListProgramModel::FileColumn), QStringLiteral("1"));
    QCOMPARE(rig.page->model()->cellText(1, ListProgramModel::VoltageColumn), QString());
    // Nothing runs at first: Run, Set Area Mode and Download usable, Stop not; no gauge.
    QVERIFY(rig.control("ButtonProgramRun")->isEnabled());
    QVERIFY(!rig.control("ButtonProgramStop")->isEnabled());
    QVERIFY(rig.control<QRadioButton>("RadioButtonProgramRunOption1")->isChecked());
}

void TestProgramEditor::selectorsFollowTheAreaMode()
{
    ProgramPageRig rig;
    rig.page->model()->batchFill(1, 200, {true, 1.0, 200.0, false, 0, 0, false, 0});
    rig.combo("bsComboBoxProgramListArea")->setCurrentIndex(2);  // "4 ×  50"
    QCOMPARE(ProgramPageRig::items(rig.combo("bsComboBoxProgramFileNum")), numbers(1, 4));
    QCOMPARE(ProgramPageRig::items(rig.combo("bsComboBoxProgramRunFileNum")), numbers(1, 4));
    QCOMPARE(ProgramPageRig::items(rig.combo("bsComboBoxProgramRunFileStepCount")), numbers(2, 50));
    QCOMPARE(rig.combo("bsComboBoxProgramRunFileStepCount")->currentText(), QStringLiteral("50"));
    QCOMPARE(rig.page->model()->cellText(151, ListProgramModel::FileColumn), QStringLiteral("4"));
    QCOMPARE(rig.page->model()->cellText(151, ListProgramModel::VoltageColumn), QStringLiteral("151.000"));

    rig.combo("bsComboBoxProgramFileNum")->setCurrentIndex(2);  // file 3
    QCOMPARE(ProgramPageRig::items(rig.combo("bsComboBoxProgramStepFrom")), numbers(101, 150));
    QCOMPARE(rig.combo("bsComboBoxProgramStepFrom")->currentText(), QStringLiteral("101"));
    QCOMPARE(rig.combo("bsComboBoxProgramStepTo")->currentText(), QStringLiteral("150"));
    QCOMPARE(rig.page->editorPanel()->currentRow(), 101);
    // The run file has no change handling: its step counts stay as the area mode built them.
    rig.combo("bsComboBoxProgramRunFileNum")->setCurrentIndex(3);
    QCOMPARE(rig.combo("bsComboBoxProgramRunFileStepCount")->currentText(), QStringLiteral("50"));

    rig.combo("bsComboBoxProgramListArea")->setCurrentIndex(3);  // "8 ×  25"
    QCOMPARE(rig.combo("bsComboBoxProgramFileNum")->currentText(), QStringLiteral("1"));
    QCOMPARE(ProgramPageRig::items(rig.combo("bsComboBoxProgramStepTo")), numbers(1, 25));
    QCOMPARE(rig.page->model()->cellText(176, ListProgramModel::FileColumn), QStringLiteral("8"));
}

void TestProgramEditor::captions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected");  // download, run option 3, area item 2, header 1, " ~", check V
    QTest::newRow("English") << 1
                             << QStringList{"Download File", "Loop", "4 *  50", "File No.", " ~", "Volt. set", "Operate File No."};
    QTest::newRow("Chinese") << 0
                             << QStringList{"下载文件到电源", "循环", "4 ×  50", "列表文件号", " ～", "设置电压", "操作文件号"};
}

void TestProgramEditor::captions()
{
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    ProgramPageRig rig;
    rig.combo("bsComboBoxProgramListArea")->setCurrentIndex(2);
    rig.combo("bsComboBoxProgramFileNum")->setCurrentIndex(1);
    Translations::apply(quint8(language));
    const QStringList shown{rig.control<QPushButton>("ButtonProgramDownloadFile")->text(),
                            rig.control<QRadioButton>("RadioButtonProgramRunOption3")->text(),
                            rig.combo("bsComboBoxProgramListArea")->itemText(2),
                            rig.page->model()->headerData(1, Qt::Horizontal).toString(),
                            rig.control<QLabel>("LabelProgramSetVTo")->text(),
                            rig.control<QCheckBox>("CheckRadioBoxProgramSetV")->text(),
                            rig.control<QLabel>("LabelProgramRunFileNum")->text()};
    QCOMPARE(shown, expected);
    // The language change keeps the selections and rebuilds nothing.
    QCOMPARE(rig.combo("bsComboBoxProgramListArea")->currentIndex(), 2);
    QCOMPARE(rig.combo("bsComboBoxProgramFileNum")->currentIndex(), 1);
}

void TestProgramEditor::cellEditNormalises_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");
    QTest::newRow("7.1234 V") << "." << int(ListProgramModel::VoltageColumn) << "7.1234" << "7.123";
    QTest::newRow("5A") << "." << int(ListProgramModel::CurrentColumn) << "5A" << "5.000";
    QTest::newRow("at most eight characters") << "." << int(ListProgramModel::DelayColumn) << "1.23456789" << "1.235";
    QTest::newRow("comma locale") << "," << int(ListProgramModel::VoltageColumn) << "12,5" << "12,500";
}

void TestProgramEditor::cellEditNormalises()
{
    QFETCH(QString, separator);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    DecimalSeparators::setSystem(separator);
    ProgramPageRig rig;
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QTableView* grid = rig.control<QTableView>("AdvStringGridProgram");
    const QModelIndex index = rig.page->model()->index(4, column);
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* editor = grid->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the edit from its event loop.
    QTRY_COMPARE(rig.page->model()->cellText(5, column), cell);
}

void TestProgramEditor::batchButtons()
{
    ProgramPageRig rig;
    rig.combo("bsComboBoxProgramListArea")->setCurrentIndex(1);
    rig.combo("bsComboBoxProgramFileNum")->setCurrentIndex(1);
    rig.combo("bsComboBoxProgramStepFrom")->setCurrentIndex(4);  // 105
    rig.combo("bsComboBoxProgramStepTo")->setCurrentIndex(0);    // 101
    rig.control<QDoubleSpinBox>("iAnalogProgramSetVFrom")->setValue(10.0);
    rig.control<QDoubleSpinBox>("iAnalogProgramSetVTo")->setValue(12.0);
    rig.control<QCheckBox>("CheckRadioBoxProgramSetC")->setChecked(false);
    rig.control<QDoubleSpinBox>("iAnalogProgramDelay")->setValue(0.5);
    QTest::mouseClick(rig.control<QPushButton>("ButtonProgramBatchSet"), Qt::LeftButton);
    ListProgramModel* m = rig.page->model();
    QCOMPARE(m->columnTexts(ListProgramModel::VoltageColumn).mid(100, 5),
             (QStringList{"12.000", "11.500", "11.000", "10.500", "10.000"}));
    QCOMPARE(m->cellText(103, ListProgramModel::CurrentColumn), QString());
    QCOMPARE(m->cellText(101, ListProgramModel::DelayColumn), QStringLiteral("0.500"));
    QCOMPARE(rig.page->editorPanel()->currentRow(), 101);  // a batch leaves the current row alone
    rig.combo("bsComboBoxProgramStepFrom")->setCurrentIndex(1);  // 102
    rig.combo("bsComboBoxProgramStepTo")->setCurrentIndex(2);    // 103
    QTest::mouseClick(rig.control<QPushButton>("ButtonProgramBatchClear"), Qt::LeftButton);
    QCOMPARE(m->columnTexts(ListProgramModel::VoltageColumn).mid(100, 5),
             (QStringList{"12.000", "", "", "10.500", "10.000"}));
    QCOMPARE(m->cellText(102, ListProgramModel::DelayColumn), QString());
}

void TestProgramEditor::batchShowsFromAndKeepsTheCurrentRow()
{
    ProgramPageRig rig;
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QTableView* grid = rig.page->editorPanel()->grid();
    rig.page->editorPanel()->showRow(3);  // a Step-mode run would start here
    rig.combo("bsComboBoxProgramStepFrom")->setCurrentIndex(40);  // 41
    rig.combo("bsComboBoxProgramStepTo")->setCurrentIndex(49);    // 50
    for (const char* button : {"ButtonProgramBatchSet", "ButtonProgramBatchClear"}) {
        grid->scrollToTop();
        QTest::mouseClick(rig.control<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(grid->rowAt(0), 40);
        QCOMPARE(rig.page->editorPanel()->currentRow(), 3);
    }
}

void TestProgramEditor::maximaBoundTheInputs()
{
    ProgramPageRig rig;
    auto* vFrom = rig.control<QDoubleSpinBox>("iAnalogProgramSetVFrom");
    auto* cTo = rig.control<QDoubleSpinBox>("iAnalogProgramSetCTo");
    vFrom->setValue(80.0);
    cTo->setValue(20.0);
    // A renamed input is bounded all the same: the page knows its inputs, not their names.
    vFrom->setObjectName(QStringLiteral("renamed"));
    rig.page->setVoltageCurrentMaxima(30.0, 5.0);
    QCOMPARE(vFrom->maximum(), 30.0);
    QCOMPARE(vFrom->value(), 30.0);
    QCOMPARE(cTo->value(), 5.0);
    QCOMPARE(rig.control<QDoubleSpinBox>("iAnalogProgramSetVTo")->maximum(), 30.0);
    QCOMPARE(rig.control<QDoubleSpinBox>("iAnalogProgramSetCFrom")->maximum(), 5.0);
    // The grid marks what the instrument cannot take.
    rig.page->model()->setCellText(3, ListProgramModel::VoltageColumn, QStringLiteral("31.000"));
    QVERIFY(rig.page->model()->data(rig.page->model()->index(2, 2), ListProgramModel::OutOfRangeRole).toBool());
}

void TestProgramEditor::programParaRoundTrip_data()
{
    QTest::addColumn<QString>("writeSeparator");
    QTest::addColumn<QString>("readSeparator");
    QTest::newRow("point locale") << "." << ".";
    QTest::newRow("comma locale") << "," << ",";
    QTest::newRow("written under a comma locale, read under a point locale") << "," << ".";
    QTest::newRow("written under a point locale, read under a comma locale") << "." << ",";
}

void TestProgramEditor::programParaRoundTrip()
{
    QFETCH(QString, writeSeparator);
    QFETCH(QString, readSeparator);
    ProgramPageRig writer;
    {
        SettingsStore store(writer.iniPath());
        useLocale(store, writeSeparator);
        editEverything(writer);
        QVERIFY(writer.page->WriteProgramPara(store));
        QCOMPARE(writer.page->model()->cellText(200, ListProgramModel::VoltageColumn),
                 QStringLiteral("19") + writeSeparator + QStringLiteral("900"));
    }
    const ProgramParaStru written = stateOf(writer);

    SettingsStore store(writer.iniPath());
    useLocale(store, readSeparator);
    ProgramPageRig reader;
    reader.page->ReadProgramPara(store);
    const ProgramParaStru read = stateOf(reader);
    QCOMPARE(read.ListAreaIndex, 2);
    QCOMPARE(read.EditFileNumIndex, written.EditFileNumIndex);
    QCOMPARE(read.EditStepFromIndex, 2);
    QCOMPARE(read.EditStepToIndex, 40);
    QCOMPARE(read.CheckSetV, false);
    QCOMPARE(read.SetVFrom, 2.5);
    QCOMPARE(read.SetVTo, 12.25);
    QCOMPARE(read.CheckSetC, true);
    QCOMPARE(read.SetCFrom, 0.125);
    QCOMPARE(read.SetCTo, 1.5);
    QCOMPARE(read.CheckDelay, false);
    QCOMPARE(read.DelayTime, 0.75);
    QCOMPARE(read.RunListModeIndex, 2);
    QCOMPARE(read.RunFileNumIndex, 1);
    QCOMPARE(read.RunFileStepCountIndex, 10);
    QCOMPARE(read.GrdFileNumStr, written.GrdFileNumStr);
    // Every number comes back whole, shown with the reader's separator.
    auto converted = [&readSeparator](QStringList texts) {
        for (QString& t : texts)
            t.replace(QRegularExpression(QStringLiteral("[.,]")), readSeparator);
        return texts;
    };
    QCOMPARE(read.GrdV, converted(written.GrdV));
    QCOMPARE(read.GrdC, converted(written.GrdC));
    QCOMPARE(read.GrdW, converted(written.GrdW));
    QCOMPARE(reader.page->model()->step(200).volts, 19.9);
    QCOMPARE(reader.page->model()->step(7).seconds, 0.0);
    QCOMPARE(reader.page->model()->step(8).seconds, 0.25);
}

void TestProgramEditor::programParaKeepsStaleKeysAndWritesEveryRow()
{
    ProgramPageRig rig;
    {
        IniFile ini(rig.iniPath());
        QVERIFY(ini.writeString(SettingsKeys::ProgramPara, QStringLiteral("GrdV250"), QStringLiteral("7")));
        QVERIFY(ini.writeString(SettingsKeys::ProgramPara, QStringLiteral("OldKey"), QStringLiteral("kept")));
        QVERIFY(ini.writeString(SettingsKeys::VoltSweepPara, SettingsKeys::VoltSweepStart, QStringLiteral("3")));
    }
    SettingsStore store(rig.iniPath());
    useLocale(store, QStringLiteral("."));
    rig.page->model()->setCellText(200, ListProgramModel::DelayColumn, QStringLiteral("9.000"));
    QVERIFY(rig.page->WriteProgramPara(store));
    IniFile ini(rig.iniPath());
    const auto keys = ini.keyValues(SettingsKeys::ProgramPara);
    QStringList names;
    for (const auto& kv : keys)
        names << kv.first;
    QCOMPARE(names.mid(0, 2), (QStringList{"GrdV250", "OldKey"}));
    QCOMPARE(names.mid(2, 15), (QStringList{"ListAreaIndex", "EditFileNumIndex", "EditStepFromIndex", "EditStepToIndex",
                                            "CheckSetV", "SetVFrom", "SetVTo", "CheckSetC", "SetCFrom", "SetCTo",
                                            "CheckDelay", "DelayTime", "RunListModeIndex", "RunFileNumIndex",
                                            "RunFileStepCountIndex"}));
    QCOMPARE(names.mid(17, 5), (QStringList{"GrdFileNumStr1", "GrdV1", "GrdC1", "GrdW1", "GrdFileNumStr2"}));
    QCOMPARE(names.size(), 2 + 15 + 800);
    QCOMPARE(names.last(), QStringLiteral("GrdW200"));
    QCOMPARE(ini.readString(SettingsKeys::ProgramPara, QStringLiteral("GrdW200"), QString()), QStringLiteral("9.000"));
    QCOMPARE(ini.readString(SettingsKeys::ProgramPara, QStringLiteral("RunFileStepCountIndex"), QString()), QStringLiteral("198"));
    QCOMPARE(ini.readString(SettingsKeys::ProgramPara, QStringLiteral("GrdV1"), QStringLiteral("missing")), QString());
    QCOMPARE(ini.readString(SettingsKeys::VoltSweepPara, SettingsKeys::VoltSweepStart, QString()), QStringLiteral("3"));
}

void TestProgramEditor::programParaOutOfRangeIndexesChangeNothing()
{
    ProgramPageRig rig;
    {
        IniFile ini(rig.iniPath());
        QVERIFY(ini.writeStrings(SettingsKeys::ProgramPara, {{"ListAreaIndex", "2"}, {"EditFileNumIndex", "9"},
                                                             {"RunListModeIndex", "5"}, {"RunFileNumIndex", "-1"},
                                                             {"GrdFileNumStr151", "7"}}));
    }
    rig.control<QRadioButton>("RadioButtonProgramRunOption2")->setChecked(true);
    SettingsStore store(rig.iniPath());
    rig.page->ReadProgramPara(store);
    QCOMPARE(rig.combo("bsComboBoxProgramListArea")->currentIndex(), 2);
    QCOMPARE(rig.combo("bsComboBoxProgramFileNum")->currentIndex(), 0);
    QVERIFY(rig.control<QRadioButton>("RadioButtonProgramRunOption2")->isChecked());
    QCOMPARE(rig.combo("bsComboBoxProgramRunFileNum")->currentIndex(), 0);
    // RunFileStepCountIndex is missing: its default 199 lies outside "2" to "50".
    QCOMPARE(rig.combo("bsComboBoxProgramRunFileStepCount")->currentText(), QStringLiteral("50"));
    // Missing keys give the defaults.
    QVERIFY(rig.control<QCheckBox>("CheckRadioBoxProgramSetV")->isChecked());
    QCOMPARE(rig.control<QDoubleSpinBox>("iAnalogProgramSetVFrom")->value(), 5.0);
    QCOMPARE(rig.control<QDoubleSpinBox>("iAnalogProgramDelay")->value(), 1.0);
    QCOMPARE(rig.page->model()->cellText(1, ListProgramModel::VoltageColumn), QString());
    // The file numbers follow the area mode, whatever the file holds for them (here one
    // stale number, the rest missing).
    QCOMPARE(rig.page->model()->cellText(1, ListProgramModel::FileColumn), QStringLiteral("1"));
    QCOMPARE(rig.page->model()->cellText(151, ListProgramModel::FileColumn), QStringLiteral("4"));
}

void TestProgramEditor::gauge_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("percent");
    QTest::newRow("0.999 shows 99: truncated") << true << 0.999 << 99;
    QTest::newRow("one step of three") << true << 1.0 / 3.0 << 33;
    QTest::newRow("29 of 100 shows 29, not 28") << true << 29.0 / 100.0 << 29;
    QTest::newRow("57 of 100 shows 57") << true << 57.0 / 100.0 << 57;
    QTest::newRow("whole file") << true << 1.0 << 100;
    QTest::newRow("hidden at the end") << false << 0.0 << 0;
}

void TestProgramEditor::gauge()
{
    QFETCH(bool, visible);
    QFETCH(double, fraction);
    QFETCH(int, percent);
    QWidget window;
    auto* gauge = new ProgressGauge(&window);
    window.show();
    QVERIFY(!gauge->isVisible());
    gauge->SetGaugeProgressPara(visible, fraction);
    QCOMPARE(gauge->isVisible(), visible);
    QCOMPARE(gauge->value(), percent);
    QCOMPARE(gauge->findChild<QProgressBar*>(QStringLiteral("bsSkinGaugeProgramRun"))->text(),
             QStringLiteral("Running  %1%").arg(percent));
}

QTEST_MAIN(TestProgramEditor)
#include "tst_ProgramEditor.moc"
