#pragma once
#include <QObject>
#include <QTimer>

namespace vd {

class LinkEngine;
class PowerCommands;
class InstrumentState;

// The live polling cycle: one measurement query per tick of TimerAutoReadVCM (voltage,
// current, DVM in turn), never while another reply is pending.
class Poller : public QObject
{
    Q_OBJECT
public:
    Poller(LinkEngine* engine, PowerCommands* commands, const InstrumentState* state,
           QObject* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return m_timerAutoReadVCM.isActive(); }
    int interval() const { return m_timerAutoReadVCM.interval(); }

    void setPollingEnabled(bool enabled) { m_pollingEnabled = enabled; }
    bool PollingEnabled() const { return m_pollingEnabled; }
    void setPollQueryIndex(int index) { m_pollQueryIndex = index; }
    int PollQueryIndex() const { return m_pollQueryIndex; }
    qint64 PollTickCount() const { return m_pollTickCount; }
    int PollFocus() const { return m_pollFocus; }
    int PollFocusCount() const { return m_pollFocusCount; }
    void setSweepRunning(bool running) { m_sweepRunning = running; }
    bool SweepRunning() const { return m_sweepRunning; }

    // 1 voltage knob, 2 current knob: the next three polls read that quantity, and a running
    // timer restarts with PollRestartDelay.
    void focusAfterKnobChange(int focus);
    // 1 voltage, 2 current: every poll reads that quantity until releaseFocus(), so a reading
    // someone waits for (an auto-test step's) comes as soon as the line allows, also after a
    // lost reply. A running timer restarts with PollRestartDelay, as after a knob change.
    void holdFocus(int focus);
    void releaseFocus();
    bool focusHeld() const { return m_focusHeld; }
    // Restarts the timer only if it runs; intervalMs <= 0 keeps the interval.
    void restartIfRunning(int intervalMs);

    void TimerAutoReadVCMTimer();

private:
    // On a multi-channel supply every round of the selected output is followed by one reading
    // of another output (voltage, current, switch in turn), unless a reading is awaited.
    bool sendNextOtherOutput();

    LinkEngine* m_engine;
    PowerCommands* m_commands;
    const InstrumentState* m_state;
    QTimer m_timerAutoReadVCM;
    qint64 m_pollTickCount = 0;
    int m_pollQueryIndex = 0;
    int m_pollFocus = 0;
    int m_pollFocusCount = 0;
    bool m_pollingEnabled = false;
    bool m_sweepRunning = false;
    bool m_focusHeld = false;
    bool m_otherDue = false;
    int m_otherIndex = 0;
};

} // namespace vd
