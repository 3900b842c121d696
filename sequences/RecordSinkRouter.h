#pragma once

#include "RecordServerConfig.h"
#include "ServerRecordSink.h"
#include "TestRecordSink.h"

#include <QObject>
#include <memory>

namespace vd {

// The auto test's one sink: the local record files, or the record server (with its spool)
// while the settings say so. Switching never loses a run: the server sink's spool stays on
// disk and is sent on whenever a server sink for it runs again.
class RecordSinkRouter : public QObject, public TestRecordSink
{
    Q_OBJECT
public:
    explicit RecordSinkRouter(const RecordDatabase& local, QObject* parent = nullptr);
    ~RecordSinkRouter() override;

    RecordStatus recordRun(const QString& databaseName, const QVector<TestRecord>& records,
                           QString* error) override;

    void setDatabase(const RecordDatabase& database) { m_local.setDatabase(database); }
    const RecordDatabase& database() const { return m_local.database(); }

    // Records go to this server from now on when config.enabled, else to the local files.
    void setServer(const RecordServerConfig& config, const QString& spoolPath);
    bool usingServer() const { return m_server != nullptr; }
    ServerRecordSink* server() const { return m_server.get(); }
    int waitingRuns() const { return m_server ? m_server->waitingRuns() : 0; }
    DeliveryState delivery() const { return m_server ? m_server->state() : DeliveryState(); }

signals:
    // Runs waiting, and what keeps them from the server (inactive: records stay local).
    void deliveryChanged(const vd::DeliveryState& state);
    // Once when runs stop reaching the server, and when a damaged spool was moved aside.
    void deliveryStopped(const QString& message);
    void runDelivered(const QUuid& runId);

private:
    DatabaseRecordSink m_local;
    std::unique_ptr<ServerRecordSink> m_server;
};

} // namespace vd
