#include "VoltageSweep.h"

#include "Helpers.h"
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "Milliseconds.h"
#include "Poller.h"
#include "SetPointPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd {

namespace {
constexpr int kInitialInterval = 500;
constexpr double kIntervalSlack = 0.9999;  // absorbs the floating-point error of 1 / 0.1
constexpr int kFirstStepAtOnceFromMs = 1000;
// A standard-profile instrument cannot answer polls between steps this short: polling backs off.
constexpr int kShortStepMs = 390;
constexpr int kVeryShortStepMs = 100;
constexpr int kPollBackOffVeryShort = 300;
constexpr int kPollBackOffShort = 400;
constexpr int kSlowStopBelowMs = 500;
} // namespace

VoltageSweep::VoltageSweep(LinkEngine* engine, Poller* poller, const InstrumentState* instrument,
                           SetPointPath* setPoints, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_poller(poller)
    , m_instrument(instrument)
    , m_setPoints(setPoints)
    , m_timer(this)
{
    // Steps are due at Run + k × delay: a precise periodic timer keeps them from drifting.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kInitialInterval);
    connect(&m_timer, &QTimer::timeout, this, &VoltageSweep::TimerVoltageSweepTimer);
    connect(m_engine, &LinkEngine::commandGateClosed, this, &VoltageSweep::onCommandGateClosed);
}

void VoltageSweep::setInputsProvider(std::function<Inputs()> provider)
{
    m_inputs = std::move(provider);
}

int VoltageSweep::intervalsFor(double start, double stop, double step)
{
    const double exact = (stop - start) / step + kIntervalSlack;
    if (!std::isfinite(exact) || exact < 1.0)
        return 1;
    return exact >= double(std::numeric_limits<int>::max() - 1) ? std::numeric_limits<int>::max() - 1
                                                                  : int(exact);
}

int VoltageSweep::delayMs(double seconds)
{
    // The timer steps at least every millisecond; a delay whose milliseconds overflow to
    // infinity counts as no delay at all, not as the longest one.
    if (!std::isfinite(seconds * 1000.0))
        return 1;
    return std::max(1, WholeMilliseconds(seconds));
}

double VoltageSweep::roundSetPoint(double volts)
{
    return std::nearbyint(volts * 10000.0) / 10000.0;
}

VoltageSweep::Refusal VoltageSweep::checkBounds(const Inputs& in, double voltageMaximum)
{
    for (double value : {in.start, in.stop, in.step}) {
        if (!(value >= 0.0 && value <= voltageMaximum))
            return Refusal::ValueOutOfRange;
    }
    if (!(in.delaySeconds >= MinDelaySeconds && in.delaySeconds <= MaxDelaySeconds))
        return Refusal::DelayOutOfRange;
    return Refusal::None;
}

QString VoltageSweep::refusalText(Refusal refusal, double voltageMaximum)
{
    switch (refusal) {
    case Refusal::EndNotAboveBegin:
        return tr("End value should be bigger than begin value, please reset it.");
    case Refusal::StepNotPositive:
        return tr("The step value should be bigger than 0, please reset it.");
    case Refusal::NotConnected:
        return tr("The instrument is not connected: the sweep cannot start.");
    case Refusal::ValueOutOfRange:
        return tr("The begin, end and step values must lie between 0 and the voltage maximum (%1 V).")
            .arg(FloatToStrFixed(voltageMaximum, 3));
    case Refusal::DelayOutOfRange:
        return tr("The delay must lie between %1 s and %2 s.")
            .arg(FloatToStrFixed(MinDelaySeconds, 1), FloatToStrFixed(MaxDelaySeconds, 0));
    case Refusal::None:
        break;
    }
    return QString();
}

VoltageSweep::Refusal VoltageSweep::run()
{
    if (m_state != State::Idle)
        return Refusal::None;
    if (!m_engine->commandGateOpen())
        return Refusal::NotConnected;
    const Inputs in = m_inputs ? m_inputs() : Inputs{};
    if (!(in.start < in.stop))
        return Refusal::EndNotAboveBegin;
    if (!(in.step > 0.0))
        return Refusal::StepNotPositive;

    const int intervals = intervalsFor(in.start, in.stop, in.step);
    m_stepCount = intervals + 1;
    m_increment = (in.stop - in.start) / intervals;
    m_stepIndex = 1;
    emit started(m_stepCount, in.start);
    setState(State::Running);
    m_poller->restartIfRunning(m_instrument->timing(TimingEntry::SweepStartPollDelay));
    m_poller->setSweepRunning(true);
    const int interval = delayMs(in.delaySeconds);
    m_timer.setInterval(interval);
    if (interval >= kFirstStepAtOnceFromMs)
        TimerVoltageSweepTimer();
    if (m_state == State::Running)
        m_timer.start();
    return Refusal::None;
}

void VoltageSweep::TimerVoltageSweepTimer()
{
    if (m_state == State::Idle)
        return;
    const Inputs in = m_inputs ? m_inputs() : Inputs{};
    double volts = (m_stepIndex - 1) * m_increment + in.start;
    if (volts > in.stop)
        volts = in.stop;
    volts = roundSetPoint(volts);

    const int index = m_stepIndex;
    m_setPoints->commandVoltage(volts);
    emit stepSent(index, volts);

    const int interval = m_timer.interval();
    if (m_instrument->TimingProfile == 0 && interval <= kShortStepMs)
        m_poller->restartIfRunning(interval <= kVeryShortStepMs ? kPollBackOffVeryShort : kPollBackOffShort);

    ++m_stepIndex;
    if (m_stepIndex > m_stepCount)
        stop(StopReason::Finished);
}

void VoltageSweep::pauseOrResume()
{
    if (m_state == State::Running) {
        m_timer.stop();
        setState(State::Paused);
    } else if (m_state == State::Paused) {
        // The next set-point one whole delay from now.
        m_timer.start();
        setState(State::Running);
    }
}

void VoltageSweep::stop(StopReason reason)
{
    if (m_state == State::Idle)
        return;
    m_timer.stop();
    setState(State::Idle);
    // Polling resumes after a pause fitted to the step rate. Whether it is on is left as it
    // is: a link lost during the sweep stays without polling until its set-up succeeds again.
    m_poller->setPollQueryIndex(0);
    m_poller->restartIfRunning(m_instrument->timing(m_timer.interval() < kSlowStopBelowMs
                                                        ? TimingEntry::SweepStopPollDelayFast
                                                        : TimingEntry::SweepStopPollDelay));
    m_poller->setSweepRunning(false);
    emit stopped(reason);
}

void VoltageSweep::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void VoltageSweep::onCommandGateClosed()
{
    if (m_state != State::Idle)
        stop(StopReason::LinkLost);
}

} // namespace vd
