#include "SpoolUploader.h"


namespace vd {

SpoolUploader::SpoolUploader(const RecordServerConfig& config, const RecordSpool& spool)
    : m_spool(spool)
    , m_connection(config)
{
}

SpoolUploader::~SpoolUploader() = default;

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
        if (!m_connection.ready(&m_problem)) {
            emit serverState(m_problem);
            emit waitingRuns(m_spool.count());
            m_retry->start(RetryMs);
            return;
        }
        QSqlDatabase db = m_connection.database();
        if (!ServerRecordStore::insertRun(db, run, &error)) {
            // The connection may have died under the run: a fresh one is tried next time.
            m_connection.drop();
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
