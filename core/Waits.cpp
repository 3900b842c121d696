#include "Waits.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QThread>
#include <QTimer>

namespace vd {
namespace {

bool g_appClosing = false;

QList<QEventLoop*>& runningLoops()
{
    static QList<QEventLoop*> loops;
    return loops;
}

void waitWithMessages(int ms, const std::function<bool()>* replyReceived)
{
    if (ms < 1)
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(ulong(ms));  // no event loop to pump yet
        return;
    }
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    auto done = [&] {
        return g_appClosing || (replyReceived && *replyReceived && (*replyReceived)());
    };
    // A loop that was quit early (WakeWaits, or an outer loop quit while a
    // nested wait ran) re-enters until one of the end conditions holds.
    while (!done()) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return;
        QEventLoop loop;
        QTimer deadlineTimer;
        deadlineTimer.setSingleShot(true);
        deadlineTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadlineTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (replyReceived && *replyReceived) {
            if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
                auto check = [&loop, replyReceived] {
                    if ((*replyReceived)())
                        loop.quit();
                };
                QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, check);
                QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &loop, check);
            }
        }
        deadlineTimer.start(int(remaining));
        runningLoops().append(&loop);
        const int result = loop.exec();
        runningLoops().removeOne(&loop);
        // -1: the application is already quitting and no loop can run; waiting
        // on would only spin.
        if (result == -1)
            return;
    }
}

} // namespace

bool AppClosing::isSet()
{
    return g_appClosing;
}

void AppClosing::set(bool closing)
{
    g_appClosing = closing;
    if (closing)
        WakeWaits();
}

void DelayWithMessages(int ms)
{
    waitWithMessages(ms, nullptr);
}

void WaitReplyWithMessages(int ms, const std::function<bool()>& replyReceived)
{
    waitWithMessages(ms, &replyReceived);
}

void WakeWaits()
{
    const QList<QEventLoop*> loops = runningLoops();
    for (QEventLoop* loop : loops)
        loop->quit();
}

int RunningWaitCount()
{
    return int(runningLoops().size());
}

void ResetTimer(QTimer* timer, bool force, int intervalMs)
{
    if (!timer || (!force && !timer->isActive()))
        return;
    timer->stop();
    if (intervalMs > 0)
        timer->setInterval(intervalMs);
    timer->start();
}

} // namespace vd
