#include "AutoTestRepeat.h"

#include <QTimer>
#include <algorithm>
#include <utility>

namespace vd {

AutoTestRepeat::AutoTestRepeat(AutoTestRun* run, QObject* parent)
    : QObject(parent)
    , m_run(run)
{
    qRegisterMetaType<vd::AutoTestRepeat::End>();
    connect(m_run, &AutoTestRun::finished, this, &AutoTestRepeat::onRunFinished);
}

AutoTestRun::Check AutoTestRepeat::start(const TestScheme& scheme, int runs)
{
    if (m_active)
        return {AutoTestRun::Refusal::Busy, 0};
    m_scheme = scheme;
    m_runs = std::max(1, runs);
    m_current = 1;
    m_anyFailed = false;
    m_nextWaiting = false;
    m_lastCheck = m_run->run(m_scheme);
    m_active = m_lastCheck.refusal == AutoTestRun::Refusal::None;
    return m_lastCheck;
}

void AutoTestRepeat::interrupt()
{
    if (!m_active)
        return;
    if (m_run->mode() != AutoTestRun::Mode::Idle)
        m_run->stop();  // its finished() ends the repetition
    else
        finish(End::Interrupted);
}

void AutoTestRepeat::onRunFinished(const AutoTestRun::Outcome& outcome)
{
    if (!m_active || outcome.mode != AutoTestRun::Mode::Continuous)
        return;
    m_lastOutcome = outcome;
    emit runFinished(m_current, outcome);
    switch (outcome.reason) {
    case AutoTestRun::EndReason::Operator:
    case AutoTestRun::EndReason::Closing:
        finish(End::Interrupted);
        return;
    case AutoTestRun::EndReason::LinkLost:
        finish(End::LinkLost);
        return;
    case AutoTestRun::EndReason::Completed:
        break;
    }
    if (!outcome.allPassed)
        m_anyFailed = true;
    if (outcome.recordStatus != RecordStatus::Ok) {
        finish(End::NotRecorded);
        return;
    }
    if (m_current >= m_runs) {
        finish(m_anyFailed ? End::SomeFailed : End::AllPassed);
        return;
    }
    // The next run starts from the event loop, once the finished run has unwound.
    if (m_held)
        m_nextWaiting = true;
    else
        QTimer::singleShot(0, this, &AutoTestRepeat::startNext);
}

void AutoTestRepeat::holdNext(bool hold)
{
    m_held = hold;
    if (!hold && std::exchange(m_nextWaiting, false))
        QTimer::singleShot(0, this, &AutoTestRepeat::startNext);
}

void AutoTestRepeat::startNext()
{
    if (!m_active)
        return;
    ++m_current;
    m_lastCheck = m_run->run(m_scheme);
    if (m_lastCheck.refusal != AutoTestRun::Refusal::None)
        finish(End::Refused);
}

void AutoTestRepeat::finish(End end)
{
    m_active = false;
    emit finished(end);
}

} // namespace vd
