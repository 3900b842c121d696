// Program run on the wire: each mode's "VOLT v;CURR c" sequence and its timing, Stop, the
// hold of a row, and a lost link.
#include "ListRig.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace vd;

namespace {
struct Sent {
    double volts;
    double amperes;
    qint64 atMs;  // after Run
};

QList<Sent> setPoints(const ListRig& rig, qint64 runAtUs)
{
    QList<Sent> out;
    for (const LinkRig::Event& e : sentLines(rig.link, "VOLT ")) {
        const QList<QByteArray> parts = e.bytes.trimmed().split(';');
        out.append({parts.value(0).mid(5).toDouble(), parts.value(1).mid(5).toDouble(), (e.usecs - runAtUs) / 1000});
    }
    return out;
}

// File 2 of "2 × 100": rows 101, 102, 103 hold 1 V/0.1 A for 0.2 s, 2 V/0.2 A for 0.3 s and
// 3 V/0.3 A for 0.1 s.
void fillFile2(ListProgramModel& grid)
{
    const char* const delays[3] = {"0.200", "0.300", "0.100"};
    for (int i = 0; i < 3; ++i) {
        grid.setCellText(101 + i, ListProgramModel::VoltageColumn, ListProgramModel::formatCell(i + 1.0));
        grid.setCellText(101 + i, ListProgramModel::CurrentColumn, ListProgramModel::formatCell((i + 1) / 10.0));
        grid.setCellText(101 + i, ListProgramModel::DelayColumn, QLatin1String(delays[i]));
    }
}

// On time: never early, and late by at most 60 ms plus any stall of the whole machine.
bool near(qint64 at, qint64 due)
{
    return at >= due - 2 && at < due + 60 + test::machineStalls().recentStalledMs(due + 1000);
}

QString describe(const QList<Sent>& sent)
{
    QStringList parts;
    for (const Sent& s : sent)
        parts << QStringLiteral("%1V@%2").arg(s.volts).arg(s.atMs);
    return parts.join(QLatin1Char(' '));
}
} // namespace

class TestProgramRun : public QObject
{
    Q_OBJECT

private slots:
    void holdOfARow_data();
    void holdOfARow();
    void continuousWalksTheFileOnce();
    void loopStartsOverUntilStop();
    void stepAppliesOneRowPerRun();
    void stepFromOutsideTheFileStartsAtItsFirstRow();
    void stopWhileHoldingSendsNothingMore();
    void linkLostStopsTheRun();
};

void TestProgramRun::holdOfARow_data()
{
    QTest::addColumn<QString>("delay");
    QTest::addColumn<int>("holdMs");
    QTest::newRow("0.5 s holds 501 ms") << QStringLiteral("0.5") << 501;
    QTest::newRow("2.0004 s holds 2001 ms") << QStringLiteral("2.0004") << 2001;
    QTest::newRow("1.001 s holds 1002 ms (no binary shortfall)") << QStringLiteral("1.001") << 1002;
    QTest::newRow("empty delay holds 1 ms") << QString() << 1;
    QTest::newRow("negative delay holds 1 ms") << QStringLiteral("-1.000") << 1;
    QTest::newRow("beyond the int range holds the longest") << QStringLiteral("1e12") << std::numeric_limits<int>::max();
}

void TestProgramRun::holdOfARow()
{
    QFETCH(QString, delay);
    QFETCH(int, holdMs);
    QCOMPARE(ProgramRun::holdMs(ListProgramModel::cellNumber(delay)), holdMs);
}

void TestProgramRun::continuousWalksTheFileOnce()
{
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    fillFile2(rig.grid);
    QSignalSpy stopped(&rig.run, &ProgramRun::stopped);
    QSignalSpy applied(&rig.run, &ProgramRun::rowApplied);
    const qint64 runAt = rig.link.clock.nsecsElapsed() / 1000;
    QCOMPARE(rig.run.run({1, 1, 3, ProgramRun::Mode::Continuous, 5}), ProgramRun::Refusal::None);
    QVERIFY(rig.run.isRunning());
    QVERIFY(stopped.wait(3000));
    const qint64 stoppedAt = (rig.link.clock.nsecsElapsed() / 1000 - runAt) / 1000;
    QCOMPARE(stopped.first().at(0).value<ProgramRun::StopReason>(), ProgramRun::StopReason::Finished);

    const QList<Sent> sent = setPoints(rig, runAt);
    QCOMPARE(sent.size(), 3);
    const qint64 due[3] = {200, 401, 702};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(sent[i].volts, i + 1.0);
        QCOMPARE(sent[i].amperes, (i + 1) / 10.0);
        QVERIFY2(near(sent[i].atMs, due[i]), qPrintable(describe(sent)));
    }
    // The run ends after the last row's hold.
    QVERIFY2(near(stoppedAt, 803), qPrintable(QString::number(stoppedAt)));
    QCOMPARE(applied.count(), 3);
    QCOMPARE(applied.at(0).at(0).toInt(), 101);
    QCOMPARE(applied.at(2).at(3).toDouble(), 1.0);
    // The knobs took the set-points the way they take the operator's.
    QCOMPARE(rig.path.voltage, 3.0);
    QCOMPARE(rig.path.current, 0.3);
    QVERIFY(!sentLines(rig.link, "MEAS:").isEmpty());  // polling went on meanwhile
}

void TestProgramRun::loopStartsOverUntilStop()
{
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    fillFile2(rig.grid);
    QSignalSpy stopped(&rig.run, &ProgramRun::stopped);
    const qint64 runAt = rig.link.clock.nsecsElapsed() / 1000;
    QCOMPARE(rig.run.run({1, 1, 3, ProgramRun::Mode::Loop, 0}), ProgramRun::Refusal::None);
    QTRY_VERIFY_WITH_TIMEOUT(setPoints(rig, runAt).size() >= 7, 3000);
    rig.run.stop();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().at(0).value<ProgramRun::StopReason>(), ProgramRun::StopReason::Operator);
    const QList<Sent> sent = setPoints(rig, runAt);
    QCOMPARE(sent.size(), 7);
    const double volts[7] = {1, 2, 3, 1, 2, 3, 1};
    const qint64 due[7] = {200, 401, 702, 803, 1004, 1305, 1406};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(sent[i].volts, volts[i]);
        QVERIFY2(near(sent[i].atMs, due[i]), qPrintable(describe(sent)));
    }
}

void TestProgramRun::stepAppliesOneRowPerRun()
{
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    fillFile2(rig.grid);
    QSignalSpy stopped(&rig.run, &ProgramRun::stopped);
    QSignalSpy next(&rig.run, &ProgramRun::nextStepRow);
    qint64 runAt = rig.link.clock.nsecsElapsed() / 1000;
    QCOMPARE(rig.run.run({1, 1, 3, ProgramRun::Mode::Step, 102}), ProgramRun::Refusal::None);
    QVERIFY(stopped.wait(1000));
    QCOMPARE(stopped.first().at(0).value<ProgramRun::StopReason>(), ProgramRun::StopReason::StepDone);
    QList<Sent> sent = setPoints(rig, runAt);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].volts, 2.0);
    QVERIFY2(near(sent[0].atMs, 200), qPrintable(describe(sent)));
    QCOMPARE(next.count(), 1);
    QCOMPARE(next.first().at(0).toInt(), 103);

    // Row 103 is the file's last: after it the first row comes next again.
    QCOMPARE(rig.run.run({1, 1, 3, ProgramRun::Mode::Step, 103}), ProgramRun::Refusal::None);
    QVERIFY(stopped.wait(1000));
    sent = setPoints(rig, runAt);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[1].volts, 3.0);
    QCOMPARE(next.last().at(0).toInt(), 101);
    QTest::qWait(400);
    QCOMPARE(setPoints(rig, runAt).size(), 2);
}

void TestProgramRun::stepFromOutsideTheFileStartsAtItsFirstRow()
{
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    fillFile2(rig.grid);
    QSignalSpy stopped(&rig.run, &ProgramRun::stopped);
    QSignalSpy next(&rig.run, &ProgramRun::nextStepRow);
    QSignalSpy shown(&rig.run, &ProgramRun::rowShown);
    QCOMPARE(rig.run.run({1, 1, 3, ProgramRun::Mode::Step, 40}), ProgramRun::Refusal::None);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().at(0).toInt(), 101);
    QVERIFY(stopped.wait(1000));
    QCOMPARE(setPoints(rig, 0).size(), 1);
    QCOMPARE(setPoints(rig, 0).first().volts, 1.0);
    QCOMPARE(next.first().at(0).toInt(), 102);
}

void TestProgramRun::stopWhileHoldingSendsNothingMore()
{
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    fillFile2(rig.grid);
    rig.grid.setCellText(102, ListProgramModel::DelayColumn, QStringLiteral("5.000"));
    QCOMPARE(rig.run.run({1, 1, 3, ProgramRun::Mode::Loop, 0}), ProgramRun::Refusal::None);
    QTRY_COMPARE_WITH_TIMEOUT(setPoints(rig, 0).size(), 2, 2000);
    rig.run.stop();
    QVERIFY(!rig.run.isRunning());
    QTest::qWait(400);
    QCOMPARE(setPoints(rig, 0).size(), 2);
    QCOMPARE(rig.sim().instrument().voltageSet(), 2.0);
}

void TestProgramRun::linkLostStopsTheRun()
{
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    fillFile2(rig.grid);
    QSignalSpy stopped(&rig.run, &ProgramRun::stopped);
    QCOMPARE(rig.run.run({1, 1, 3, ProgramRun::Mode::Loop, 0}), ProgramRun::Refusal::None);
    QTRY_VERIFY_WITH_TIMEOUT(setPoints(rig, 0).size() >= 2, 2000);
    rig.sim().hangUp();
    QVERIFY(stopped.wait(2000));
    QCOMPARE(stopped.first().at(0).value<ProgramRun::StopReason>(), ProgramRun::StopReason::LinkLost);
    const int sent = setPoints(rig, 0).size();
    QTest::qWait(900);
    QCOMPARE(setPoints(rig, 0).size(), sent);
}

QTEST_GUILESS_MAIN(TestProgramRun)
#include "tst_ProgramRun.moc"
