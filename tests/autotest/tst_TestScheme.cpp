// Scheme steps (numbers, waits, measured item) and section TestPara in ".Gng" files: round
// trips under both decimal separators, key order, stale keys, foreign and damaged files.
#include "DecimalSeparators.h"
#include "IniFile.h"
#include "TestParaFile.h"
#include "Translations.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vd;

namespace {
TestStep stepWithDelay(const QString& delay)
{
    TestStep s;
    s.cell(TestStep::Delay) = delay;
    return s;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The keys of section TestPara in file order.
QStringList keysOf(const QString& path)
{
    QStringList keys;
    IniFile ini(path);
    for (const auto& kv : ini.keyValues(QStringLiteral("TestPara")))
        keys.append(kv.first);
    return keys;
}

TestParaStru sample(int steps)
{
    TestParaStru p;
    p.TestStepTotalIndex = steps - 1;
    p.EditStepFromIndex = 1;
    p.EditStepToIndex = steps - 1;
    p.CheckSetV = false;
    p.SetVFrom = 12.5;
    p.SetVTo = 24.25;
    p.SetCFrom = 0.5;
    p.SetCTo = 1.75;
    p.CheckDelay = true;
    p.DelayTime = 0.25;
    p.CheckTestType = false;
    p.TestTypeIndex = 1;
    p.MAXFrom = 2.5;
    p.MAXTo = 3.5;
    p.CheckMIN = false;
    p.MINFrom = 0.125;
    p.MINTo = 0.375;
    p.TestDBName = QStringLiteral("Line 3");
    for (int n = 1; n <= steps; ++n) {
        TestStep s;
        s.cell(1) = TestStep::numberText(n + 0.5, 3);
        s.cell(2) = TestStep::numberText(1.25, 3);
        s.cell(3) = n % 2 ? QStringLiteral("V") : QStringLiteral("C");
        s.cell(4) = n == 1 ? QString() : TestStep::numberText(n + 0.5001, 4);
        s.cell(5) = TestStep::numberText(n + 0.6, 3);
        s.cell(6) = TestStep::numberText(n + 0.4, 3);
        s.cell(7) = TestStep::numberText(1.0, 3);
        s.cell(8) = n == 1 ? QString() : QStringLiteral("Pass");
        p.Grd.append(s);
    }
    return p;
}
} // namespace

class TestTestScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stepWait_data();
    void stepWait();
    void cellNumbers_data();
    void cellNumbers();
    void measuredItem_data();
    void measuredItem();
    void keysInWriteOrderEmptyCellsIncluded();
    void roundTripAcrossSeparators_data();
    void roundTripAcrossSeparators();
    void savingFewerStepsKeepsStaleKeys();
    void totalOutsideTheListNamesNoMoreThanTheGrid_data();
    void totalOutsideTheListNamesNoMoreThanTheGrid();
    void missingKeysReadAsDefaults();
    void foreignOrDamagedFileRefused_data();
    void foreignOrDamagedFileRefused();
    void saveFailureIsReported();
    void schemeFileNameGetsGngOnlyWithoutExtension_data();
    void schemeFileNameGetsGngOnlyWithoutExtension();
};

void TestTestScheme::init()
{
    Translations::apply(1);
    DecimalSeparators::setSystem(QStringLiteral("."));
}

void TestTestScheme::stepWait_data()
{
    QTest::addColumn<QString>("delay");
    QTest::addColumn<int>("stepWait");
    QTest::addColumn<int>("standard");  // effective, settle 600 ms
    QTest::addColumn<int>("fast");      // effective, settle 200 ms
    QTest::newRow("1.000 s") << "1.000" << 1001 << 1001 << 1001;
    QTest::newRow("0.200 s: no allowance") << "0.200" << 201 << 201 << 201;
    QTest::newRow("0.199 s: allowance") << "0.199" << 200 << 800 << 400;
    QTest::newRow("0.100 s") << "0.100" << 101 << 701 << 301;
    QTest::newRow("empty") << "" << 1 << 601 << 201;
    QTest::newRow("unreadable") << "abc" << 1 << 601 << 201;
    QTest::newRow("1.005 s has no binary drift") << "1.005" << 1006 << 1006 << 1006;
    QTest::newRow("comma: 0,250 s") << "0,250" << 251 << 251 << 251;
    QTest::newRow("a day") << "86400.000" << 86400001 << 86400001 << 86400001;
    QTest::newRow("negative: unfit") << "-1.000" << 1 << 601 << 201;
    QTest::newRow("beyond a timer: unfit") << "1e12" << 1 << 601 << 201;
}

void TestTestScheme::stepWait()
{
    QFETCH(QString, delay);
    QFETCH(int, stepWait);
    QFETCH(int, standard);
    QFETCH(int, fast);
    const TestStep s = stepWithDelay(delay);
    QCOMPARE(s.stepWaitMs(), stepWait);
    QCOMPARE(s.effectiveWaitMs(600), standard);
    QCOMPARE(s.effectiveWaitMs(200), fast);
}

void TestTestScheme::cellNumbers_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "." << "12.500" << 12.5;
    QTest::newRow("comma cell under a point locale") << "." << "12,500" << 12.5;
    QTest::newRow("point cell under a comma locale") << "," << "12.500" << 12.5;
    QTest::newRow("comma") << "," << "12,500" << 12.5;
    QTest::newRow("unit typed after the number") << "." << "12.5V" << 12.5;
    QTest::newRow("negative") << "." << "-0.5" << -0.5;
    QTest::newRow("empty") << "." << "" << 0.0;
    QTest::newRow("words") << "," << "abc" << 0.0;
}

void TestTestScheme::cellNumbers()
{
    QFETCH(QString, system);
    QFETCH(QString, text);
    QFETCH(double, value);
    DecimalSeparators::setSystem(system);
    QCOMPARE(TestStep::number(text), value);
}

void TestTestScheme::measuredItem_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("C") << "C" << true << "C";
    QTest::newRow("lower-case c") << "c" << false << "V";
    QTest::newRow("V") << "V" << false << "V";
    QTest::newRow("empty") << "" << false << "V";
    QTest::newRow("C with a blank") << "C " << false << "V";
}

void TestTestScheme::measuredItem()
{
    QFETCH(QString, cell);
    QFETCH(bool, current);
    QFETCH(QString, recorded);
    TestStep s;
    s.cell(TestStep::MeasuredItem) = cell;
    QCOMPARE(s.measuresCurrent(), current);
    QCOMPARE(s.recordedItem(), recorded);
}

void TestTestScheme::keysInWriteOrderEmptyCellsIncluded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.Gng"));
    QString error;
    QVERIFY2(TestParaFile::saveScheme(path, sample(2), &error), qPrintable(error));
    QStringList expected{"TestStepTotalIndex", "EditStepFromIndex", "EditStepToIndex", "CheckSetV", "SetVFrom",
                         "SetVTo", "CheckSetC", "SetCFrom", "SetCTo", "CheckDelay", "DelayTime", "CheckTestType",
                         "TestTypeIndex", "CheckMAX", "MAXFrom", "MAXTo", "CheckMIN", "MINFrom", "MINTo",
                         "TestDBName"};
    for (int n = 1; n <= 2; ++n)
        for (int c = 1; c <= 8; ++c)
            expected.append(QStringLiteral("Grd%1_%2").arg(c).arg(n));
    QCOMPARE(keysOf(path), expected);
    const QByteArray text = readAll(path);
    QVERIFY(text.startsWith("[TestPara]"));
    QVERIFY(text.contains("\nGrd4_1=\n"));  // an empty cell keeps its key
    QVERIFY(text.contains("\nGrd8_1=\n"));
    QVERIFY(text.contains("\nSetVFrom=12.5\n"));
    QVERIFY(text.contains("\nTestDBName=Line 3\n"));
    QVERIFY(text.contains("\nCheckSetV=0\n"));
}

void TestTestScheme::roundTripAcrossSeparators_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("point to point") << "." << ".";
    QTest::newRow("comma to point") << "," << ".";
    QTest::newRow("point to comma") << "." << ",";
    QTest::newRow("comma to comma") << "," << ",";
}

void TestTestScheme::roundTripAcrossSeparators()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scheme.Gng"));
    DecimalSeparators::setSystem(written);
    const TestParaStru saved = sample(3);
    QString error;
    QVERIFY2(TestParaFile::saveScheme(path, saved, &error), qPrintable(error));
    QCOMPARE(readAll(path).contains("SetVFrom=12,5"), written == QLatin1String(","));

    DecimalSeparators::setSystem(read);
    TestParaStru loaded;
    QVERIFY2(TestParaFile::openScheme(path, &loaded, &error), qPrintable(error));
    QCOMPARE(loaded.TestStepTotalIndex, 2);
    QCOMPARE(loaded.EditStepFromIndex, 1);
    QCOMPARE(loaded.EditStepToIndex, 2);
    QCOMPARE(loaded.CheckSetV, false);
    QCOMPARE(loaded.SetVFrom, 12.5);
    QCOMPARE(loaded.SetVTo, 24.25);
    QCOMPARE(loaded.SetCFrom, 0.5);
    QCOMPARE(loaded.SetCTo, 1.75);
    QCOMPARE(loaded.DelayTime, 0.25);
    QCOMPARE(loaded.CheckTestType, false);
    QCOMPARE(loaded.TestTypeIndex, 1);
    QCOMPARE(loaded.MAXFrom, 2.5);
    QCOMPARE(loaded.MAXTo, 3.5);
    QCOMPARE(loaded.CheckMIN, false);
    QCOMPARE(loaded.MINFrom, 0.125);
    QCOMPARE(loaded.MINTo, 0.375);
    QCOMPARE(loaded.TestDBName, QStringLiteral("Line 3"));
    QCOMPARE(loaded.Grd.size(), 3);
    for (int n = 0; n < 3; ++n) {
        // Numbers come back in the reading locale's form, with the same value.
        for (int c : {1, 2, 5, 6, 7}) {
            QCOMPARE(loaded.Grd[n].cell(c), TestStep::numberText(TestStep::number(saved.Grd[n].cell(c)), 3));
            QCOMPARE(TestStep::number(loaded.Grd[n].cell(c)), TestStep::number(saved.Grd[n].cell(c)));
        }
        QCOMPARE(loaded.Grd[n].cell(3), saved.Grd[n].cell(3));
        // Readings and verdicts are written but never restored.
        QVERIFY(loaded.Grd[n].cell(4).isEmpty());
        QVERIFY(loaded.Grd[n].cell(8).isEmpty());
    }
}

void TestTestScheme::savingFewerStepsKeepsStaleKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.Gng"));
    QString error;
    QVERIFY(TestParaFile::saveScheme(path, sample(10), &error));
    QVERIFY(TestParaFile::saveScheme(path, sample(3), &error));
    const QByteArray text = readAll(path);
    QVERIFY(text.contains("\nGrd1_10=10.500\n"));
    QVERIFY(text.contains("\nTestStepTotalIndex=2\n"));
    TestParaStru loaded;
    QVERIFY(TestParaFile::openScheme(path, &loaded, &error));
    QCOMPARE(loaded.Grd.size(), 3);
}

void TestTestScheme::totalOutsideTheListNamesNoMoreThanTheGrid_data()
{
    QTest::addColumn<QByteArray>("total");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("rows");
    QTest::newRow("index 2: three steps") << QByteArray("2") << 2 << 3;
    QTest::newRow("index 199: all") << QByteArray("199") << 199 << 200;
    QTest::newRow("index 500: no more than 200") << QByteArray("500") << 500 << 200;
    QTest::newRow("negative: none") << QByteArray("-3") << -3 << 0;
    // The largest index an int holds must not wrap round to no rows at all.
    QTest::newRow("largest int: no more than 200") << QByteArray("2147483647") << 2147483647 << 200;
    QTest::newRow("beyond int: no more than 200") << QByteArray("118222222222222030") << 2147483647 << 200;
}

void TestTestScheme::totalOutsideTheListNamesNoMoreThanTheGrid()
{
    QFETCH(QByteArray, total);
    QFETCH(int, index);
    QFETCH(int, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.Gng"));
    QByteArray text = "[TestPara]\nTestStepTotalIndex=" + total + "\nGrd1_1=4.5\nGrd1_4=9\n";
    writeAll(path, text);
    TestParaStru loaded;
    QString error;
    QVERIFY(TestParaFile::openScheme(path, &loaded, &error));
    QCOMPARE(loaded.TestStepTotalIndex, index);
    QCOMPARE(loaded.Grd.size(), rows);
    if (rows >= 1)
        QCOMPARE(loaded.Grd[0].cell(1), QStringLiteral("4.5"));
    if (rows == 3)
        QVERIFY(loaded.Grd[2].cell(1).isEmpty());  // Grd1_4 is beyond the total: ignored
}

void TestTestScheme::missingKeysReadAsDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.Gng"));
    writeAll(path, "[TestPara]\nTestDBName=   \n");
    TestParaStru loaded;
    loaded.SetVFrom = 99;
    QString error;
    QVERIFY(TestParaFile::openScheme(path, &loaded, &error));
    const TestParaStru defaults;
    QCOMPARE(loaded.TestStepTotalIndex, 0);
    QCOMPARE(loaded.SetVFrom, 5.0);
    QCOMPARE(loaded.SetCTo, 1.0);
    QCOMPARE(loaded.MAXFrom, 1.0);
    QCOMPARE(loaded.MINTo, 0.0);
    QCOMPARE(loaded.DelayTime, 1.0);
    QVERIFY(loaded.CheckSetV && loaded.CheckMAX && loaded.CheckTestType);
    QCOMPARE(loaded.TestDBName, QStringLiteral("GoNG"));  // a blank name is never used
    QCOMPARE(loaded.Grd.size(), 1);
    QVERIFY(loaded.Grd[0].cell(1).isEmpty());
}

void TestTestScheme::foreignOrDamagedFileRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QByteArray garbage;
    for (int i = 0; i < 5000; ++i)
        garbage.append(char((i * 131 + 7) & 0xff));
    QTest::newRow("hand-written foreign scheme") << QByteArray("[Scheme]\nstep1=5V 1A\nstep2=6V 1A\n") << true;
    QTest::newRow("settings of the list page only") << QByteArray("[ProgramPara]\nGrdV1=5\n") << true;
    QTest::newRow("garbage bytes") << garbage << true;
    QTest::newRow("truncated before its section") << QByteArray("[TestP") << true;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("far too large") << (QByteArray("[TestPara]\n") + QByteArray(5 * 1024 * 1024, ';')) << true;
    QTest::newRow("missing file") << QByteArray() << false;
}

void TestTestScheme::foreignOrDamagedFileRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foreign.Gng"));
    if (exists)
        writeAll(path, bytes);
    TestParaStru para = sample(2);
    QString error;
    QVERIFY(!TestParaFile::openScheme(path, &para, &error));
    QVERIFY2(error.contains(QStringLiteral("foreign.Gng")), qPrintable(error));
    // Nothing changed.
    QCOMPARE(para.Grd.size(), 2);
    QCOMPARE(para.SetVFrom, 12.5);
    if (exists)
        QCOMPARE(readAll(path), bytes);
}

void TestTestScheme::saveFailureIsReported()
{
    // A folder that is really a file: no user can write there.
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("plain.txt"));
    writeAll(notAFolder, "text");
    const QString path = notAFolder + QStringLiteral("/s.Gng");
    QString error;
    QVERIFY(!TestParaFile::saveScheme(path, sample(1), &error));
    QVERIFY(error.startsWith(QStringLiteral("File error, save failed!")));
    QVERIFY2(error.contains(path), qPrintable(error));  // the whole path
    QCOMPARE(readAll(notAFolder), QByteArray("text"));
}

void TestTestScheme::schemeFileNameGetsGngOnlyWithoutExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "/tmp/line3" << "/tmp/line3.Gng";
    QTest::newRow("with .Gng") << "/tmp/line3.Gng" << "/tmp/line3.Gng";
    QTest::newRow("another extension kept") << "/tmp/line3.ini" << "/tmp/line3.ini";
}

void TestTestScheme::schemeFileNameGetsGngOnlyWithoutExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(TestParaFile::schemeFileName(chosen), saved);
}

QTEST_GUILESS_MAIN(TestTestScheme)
#include "tst_TestScheme.moc"
