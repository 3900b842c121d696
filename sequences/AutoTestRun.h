#pragma once

#include "RecordDatabase.h"
#include "TestScheme.h"

#include <QObject>
#include <QTimer>
#include <QVector>

namespace vd {

class InstrumentState;
class LinkEngine;
class Poller;
class SetPointPath;
class TestRecordSink;

// Runs an auto-test scheme against the instrument: sets each step's voltage and current, waits
// the step's delay, judges the latest reading of the chosen quantity against the step's two
// limits and records the results. No widgets: the page (or a command-line runner) gives it a
// scheme and shows what it reports.
//
// A step is judged only on a reading whose query went out after the step's own set line, so a
// reading taken before the step (or one that was on its way when the step was set) never
// decides its verdict. The run makes that reading come: from the set line until it arrives the
// poller reads only the step's quantity, so a reply lost or thrown away is simply asked for
// again. When none has come by the end of the wait, the run waits up to readingWaitBound() more
// (long enough, counted from the set line, for a stale answer, a lost reply, the
// resynchronisation after it and one more answer); only without a reading by then is the step
// "NoPass" with no reading.
class AutoTestRun : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Idle, SingleStep, Continuous };
    enum class Refusal { None, Busy, NotConnected, NoSteps, ValueOutOfRange, DelayOutOfRange };
    struct Check
    {
        Refusal refusal = Refusal::None;
        int step = 0;  // the first bad step, 1-based
    };
    enum class EndReason { Completed, Operator, LinkLost, Closing };

    struct StepResult
    {
        int row = 0;  // 0-based
        bool hasReading = false;
        double reading = 0.0;
        bool passed = false;
        QString verdict() const { return passed ? QStringLiteral("Pass") : QStringLiteral("NoPass"); }
    };

    struct Outcome
    {
        Mode mode = Mode::Idle;
        EndReason reason = EndReason::Completed;
        int row = 0;             // single step: the step run (0-based)
        bool allPassed = false;  // continuous run: no step said "NoPass"
        bool recorded = false;   // the records were handed to the sink
        RecordStatus recordStatus = RecordStatus::Ok;
        QString recordError;
    };

    // The first tick of a run comes this long after its start (and sends step 1 again).
    static constexpr int FirstTickMs = 200;

    AutoTestRun(LinkEngine* engine, const InstrumentState* instrument, Poller* poller,
                SetPointPath* setPoints, TestRecordSink* sink, QObject* parent = nullptr);

    // How long past a step's wait its judgement may wait for the step's fresh reading, enough
    // even for a step without delay: the query open at the set line is answered (or times out)
    // but does not count (one reply time-out), the first query after it may go unanswered (one
    // more), the line must then prove quiet (the resynchronisation), the poller's next tick may
    // be its pause, and the new query gets one reply time-out for its answer.
    static int readingWaitBound(int timingProfile);

    // CV_MAX and CC_MAX: set values above them, or negative, are refused at Step and Run.
    void setLimits(double cvMax, double ccMax);
    double cvMax() const { return m_cvMax; }
    double ccMax() const { return m_ccMax; }

    // What Step (one row, 0-based) or Run (every step) would refuse; nothing is sent.
    Check checkStep(const TestScheme& scheme, int row) const;
    Check checkRun(const TestScheme& scheme) const;

    // Single step: applies the row, waits its effective wait, judges and records it.
    Check step(const TestScheme& scheme, int row);
    // Continuous run: every step in order on TimerTest; recorded together at the end.
    Check run(const TestScheme& scheme);
    // Ends a continuous run (or a single step) at once: nothing is judged or recorded.
    void stop();

    Mode mode() const { return m_mode; }
    int CurrentTestRow() const { return m_currentTestRow; }
    bool AllStepsPassed() const { return m_allStepsPassed; }
    bool isWaitingForReading() const { return m_waitingForReading; }
    // The wait TimerTest (or the single step's wait) was last started with.
    int stepTimerInterval() const { return m_timer.interval(); }
    int settleMs() const;
    int readingWaitBound() const;
    const QVector<StepResult>& results() const { return m_results; }

signals:
    // A continuous run is about to send this step's set line (the page selects its row).
    void stepApplied(int row);
    void stepJudged(const vd::AutoTestRun::StepResult& result);
    // Continuous run: CurrentTestRow / N after each tick (above 1 at the final tick).
    void progressChanged(double fraction);
    void finished(const vd::AutoTestRun::Outcome& outcome);

private:
    enum class After { SingleStep, Tick, Final };

    Check checkRows(const TestScheme& scheme, int first, int last) const;
    Check start(const TestScheme& scheme, Mode mode, int row);
    bool applyStep(int row);
    void TimerTestTimer();
    void continueTick();
    void judge(int row, After after);
    void onMeasured(int channel, double value);
    void onReadingWaitOver();
    void completeJudgement();
    void finishSingleStep();
    void finishRun();
    QVector<TestRecord> recordsOf(const QVector<int>& rows, bool waitUsedAsDelay) const;
    void record(Outcome* outcome, const QVector<TestRecord>& records);
    void end(Outcome outcome);
    bool endIfClosing();
    void onCommandGateClosed();

    LinkEngine* m_engine;
    const InstrumentState* m_instrument;
    Poller* m_poller;
    SetPointPath* m_setPoints;
    TestRecordSink* m_sink;
    double m_cvMax = 0.0;
    double m_ccMax = 0.0;

    QTimer m_timer;         // TimerTest, also the single step's wait
    QTimer m_readingTimer;  // how long more a judgement may wait for its reading
    Mode m_mode = Mode::Idle;
    TestScheme m_scheme;
    QVector<StepResult> m_results;
    int m_currentTestRow = 0;
    int m_singleRow = 0;
    bool m_allStepsPassed = false;

    // Readings of voltage (0) and current (1) whose query followed the latest set line.
    quint64 m_setLine = 0;
    bool m_hasFresh[2] = {false, false};
    double m_fresh[2] = {0.0, 0.0};
    int m_stepChannel = 0;  // the quantity the latest step measures

    int m_judgeRow = -1;
    After m_after = After::SingleStep;
    bool m_waitingForReading = false;
};

} // namespace vd

Q_DECLARE_METATYPE(vd::AutoTestRun::StepResult)
Q_DECLARE_METATYPE(vd::AutoTestRun::Outcome)
