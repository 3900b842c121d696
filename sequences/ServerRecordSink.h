#pragma once

#include "RecordServerConfig.h"
#include "RecordSpool.h"
#include "ServerProblem.h"
#include "TestRecordSink.h"

#include <QObject>
#include <QUuid>
#include <QVector>

class QThread;
class QTimer;

namespace vd {

class SpoolUploader;

// Records on the shared server, write-ahead: every run goes first into the local spool (one
// SQLite transaction, on the caller's thread) and the uploader's thread delivers it; the
// caller never waits on the server. The operator hears of delivery through stateChanged
// (every change) and deliveryStopped (once when runs stop reaching the server; not again
// until one has).
class ServerRecordSink : public QObject, public TestRecordSink
{
    Q_OBJECT
public:
    // How long closing lets an upload under way finish before it is cut off, and how long it
    // then waits for the cut; what is not delivered stays in the spool for the next start.
    // Kept short: a window closing or a runner told to stop should not hang on a server.
    static constexpr int CloseGraceMs = 250;
    static constexpr int CloseWaitMs = 1500;

    ServerRecordSink(const RecordServerConfig& config, const QString& spoolPath, QObject* parent = nullptr);
    ~ServerRecordSink() override;

    RecordStatus recordRun(const QString& databaseName, const QVector<TestRecord>& records,
                           QString* error) override;

    const RecordServerConfig& config() const { return m_config; }
    QString spoolPath() const { return m_spool.path(); }
    int waitingRuns() const { return qMax(0, m_state.waiting); }
    const DeliveryState& state() const { return m_state; }
    // The run the last recordRun made, and whether the server has it.
    QUuid lastRunId() const { return m_lastRunId; }
    bool delivered(const QUuid& runId) const { return m_delivered.contains(runId); }
    // Starts sending what a previous session left in the spool.
    void resumeUploads();

signals:
    void stateChanged(const vd::DeliveryState& state);
    void deliveryStopped(const QString& message);
    void runDelivered(const QUuid& runId);

private:
    ServerRun makeRun(const QString& databaseName, const QVector<TestRecord>& records) const;
    void updateState(const DeliveryState& state);
    void recount();

    RecordServerConfig m_config;
    RecordSpool m_spool;
    QThread* m_thread;
    SpoolUploader* m_uploader;
    DeliveryState m_state;
    DeliveryState m_uploaderState;
    QTimer* m_recount;
    bool m_toldStopped = false;
    QUuid m_lastRunId;
    QVector<QUuid> m_delivered;  // the latest few
};

} // namespace vd
