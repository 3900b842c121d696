#include "AutoTestRun.h"

#include "Helpers.h"
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "LinkTiming.h"
#include "Poller.h"
#include "SetPointPath.h"
#include "TestRecordSink.h"
#include "Waits.h"

namespace vd {

AutoTestRun::AutoTestRun(LinkEngine* engine, const InstrumentState* instrument, Poller* poller,
                         SetPointPath* setPoints, TestRecordSink* sink, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_instrument(instrument)
    , m_poller(poller)
    , m_setPoints(setPoints)
    , m_sink(sink)
    , m_timer(this)
    , m_readingTimer(this)
{
    qRegisterMetaType<vd::AutoTestRun::StepResult>();
    qRegisterMetaType<vd::AutoTestRun::Outcome>();
    // A run of N one-second steps is due 200 + 1001 × N ms after its start: no coarse timers.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    m_readingTimer.setTimerType(Qt::PreciseTimer);
    m_readingTimer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AutoTestRun::TimerTestTimer);
    connect(&m_readingTimer, &QTimer::timeout, this, &AutoTestRun::onReadingWaitOver);
    // The engine says which query a reading answers only while the reading is being handled.
    connect(m_instrument, &InstrumentState::measured, this, &AutoTestRun::onMeasured, Qt::DirectConnection);
    connect(m_engine, &LinkEngine::commandGateClosed, this, &AutoTestRun::onCommandGateClosed);
}

void AutoTestRun::setLimits(double cvMax, double ccMax)
{
    m_cvMax = cvMax;
    m_ccMax = ccMax;
}

int AutoTestRun::settleMs() const
{
    return m_instrument->timing(TimingEntry::TestStepSettleDelay);
}

int AutoTestRun::readingWaitBound(int timingProfile)
{
    return 3 * LinkEngine::ReplyTimeout + LinkEngine::ResyncQuietGuard
        + LinkTiming(TimingEntry::PollPauseInterval, timingProfile);
}

int AutoTestRun::readingWaitBound() const
{
    return readingWaitBound(m_instrument->TimingProfile);
}

AutoTestRun::Check AutoTestRun::checkRows(const TestScheme& scheme, int first, int last) const
{
    if (m_mode != Mode::Idle)
        return {Refusal::Busy, 0};
    if (scheme.steps.isEmpty() || first < 0 || last >= scheme.steps.size())
        return {Refusal::NoSteps, 0};
    if (!m_engine->commandGateOpen())
        return {Refusal::NotConnected, 0};
    for (int row = first; row <= last; ++row) {
        const TestStep& s = scheme.steps.at(row);
        const double v = s.voltage();
        const double c = s.current();
        if (!(v >= 0.0 && v <= m_cvMax && c >= 0.0 && c <= m_ccMax))
            return {Refusal::ValueOutOfRange, row + 1};
        if (!TestStep::delayFits(s.delaySeconds()))
            return {Refusal::DelayOutOfRange, row + 1};
    }
    return {};
}

AutoTestRun::Check AutoTestRun::checkStep(const TestScheme& scheme, int row) const
{
    return checkRows(scheme, row, row);
}

AutoTestRun::Check AutoTestRun::checkRun(const TestScheme& scheme) const
{
    return checkRows(scheme, 0, int(scheme.steps.size()) - 1);
}

AutoTestRun::Check AutoTestRun::step(const TestScheme& scheme, int row)
{
    const Check check = checkStep(scheme, row);
    if (check.refusal != Refusal::None)
        return check;
    return start(scheme, Mode::SingleStep, row);
}

AutoTestRun::Check AutoTestRun::run(const TestScheme& scheme)
{
    const Check check = checkRun(scheme);
    if (check.refusal != Refusal::None)
        return check;
    return start(scheme, Mode::Continuous, 0);
}

AutoTestRun::Check AutoTestRun::start(const TestScheme& scheme, Mode mode, int row)
{
    m_scheme = scheme;
    m_results = QVector<StepResult>(scheme.steps.size());
    m_mode = mode;
    m_waitingForReading = false;
    m_judgeRow = -1;
    if (mode == Mode::SingleStep) {
        m_singleRow = row;
        if (!applyStep(row))
            return {};
        m_timer.start(m_scheme.steps.at(row).effectiveWaitMs(settleMs()));
        return {};
    }
    m_currentTestRow = 1;
    m_allStepsPassed = true;
    emit stepApplied(0);
    emit progressChanged(0.0);
    // Step 1 at once, and again by the first tick: the instrument has it early either way.
    if (!applyStep(0))
        return {};
    m_timer.start(FirstTickMs);
    return {};
}

bool AutoTestRun::applyStep(int row)
{
    const TestStep& s = m_scheme.steps.at(row);
    if (!m_setPoints->commandVoltageCurrent(s.voltage(), s.current())) {
        // The gate closed under us: the link is gone, whatever its state says yet.
        Outcome outcome;
        outcome.reason = EndReason::LinkLost;
        end(outcome);
        return false;
    }
    m_setLine = m_engine->lastLineSerial();
    m_hasFresh[0] = m_hasFresh[1] = false;
    m_stepChannel = s.measuresCurrent() ? 1 : 0;
    if (m_poller)
        m_poller->holdFocus(m_stepChannel + 1);
    return true;
}

void AutoTestRun::TimerTestTimer()
{
    if (m_mode == Mode::Idle || endIfClosing())
        return;
    if (m_mode == Mode::SingleStep) {
        judge(m_singleRow, After::SingleStep);
        return;
    }
    const int n = int(m_scheme.steps.size());
    if (m_currentTestRow > n) {
        emit progressChanged(double(m_currentTestRow) / n);
        judge(n - 1, After::Final);
    } else if (m_currentTestRow > 1) {
        judge(m_currentTestRow - 2, After::Tick);
    } else {
        continueTick();
    }
}

void AutoTestRun::continueTick()
{
    const int row = m_currentTestRow - 1;
    emit stepApplied(row);
    if (!applyStep(row))
        return;
    emit progressChanged(double(m_currentTestRow) / m_scheme.steps.size());
    ++m_currentTestRow;
    // Counted from the end of this tick: the step's own wait before it is judged.
    m_timer.start(m_scheme.steps.at(row).effectiveWaitMs(settleMs()));
}

void AutoTestRun::judge(int row, After after)
{
    m_judgeRow = row;
    m_after = after;
    const int channel = m_scheme.steps.at(row).measuresCurrent() ? 1 : 0;
    if (m_hasFresh[channel]) {
        completeJudgement();
        return;
    }
    // The poller is still asking for the step's quantity: its answer may be on its way, or a
    // lost one about to be asked for again.
    m_waitingForReading = true;
    m_readingTimer.start(readingWaitBound());
}

void AutoTestRun::onMeasured(int channel, double value)
{
    if (m_mode == Mode::Idle || channel < 0 || channel > 1)
        return;
    if (m_engine->answeredQueryLine() <= m_setLine)
        return;  // asked for before the step was set: not the step's reading
    m_fresh[channel] = value;
    m_hasFresh[channel] = true;
    if (channel != m_stepChannel)
        return;
    if (m_poller)
        m_poller->releaseFocus();  // the step has its reading: the other readouts go on
    if (m_waitingForReading && m_judgeRow >= 0) {
        // Judge from the event loop, not from inside the link's reply handling.
        m_readingTimer.start(0);
    }
}

void AutoTestRun::onReadingWaitOver()
{
    if (m_mode == Mode::Idle || !m_waitingForReading || endIfClosing())
        return;
    m_waitingForReading = false;
    completeJudgement();
}

void AutoTestRun::completeJudgement()
{
    const int row = m_judgeRow;
    const TestStep& s = m_scheme.steps.at(row);
    const int channel = s.measuresCurrent() ? 1 : 0;
    StepResult result;
    result.row = row;
    result.hasReading = m_hasFresh[channel];
    result.reading = m_fresh[channel];
    // Compared unrounded, limits in either order, both included.
    result.passed = result.hasReading && IsWithinRange(result.reading, s.maxValue(), s.minValue());
    m_results[row] = result;
    if (!result.passed && m_mode == Mode::Continuous)
        m_allStepsPassed = false;
    emit stepJudged(result);

    switch (m_after) {
    case After::SingleStep:
        finishSingleStep();
        break;
    case After::Tick:
        continueTick();
        break;
    case After::Final:
        finishRun();
        break;
    }
}

QVector<TestRecord> AutoTestRun::recordsOf(const QVector<int>& rows, bool waitUsedAsDelay) const
{
    QVector<TestRecord> records;
    records.reserve(rows.size());
    for (int row : rows) {
        const TestStep& s = m_scheme.steps.at(row);
        const StepResult& r = m_results.at(row);
        TestRecord rec;
        rec.SetVoltage = s.voltage();
        rec.SetCurrent = s.current();
        rec.TestOption = s.recordedItem();
        rec.HasReading = r.hasReading;
        rec.RealValue = r.reading;
        rec.MaxValue = s.maxValue();
        rec.MinValue = s.minValue();
        // A single step records the wait it used (1.001 for 1 s), a run the delay as entered.
        rec.Delay = waitUsedAsDelay ? s.stepWaitMs() / 1000.0 : s.delaySeconds();
        rec.Pass = r.verdict();
        records.append(rec);
    }
    return records;
}

void AutoTestRun::record(Outcome* outcome, const QVector<TestRecord>& records)
{
    outcome->recorded = true;
    outcome->recordStatus = m_sink ? m_sink->recordRun(m_scheme.databaseName, records, &outcome->recordError)
                                   : RecordStatus::Ok;
}

void AutoTestRun::finishSingleStep()
{
    Outcome outcome;
    outcome.mode = Mode::SingleStep;
    outcome.row = m_singleRow;
    outcome.allPassed = m_results.at(m_singleRow).passed;
    record(&outcome, recordsOf({m_singleRow}, true));
    end(outcome);
}

void AutoTestRun::finishRun()
{
    Outcome outcome;
    outcome.mode = Mode::Continuous;
    outcome.allPassed = m_allStepsPassed;
    QVector<int> rows(m_scheme.steps.size());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    record(&outcome, recordsOf(rows, false));
    end(outcome);
}

void AutoTestRun::stop()
{
    if (m_mode == Mode::Idle)
        return;
    Outcome outcome;
    outcome.reason = EndReason::Operator;
    end(outcome);
}

void AutoTestRun::end(Outcome outcome)
{
    if (outcome.mode == Mode::Idle)
        outcome.mode = m_mode;
    if (outcome.mode == Mode::SingleStep)
        outcome.row = m_singleRow;
    m_timer.stop();
    m_readingTimer.stop();
    if (m_poller)
        m_poller->releaseFocus();
    m_waitingForReading = false;
    m_judgeRow = -1;
    m_mode = Mode::Idle;
    emit finished(outcome);
}

bool AutoTestRun::endIfClosing()
{
    // Closing the program during a step ends it unjudged: the reading may be cut short.
    if (!AppClosing::isSet())
        return false;
    Outcome outcome;
    outcome.reason = EndReason::Closing;
    end(outcome);
    return true;
}

void AutoTestRun::onCommandGateClosed()
{
    if (m_mode == Mode::Idle)
        return;
    Outcome outcome;
    outcome.reason = EndReason::LinkLost;
    end(outcome);
}

} // namespace vd
