// The auto test recording to the record server the way the page does (AutoTestRun into the
// RecordSinkRouter), against the simulator and a real PostgreSQL server whose records table
// another client holds locked: the run ends on its own time, the event loop never stops, and
// the run arrives once the lock is gone, exactly once.
#include "AutoTestRig.h"
#include "PgServer.h"
#include "RecordSinkRouter.h"
#include "RecordSpool.h"

#include <QSignalSpy>
#include <QTest>

using namespace vd;
using namespace vd::test;

class TestRecordServerPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString why = PgServer::unavailable();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        PgServer::useRightPassword();
    }

    void aLockedRecordsTableNeverHoldsTheRun()
    {
        const QString database = QStringLiteral("vd_page_lock");
        QVERIFY(PgServer::freshSetUp(database));
        LinkRig link;
        DirectSetPointPath path(link.commands, 30.0, 5.0);
        records_test::Folder folder;
        RecordSinkRouter router(folder.db);
        router.setServer(PgServer::config(database), folder.dir.filePath(RecordSpool::fileName()));
        AutoTestRun run(&link.engine, &link.state, &link.poller, &path, &router);
        run.setLimits(30.0, 5.0);
        QSignalSpy finished(&run, &AutoTestRun::finished);
        QSignalSpy judged(&run, &AutoTestRun::stepJudged);
        QVERIFY(connectAndPoll(link));
        link.commands.SendPowerSetOutputState(true);
        // The station is connected and checked before the lock, as it would be all day.
        QTRY_VERIFY_WITH_TIMEOUT(router.delivery().waiting == 0 && router.delivery().problem == ServerProblem::None
                                     && router.delivery().active,
                                 5000);

        constexpr int kLockMs = 5000;
        TableLock lock(database, kLockMs);
        QVERIFY(lock.held());
        QElapsedTimer sinceLock;
        sinceLock.start();
        const auto lockTaken = MachineStalls::Clock::now();

        // A timer of the window's kind: its ticks show whether the event loop ever stood still.
        QElapsedTimer tickClock;
        qint64 lastTick = 0;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(20);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = tickClock.elapsed();
            longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
        });
        tickClock.start();
        ticker.start();

        TestScheme scheme;
        scheme.databaseName = QStringLiteral("line7");
        for (int i = 0; i < 4; ++i)
            scheme.steps.append(schemeStep(2.0 + i, 1.0, QStringLiteral("V"), 2.1 + i, 1.9 + i, 0.3));
        QElapsedTimer runClock;
        runClock.start();
        QCOMPARE(run.run(scheme).refusal, AutoTestRun::Refusal::None);
        qint64 lastJudged = 0;
        QObject::connect(&run, &AutoTestRun::stepJudged, [&] { lastJudged = runClock.elapsed(); });
        QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 15000));
        const qint64 verdictAfterJudgement = runClock.elapsed() - lastJudged;
        const qint64 runMs = runClock.elapsed();
        const qint64 stalled = machineStalls().stalledMs(lockTaken, MachineStalls::Clock::now());
        const AutoTestRun::Outcome outcome = finished.first().at(0).value<AutoTestRun::Outcome>();
        QVERIFY(outcome.recorded);
        QCOMPARE(outcome.recordStatus, RecordStatus::Ok);
        QVERIFY(outcome.allPassed);
        qInfo("run %lld ms, verdict %lld ms after the last judgement, longest event-loop gap %lld ms, lock %lld ms in",
              runMs, verdictAfterJudgement, longestGap, sinceLock.elapsed());
        // The verdict comes with the run's own time, well inside the lock.
        QVERIFY2(sinceLock.elapsed() - stalled < kLockMs, qPrintable(QString::number(sinceLock.elapsed())));
        QVERIFY2(verdictAfterJudgement < 200, qPrintable(QString::number(verdictAfterJudgement)));
        QVERIFY2(longestGap - stalled < 250, qPrintable(QString::number(longestGap)));
        QCOMPARE(router.waitingRuns(), 1);

        // Delivered once the lock is gone, exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(router.waitingRuns(), 0, kLockMs + 15000);
        QVERIFY(sinceLock.elapsed() >= kLockMs - 100);
        QTest::qWait(500);
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records")), qint64(4));
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(DISTINCT run_id) FROM test_records")), qint64(1));
        QVERIFY2(longestGap - machineStalls().stalledMs(lockTaken, MachineStalls::Clock::now()) < 250,
                 qPrintable(QString::number(longestGap)));
    }
};

QTEST_GUILESS_MAIN(TestRecordServerPage)
#include "tst_RecordServerPage.moc"
