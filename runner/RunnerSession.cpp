#include "RunnerSession.h"

#include "AutoTestMessages.h"
#include "DataFolder.h"
#include "RecordSpool.h"

#include <QDir>

namespace vd {

namespace {
// Waiting on cannot help while a person has to act (a password, a grant, the set-up).
bool needsPerson(const DeliveryState& state)
{
    return state.problem != ServerProblem::None && state.problem != ServerProblem::Unreachable
        && state.problem != ServerProblem::Busy;
}
} // namespace

RunnerSession::RunnerSession(const RunnerOptions& options, const TestScheme& scheme, RunnerOutput* output,
                             QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_scheme(scheme)
    , m_out(output)
    , m_sink(RecordDatabase::standard())
    , m_run(m_link.engine(), m_link.state(), m_link.poller(), m_link.setPoints(), &m_sink)
    , m_repeat(&m_run)
    , m_sweep(m_link.engine(), m_link.poller(), m_link.state(), m_link.setPoints())
{
    connect(&m_link, &InstrumentLink::connected, this, &RunnerSession::onConnected);
    connect(&m_link, &InstrumentLink::failed, this,
            [this](InstrumentLink::Failure, const QString& message) { finish(CouldNotRun, message); });
    connect(&m_run, &AutoTestRun::stepJudged, this, &RunnerSession::onStepJudged);
    connect(&m_repeat, &AutoTestRepeat::runFinished, this, &RunnerSession::onRunFinished);
    connect(&m_repeat, &AutoTestRepeat::finished, this, &RunnerSession::onRepeatFinished);
    // As the window does: the record server when the settings name one (its spool beside the
    // window's, so either program sends on what the other left), else the record files.
    m_sink.setServer(m_options.recordServer, QDir(DataFolder::standard()).filePath(RecordSpool::fileName()));
    m_sweep.setInputsProvider([this] { return m_options.sweep; });
    connect(&m_sweep, &VoltageSweep::stepSent, this, [this](int index, double volts) {
        m_sweepSent = index;
        m_out->sweepStep(index, m_sweep.SweepStepCount(), volts);
    });
    connect(&m_sweep, &VoltageSweep::stopped, this, &RunnerSession::onSweepStopped);
    m_uploadWait.setSingleShot(true);
    connect(&m_uploadWait, &QTimer::timeout, this, [this] { settleUpload(true); });
    connect(&m_sink, &RecordSinkRouter::runDelivered, this, [this](const QUuid& id) {
        m_serverSlow = false;
        if (m_pending && m_pending->runId == id)
            settleUpload(false);
    });
    connect(&m_sink, &RecordSinkRouter::deliveryChanged, this, [this](const DeliveryState& state) {
        if (!state.damagedSpool.isEmpty() && state.damagedSpool != m_toldDamaged) {
            m_toldDamaged = state.damagedSpool;
            m_out->message(tr("The local record spool was damaged: it was moved to %1, where its runs are kept for "
                              "recovery, and a new spool was started.")
                               .arg(QDir::toNativeSeparators(state.damagedSpool)));
        }
        if (m_pending && needsPerson(state))
            settleUpload(false);
    });
}

void RunnerSession::start(const LinkConfig& config, double ccMax)
{
    m_link.connectTo(config, ccMax);
}

void RunnerSession::interrupt()
{
    if (m_finished)
        return;
    if (m_pending) {
        // Only the wait for the server is cut short: the run is judged and in the spool.
        const bool ending = m_deferredEnd.has_value();
        settleUpload(false);
        if (ending || m_finished)
            return;
    }
    if (m_repeat.isActive())
        m_repeat.interrupt();
    else if (m_sweep.SweepRunning())
        m_sweep.stop(VoltageSweep::StopReason::Operator);
    else
        finish(Interrupted, tr("Interrupted while connecting: nothing was set or recorded."));
}

void RunnerSession::finish(int exitCode, const QString& message)
{
    if (m_finished)
        return;
    if (m_pending) {
        m_deferredEnd = std::make_pair(exitCode, message);
        return;
    }
    m_finished = true;
    if (m_options.mode == RunnerOptions::Mode::Scheme && m_options.outputOffAfter && m_link.isConnected()
        && m_link.engine()->isOpen())
        switchOutput(false);
    if (!message.isEmpty())
        m_out->message(message);
    emit done(exitCode);
}

void RunnerSession::onConnected()
{
    if (m_finished)
        return;
    m_outputOff = m_link.state()->OutputState == 0;
    switch (m_options.mode) {
    case RunnerOptions::Mode::Identify:
        identify();
        break;
    case RunnerOptions::Mode::Sweep:
        sweep();
        break;
    case RunnerOptions::Mode::Scheme:
        runScheme();
        break;
    case RunnerOptions::Mode::ServerSetup:
        // Sets up the record server without an instrument: main() never opens a session for it.
        break;
    }
}

void RunnerSession::identify()
{
    const InstrumentState* s = m_link.state();
    m_out->identity({m_link.portName(), s->IdentificationText, s->InstrumentModel, s->TimingProfile, m_link.cvMax(),
                     m_link.ccMax()});
    finish(AllPassed);
}

void RunnerSession::switchOutput(bool on)
{
    // A set line goes out after any query under way; the pause lets it leave before the exit.
    m_link.commands()->SendPowerSetOutputState(on, false, 100);
    m_outputOff = !on;
}

void RunnerSession::runScheme()
{
    if (m_options.outputBefore)
        switchOutput(*m_options.outputBefore);
    m_run.setLimits(m_link.cvMax(), m_link.ccMax());
    const AutoTestRun::Check check = m_repeat.start(m_scheme, m_options.repeat);
    if (check.refusal != AutoTestRun::Refusal::None)
        finish(CouldNotRun, AutoTestMessages::refusal(check, m_link.cvMax(), m_link.ccMax()));
}

void RunnerSession::onStepJudged(const AutoTestRun::StepResult& result)
{
    if (result.passed)
        ++m_passed;
    else
        ++m_failed;
    m_out->step(m_repeat.currentRun(), m_repeat.runs(), m_scheme.steps.at(result.row), result);
}

void RunnerSession::onRunFinished(int run, const AutoTestRun::Outcome& outcome)
{
    RunnerOutput::RunSummary s;
    s.run = run;
    s.runs = m_repeat.runs();
    s.passed = m_passed;
    s.failed = m_failed;
    s.instrument = m_link.state()->InstrumentModel;
    switch (outcome.reason) {
    case AutoTestRun::EndReason::Completed:
        s.result = outcome.allPassed ? QStringLiteral("pass") : QStringLiteral("fail");
        break;
    case AutoTestRun::EndReason::LinkLost:
        s.result = QStringLiteral("link_lost");
        break;
    case AutoTestRun::EndReason::Operator:
    case AutoTestRun::EndReason::Closing:
        s.result = QStringLiteral("interrupted");
        break;
    }
    s.outputOff = m_outputOff;
    if (m_outputOff && outcome.reason == AutoTestRun::EndReason::Completed)
        m_out->message(tr("The instrument's output was off during the run: every reading is 0 V and steps that "
                          "expect a voltage fail. Switch it on with --output on."));
    const bool recorded = outcome.recorded && outcome.recordStatus == RecordStatus::Ok;
    if (recorded && m_sink.usingServer()) {
        const RecordServerConfig& server = m_options.recordServer;
        s.recordFile = QStringLiteral("%1@%2/%3").arg(RecordDatabase::normalizedName(m_scheme.databaseName), server.host,
                                                       server.database);
        s.recordPath = s.recordFile;
        s.server = true;
        s.spool = QDir::toNativeSeparators(m_sink.server()->spoolPath());
        const QUuid id = m_sink.server()->lastRunId();
        s.uploaded = m_sink.server()->delivered(id);
        const bool last = run >= m_repeat.runs();
        if (!s.uploaded && m_options.waitUploadMs > 0 && (last || !m_serverSlow) && !needsPerson(m_sink.delivery())) {
            m_pending = PendingSummary{s, id};
            m_repeat.holdNext(true);
            m_uploadWait.start(m_options.waitUploadMs);
            m_passed = 0;
            m_failed = 0;
            return;
        }
        if (!s.uploaded)
            m_out->message(waitingText(s.spool));
    } else if (recorded) {
        const RecordDatabase& db = m_sink.database();
        s.recordPath = QDir::toNativeSeparators(db.recordFilePath(m_scheme.databaseName));
        s.recordFile = QDir(db.dataFolder()).relativeFilePath(db.recordFilePath(m_scheme.databaseName));
    }
    m_out->summary(s);
    m_passed = 0;
    m_failed = 0;
}

QString RunnerSession::waitingText(const QString& spool) const
{
    const DeliveryState state = m_sink.delivery();
    QString why = DeliveryState::shortText(state.problem);
    if (why.isEmpty())
        why = tr("not delivered yet");
    return tr("The run waits in the spool %1: the record server does not have it (%2). The next start of this "
              "program or of the window sends it.")
               .arg(spool, why)
        + (state.detail.isEmpty() ? QString() : QLatin1Char('\n') + state.detail);
}

void RunnerSession::settleUpload(bool timedOut)
{
    if (!m_pending)
        return;
    m_uploadWait.stop();
    PendingSummary pending = std::move(*m_pending);
    m_pending.reset();
    RunnerOutput::RunSummary& s = pending.summary;
    s.uploaded = m_sink.server() && m_sink.server()->delivered(pending.runId);
    if (!s.uploaded) {
        if (timedOut)
            m_serverSlow = true;
        m_out->message(waitingText(s.spool));
    }
    m_out->summary(s);
    m_repeat.holdNext(false);
    if (m_deferredEnd) {
        const auto [code, message] = *m_deferredEnd;
        m_deferredEnd.reset();
        finish(code, message);
    }
}

void RunnerSession::onRepeatFinished(AutoTestRepeat::End end)
{
    switch (end) {
    case AutoTestRepeat::End::AllPassed:
        finish(AllPassed);
        break;
    case AutoTestRepeat::End::SomeFailed:
        finish(StepFailed);
        break;
    case AutoTestRepeat::End::Refused:
        finish(CouldNotRun, AutoTestMessages::refusal(m_repeat.lastCheck(), m_link.cvMax(), m_link.ccMax()));
        break;
    case AutoTestRepeat::End::NotRecorded:
        finish(CouldNotRun, AutoTestMessages::recordFailure(m_repeat.lastOutcome()));
        break;
    case AutoTestRepeat::End::LinkLost:
        finish(CouldNotRun, AutoTestMessages::linkLost());
        break;
    case AutoTestRepeat::End::Interrupted:
        finish(Interrupted, tr("Interrupted: the run under way was stopped and not recorded; the instrument keeps "
                               "its last set-points."));
        break;
    }
}

void RunnerSession::sweep()
{
    VoltageSweep::Refusal refusal = VoltageSweep::checkBounds(m_options.sweep, m_link.cvMax());
    if (refusal == VoltageSweep::Refusal::None)
        refusal = m_sweep.run();
    if (refusal != VoltageSweep::Refusal::None)
        finish(CouldNotRun, VoltageSweep::refusalText(refusal, m_link.cvMax()));
}

void RunnerSession::onSweepStopped(VoltageSweep::StopReason reason)
{
    const int count = m_sweep.SweepStepCount();
    switch (reason) {
    case VoltageSweep::StopReason::Finished:
        m_out->sweepEnd(m_sweepSent, count, QStringLiteral("done"));
        finish(AllPassed);
        break;
    case VoltageSweep::StopReason::Operator:
        m_out->sweepEnd(m_sweepSent, count, QStringLiteral("interrupted"));
        finish(Interrupted, tr("Interrupted: the sweep was stopped; the instrument keeps its last set-point."));
        break;
    case VoltageSweep::StopReason::LinkLost:
        m_out->sweepEnd(m_sweepSent, count, QStringLiteral("link_lost"));
        finish(CouldNotRun, tr("The link to the instrument was lost: the sweep was stopped."));
        break;
    }
}

} // namespace vd
