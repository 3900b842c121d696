#include "Poller.h"

#include "InstrumentState.h"
#include "LinkEngine.h"
#include "PowerCommands.h"
#include "Waits.h"

namespace vd {

namespace {
constexpr int kInitialInterval = 20;
constexpr int kPauseEvery = 20;
constexpr int kPauseTick = 5;
constexpr int kFocusedPolls = 3;
} // namespace

Poller::Poller(LinkEngine* engine, PowerCommands* commands, const InstrumentState* state,
               QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_commands(commands)
    , m_state(state)
    , m_timerAutoReadVCM(this)
{
    // 10 and 20 ms ticks set the polling rhythm; a coarse timer would stretch them.
    m_timerAutoReadVCM.setTimerType(Qt::PreciseTimer);
    m_timerAutoReadVCM.setInterval(kInitialInterval);
    connect(&m_timerAutoReadVCM, &QTimer::timeout, this, &Poller::TimerAutoReadVCMTimer);
}

void Poller::start()
{
    m_timerAutoReadVCM.start();
}

void Poller::stop()
{
    m_timerAutoReadVCM.stop();
}

void Poller::focusAfterKnobChange(int focus)
{
    m_pollFocus = focus;
    m_pollFocusCount = kFocusedPolls;
    ResetTimer(&m_timerAutoReadVCM, false, m_state->timing(TimingEntry::PollRestartDelay));
}

void Poller::holdFocus(int focus)
{
    if (focus != 1 && focus != 2)
        return;
    m_focusHeld = true;
    m_pollFocus = focus;
    m_pollFocusCount = 0;
    ResetTimer(&m_timerAutoReadVCM, false, m_state->timing(TimingEntry::PollRestartDelay));
}

void Poller::releaseFocus()
{
    if (!m_focusHeld)
        return;
    m_focusHeld = false;
    m_pollFocus = 0;
}

void Poller::restartIfRunning(int intervalMs)
{
    ResetTimer(&m_timerAutoReadVCM, false, intervalMs);
}

void Poller::TimerAutoReadVCMTimer()
{
    if (!m_pollingEnabled || !m_engine->readyForQuery())
        return;

    ++m_pollTickCount;
    const bool pause = m_pollTickCount % kPauseEvery == kPauseTick;
    const int interval = m_state->timing(pause ? TimingEntry::PollPauseInterval
                                               : TimingEntry::PollTickInterval);
    // Only a changed interval restarts the countdown; otherwise the ticks keep their period.
    if (interval != m_timerAutoReadVCM.interval())
        m_timerAutoReadVCM.setInterval(interval);

    if (m_focusHeld) {
        m_pollQueryIndex = m_pollFocus - 1;
    } else if (m_pollFocus == 1 || m_pollFocus == 2) {
        if (m_pollFocusCount > 0) {
            m_pollQueryIndex = m_pollFocus - 1;
            --m_pollFocusCount;
        } else {
            m_pollFocus = 0;
        }
    }
    if (m_sweepRunning && m_state->TimingProfile == 0)
        m_pollQueryIndex = 0;

    if (m_otherDue) {
        m_otherDue = false;
        const bool awaited = m_focusHeld || m_pollFocus != 0 || m_sweepRunning;
        if (m_state->Channels > 1 && !awaited && sendNextOtherOutput())
            return;
    }

    switch (m_pollQueryIndex) {
    case 0:
        m_commands->SendPowerReadMeasVoltage(0);
        m_pollQueryIndex = 1;
        break;
    case 1:
        m_commands->SendPowerReadMeasCurrent(0);
        // A family without a DVM input spends no tick on it.
        m_pollQueryIndex = m_commands->family().has(FamilyCommand::MeasureDvm) ? 2 : 0;
        m_otherDue = m_pollQueryIndex == 0;
        break;
    case 2:
        m_commands->SendPowerReadMeasDVM(0);
        m_pollQueryIndex = 0;
        m_otherDue = true;
        break;
    default:
        m_pollQueryIndex = 0;
        break;
    }
}

bool Poller::sendNextOtherOutput()
{
    const int others = m_state->Channels - 1;
    const int readings = others * 3;
    for (int tries = 0; tries < readings; ++tries) {
        const int index = m_otherIndex % readings;
        m_otherIndex = (index + 1) % readings;
        int output = index / 3 + 1;
        if (output >= m_commands->channel())
            ++output;  // the selected output is read every round already
        if (m_commands->SendPowerReadOtherOutput(output, index % 3, 0))
            return true;
    }
    return false;
}

} // namespace vd
