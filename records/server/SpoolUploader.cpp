#include "SpoolUploader.h"

#include "ServerSchema.h"

#include <QSqlError>
#include <QTimer>

namespace vd {

SpoolUploader::SpoolUploader(const RecordServerConfig& config, const QString& spoolPath)
    : m_spool(spoolPath)
    , m_connection(config)
{
    m_state.active = true;
    m_state.waiting = -1;
}

SpoolUploader::~SpoolUploader() = default;

void SpoolUploader::uploadAll()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &SpoolUploader::uploadNext);
    }
    if (m_retryMs > 0 && m_timer->isActive()) {
        // Waiting after a failure: the new run is counted, and tried at once unless the last
        // failure was less than FirstRetryMs ago, so runs coming in never make it spin.
        const int waiting = m_spool.count();
        noteMovedAside();
        if (waiting >= 0)
            m_state.waiting = waiting;
        publish();
        const qint64 soonest = qMax<qint64>(0, FirstRetryMs - m_lastFailure.elapsed());
        if (soonest < m_timer->remainingTime())
            m_timer->start(int(soonest));
        return;
    }
    m_timer->start(0);
}

void SpoolUploader::uploadNext()
{
    if (m_stopping)
        return;
    ServerRun run;
    QString error;
    const RecordSpool::Take take = m_spool.oldest(&run, &error);
    noteMovedAside();
    if (take == RecordSpool::Take::Failed) {
        failed(ServerProblem::Spool, error);
        return;
    }
    ServerProblem kind = ServerProblem::None;
    if (take == RecordSpool::Take::Empty) {
        // Nothing to send: the connection is still made, so a server that cannot take runs is
        // known before the first run waits for it.
        if (!m_connection.ready(&error, &kind)) {
            failed(kind, error);
            return;
        }
        m_state.waiting = 0;
        succeeded();
        return;
    }
    if (!send(run, &error, &kind)) {
        if (!m_stopping)
            failed(kind, error);
        return;
    }
    emit runDelivered(run.runId);
    if (!m_spool.remove(run.runId, &error)) {
        // Sent but still spooled: it goes again after the wait, and the server keeps it once.
        noteMovedAside();
        failed(ServerProblem::Spool, error);
        return;
    }
    const int waiting = m_spool.count(&error);
    noteMovedAside();
    if (waiting < 0) {
        failed(ServerProblem::Spool, error);
        return;
    }
    m_state.waiting = waiting;
    succeeded();
    if (waiting > 0)
        m_timer->start(0);
}

bool SpoolUploader::send(const ServerRun& run, QString* error, ServerProblem* kind)
{
    // A kept connection may have died with a server restart since the last run; the run is
    // kept once however often it is sent, so it is tried once more on a fresh connection.
    for (int attempt = 0; attempt < 2 && !m_stopping; ++attempt) {
        if (!m_connection.ready(error, kind))
            return false;
        const bool wasReused = m_connection.reused();
        QSqlError failure;
        bool ok = false;
        {
            ServerConnection* c = m_connection.connection();
            m_interrupter.arm(c->socketDescriptor());
            QSqlDatabase db = c->database();
            ok = ServerRecordStore::insertRun(db, run, error, &failure);
            m_interrupter.disarm();
        }
        if (ok)
            return true;
        *kind = ServerConnection::classify(failure);
        m_connection.drop();
        if (!wasReused || *kind != ServerProblem::Unreachable)
            return false;
    }
    return false;
}

void SpoolUploader::succeeded()
{
    m_retryMs = 0;
    m_state.problem = ServerProblem::None;
    m_state.detail.clear();
    publish();
}

void SpoolUploader::failed(ServerProblem kind, const QString& detail)
{
    m_retryMs = m_retryMs == 0 ? FirstRetryMs : qMin(2 * m_retryMs, LongestRetryMs);
    m_timer->start(m_retryMs);
    m_lastFailure.start();
    const int waiting = m_spool.count();
    noteMovedAside();
    if (waiting >= 0)
        m_state.waiting = waiting;
    m_state.problem = kind == ServerProblem::None ? ServerProblem::Other : kind;
    m_state.detail = detail;
    publish();
}

void SpoolUploader::noteMovedAside()
{
    const QString aside = m_spool.takeMovedAside();
    if (!aside.isEmpty())
        m_state.damagedSpool = aside;
}

void SpoolUploader::publish()
{
    emit stateChanged(m_state);
}

} // namespace vd
