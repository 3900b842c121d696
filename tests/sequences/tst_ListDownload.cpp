// Download File on the wire: one step line per tick carrying exactly the grid's rows, the
// instrument's memory afterwards, the rhythm of the ticks, refusals and a lost link.
#include "ListRig.h"

#include "Helpers.h"
#include "ListLayout.h"

#include <QSignalSpy>
#include <QTest>

using namespace vd;

Q_DECLARE_METATYPE(vd::ListExchangeResult)
Q_DECLARE_METATYPE(vd::ListRowFault)

namespace {
// Grid row r holds r/10 V, r/100 A and a delay of r ms, except for a few texts that test the
// conversion: an empty delay, a delay below a millisecond's half, units after the numbers.
struct Expected {
    double volts;
    double amperes;
    int widthMs;
};

Expected fillRow(ListProgramModel& grid, int row)
{
    const double v = row / 10.0;
    const double c = row / 100.0;
    grid.setCellText(row, ListProgramModel::VoltageColumn, ListProgramModel::formatCell(v));
    grid.setCellText(row, ListProgramModel::CurrentColumn, ListProgramModel::formatCell(c));
    switch (row % 7) {
    case 1:
        grid.setCellText(row, ListProgramModel::DelayColumn, QString());
        return {v, c, 0};
    case 2:
        grid.setCellText(row, ListProgramModel::DelayColumn, QStringLiteral("0.0015"));
        return {v, c, 1};
    case 3:
        grid.setCellText(row, ListProgramModel::VoltageColumn, ListProgramModel::formatCell(v) + QLatin1Char('V'));
        grid.setCellText(row, ListProgramModel::DelayColumn, QStringLiteral("1.001"));
        return {v, c, 1001};
    default:
        grid.setCellText(row, ListProgramModel::DelayColumn, ListProgramModel::formatCell(row / 1000.0));
        return {v, c, row};
    }
}

QByteArray stepLine(int s, const Expected& e)
{
    return QStringLiteral("LIST:VOLT %1,%2;CURR %1,%3;WIDT %1,%4")
        .arg(s)
        .arg(FormatWithDot("%.4f", e.volts), FormatWithDot("%.4f", e.amperes))
        .arg(e.widthMs)
        .toLatin1();
}
} // namespace

class TestListDownload : public QObject
{
    Q_OBJECT

private slots:
    void stepLinesAndInstrumentMemory_data();
    void stepLinesAndInstrumentMemory();
    void tickRhythm_data();
    void tickRhythm();
    void refusedRowsNameTheFirstBadRow_data();
    void refusedRowsNameTheFirstBadRow();
    void refusedWhileNotConnected();
    void nothingElseHoldsTheListMeanwhile();
    void linkLostStopsTheDownload();
};

void TestListDownload::stepLinesAndInstrumentMemory_data()
{
    QTest::addColumn<int>("areaIndex");
    QTest::addColumn<int>("fileIndex");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("mode");
    QTest::newRow("8 x 25, file 3, step mode, 25 steps") << 3 << 2 << 25 << 0;
    QTest::newRow("4 x 50, file 3, loop, 50 steps") << 2 << 2 << 50 << 2;
    QTest::newRow("2 x 100, file 2, continuous, 100 steps") << 1 << 1 << 100 << 1;
    QTest::newRow("1 x 200, file 1, step mode, 200 steps") << 0 << 0 << 200 << 0;
    QTest::newRow("4 x 50, file 4, fewer steps than the file: 7") << 2 << 3 << 7 << 1;
}

void TestListDownload::stepLinesAndInstrumentMemory()
{
    QFETCH(int, areaIndex);
    QFETCH(int, fileIndex);
    QFETCH(int, steps);
    QFETCH(int, mode);
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    const int files = ListLayout::fileCount(areaIndex);
    QVERIFY(rig.partitionInstrument(files));
    const int first = ListLayout::firstRow(fileIndex, files);
    QList<Expected> expected;
    for (int row = 1; row <= 200; ++row) {
        const Expected e = fillRow(rig.grid, row);
        if (row >= first && row < first + steps)
            expected.append(e);
    }
    rig.download.setIntervalOverride(10);
    QSignalSpy sent(&rig.download, &ListDownload::stepSent);
    QSignalSpy stopped(&rig.download, &ListDownload::stopped);

    QCOMPARE(rig.download.start({areaIndex, fileIndex, steps, mode}), ListExchangeResult::Done);
    QCOMPARE(rig.download.ProgramFirstRow(), first);
    QCOMPARE(rig.download.ProgramLastRow(), first + steps - 1);
    QVERIFY(stopped.wait(20000));
    QCOMPARE(stopped.first().at(0).value<ListDownload::StopReason>(), ListDownload::StopReason::Finished);

    QList<QByteArray> lines{"LIST:AREA?", "LIST:RCL " + QByteArray::number(fileIndex + 1),
                            "LIST:MODE " + PowerCommands::ListModeName(mode).toLatin1(),
                            "LIST:COUN " + QByteArray::number(steps)};
    for (int s = 1; s <= steps; ++s)
        lines.append(stepLine(s, expected[s - 1]));
    QCOMPARE(rig.listLines(), lines);
    // One signal per line, with the grid row it came from and the share of the file sent.
    QCOMPARE(sent.count(), steps);
    QCOMPARE(sent.first().at(0).toInt(), first);
    QCOMPARE(sent.last().at(0).toInt(), first + steps - 1);
    QCOMPARE(sent.last().at(1).toDouble(), 1.0);

    // What the instrument holds now is the grid.
    QTRY_COMPARE_WITH_TIMEOUT(rig.sim().receivedLines().size() >= lines.size(), true, 2000);
    QTest::qWait(50);
    const SimListMemory memory = rig.memory();
    QCOMPARE(memory.area(), files);
    QCOMPARE(memory.selectedFile(), fileIndex + 1);
    const SimListMemory::File file = memory.file(fileIndex + 1);
    QCOMPARE(file.mode, PowerCommands::ListModeName(mode).toLatin1());
    QCOMPARE(file.count, steps);
    for (int s = 1; s <= steps; ++s) {
        const SimListMemory::Step& got = file.steps.at(s - 1);
        QCOMPARE(got.voltage, expected[s - 1].volts);
        QCOMPARE(got.current, expected[s - 1].amperes);
        QCOMPARE(got.widthMs, expected[s - 1].widthMs);
    }
    QVERIFY(rig.sim().instrument().pendingErrors().isEmpty());
}

void TestListDownload::tickRhythm_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("intervalMs");
    QTest::newRow("fast profile: a line every 300 ms") << false << 4 << 300;
    QTest::newRow("standard profile: a line every 1000 ms") << true << 2 << 1000;
}

void TestListDownload::tickRhythm()
{
    QFETCH(bool, standard);
    QFETCH(int, steps);
    QFETCH(int, intervalMs);
    ListRig rig(standard);
    QVERIFY(connectAndPoll(rig.link));
    QVERIFY(rig.partitionInstrument(1));
    QSignalSpy stopped(&rig.download, &ListDownload::stopped);
    QCOMPARE(rig.download.start({0, 0, steps, 0}), ListExchangeResult::Done);
    const qint64 startedAt = rig.link.clock.nsecsElapsed() / 1000;
    QCOMPARE(rig.download.interval(), intervalMs);
    QVERIFY(stopped.wait(intervalMs * (steps + 2)));
    const qint64 endedAt = rig.link.clock.nsecsElapsed() / 1000;
    const QList<LinkRig::Event> lines = sentLines(rig.link, "LIST:VOLT");
    QCOMPARE(lines.size(), steps);
    for (int k = 0; k < steps; ++k) {
        const qint64 at = (lines[k].usecs - startedAt) / 1000;
        const qint64 due = (k + 1) * intervalMs;
        QVERIFY2(at >= due - 2 && at < due + 60 + test::stalledSince(rig.link.clock), qPrintable(QStringLiteral("line %1 at %2 ms, due %3").arg(k + 1).arg(at).arg(due)));
    }
    // The download ends on the tick after the last line.
    const qint64 end = (endedAt - startedAt) / 1000;
    QVERIFY2(end >= (steps + 1) * intervalMs - 2 && end < (steps + 1) * intervalMs + 60 + test::stalledSince(rig.link.clock), qPrintable(QString::number(end)));
}

void TestListDownload::refusedRowsNameTheFirstBadRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ListRowFault>("fault");
    QTest::newRow("negative voltage") << 104 << int(ListProgramModel::VoltageColumn) << QStringLiteral("-1.000")
                                      << ListRowFault::NegativeValue;
    QTest::newRow("negative current") << 150 << int(ListProgramModel::CurrentColumn) << QStringLiteral("-0.5")
                                      << ListRowFault::NegativeValue;
    QTest::newRow("voltage above the maximum") << 101 << int(ListProgramModel::VoltageColumn)
                                               << QStringLiteral("30.001") << ListRowFault::VoltageAboveMaximum;
    QTest::newRow("current above the maximum") << 120 << int(ListProgramModel::CurrentColumn)
                                               << QStringLiteral("36.000") << ListRowFault::CurrentAboveMaximum;
    QTest::newRow("delay beyond a day") << 130 << int(ListProgramModel::DelayColumn) << QStringLiteral("86400.5")
                                        << ListRowFault::DelayOutOfRange;
    QTest::newRow("negative delay") << 102 << int(ListProgramModel::DelayColumn) << QStringLiteral("-0.001")
                                    << ListRowFault::DelayOutOfRange;
}

void TestListDownload::refusedRowsNameTheFirstBadRow()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(ListRowFault, fault);
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    rig.grid.batchFill(101, 150, {true, 1.0, 30.0, true, 1.0, 35.0, true, 86400.0});
    rig.grid.setCellText(row, column, text);
    rig.grid.setCellText(160, ListProgramModel::VoltageColumn, QStringLiteral("99"));  // outside the file
    QCOMPARE(rig.download.start({2, 2, 50, 0}), ListExchangeResult::BadRow);
    QCOMPARE(rig.download.badRow().row, row);
    QCOMPARE(rig.download.badRow().fault, fault);
    QCOMPARE(rig.run.run({2, 2, 50, ProgramRun::Mode::Continuous, 0}), ProgramRun::Refusal::BadRow);
    QCOMPARE(rig.run.badRow().row, row);
    QTest::qWait(50);
    QVERIFY(rig.listLines().isEmpty());
    QVERIFY(sentLines(rig.link, "VOLT").isEmpty());
    QVERIFY(!rig.exchange.busy());
}

void TestListDownload::refusedWhileNotConnected()
{
    ListRig rig;
    QVERIFY(rig.link.start() && rig.link.open());
    QCOMPARE(rig.download.start({0, 0, 200, 0}), ListExchangeResult::NotConnected);
    QCOMPARE(rig.run.run({0, 0, 200, ProgramRun::Mode::Loop, 0}), ProgramRun::Refusal::NotConnected);
    QTest::qWait(50);
    QVERIFY(rig.sim().receivedLineTexts().isEmpty());
}

void TestListDownload::nothingElseHoldsTheListMeanwhile()
{
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    QVERIFY(rig.partitionInstrument(2));
    rig.download.setIntervalOverride(30);
    QSignalSpy stopped(&rig.download, &ListDownload::stopped);
    QCOMPARE(rig.download.start({1, 0, 20, 0}), ListExchangeResult::Done);
    QCOMPARE(rig.download.start({1, 1, 20, 0}), ListExchangeResult::Busy);
    QCOMPARE(rig.exchange.setAreaMode(2), ListExchangeResult::Busy);
    QCOMPARE(rig.run.run({1, 0, 20, ProgramRun::Mode::Step, 0}), ProgramRun::Refusal::Busy);
    QVERIFY(rig.asked.isEmpty());
    QVERIFY(stopped.wait(3000));
    QCOMPARE(sentLines(rig.link, "LIST:RCL").size(), 1);
    QCOMPARE(sentLines(rig.link, "LIST:VOLT").size(), 20);
}

void TestListDownload::linkLostStopsTheDownload()
{
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    QVERIFY(rig.partitionInstrument(1));
    rig.download.setIntervalOverride(40);
    QSignalSpy stopped(&rig.download, &ListDownload::stopped);
    QCOMPARE(rig.download.start({0, 0, 200, 0}), ListExchangeResult::Done);
    QTRY_VERIFY_WITH_TIMEOUT(sentLines(rig.link, "LIST:VOLT").size() >= 3, 2000);
    rig.sim().hangUp();
    QVERIFY(stopped.wait(2000));
    QCOMPARE(stopped.first().at(0).value<ListDownload::StopReason>(), ListDownload::StopReason::LinkLost);
    QVERIFY(!rig.download.isActive());
    QVERIFY(!rig.exchange.busy());
    QVERIFY(!rig.link.poller.PollingEnabled());
    const int sent = sentLines(rig.link, "LIST:VOLT").size();
    QTest::qWait(200);
    QCOMPARE(sentLines(rig.link, "LIST:VOLT").size(), sent);
}

QTEST_GUILESS_MAIN(TestListDownload)
#include "tst_ListDownload.moc"
