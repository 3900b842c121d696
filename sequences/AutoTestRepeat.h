#pragma once

#include "AutoTestRun.h"

#include <QObject>

namespace vd {

// One scheme run a number of times in a row: each a continuous AutoTestRun, recorded on its
// own. It stops at the first run that ends without its records kept (refused, not recorded,
// link lost) and when interrupted.
class AutoTestRepeat : public QObject
{
    Q_OBJECT
public:
    enum class End { AllPassed, SomeFailed, Refused, NotRecorded, LinkLost, Interrupted };

    explicit AutoTestRepeat(AutoTestRun* run, QObject* parent = nullptr);

    // Starts run 1 of `runs` (at least 1); a refusal of the first run starts nothing.
    AutoTestRun::Check start(const TestScheme& scheme, int runs);
    // Ends the run under way at once (nothing of it is recorded) and starts no other.
    void interrupt();
    // While held, a finished run's successor waits (its summary is still being settled);
    // releasing starts it.
    void holdNext(bool hold);

    bool isActive() const { return m_active; }
    int currentRun() const { return m_current; }  // 1-based; 0 before start
    int runs() const { return m_runs; }
    // Why the latest run was refused (End::Refused).
    AutoTestRun::Check lastCheck() const { return m_lastCheck; }
    // The latest run's end (End::NotRecorded: its record status and error).
    AutoTestRun::Outcome lastOutcome() const { return m_lastOutcome; }

signals:
    void runFinished(int run, const vd::AutoTestRun::Outcome& outcome);
    void finished(vd::AutoTestRepeat::End end);

private:
    void onRunFinished(const AutoTestRun::Outcome& outcome);
    void startNext();
    void finish(End end);

    AutoTestRun* m_run;
    TestScheme m_scheme;
    AutoTestRun::Check m_lastCheck;
    AutoTestRun::Outcome m_lastOutcome;
    int m_runs = 0;
    int m_current = 0;
    bool m_active = false;
    bool m_anyFailed = false;
    bool m_held = false;
    bool m_nextWaiting = false;
};

} // namespace vd

Q_DECLARE_METATYPE(vd::AutoTestRepeat::End)
