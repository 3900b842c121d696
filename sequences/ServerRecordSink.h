#pragma once

#include "KeptServerConnection.h"
#include "RecordServerConfig.h"
#include "RecordSpool.h"
#include "TestRecordSink.h"

#include <QObject>
#include <QThread>

namespace vd {

class SpoolUploader;

// Records on the shared server. A run goes straight to the server in one transaction; when the
// server cannot take it (unreachable, refused, failing), or older runs still wait, it goes into
// the local spool instead and the uploader sends it on as soon as the server answers. Either
// way the run is kept and the operator sees the verdict as usual.
class ServerRecordSink : public QObject, public TestRecordSink
{
    Q_OBJECT
public:
    ServerRecordSink(const RecordServerConfig& config, const QString& spoolPath, QObject* parent = nullptr);
    ~ServerRecordSink() override;

    RecordStatus recordRun(const QString& databaseName, const QVector<TestRecord>& records,
                           QString* error) override;

    const RecordServerConfig& config() const { return m_config; }
    QString spoolPath() const { return m_spool.path(); }
    int waitingRuns() const { return m_waiting; }
    // Starts sending what a previous session left in the spool.
    void resumeUploads();

signals:
    void waitingRunsChanged(int count);
    void serverStateChanged(const QString& problem);

private:
    ServerRun makeRun(const QString& databaseName, const QVector<TestRecord>& records) const;
    bool sendNow(const ServerRun& run, QString* problem);

    RecordServerConfig m_config;
    RecordSpool m_spool;
    QThread m_thread;
    SpoolUploader* m_uploader;
    KeptServerConnection m_connection;  // the window's own, for runs sent straight away
    int m_waiting = 0;                  // runs in the spool, as the uploader last counted them
};

} // namespace vd
