#pragma once
#include <QObject>
#include <QTimer>
#include <functional>

namespace vd {

class LinkEngine;
class Poller;
class InstrumentState;
class SetPointPath;

// The voltage sweep: a staircase of voltage set-points from begin to end, one per delay,
// timed by the PC. It owns the step timer and the run state; the panel only shows it.
class VoltageSweep : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Running, Paused };
    enum class Refusal { None, NotConnected, EndNotAboveBegin, StepNotPositive, ValueOutOfRange, DelayOutOfRange };
    enum class StopReason { Finished, Operator, LinkLost };

    struct Inputs {
        double start = 1.0;
        double stop = 10.0;
        double step = 1.0;
        double delaySeconds = 1.0;
    };

    // The bounds of the inputs: begin, end and step 0..the voltage maximum, the delay these.
    static constexpr double MinDelaySeconds = 0.1;
    static constexpr double MaxDelaySeconds = 86400.0;

    VoltageSweep(LinkEngine* engine, Poller* poller, const InstrumentState* instrument,
                 SetPointPath* setPoints, QObject* parent = nullptr);

    // The inputs as the panel holds them now; read at Run and again at every step.
    void setInputsProvider(std::function<Inputs()> provider);

    // Starts a sweep; a refusal changes nothing and sends nothing.
    Refusal run();
    void pauseOrResume();
    void stop(StopReason reason = StopReason::Operator);

    State state() const { return m_state; }
    bool SweepRunning() const { return m_state != State::Idle; }
    int SweepStepCount() const { return m_stepCount; }
    int SweepStepIndex() const { return m_stepIndex; }
    double SweepIncrement() const { return m_increment; }
    int stepIntervalMs() const { return m_timer.interval(); }
    bool isStepTimerActive() const { return m_timer.isActive(); }

    // Inputs beyond their bounds (the panel's inputs cannot hold such values, typed ones can).
    static Refusal checkBounds(const Inputs& in, double voltageMaximum);
    // What to tell the operator, in the current language.
    static QString refusalText(Refusal refusal, double voltageMaximum);

    // Whole intervals that fill the range with steps no larger than `step`; at least one, so a
    // range far below the step still goes from begin to end.
    static int intervalsFor(double start, double stop, double step);
    // The delay in milliseconds as typed (1.005 s is 1005 ms), at least 1.
    static int delayMs(double seconds);
    // Four decimals, ties to even.
    static double roundSetPoint(double volts);

    void TimerVoltageSweepTimer();

signals:
    void started(int stepCount, double firstVoltage);
    void stepSent(int stepIndex, double volts);
    void stateChanged(vd::VoltageSweep::State state);
    void stopped(vd::VoltageSweep::StopReason reason);

private:
    void setState(State state);
    void onCommandGateClosed();

    LinkEngine* m_engine;
    Poller* m_poller;
    const InstrumentState* m_instrument;
    SetPointPath* m_setPoints;
    std::function<Inputs()> m_inputs;
    QTimer m_timer;
    State m_state = State::Idle;
    int m_stepCount = 0;
    int m_stepIndex = 0;
    double m_increment = 0.0;
};

} // namespace vd
