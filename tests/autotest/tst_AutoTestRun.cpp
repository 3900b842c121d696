// The auto test run on the wire against the simulator, without widgets: judgement at the
// limits, measured items, the wait rule, the timing of a run and of Stop, fresh readings only,
// the records read back with plain SQL, and the faults.
#include "AutoTestRig.h"
#include "DecimalSeparators.h"
#include "Translations.h"
#include "Waits.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace vd;

namespace {
const QRegularExpression kDateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));

// Set lines ("VOLT v;CURR c") as the program wrote them, with their times in ms.
QList<qint64> setLineTimes(const RunRig& rig)
{
    QList<qint64> out;
    for (const LinkRig::Event& e : sentLines(rig.link, "VOLT "))
        out.append(e.usecs / 1000);
    return out;
}

TestScheme schemeOf(const QVector<TestStep>& steps, const QString& name = QStringLiteral("GoNG"))
{
    TestScheme s;
    s.steps = steps;
    s.databaseName = name;
    return s;
}

// The record without its key and date-time.
QString recordBody(const QString& row)
{
    QStringList cells = row.split(QLatin1Char('|'));
    cells.removeFirst();
    cells.removeFirst();
    return cells.join(QLatin1Char('|'));
}
} // namespace

class TestAutoTestRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void judgementAtTheLimits_data();
    void judgementAtTheLimits();
    void measuredItem_data();
    void measuredItem();
    void waitRulePerProfile_data();
    void waitRulePerProfile();
    void continuousRunTimingAndRecords_data();
    void continuousRunTimingAndRecords();
    void oneFailingStepFailsTheRunAndAllAreRecorded();
    void oneStepSchemeIsSentTwiceAndRecordedOnce();
    void stopEndsAtOnceAndRecordsNothing();
    void readingAskedBeforeTheSetLineIsNotTheStepsReading();
    void silentInstrumentGivesNoPassWithoutReading();
    void slowOrLossyHealthyInstrumentPassesEveryStep_data();
    void slowOrLossyHealthyInstrumentPassesEveryStep();
    void splitReplyDuringTheSetLineGivesTheRightReading();
    void unusableRecordFileRollsBackAndSaysSo_data();
    void unusableRecordFileRollsBackAndSaysSo();
    void refusals_data();
    void refusals();
    void linkLostStopsTheRunAndRecordsNothing();
    void closingDuringAStepsWaitEndsItUnjudged();
};

void TestAutoTestRun::init()
{
    Translations::apply(1);
    DecimalSeparators::setSystem(QStringLiteral("."));
    AppClosing::set(false);
}

void TestAutoTestRun::judgementAtTheLimits_data()
{
    QTest::addColumn<double>("first");   // column 5
    QTest::addColumn<double>("second");  // column 6
    QTest::addColumn<QByteArray>("reading");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower limit 4.9") << 5.1 << 4.9 << QByteArray("4.9000") << "Pass" << "4.9000";
    QTest::newRow("inside") << 5.1 << 4.9 << QByteArray("5.0000") << "Pass" << "5.0000";
    QTest::newRow("upper limit 5.1") << 5.1 << 4.9 << QByteArray("5.1000") << "Pass" << "5.1000";
    QTest::newRow("5.1000001 just above") << 5.1 << 4.9 << QByteArray("5.1000001") << "NoPass" << "5.1000";
    QTest::newRow("5.10004 shows 5.1000 but fails") << 5.1 << 4.9 << QByteArray("5.10004") << "NoPass" << "5.1000";
    QTest::newRow("5.1001") << 5.1 << 4.9 << QByteArray("5.1001") << "NoPass" << "5.1001";
    QTest::newRow("4.8999999 just below") << 5.1 << 4.9 << QByteArray("4.8999999") << "NoPass" << "4.9000";
    QTest::newRow("reversed: lower limit 4.9") << 4.9 << 5.1 << QByteArray("4.9000") << "Pass" << "4.9000";
    QTest::newRow("reversed: upper limit 5.1") << 4.9 << 5.1 << QByteArray("5.1000") << "Pass" << "5.1000";
    QTest::newRow("reversed: 5.1000001") << 4.9 << 5.1 << QByteArray("5.1000001") << "NoPass" << "5.1000";
}

void TestAutoTestRun::judgementAtTheLimits()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(QByteArray, reading);
    QFETCH(QString, verdict);
    QFETCH(QString, shown);
    RunRig rig;
    QVERIFY(rig.connect());
    rig.link.sim.instrument().setMeasuredVoltageReply(reading);
    const TestScheme scheme = schemeOf({schemeStep(5.0, 1.0, QStringLiteral("V"), first, second, 0.2)});
    QCOMPARE(rig.run.step(scheme, 0).refusal, AutoTestRun::Refusal::None);
    QVERIFY(rig.waitFinished(3000));
    QCOMPARE(rig.judged.size(), 1);
    const AutoTestRun::StepResult r = rig.result(0);
    QVERIFY(r.hasReading);
    QCOMPARE(r.reading, reading.toDouble());  // unrounded
    QCOMPARE(r.verdict(), verdict);
    QCOMPARE(TestStep::numberText(r.reading, 4), shown);
    const AutoTestRun::Outcome o = rig.outcome();
    QCOMPARE(o.reason, AutoTestRun::EndReason::Completed);
    QCOMPARE(o.recordStatus, RecordStatus::Ok);
    // One record; a single step records the wait it used (0.2 s: 201 ms).
    const QStringList rows = rig.rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(recordBody(rows.first()),
             QStringLiteral("5.000|1.000|V|%1|%2|%3|0.201|%4")
                 .arg(shown, TestStep::numberText(first, 3), TestStep::numberText(second, 3), verdict));
}

void TestAutoTestRun::measuredItem_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("recorded");
    // The voltage reads 5.0 (inside 4.9..5.1), the current 0.5 (outside).
    QTest::newRow("C measures the current") << "C" << "NoPass" << "0.5000" << "C";
    QTest::newRow("lower-case c measures the voltage") << "c" << "Pass" << "5.0000" << "V";
    QTest::newRow("V measures the voltage") << "V" << "Pass" << "5.0000" << "V";
    QTest::newRow("empty measures the voltage, recorded as V") << "" << "Pass" << "5.0000" << "V";
}

void TestAutoTestRun::measuredItem()
{
    QFETCH(QString, item);
    QFETCH(QString, verdict);
    QFETCH(QString, reading);
    QFETCH(QString, recorded);
    RunRig rig;
    QVERIFY(rig.connect());
    rig.link.sim.instrument().setMeasuredVoltageReply("5.0000");
    rig.link.sim.instrument().setMeasuredCurrentReply("0.5000");
    QCOMPARE(rig.run.step(schemeOf({schemeStep(5.0, 1.0, item, 5.1, 4.9, 0.3)}), 0).refusal,
             AutoTestRun::Refusal::None);
    QVERIFY(rig.waitFinished(3000));
    QCOMPARE(rig.result(0).verdict(), verdict);
    QCOMPARE(TestStep::numberText(rig.result(0).reading, 4), reading);
    QCOMPARE(recordBody(rig.rows().value(0)),
             QStringLiteral("5.000|1.000|%1|%2|5.100|4.900|0.301|%3").arg(recorded, reading, verdict));
}

void TestAutoTestRun::waitRulePerProfile_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<double>("delay");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("standard, 0.1 s: 101 + 600") << true << 0.1 << 701;
    QTest::newRow("standard, 0.2 s: 201, no allowance") << true << 0.2 << 201;
    QTest::newRow("standard, 0.25 s") << true << 0.25 << 251;
    QTest::newRow("fast, 0.1 s: 101 + 200") << false << 0.1 << 301;
    QTest::newRow("fast, empty delay: 1 + 200") << false << -1.0 << 201;
    QTest::newRow("fast, 0.2 s") << false << 0.2 << 201;
}

void TestAutoTestRun::waitRulePerProfile()
{
    QFETCH(bool, standard);
    QFETCH(double, delay);
    QFETCH(int, waitMs);
    RunRig rig(standard);
    QVERIFY(rig.connect());
    TestStep step = schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, delay);
    if (delay < 0)
        step.cell(TestStep::Delay).clear();
    QCOMPARE(step.effectiveWaitMs(rig.run.settleMs()), waitMs);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(rig.run.step(schemeOf({step}), 0).refusal, AutoTestRun::Refusal::None);
    QCOMPARE(rig.run.stepTimerInterval(), waitMs);
    QVERIFY(rig.waitFinished(3000));
    // Never judged before the wait is over; at most one reply time-out later.
    const qint64 judgedAfter = clock.elapsed();
    QVERIFY2(judgedAfter >= waitMs - 1, qPrintable(QString::number(judgedAfter)));
    QVERIFY2(judgedAfter <= waitMs + LinkEngine::ReplyTimeout + 100, qPrintable(QString::number(judgedAfter)));
    QCOMPARE(rig.result(0).verdict(), QStringLiteral("Pass"));
}

void TestAutoTestRun::continuousRunTimingAndRecords_data()
{
    QTest::addColumn<QString>("separator");
    QTest::newRow("decimal point") << ".";
    QTest::newRow("decimal comma") << ",";
}

void TestAutoTestRun::continuousRunTimingAndRecords()
{
    QFETCH(QString, separator);
    DecimalSeparators::setSystem(separator);
    RunRig rig;
    QVERIFY(rig.connect());
    const TestScheme scheme = schemeOf({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 1.0),
                                        schemeStep(3.0, 1.0, QStringLiteral("V"), 3.1, 2.9, 1.0),
                                        schemeStep(5.0, 2.0, QStringLiteral("C"), 0.6, 0.4, 1.0)},
                                       QStringLiteral("Line 3"));
    QSignalSpy progress(&rig.run, &AutoTestRun::progressChanged);
    QElapsedTimer clock;
    clock.start();
    const qint64 startedAt = rig.link.clock.elapsed();
    QCOMPARE(rig.run.run(scheme).refusal, AutoTestRun::Refusal::None);
    QVERIFY(rig.waitFinished(6000));
    const qint64 finishedAfter = clock.elapsed();

    // Step 1 at the start and again 200 ms later, then each step one effective wait on.
    const QList<qint64> sets = setLineTimes(rig);
    QCOMPARE(sets.size(), 4);
    QVERIFY2(sets[0] - startedAt < 30 + test::stalledSince(clock), qPrintable(QString::number(sets[0] - startedAt)));
    const QList<qint64> expected{200, 1001, 1001};
    for (int i = 0; i < 3; ++i) {
        const qint64 gap = sets[i + 1] - sets[i];
        QVERIFY2(gap >= expected[i] - 1 && gap <= expected[i] + 40 + test::stalledSince(clock), qPrintable(QStringLiteral("gap %1: %2").arg(i).arg(gap)));
    }
    QCOMPARE(sentLines(rig.link, "VOLT ").first().bytes, QByteArray("VOLT 5.0000;CURR 1.0000\n"));
    // The verdict is due 200 + 1001 × 3 ms after the start.
    QVERIFY2(finishedAfter >= 3203 - 1 && finishedAfter <= 3203 + 120 + test::stalledSince(clock), qPrintable(QString::number(finishedAfter)));

    const AutoTestRun::Outcome o = rig.outcome();
    QCOMPARE(o.mode, AutoTestRun::Mode::Continuous);
    QCOMPARE(o.reason, AutoTestRun::EndReason::Completed);
    QVERIFY(o.allPassed);
    QCOMPARE(o.recordStatus, RecordStatus::Ok);
    QList<double> fractions;
    for (const QList<QVariant>& p : progress)
        fractions.append(p.at(0).toDouble());
    QCOMPARE(fractions, (QList<double>{0.0, 1.0 / 3, 2.0 / 3, 1.0, 4.0 / 3}));

    // Three records, one date-time, the delay as entered, the system's separator.
    const QStringList rows = rig.rows(QStringLiteral("Line 3"));
    QCOMPARE(rows.size(), 3);
    const QString stamp = rows[0].section(QLatin1Char('|'), 1, 1);
    QVERIFY2(kDateTime.match(stamp).hasMatch(), qPrintable(stamp));
    for (const QString& row : rows)
        QCOMPARE(row.section(QLatin1Char('|'), 1, 1), stamp);
    QString expectedRows = QStringLiteral("5.000|1.000|V|5.0000|5.100|4.900|1.000|Pass\n"
                                          "3.000|1.000|V|3.0000|3.100|2.900|1.000|Pass\n"
                                          "5.000|2.000|C|0.5000|0.600|0.400|1.000|Pass");
    expectedRows.replace(QLatin1Char('.'), separator);
    QStringList bodies;
    for (const QString& row : rows)
        bodies.append(recordBody(row));
    QCOMPARE(bodies.join(QLatin1Char('\n')), expectedRows);
}

void TestAutoTestRun::oneFailingStepFailsTheRunAndAllAreRecorded()
{
    RunRig rig;
    QVERIFY(rig.connect());
    const TestScheme scheme = schemeOf({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.2),
                                        schemeStep(6.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.2),
                                        schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.2)});
    QCOMPARE(rig.run.run(scheme).refusal, AutoTestRun::Refusal::None);
    QVERIFY(rig.waitFinished(4000));
    QVERIFY(!rig.outcome().allPassed);
    QStringList verdicts;
    for (const QString& row : rig.rows())
        verdicts.append(row.section(QLatin1Char('|'), 9, 9));
    QCOMPARE(verdicts, (QStringList{"Pass", "NoPass", "Pass"}));
}

void TestAutoTestRun::oneStepSchemeIsSentTwiceAndRecordedOnce()
{
    RunRig rig;
    QVERIFY(rig.connect());
    QCOMPARE(rig.run.run(schemeOf({schemeStep(7.5, 1.0, QStringLiteral("V"), 7.6, 7.4, 0.3)})).refusal,
             AutoTestRun::Refusal::None);
    QVERIFY(rig.waitFinished(3000));
    QCOMPARE(setLineTimes(rig).size(), 2);
    QCOMPARE(rig.judged.size(), 1);
    QCOMPARE(rig.rows().size(), 1);
    QVERIFY(rig.outcome().allPassed);
}

void TestAutoTestRun::stopEndsAtOnceAndRecordsNothing()
{
    RunRig rig;
    QVERIFY(rig.connect());
    QVector<TestStep> steps;
    for (int i = 0; i < 5; ++i)
        steps.append(schemeStep(1.0 + i, 1.0, QStringLiteral("V"), 1.1 + i, 0.9 + i, 0.3));
    QCOMPARE(rig.run.run(schemeOf(steps)).refusal, AutoTestRun::Refusal::None);
    // Stop while step 3 waits: steps 1 and 2 are judged.
    QVERIFY(QTest::qWaitFor([&] { return rig.judged.size() == 2; }, 3000));
    QElapsedTimer clock;
    clock.start();
    rig.run.stop();
    QCOMPARE(rig.finished.size(), 1);  // at once, inside stop()
    QVERIFY(clock.elapsed() < 20 + test::stalledSince(clock));
    QCOMPARE(rig.outcome().reason, AutoTestRun::EndReason::Operator);
    QVERIFY(!rig.outcome().recorded);
    const int setsAtStop = setLineTimes(rig).size();
    QTest::qWait(800);
    QCOMPARE(setLineTimes(rig).size(), setsAtStop);  // nothing sent after Stop
    QCOMPARE(rig.judged.size(), 2);
    QCOMPARE(rig.run.mode(), AutoTestRun::Mode::Idle);
    QVERIFY(!QFileInfo::exists(rig.dbFile()));
}

void TestAutoTestRun::readingAskedBeforeTheSetLineIsNotTheStepsReading()
{
    // Slow replies: when the step's set line goes out, a voltage query is usually still open;
    // its answer (the old output, 1 V) arrives after the set line and must not judge the step.
    RunRig rig;
    QVERIFY(rig.connect());
    rig.link.commands.SendPowerSetVoltageCurrent(1.0, 1.0);
    QTest::qWait(200);
    // Long enough to press Step inside a voltage query, short enough that a fresh reading fits
    // the step's wait with room to spare on a loaded machine.
    rig.link.sim.setReplyDelayMs(60);
    int staleAfterSet = 0;
    quint64 setLine = 0;
    QObject::connect(&rig.link.state, &InstrumentState::measured, [&](int channel, double value) {
        if (channel == 0 && setLine && rig.link.engine.answeredQueryLine() < setLine && value < 2.0)
            ++staleAfterSet;
    });
    for (int round = 0; round < 6 && staleAfterSet == 0; ++round) {
        rig.link.commands.SendPowerSetVoltageCurrent(1.0, 1.0);
        QTest::qWait(400);
        rig.finished.clear();
        rig.judged.clear();
        // Press Step while a voltage reading is on its way.
        QVERIFY(QTest::qWaitFor([&] { return rig.link.engine.PendingReplyKind() == 10; }, 2000));
        QCOMPARE(rig.run.step(schemeOf({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.0)}), 0).refusal,
                 AutoTestRun::Refusal::None);
        setLine = rig.link.engine.lastLineSerial();
        QVERIFY(rig.waitFinished(3000));
        QCOMPARE(rig.result(0).verdict(), QStringLiteral("Pass"));
        QCOMPARE(rig.result(0).reading, 5.0);
        setLine = 0;
    }
    QVERIFY2(staleAfterSet > 0, "no reading of the old output arrived after the set line");
}

void TestAutoTestRun::silentInstrumentGivesNoPassWithoutReading()
{
    RunRig rig;
    QVERIFY(rig.connect());
    rig.link.sim.instrument().setMeasuredVoltageReply("5.0000");
    QTest::qWait(200);
    QCOMPARE(rig.link.state.MeasuredVoltage, 5.0);  // a passing reading from before the step
    rig.link.sim.setFault(SimFault::Silent, true);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(rig.run.step(schemeOf({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3)}), 0).refusal,
             AutoTestRun::Refusal::None);
    QVERIFY(rig.waitFinished(3000));
    // The wait, then the whole bound for a reading that never comes.
    QVERIFY(clock.elapsed() >= 301 + rig.run.readingWaitBound() - 2);
    const AutoTestRun::StepResult r = rig.result(0);
    QVERIFY(!r.hasReading);
    QCOMPARE(r.verdict(), QStringLiteral("NoPass"));
    QCOMPARE(recordBody(rig.rows().value(0)), QStringLiteral("5.000|1.000|V||5.100|4.900|0.301|NoPass"));
}

void TestAutoTestRun::slowOrLossyHealthyInstrumentPassesEveryStep_data()
{
    QTest::addColumn<bool>("standardProfile");
    QTest::addColumn<int>("replyDelayMs");
    QTest::addColumn<bool>("firstQueryAfterSetLost");
    QTest::newRow("replies in 250 ms, standard profile") << true << 250 << false;
    QTest::newRow("replies in 250 ms, fast profile") << false << 250 << false;
    QTest::newRow("first query after each set line lost, standard profile") << true << 0 << true;
    QTest::newRow("first query after each set line lost, fast profile") << false << 0 << true;
    QTest::newRow("slow and one lost, fast profile") << false << 250 << true;
}

void TestAutoTestRun::slowOrLossyHealthyInstrumentPassesEveryStep()
{
    // Every answer inside the reply time-out, or one query dropped while a setting is applied:
    // the instrument keeps the link's contract, so no step may fail for want of a reading,
    // wherever the poll rotation stands when a step is set.
    QFETCH(bool, standardProfile);
    QFETCH(int, replyDelayMs);
    QFETCH(bool, firstQueryAfterSetLost);
    RunRig rig(standardProfile);
    QVERIFY(rig.connect());
    rig.link.sim.setReplyDelayMs(replyDelayMs);
    rig.link.sim.setFault(SimFault::DropAfterSet, firstQueryAfterSetLost);
    QVector<TestStep> steps;
    for (int i = 0; i < 6; ++i)
        steps.append(schemeStep(1.0 + i, 1.0, i % 2 == 0 ? QStringLiteral("V") : QStringLiteral("C"), 99.0, 0.0, 0.3));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(rig.run.run(schemeOf(steps)).refusal, AutoTestRun::Refusal::None);
    QVERIFY(rig.waitFinished(6 * (1000 + rig.run.readingWaitBound()) + 2000));
    const qint64 took = clock.elapsed();
    const qint64 nominal = AutoTestRun::FirstTickMs + 6 * steps.first().effectiveWaitMs(rig.run.settleMs());
    qInfo("run of 6 steps: %lld ms for a nominal %lld ms (bound per step %d ms)", took, nominal,
          rig.run.readingWaitBound());

    QCOMPARE(rig.judged.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const AutoTestRun::StepResult r = rig.result(i);
        QVERIFY2(r.hasReading, qPrintable(QStringLiteral("step %1 has no reading").arg(i + 1)));
        // Into the simulator's 10 ohm load: the step's own voltage, or a tenth of it as current.
        const double expected = i % 2 == 0 ? 1.0 + i : (1.0 + i) / 10.0;
        QVERIFY2(qAbs(r.reading - expected) < 0.01,
                 qPrintable(QStringLiteral("step %1 read %2").arg(i + 1).arg(r.reading)));
        QCOMPARE(r.verdict(), QStringLiteral("Pass"));
    }
    QVERIFY(rig.outcome().allPassed);
    QCOMPARE(rig.rows().size(), 6);
    QVERIFY(took <= nominal + 6 * rig.run.readingWaitBound() + 200 + test::stalledSince(clock));
}

void TestAutoTestRun::splitReplyDuringTheSetLineGivesTheRightReading()
{
    RunRig rig;
    QVERIFY(rig.connect());
    rig.link.commands.SendPowerSetVoltageCurrent(2.0, 1.0);
    QTest::qWait(200);
    rig.link.sim.setFault(SimFault::SplitReplies, true);
    rig.link.sim.setReplyDelayMs(5);
    QList<QByteArray> readings;
    QObject::connect(&rig.link.engine, &LinkEngine::lineReceived, [&](const QByteArray& line) { readings.append(line); });
    int midReply = 0;
    for (int round = 0; round < 20 && midReply < 3; ++round) {
        rig.finished.clear();
        rig.judged.clear();
        const double volts = 3.0 + round;
        // Press Step while a reply is half-way in.
        const bool caught = QTest::qWaitFor([&] {
            return !rig.link.engine.ReceiveBuffer().isEmpty() && rig.link.engine.PendingReplyKind() != 0;
        }, 500);
        if (caught)
            ++midReply;
        QCOMPARE(rig.run.step(schemeOf({schemeStep(volts, 1.0, QStringLiteral("V"), volts + 0.01, volts - 0.01, 0.2)}), 0)
                     .refusal,
                 AutoTestRun::Refusal::None);
        QVERIFY(rig.waitFinished(3000));
        QCOMPARE(rig.result(0).reading, volts);
        QCOMPARE(rig.result(0).verdict(), QStringLiteral("Pass"));
    }
    QVERIFY2(midReply >= 3, qPrintable(QString::number(midReply)));
    // Every reply arrived whole: a number, never a piece of one.
    for (const QByteArray& line : readings)
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d{4}\n$")).match(QString::fromLatin1(line)).hasMatch(),
                 line.constData());
}

void TestAutoTestRun::unusableRecordFileRollsBackAndSaysSo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::newRow("read-only record file") << "read-only" << int(RecordStatus::DatabaseError);
    QTest::newRow("garbage in place of the file") << "garbage" << int(RecordStatus::FileError);
    QTest::newRow("name with a path separator") << "separator" << int(RecordStatus::FileError);
}

void TestAutoTestRun::unusableRecordFileRollsBackAndSaysSo()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    RunRig rig;
    QVERIFY(rig.connect());
    QString name = QStringLiteral("Locked");
    QByteArray before;
    if (kind == QLatin1String("read-only")) {
        QString error;
        QCOMPARE(rig.folder.db.insertRun(name, {}, &error), RecordStatus::Ok);  // an empty file of ours
        before = records_test::fileHash(rig.dbFile(name));
        QFile::setPermissions(rig.dbFile(name), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    } else if (kind == QLatin1String("garbage")) {
        records_test::writeBytes(rig.dbFile(name), QByteArray(3000, 'x'));
        before = records_test::fileHash(rig.dbFile(name));
    } else {
        name = QStringLiteral("../outside");
    }
    const TestScheme scheme = schemeOf({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.2),
                                        schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.2)},
                                       name);
    QCOMPARE(rig.run.run(scheme).refusal, AutoTestRun::Refusal::None);
    QVERIFY(rig.waitFinished(3000));
    const AutoTestRun::Outcome o = rig.outcome();
    QCOMPARE(o.reason, AutoTestRun::EndReason::Completed);
    QVERIFY(o.allPassed);  // the verdict stands
    QVERIFY(o.recorded);
    QCOMPARE(int(o.recordStatus), status);
    QVERIFY(!o.recordError.isEmpty());
    QCOMPARE(rig.run.mode(), AutoTestRun::Mode::Idle);
    if (kind == QLatin1String("separator")) {
        QCOMPARE(o.recordError, RecordDatabase::fileErrorText());
        QVERIFY(!QFileInfo::exists(rig.folder.dir.filePath(QStringLiteral("outside.mdb"))));
    } else {
        QFile::setPermissions(rig.dbFile(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(records_test::fileHash(rig.dbFile(name)), before);
    }
}

void TestAutoTestRun::refusals_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<double>("volts");
    QTest::addColumn<double>("amps");
    QTest::addColumn<double>("delay");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("step");
    QTest::newRow("not connected") << false << 5.0 << 1.0 << 1.0 << int(AutoTestRun::Refusal::NotConnected) << 0;
    QTest::newRow("negative voltage") << true << -0.001 << 1.0 << 1.0 << int(AutoTestRun::Refusal::ValueOutOfRange) << 2;
    QTest::newRow("voltage above CV_MAX") << true << 30.001 << 1.0 << 1.0 << int(AutoTestRun::Refusal::ValueOutOfRange) << 2;
    QTest::newRow("current above CC_MAX") << true << 5.0 << 5.5 << 1.0 << int(AutoTestRun::Refusal::ValueOutOfRange) << 2;
    QTest::newRow("negative delay") << true << 5.0 << 1.0 << -1.0 << int(AutoTestRun::Refusal::DelayOutOfRange) << 2;
    QTest::newRow("at the maxima is fine") << true << 30.0 << 5.0 << 0.0 << int(AutoTestRun::Refusal::None) << 0;
}

void TestAutoTestRun::refusals()
{
    QFETCH(bool, connected);
    QFETCH(double, volts);
    QFETCH(double, amps);
    QFETCH(double, delay);
    QFETCH(int, refusal);
    QFETCH(int, step);
    RunRig rig;
    if (connected) {
        QVERIFY(rig.connect());
    } else {
        QVERIFY(rig.link.start());
        QVERIFY(rig.link.open());
    }
    const TestScheme scheme = schemeOf({schemeStep(1.0, 1.0, QStringLiteral("V"), 1.1, 0.9, 0.2),
                                        schemeStep(volts, amps, QStringLiteral("V"), 1.1, 0.9, delay)});
    const AutoTestRun::Check check = rig.run.run(scheme);
    QCOMPARE(int(check.refusal), refusal);
    QCOMPARE(check.step, step);
    if (refusal == int(AutoTestRun::Refusal::None)) {
        rig.run.stop();
        return;
    }
    // Step refuses the bad step the same way; nothing is sent either way.
    QCOMPARE(int(rig.run.step(scheme, 1).refusal), refusal);
    QCOMPARE(rig.run.mode(), AutoTestRun::Mode::Idle);
    QTest::qWait(100);
    QVERIFY(setLineTimes(rig).isEmpty());
    QVERIFY(rig.finished.isEmpty());
}

void TestAutoTestRun::linkLostStopsTheRunAndRecordsNothing()
{
    RunRig rig;
    QVERIFY(rig.connect());
    QVector<TestStep> steps;
    for (int i = 0; i < 4; ++i)
        steps.append(schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3));
    QCOMPARE(rig.run.run(schemeOf(steps)).refusal, AutoTestRun::Refusal::None);
    QVERIFY(QTest::qWaitFor([&] { return rig.judged.size() == 1; }, 3000));
    rig.link.sim.hangUp();
    QVERIFY(rig.waitFinished(2000));
    QCOMPARE(rig.outcome().reason, AutoTestRun::EndReason::LinkLost);
    QVERIFY(!rig.outcome().recorded);
    QCOMPARE(rig.run.mode(), AutoTestRun::Mode::Idle);
    QVERIFY(!QFileInfo::exists(rig.dbFile()));
}

void TestAutoTestRun::closingDuringAStepsWaitEndsItUnjudged()
{
    RunRig rig;
    QVERIFY(rig.connect());
    QCOMPARE(rig.run.step(schemeOf({schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.5)}), 0).refusal,
             AutoTestRun::Refusal::None);
    QTest::qWait(100);
    AppClosing::set(true);
    QVERIFY(rig.waitFinished(2000));
    AppClosing::set(false);
    QCOMPARE(rig.outcome().reason, AutoTestRun::EndReason::Closing);
    QVERIFY(rig.judged.isEmpty());
    QVERIFY(!rig.outcome().recorded);
    QVERIFY(!QFileInfo::exists(rig.dbFile()));
}

QTEST_GUILESS_MAIN(TestAutoTestRun)
#include "tst_AutoTestRun.moc"
