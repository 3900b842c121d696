#include "RecordSinkRouter.h"

namespace vd {

RecordSinkRouter::RecordSinkRouter(const RecordDatabase& local, QObject* parent)
    : QObject(parent)
    , m_local(local)
{
}

RecordSinkRouter::~RecordSinkRouter() = default;

RecordStatus RecordSinkRouter::recordRun(const QString& databaseName, const QVector<TestRecord>& records,
                                         QString* error)
{
    return m_server ? m_server->recordRun(databaseName, records, error) : m_local.recordRun(databaseName, records, error);
}

void RecordSinkRouter::setServer(const RecordServerConfig& config, const QString& spoolPath)
{
    if (m_server && config.enabled && m_server->config() == config && m_server->spoolPath() == spoolPath)
        return;
    m_server.reset();
    if (config.enabled) {
        m_server = std::make_unique<ServerRecordSink>(config, spoolPath);
        connect(m_server.get(), &ServerRecordSink::stateChanged, this, &RecordSinkRouter::deliveryChanged);
        connect(m_server.get(), &ServerRecordSink::deliveryStopped, this, &RecordSinkRouter::deliveryStopped);
        connect(m_server.get(), &ServerRecordSink::runDelivered, this, &RecordSinkRouter::runDelivered);
        m_server->resumeUploads();
    }
    emit deliveryChanged(delivery());
}

} // namespace vd
