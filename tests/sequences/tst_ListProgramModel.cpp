// The list grid: file numbering of the four area modes, batch fill by interpolation, batch
// clear, cell normalisation under both decimal separators, and what is marked or refused.
#include "DecimalSeparators.h"
#include "ListLayout.h"
#include "ListProgramModel.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace vd;

Q_DECLARE_METATYPE(vd::ListRowFault)

namespace {
QStringList column(const ListProgramModel& m, int col, int from, int to)
{
    QStringList out;
    for (int r = from; r <= to; ++r)
        out << m.cellText(r, col);
    return out;
}
} // namespace

class TestListProgramModel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { DecimalSeparators::setSystem(QStringLiteral(".")); }
    void fileNumbering_data();
    void fileNumbering();
    void fileRows_data();
    void fileRows();
    void areaModeKeepsTheSteps();
    void batchFill_data();
    void batchFill();
    void batchClearEitherDirection();
    void normalisation_data();
    void normalisation();
    void milliseconds_data();
    void milliseconds();
    void checkAndMarks_data();
    void checkAndMarks();
    void fillAndClearChangeTheGridOnce();
};

void TestListProgramModel::fileNumbering_data()
{
    QTest::addColumn<int>("areaIndex");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("file");
    QTest::newRow("1 x 200: row 200 in file 1") << 0 << 200 << "1";
    QTest::newRow("2 x 100: row 100 in file 1") << 1 << 100 << "1";
    QTest::newRow("2 x 100: row 101 in file 2") << 1 << 101 << "2";
    QTest::newRow("4 x 50: row 50 in file 1") << 2 << 50 << "1";
    QTest::newRow("4 x 50: row 51 in file 2") << 2 << 51 << "2";
    QTest::newRow("4 x 50: row 150 in file 3") << 2 << 150 << "3";
    QTest::newRow("4 x 50: row 151 in file 4") << 2 << 151 << "4";
    QTest::newRow("8 x 25: row 25 in file 1") << 3 << 25 << "1";
    QTest::newRow("8 x 25: row 26 in file 2") << 3 << 26 << "2";
    QTest::newRow("8 x 25: row 176 in file 8") << 3 << 176 << "8";
    QTest::newRow("8 x 25: row 200 in file 8") << 3 << 200 << "8";
    QTest::newRow("index 7 keeps the grouping (4 x 50)") << 7 << 151 << "4";
}

void TestListProgramModel::fileNumbering()
{
    QFETCH(int, areaIndex);
    QFETCH(int, row);
    QFETCH(QString, file);
    ListProgramModel m;
    m.setAreaIndex(2);
    m.setAreaIndex(areaIndex);
    QCOMPARE(m.cellText(row, ListProgramModel::FileColumn), file);
    QCOMPARE(m.data(m.index(row - 1, ListProgramModel::StepColumn)).toString(), QString::number(row));
}

void TestListProgramModel::fileRows_data()
{
    QTest::addColumn<int>("areaIndex");
    QTest::addColumn<int>("fileIndex");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("1 x 200, file 1") << 0 << 0 << 1 << 200;
    QTest::newRow("2 x 100, file 2") << 1 << 1 << 101 << 200;
    QTest::newRow("4 x 50, file 3") << 2 << 2 << 101 << 150;
    QTest::newRow("8 x 25, file 8") << 3 << 7 << 176 << 200;
}

void TestListProgramModel::fileRows()
{
    QFETCH(int, areaIndex);
    QFETCH(int, fileIndex);
    QFETCH(int, first);
    QFETCH(int, last);
    const int files = ListLayout::fileCount(areaIndex);
    QCOMPARE(ListLayout::firstRow(fileIndex, files), first);
    QCOMPARE(ListLayout::lastRow(fileIndex, files), last);
    QCOMPARE(ListLayout::stepsPerFile(areaIndex), last - first + 1);
}

void TestListProgramModel::areaModeKeepsTheSteps()
{
    ListProgramModel m;
    m.batchFill(1, 200, {true, 0.0, 199.0, true, 1.0, 1.0, true, 0.5});
    const QStringList before = column(m, ListProgramModel::VoltageColumn, 1, 200);
    for (int k : {3, 1, 2, 0})
        m.setAreaIndex(k);
    QCOMPARE(column(m, ListProgramModel::VoltageColumn, 1, 200), before);
    QCOMPARE(m.cellText(200, ListProgramModel::DelayColumn), QStringLiteral("0.500"));
    // The bands follow the files: one band per file, alternating.
    m.setAreaIndex(3);
    QCOMPARE(m.data(m.index(24, 2), ListProgramModel::BandRole).toInt(), 0);
    QCOMPARE(m.data(m.index(25, 2), ListProgramModel::BandRole).toInt(), 1);
    QCOMPARE(m.data(m.index(50, 2), ListProgramModel::BandRole).toInt(), 0);
}

void TestListProgramModel::batchFill_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("voltage");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("delay");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QStringList>("volts");   // rows firstRow.. upwards
    QTest::addColumn<QStringList>("amps");
    QTest::addColumn<QStringList>("delays");
    const QStringList untouched{"", "", "", "", ""};
    QTest::newRow("rows 101 to 105, 10 V to 12 V")
        << 101 << 105 << true << true << true << 101
        << QStringList{"10.000", "10.500", "11.000", "11.500", "12.000"}
        << QStringList{"1.000", "1.250", "1.500", "1.750", "2.000"}
        << QStringList{"0.250", "0.250", "0.250", "0.250", "0.250"};
    QTest::newRow("From 105 To 101: row 105 gets the first value")
        << 105 << 101 << true << false << false << 101
        << QStringList{"12.000", "11.500", "11.000", "10.500", "10.000"} << untouched << untouched;
    QTest::newRow("From equal to To: the first values")
        << 103 << 103 << true << true << false << 103 << QStringList{"10.000"} << QStringList{"1.000"}
        << QStringList{""};
    QTest::newRow("only the delay: voltage and current untouched")
        << 101 << 105 << false << false << true << 101 << untouched << untouched
        << QStringList{"0.250", "0.250", "0.250", "0.250", "0.250"};
    QTest::newRow("thirds round at the third decimal")
        << 1 << 4 << true << false << false << 1 << QStringList{"10.000", "10.667", "11.333", "12.000"}
        << QStringList{"", "", "", ""} << QStringList{"", "", "", ""};
}

void TestListProgramModel::batchFill()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, voltage);
    QFETCH(bool, current);
    QFETCH(bool, delay);
    QFETCH(int, firstRow);
    QFETCH(QStringList, volts);
    QFETCH(QStringList, amps);
    QFETCH(QStringList, delays);
    ListProgramModel m;
    m.batchFill(from, to, {voltage, 10.0, 12.0, current, 1.0, 2.0, delay, 0.25});
    const int last = firstRow + int(volts.size()) - 1;
    QCOMPARE(column(m, ListProgramModel::VoltageColumn, firstRow, last), volts);
    QCOMPARE(column(m, ListProgramModel::CurrentColumn, firstRow, last), amps);
    QCOMPARE(column(m, ListProgramModel::DelayColumn, firstRow, last), delays);
    QCOMPARE(m.cellText(last + 1, ListProgramModel::VoltageColumn), QString());
    QCOMPARE(m.cellText(firstRow - 1, ListProgramModel::VoltageColumn), QString());
}

void TestListProgramModel::batchClearEitherDirection()
{
    ListProgramModel m;
    m.batchFill(1, 10, {true, 1.0, 10.0, true, 1.0, 1.0, true, 1.0});
    m.batchClear(7, 3);
    for (int r = 3; r <= 7; ++r)
        for (int c = ListProgramModel::VoltageColumn; c <= ListProgramModel::DelayColumn; ++c)
            QCOMPARE(m.cellText(r, c), QString());
    QCOMPARE(m.cellText(2, ListProgramModel::VoltageColumn), QStringLiteral("2.000"));
    QCOMPARE(m.cellText(8, ListProgramModel::DelayColumn), QStringLiteral("1.000"));
    QCOMPARE(m.cellText(5, ListProgramModel::FileColumn), QStringLiteral("1"));
}

void TestListProgramModel::normalisation_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");
    QTest::newRow("12.5") << "." << "12.5" << "12.500";
    QTest::newRow("7.1234 keeps three decimals") << "." << "7.1234" << "7.123";
    QTest::newRow("3V: the unit goes") << "." << "3V" << "3.000";
    QTest::newRow("5A: the unit goes") << "." << "5A" << "5.000";
    QTest::newRow("emptied cell") << "." << "" << "0.000";
    QTest::newRow("no number") << "." << "abc" << "0.000";
    QTest::newRow("no grouping for thousands") << "." << "86400" << "86400.000";
    QTest::newRow("negative zero shows as 0") << "." << "-0" << "0.000";
    QTest::newRow("comma locale: 12,5") << "," << "12,5" << "12,500";
    QTest::newRow("comma locale: a point typed keeps the value") << "," << "12.5" << "12,500";
    QTest::newRow("comma locale: 3V") << "," << "3V" << "3,000";
}

void TestListProgramModel::normalisation()
{
    QFETCH(QString, separator);
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    DecimalSeparators::setSystem(separator);
    ListProgramModel m;
    for (int c = ListProgramModel::VoltageColumn; c <= ListProgramModel::DelayColumn; ++c) {
        QVERIFY(m.setData(m.index(9, c), typed));
        QCOMPARE(m.cellText(10, c), cell);
    }
    // The step and file columns are not edited.
    QVERIFY(!m.setData(m.index(9, ListProgramModel::FileColumn), typed));
    QVERIFY(!(m.flags(m.index(9, ListProgramModel::FileColumn)) & Qt::ItemIsEditable));
    QCOMPARE(m.cellText(10, ListProgramModel::FileColumn), QStringLiteral("1"));
}

void TestListProgramModel::milliseconds_data()
{
    QTest::addColumn<QString>("delay");
    QTest::addColumn<int>("ms");
    QTest::newRow("1.000 gives 1000") << "1.000" << 1000;
    QTest::newRow("0.0015 gives 1") << "0.0015" << 1;
    QTest::newRow("empty gives 0") << "" << 0;
    QTest::newRow("1.001 gives 1001") << "1.001" << 1001;
    QTest::newRow("a day") << "86400.000" << 86400000;
    QTest::newRow("negative gives 0") << "-1.000" << 0;
    QTest::newRow("beyond the int range") << "1e12" << std::numeric_limits<int>::max();
}

void TestListProgramModel::milliseconds()
{
    QFETCH(QString, delay);
    QFETCH(int, ms);
    QCOMPARE(ListProgramModel::milliseconds(ListProgramModel::cellNumber(delay)), ms);
}

void TestListProgramModel::checkAndMarks_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ListRowFault>("fault");
    QTest::newRow("at the voltage maximum") << int(ListProgramModel::VoltageColumn) << "30.000" << ListRowFault::None;
    QTest::newRow("above the voltage maximum") << int(ListProgramModel::VoltageColumn) << "30.001"
                                               << ListRowFault::VoltageAboveMaximum;
    QTest::newRow("above the current maximum") << int(ListProgramModel::CurrentColumn) << "5.5"
                                               << ListRowFault::CurrentAboveMaximum;
    QTest::newRow("negative current") << int(ListProgramModel::CurrentColumn) << "-1" << ListRowFault::NegativeValue;
    QTest::newRow("a day of delay") << int(ListProgramModel::DelayColumn) << "86400" << ListRowFault::None;
    QTest::newRow("more than a day") << int(ListProgramModel::DelayColumn) << "86401" << ListRowFault::DelayOutOfRange;
    QTest::newRow("empty counts as 0") << int(ListProgramModel::VoltageColumn) << "" << ListRowFault::None;
}

void TestListProgramModel::checkAndMarks()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(ListRowFault, fault);
    ListProgramModel m;
    m.setMaxima(30.0, 5.0);
    m.batchFill(1, 50, {true, 1.0, 2.0, true, 1.0, 1.0, true, 1.0});
    m.setCellText(17, column, text);
    const ListRowCheck found = m.check(1, 50);
    QCOMPARE(found.fault, fault);
    QCOMPARE(found.row, fault == ListRowFault::None ? 0 : 17);
    // Marked in the grid as typed, not only refused at Run.
    QCOMPARE(m.data(m.index(16, column), ListProgramModel::OutOfRangeRole).toBool(), fault != ListRowFault::None);
    QVERIFY(!m.data(m.index(15, column), ListProgramModel::OutOfRangeRole).toBool());
    // A lower maximum marks more.
    m.setMaxima(1.5, 5.0);
    QVERIFY(m.data(m.index(49, ListProgramModel::VoltageColumn), ListProgramModel::OutOfRangeRole).toBool());
    QVERIFY(!m.data(m.index(0, ListProgramModel::VoltageColumn), ListProgramModel::OutOfRangeRole).toBool());
}

void TestListProgramModel::fillAndClearChangeTheGridOnce()
{
    ListProgramModel m;
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.batchFill(1, 200, {true, 0.0, 30.0, true, 0.0, 5.0, true, 1.0});
    m.batchClear(200, 1);
    QCOMPARE(changed.count(), 2);
}

QTEST_GUILESS_MAIN(TestListProgramModel)
#include "tst_ListProgramModel.moc"
