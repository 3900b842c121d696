#pragma once

#include <functional>

class QTimer;

namespace vd {

// `AppClosing`: set when the main window starts closing; every running
// message-pumping wait ends as soon as it is set.
class AppClosing
{
public:
    static bool isSet();
    static void set(bool closing);
};

// Message-pumping pause: timers and handlers keep running meanwhile. Returns at
// once for ms < 1; otherwise at the deadline or when `AppClosing` is set.
void DelayWithMessages(int ms);

// Like DelayWithMessages, and also ends once replyReceived() is true. The
// predicate is examined whenever the event loop wakes up or finishes a pass,
// and on WakeWaits().
void WaitReplyWithMessages(int ms, const std::function<bool()>& replyReceived);

// Makes every running wait re-examine its end conditions now (for example
// after a reply has been handled outside the event loop's own passes).
void WakeWaits();

// Number of waits currently running (nested waits count each).
int RunningWaitCount();

// `ResetTimer`: with force false a stopped timer stays stopped; otherwise the
// timer is stopped, gets intervalMs when it is > 0, and starts counting anew.
void ResetTimer(QTimer* timer, bool force, int intervalMs);

} // namespace vd
