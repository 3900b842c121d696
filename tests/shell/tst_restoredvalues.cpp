// Saved editor values of a large instrument (151 V / 35.1 A) come back as saved, whatever bound
// the inputs have when they are read, and go back into the file unchanged; only the operator's
// entries and the instrument's own maxima hold them to a bound.
#include "ShellFixture.h"

#include "BoundedSpinBox.h"

#include <QLabel>
#include <QTest>

using namespace vd;
using namespace vd::test;

using KeyValues = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(KeyValues)

namespace {

// The auto-test batch inputs and limits (measured item C) and the list editor's inputs.
const KeyValues kTestPara = {{QStringLiteral("SetCFrom"), QStringLiteral("33")},
                             {QStringLiteral("SetCTo"), QStringLiteral("34.5")},
                             {QStringLiteral("MAXFrom"), QStringLiteral("33.5")},
                             {QStringLiteral("MINFrom"), QStringLiteral("32")},
                             {QStringLiteral("TestTypeIndex"), QStringLiteral("1")}};
const KeyValues kProgramPara = {{QStringLiteral("SetVFrom"), QStringLiteral("150")},
                                {QStringLiteral("SetVTo"), QStringLiteral("151")},
                                {QStringLiteral("SetCFrom"), QStringLiteral("33")},
                                {QStringLiteral("SetCTo"), QStringLiteral("34.5")}};
const KeyValues kLargeMaxima = {{QStringLiteral("CV_MAX"), QStringLiteral("151")},
                                {QStringLiteral("CC_MAX"), QStringLiteral("35.1")}};

// Input name -> saved value, for both pages.
const QList<QPair<const char*, double>> kInputs = {
    {"iAnalogTestSetCFrom", 33.0},   {"iAnalogTestSetCTo", 34.5},     {"iAnalogTestMAXFrom", 33.5},
    {"iAnalogTestMINFrom", 32.0},    {"iAnalogProgramSetVFrom", 150.0}, {"iAnalogProgramSetVTo", 151.0},
    {"iAnalogProgramSetCFrom", 33.0}, {"iAnalogProgramSetCTo", 34.5}};

void writeEditorSections(const QString& path)
{
    IniFile ini(path);
    QVERIFY(ini.writeStrings(QStringLiteral("TestPara"), kTestPara));
    QVERIFY(ini.writeStrings(QStringLiteral("ProgramPara"), kProgramPara));
}

BoundedSpinBox* input(const ShellFixture& f, const char* name)
{
    return findControl<BoundedSpinBox>(f.window.get(), name);
}

} // namespace

class TestRestoredValues : public QObject
{
    Q_OBJECT

private slots:
    void init() { Translations::apply(1); }

    void savedValuesComeBackAndAreWrittenBackUnchanged_data()
    {
        QTest::addColumn<KeyValues>("maxima");
        QTest::newRow("maxima saved in the file") << kLargeMaxima;
        QTest::newRow("a file copied from another station, without maxima") << KeyValues{};
    }

    void savedValuesComeBackAndAreWrittenBackUnchanged()
    {
        QFETCH(KeyValues, maxima);
        ShellFixture f;
        writeEditorSections(f.iniPath());
        f.startWindow(maxima);  // no instrument: its maxima never arrive
        for (const auto& [name, saved] : kInputs) {
            QVERIFY2(input(f, name), name);
            QCOMPARE(input(f, name)->value(), saved);
        }
        f.window->close();
        IniFile ini(f.iniPath());
        for (const auto& [key, value] : kTestPara)
            QCOMPARE(ini.readNumber(QStringLiteral("TestPara"), key, QStringLiteral("-1")), value.toDouble());
        for (const auto& [key, value] : kProgramPara)
            QCOMPARE(ini.readNumber(QStringLiteral("ProgramPara"), key, QStringLiteral("-1")), value.toDouble());
    }

    void operatorEntryIsStillClamped()
    {
        ShellFixture f;
        writeEditorSections(f.iniPath());
        f.startWindow();  // the stand-in bounds 120 V / 30 A
        BoundedSpinBox* cTo = input(f, "iAnalogTestSetCTo");
        QCOMPARE(cTo->value(), 34.5);
        cTo->setFocus();
        cTo->selectAll();
        QTest::keyClicks(cTo, QStringLiteral("34"));
        QTest::keyClick(cTo, Qt::Key_Return);
        QCOMPARE(cTo->value(), 30.0);
        QVERIFY(!cTo->keepsValueBeyondBound());
        // An arrow step is an edit too: it starts from the bound.
        BoundedSpinBox* vTo = input(f, "iAnalogProgramSetVTo");
        vTo->stepBy(-1);
        QCOMPARE(vTo->value(), 119.0);
    }

    void instrumentMaximaSettleKeptValues_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<double>("cTo");
        QTest::addColumn<double>("vTo");
        QTest::addColumn<double>("minFrom");
        QTest::newRow("35 A instrument: current values fit and stay") << "K3562" << 34.5 << 30.0 << 32.0;
        QTest::newRow("5 A instrument: current values become its maximum") << "K3521" << 5.0 << 30.0 << 5.0;
    }

    void instrumentMaximaSettleKeptValues()
    {
        QFETCH(QString, model);
        QFETCH(double, cTo);
        QFETCH(double, vTo);
        QFETCH(double, minFrom);
        ShellFixture f;
        QVERIFY(f.startSim(model));
        writeEditorSections(f.iniPath());
        f.startWindow();
        QTRY_COMPARE_WITH_TIMEOUT(findControl<QLabel>(f.window.get(), "LabelStatusBarSystem")->text(),
                                  QStringLiteral("Working Normally"), 5000);
        QCOMPARE(input(f, "iAnalogTestSetCTo")->value(), cTo);
        QCOMPARE(input(f, "iAnalogProgramSetCTo")->value(), cTo);
        QCOMPARE(input(f, "iAnalogTestMINFrom")->value(), minFrom);
        QCOMPARE(input(f, "iAnalogProgramSetVTo")->value(), vTo);
        for (const auto& [name, saved] : kInputs)
            QVERIFY2(!input(f, name)->keepsValueBeyondBound(), name);
    }

    void snapshotOpenAppliesItsMaximaBeforeItsEditors()
    {
        ShellFixture f;
        f.startWindow();
        const QString par = f.dir.filePath(QStringLiteral("large.Par"));
        QVERIFY(f.window->saveSnapshotTo(par));
        {
            IniFile snapshot(par);
            QVERIFY(snapshot.writeStrings(QStringLiteral("SystemPara"), kLargeMaxima));
        }
        writeEditorSections(par);
        QVERIFY(f.window->openSnapshotFrom(par));
        for (const auto& [name, saved] : kInputs) {
            QCOMPARE(input(f, name)->value(), saved);
            // Within the snapshot's own bounds: nothing is merely kept.
            QVERIFY2(!input(f, name)->keepsValueBeyondBound(), name);
        }
        QCOMPARE(input(f, "iAnalogTestSetCTo")->maximum(), 35.1);
        QCOMPARE(input(f, "iAnalogProgramSetVTo")->maximum(), 151.0);
    }
};

QTEST_MAIN(TestRestoredValues)
#include "tst_restoredvalues.moc"
