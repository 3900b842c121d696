#pragma once

#include "AutoTestRepeat.h"
#include "AutoTestRun.h"
#include "InstrumentLink.h"
#include "RunnerOptions.h"
#include "RunnerOutput.h"
#include "RecordSinkRouter.h"
#include "TestRecordSink.h"
#include "VoltageSweep.h"

#include <QObject>
#include <QTimer>
#include <QUuid>
#include <optional>

namespace vd {

// One start of the runner once its inputs are read: connects with the program's own set-up,
// then runs the scheme (or identifies the instrument, or sweeps), prints what happens and says
// which exit code it ends with.
class RunnerSession : public QObject
{
    Q_OBJECT
public:
    enum ExitCode { AllPassed = 0, StepFailed = 1, CouldNotRun = 2, Interrupted = 130 };

    RunnerSession(const RunnerOptions& options, const TestScheme& scheme, RunnerOutput* output,
                  QObject* parent = nullptr);

    // ccMax: the settings' current maximum (the voltage one travels in config).
    void start(const LinkConfig& config, double ccMax);
    // SIGINT or SIGTERM: the step or set-point under way ends at once, nothing more is sent
    // and nothing of the run under way is recorded.
    void interrupt();

    InstrumentLink* link() { return &m_link; }

signals:
    void done(int exitCode);

private:
    void onConnected();
    void runScheme();
    void identify();
    void sweep();
    void onStepJudged(const AutoTestRun::StepResult& result);
    void onRunFinished(int run, const AutoTestRun::Outcome& outcome);
    void onRepeatFinished(AutoTestRepeat::End end);
    void onSweepStopped(VoltageSweep::StopReason reason);
    void finish(int exitCode, const QString& message = QString());
    void settleUpload(bool timedOut);
    QString waitingText(const QString& spool) const;
    void switchOutput(bool on);

    RunnerOptions m_options;
    TestScheme m_scheme;
    RunnerOutput* m_out;
    InstrumentLink m_link;
    RecordSinkRouter m_sink;
    AutoTestRun m_run;
    AutoTestRepeat m_repeat;
    VoltageSweep m_sweep;
    int m_passed = 0;
    int m_failed = 0;
    int m_sweepSent = 0;
    bool m_finished = false;
    // A run's summary waiting for the record server to have the run (--wait-upload).
    struct PendingSummary
    {
        RunnerOutput::RunSummary summary;
        QUuid runId;
    };
    std::optional<PendingSummary> m_pending;
    QTimer m_uploadWait;
    bool m_serverSlow = false;  // a wait ran out: later runs (but the last) are not held up
    std::optional<std::pair<int, QString>> m_deferredEnd;
    bool m_outputOff = false;
    QString m_toldDamaged;
};

} // namespace vd
