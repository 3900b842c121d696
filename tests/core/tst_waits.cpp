#include "Waits.h"
#include "../support/MachineStalls.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <ctime>

using namespace vd;
using vd::test::stalledSince;

namespace {
double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}
} // namespace

class TestWaits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vd::test::machineStalls(); }
    void init() { AppClosing::set(false); }
    void cleanup() { AppClosing::set(false); }

    void nonPositiveReturnsAtOnce_data();
    void nonPositiveReturnsAtOnce();
    void delayRunsTimersUntilDeadline();
    void delayDoesNotSpin();
    void appClosingEndsRunningWait_data();
    void appClosingEndsRunningWait();
    void replyEndsWaitPromptly();
    void replyWaitRunsToDeadlineWithoutReply();
    void replyAlreadyReceivedReturnsAtOnce();
    void nestedWaits();
    void outerDeadlinePassingDuringNestedWait();
    void wakeWaitsKeepsWaitingWhenNothingChanged();
    void resetTimer_data();
    void resetTimer();
    void resetTimerRestartsCountdown();
    // Must stay last: once the application is quitting no event loop runs again.
    void waitWhileQuittingDoesNotSpin();
};

void TestWaits::nonPositiveReturnsAtOnce_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("replyWait");
    QTest::newRow("delay 0") << 0 << false;
    QTest::newRow("delay -5") << -5 << false;
    QTest::newRow("reply wait 0") << 0 << true;
    QTest::newRow("reply wait -5") << -5 << true;
}

void TestWaits::nonPositiveReturnsAtOnce()
{
    QFETCH(int, ms);
    QFETCH(bool, replyWait);
    bool handlerRan = false;
    QTimer::singleShot(0, this, [&] { handlerRan = true; });
    QElapsedTimer clock;
    clock.start();
    if (replyWait)
        WaitReplyWithMessages(ms, [] { return false; });
    else
        DelayWithMessages(ms);
    QVERIFY(clock.elapsed() < 5 + stalledSince(clock));
    QVERIFY2(!handlerRan, "no messages may be processed");
    QCoreApplication::processEvents();
}

void TestWaits::delayRunsTimersUntilDeadline()
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();
    QElapsedTimer clock;
    clock.start();
    DelayWithMessages(200);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 199, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 400 + stalledSince(clock), qPrintable(QString::number(elapsed)));
    QVERIFY2(ticks >= 8, qPrintable(QString::number(ticks)));
}

void TestWaits::delayDoesNotSpin()
{
    const double cpuBefore = cpuSeconds();
    DelayWithMessages(300);
    const double cpuUsed = cpuSeconds() - cpuBefore;
    QVERIFY2(cpuUsed < 0.1, qPrintable(QString::number(cpuUsed)));

    const double cpuBefore2 = cpuSeconds();
    WaitReplyWithMessages(300, [] { return false; });
    const double cpuUsed2 = cpuSeconds() - cpuBefore2;
    QVERIFY2(cpuUsed2 < 0.1, qPrintable(QString::number(cpuUsed2)));
}

void TestWaits::appClosingEndsRunningWait_data()
{
    QTest::addColumn<bool>("replyWait");
    QTest::newRow("delay") << false;
    QTest::newRow("reply wait") << true;
}

void TestWaits::appClosingEndsRunningWait()
{
    QFETCH(bool, replyWait);
    QTimer::singleShot(50, this, [] { AppClosing::set(true); });
    QElapsedTimer clock;
    clock.start();
    if (replyWait)
        WaitReplyWithMessages(5000, [] { return false; });
    else
        DelayWithMessages(5000);
    QVERIFY2(clock.elapsed() < 300 + stalledSince(clock), qPrintable(QString::number(clock.elapsed())));
    QVERIFY(AppClosing::isSet());
    QCOMPARE(RunningWaitCount(), 0);

    // Once closing, a new wait does not hold the close up either.
    clock.restart();
    DelayWithMessages(2000);
    QVERIFY(clock.elapsed() < 50 + stalledSince(clock));
}

void TestWaits::replyEndsWaitPromptly()
{
    bool replyReceived = false;
    QTimer::singleShot(60, this, [&] { replyReceived = true; });
    QElapsedTimer clock;
    clock.start();
    WaitReplyWithMessages(2000, [&] { return replyReceived; });
    QVERIFY(replyReceived);
    QVERIFY2(clock.elapsed() < 150 + stalledSince(clock), qPrintable(QString::number(clock.elapsed())));
}

void TestWaits::replyWaitRunsToDeadlineWithoutReply()
{
    QElapsedTimer clock;
    clock.start();
    WaitReplyWithMessages(150, [] { return false; });
    QVERIFY(clock.elapsed() >= 149);
    QVERIFY(clock.elapsed() < 350 + stalledSince(clock));
}

void TestWaits::replyAlreadyReceivedReturnsAtOnce()
{
    QElapsedTimer clock;
    clock.start();
    WaitReplyWithMessages(1000, [] { return true; });
    QVERIFY(clock.elapsed() < 20 + stalledSince(clock));
}

void TestWaits::nestedWaits()
{
    // A timer handler runs its own wait in the middle of the outer one: both
    // end on their own conditions, the outer one after the inner returns.
    bool outerReply = false;
    bool innerDone = false;
    qint64 innerElapsed = -1;
    QTimer::singleShot(30, this, [&] {
        QElapsedTimer inner;
        inner.start();
        DelayWithMessages(100);
        innerElapsed = inner.elapsed();
        innerDone = true;
    });
    QTimer::singleShot(60, this, [&] { outerReply = true; });  // arrives during the inner wait
    QElapsedTimer clock;
    clock.start();
    WaitReplyWithMessages(3000, [&] { return outerReply; });
    QVERIFY(innerDone);
    QVERIFY2(innerElapsed >= 99, qPrintable(QString::number(innerElapsed)));
    QVERIFY2(clock.elapsed() >= 125, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() < 400 + stalledSince(clock), qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(RunningWaitCount(), 0);
}

void TestWaits::outerDeadlinePassingDuringNestedWait()
{
    bool innerReply = false;
    QTimer::singleShot(20, this, [&] {
        QTimer::singleShot(150, this, [&] { innerReply = true; });
        WaitReplyWithMessages(3000, [&] { return innerReply; });
    });
    QElapsedTimer clock;
    clock.start();
    DelayWithMessages(50);
    QVERIFY(innerReply);
    QVERIFY2(clock.elapsed() >= 160 && clock.elapsed() < 450 + stalledSince(clock), qPrintable(QString::number(clock.elapsed())));
}

void TestWaits::wakeWaitsKeepsWaitingWhenNothingChanged()
{
    QTimer::singleShot(30, this, [] { WakeWaits(); });
    QElapsedTimer clock;
    clock.start();
    WaitReplyWithMessages(150, [] { return false; });
    QVERIFY2(clock.elapsed() >= 149, qPrintable(QString::number(clock.elapsed())));
}

void TestWaits::resetTimer_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("runningAfter");
    QTest::addColumn<int>("intervalAfter");

    QTest::newRow("stopped, not forced: nothing") << false << false << 250 << false << 1000;
    QTest::newRow("stopped, forced: started with interval") << false << true << 250 << true << 250;
    QTest::newRow("running, not forced: restarted with interval") << true << false << 250 << true << 250;
    QTest::newRow("forced, zero keeps interval") << false << true << 0 << true << 1000;
    QTest::newRow("running, negative keeps interval") << true << false << -3 << true << 1000;
}

void TestWaits::resetTimer()
{
    QFETCH(bool, running);
    QFETCH(bool, force);
    QFETCH(int, interval);
    QFETCH(bool, runningAfter);
    QFETCH(int, intervalAfter);
    QTimer timer;
    timer.setInterval(1000);
    if (running)
        timer.start();
    ResetTimer(&timer, force, interval);
    QCOMPARE(timer.isActive(), runningAfter);
    QCOMPARE(timer.interval(), intervalAfter);
    ResetTimer(nullptr, true, 10);  // tolerated
}

void TestWaits::resetTimerRestartsCountdown()
{
    QTimer timer;
    timer.start(200);
    QThread::msleep(120);
    ResetTimer(&timer, false, 0);
    QVERIFY2(timer.remainingTime() > 150, qPrintable(QString::number(timer.remainingTime())));
}

void TestWaits::waitWhileQuittingDoesNotSpin()
{
    QCoreApplication::exit(0);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    DelayWithMessages(300);
    WaitReplyWithMessages(300, [] { return false; });
    QVERIFY2(cpuSeconds() - cpuBefore < 0.1, "spinning");
    QVERIFY(clock.elapsed() < 700 + stalledSince(clock));
}

QTEST_GUILESS_MAIN(TestWaits)
#include "tst_waits.moc"
