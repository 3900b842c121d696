#include "SpoolUploader.h"

#include "ServerConnection.h"
#include "ServerSchema.h"

namespace vd {

SpoolUploader::SpoolUploader(const RecordServerConfig& config, const RecordSpool& spool)
    : m_config(config)
    , m_spool(spool)
{
}

SpoolUploader::~SpoolUploader() = default;

bool SpoolUploader::connected()
{
    if (m_connection && m_connection->isOpen() && m_connection->database().isOpen())
        return true;
    m_connection = std::make_unique<ServerConnection>(m_config);
    QString error;
    if (!m_connection->isOpen()) {
        m_problem = m_connection->errorText();
    } else {
        QSqlDatabase db = m_connection->database();
        if (ServerSchema::ensure(db, &error))
            return true;
        m_problem = error;
    }
    m_connection.reset();
    return false;
}

void SpoolUploader::uploadAll()
{
    if (!m_retry) {
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, &SpoolUploader::uploadAll);
    }
    m_retry->stop();
    ServerRun run;
    QString error;
    while (m_spool.oldest(&run, &error)) {
        if (!connected()) {
            emit serverState(m_problem);
            emit waitingRuns(m_spool.count());
            m_retry->start(RetryMs);
            return;
        }
        QSqlDatabase db = m_connection->database();
        if (!ServerRecordStore::insertRun(db, run, &error)) {
            // The connection may have died under the run: a fresh one is tried next time.
            m_connection.reset();
            emit serverState(error);
            emit waitingRuns(m_spool.count());
            m_retry->start(RetryMs);
            return;
        }
        m_spool.remove(run.runId);
        emit waitingRuns(m_spool.count());
    }
    if (!m_problem.isEmpty()) {
        m_problem.clear();
        emit serverState(QString());
    }
    emit waitingRuns(m_spool.count());
}

} // namespace vd
