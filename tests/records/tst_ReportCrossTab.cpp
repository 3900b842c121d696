#include "ReportCrossTab.h"

#include <QTest>

using namespace vd;

namespace {
StoredRecord record(const QString& when, const QString& voltage, qint64 key)
{
    StoredRecord r;
    r.AUTOINC = key;
    r.DateTimeStr = when;
    r.SetVoltage = voltage;
    r.SetCurrent = QStringLiteral("0.500");
    r.TestOption = QStringLiteral("V");
    r.RealValue = voltage + QLatin1Char('1');
    r.MaxValue = QStringLiteral("9.000");
    r.MinValue = QStringLiteral("0.000");
    r.Delay = QStringLiteral("1.000");
    r.Pass = QStringLiteral("Pass");
    return r;
}

// "DateTime cell/SetVoltage cell" of every row, in row order.
QStringList outline(const ReportCrossTab& tab)
{
    const int voltage = int(tab.columns().indexOf(QStringLiteral("SetVoltage")));
    QStringList lines;
    for (const QStringList& row : tab.table())
        lines.append(row.at(0) + QLatin1Char('/') + row.at(voltage));
    return lines;
}
} // namespace

class TestReportCrossTab : public QObject
{
    Q_OBJECT

private slots:
    void groupsAndNumbering_data();
    void groupsAndNumbering();
    void columnsAreTheColumnNamesWithoutDelay();
    void serverRecordsShowTheirStation();
    void cellsHoldTheStoredTexts();
    void columnsKeepFirstValueOrderAndRowsTheirNumberOrder();
    void noRecordsNoTable();
};

void TestReportCrossTab::groupsAndNumbering_data()
{
    QTest::addColumn<QStringList>("times");  // one per record, list order (newest first)
    QTest::addColumn<QStringList>("runs");   // the server's run ids; empty for the record files
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one continuous run of 3 steps")
        << QStringList{"2024-03-07 10:00:05", "2024-03-07 10:00:05", "2024-03-07 10:00:05"} << QStringList()
        << QStringList{"2024-03-07 10:00:05/", "1/1.000", "2/2.000", "3/3.000"};
    QTest::newRow("three single steps at different seconds")
        << QStringList{"2024-03-07 10:00:09", "2024-03-07 10:00:07", "2024-03-07 10:00:05"} << QStringList()
        << QStringList{"2024-03-07 10:00:09/", "1/1.000", "2024-03-07 10:00:07/", "1/2.000",
                       "2024-03-07 10:00:05/", "1/3.000"};
    QTest::newRow("two runs, numbering restarts per group")
        << QStringList{"2024-03-07 11:00:00", "2024-03-07 11:00:00", "2024-03-07 10:00:00",
                       "2024-03-07 10:00:00", "2024-03-07 10:00:00"}
        << QStringList()
        << QStringList{"2024-03-07 11:00:00/", "1/1.000", "2/2.000", "2024-03-07 10:00:00/", "1/3.000",
                       "2/4.000", "3/5.000"};
    QTest::newRow("two stations' runs in the same second stay apart")
        << QStringList{"2024-03-07 10:00:05", "2024-03-07 10:00:05", "2024-03-07 10:00:05", "2024-03-07 10:00:05"}
        << QStringList{"run-a", "run-a", "run-b", "run-b"}
        << QStringList{"2024-03-07 10:00:05/", "1/1.000", "2/2.000", "2024-03-07 10:00:05/", "1/3.000", "2/4.000"};
    QTest::newRow("single steps of one station at one second, each its own run")
        << QStringList{"2024-03-07 10:00:05", "2024-03-07 10:00:05"} << QStringList{"run-a", "run-b"}
        << QStringList{"2024-03-07 10:00:05/", "1/1.000", "2024-03-07 10:00:05/", "1/2.000"};
}

void TestReportCrossTab::groupsAndNumbering()
{
    QFETCH(QStringList, times);
    QFETCH(QStringList, runs);
    QFETCH(QStringList, lines);
    QVector<StoredRecord> records;
    for (int i = 0; i < times.size(); ++i) {
        records.append(record(times.at(i), QStringLiteral("%1.000").arg(i + 1), 100 + i));
        if (!runs.isEmpty()) {
            records.last().RunKey = runs.at(i);
            records.last().Station = QStringLiteral("station-") + runs.at(i);
        }
    }
    QCOMPARE(outline(ReportCrossTab::fromRecords(records)), lines);
}

void TestReportCrossTab::columnsAreTheColumnNamesWithoutDelay()
{
    const ReportCrossTab tab = ReportCrossTab::fromRecords({record(QStringLiteral("2024-03-07 10:00:00"),
                                                                   QStringLiteral("1.000"), 1)});
    QCOMPARE(tab.columns(), (QStringList{"DateTime", "SetVoltage", "SetCurrent", "TestOption", "RealValue",
                                         "MaxValue", "MinValue", "Pass"}));
}

void TestReportCrossTab::serverRecordsShowTheirStation()
{
    StoredRecord r = record(QStringLiteral("2024-03-07 10:00:00"), QStringLiteral("1.000"), 1);
    r.Station = QStringLiteral("line7-3");
    r.RunKey = QStringLiteral("run-a");
    const ReportCrossTab tab = ReportCrossTab::fromRecords({r});
    QCOMPARE(tab.columns(), (QStringList{"DateTime", "Station", "SetVoltage", "SetCurrent", "TestOption", "RealValue",
                                         "MaxValue", "MinValue", "Pass"}));
    QCOMPARE(tab.table().at(1).at(1), QStringLiteral("line7-3"));
}

void TestReportCrossTab::cellsHoldTheStoredTexts()
{
    const ReportCrossTab tab = ReportCrossTab::fromRecords({record(QStringLiteral("2024-03-07 10:00:00"),
                                                                   QStringLiteral("12,500"), 1)});
    const QVector<QStringList> rows = tab.table();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0), (QStringList{"2024-03-07 10:00:00", "", "", "", "", "", "", ""}));
    QCOMPARE(rows.at(1), (QStringList{"1", "12,500", "0.500", "V", "12,5001", "9.000", "0.000", "Pass"}));
}

void TestReportCrossTab::columnsKeepFirstValueOrderAndRowsTheirNumberOrder()
{
    ReportCrossTab tab;
    tab.add(5, QStringLiteral("b"), QStringLiteral("b5"));
    tab.add(1, QStringLiteral("a"), QStringLiteral("a1"));
    tab.add(3, QStringLiteral("b"), QStringLiteral("b3"));
    tab.add(1, QStringLiteral("b"), QStringLiteral("b1"));
    QCOMPARE(tab.columns(), (QStringList{"b", "a"}));
    QCOMPARE(tab.rowNumbers(), (QVector<int>{1, 3, 5}));
    QCOMPARE(tab.table(), (QVector<QStringList>{{"b1", "a1"}, {"b3", ""}, {"b5", ""}}));
}

void TestReportCrossTab::noRecordsNoTable()
{
    const ReportCrossTab tab = ReportCrossTab::fromRecords({});
    QVERIFY(tab.columns().isEmpty());
    QCOMPARE(tab.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestReportCrossTab)
#include "tst_ReportCrossTab.moc"
