#include "ServerRecordSink.h"

#include "SpoolUploader.h"

namespace vd {

ServerRecordSink::ServerRecordSink(const RecordServerConfig& config, const QString& spoolPath, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_spool(spoolPath)
    , m_uploader(new SpoolUploader(config, m_spool))
    , m_connection(config)
    , m_waiting(m_spool.count())
{
    m_thread.setObjectName(QStringLiteral("record uploads"));
    m_uploader->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_uploader, &QObject::deleteLater);
    connect(m_uploader, &SpoolUploader::waitingRuns, this, [this](int count) {
        m_waiting = count;
        emit waitingRunsChanged(count);
    });
    connect(m_uploader, &SpoolUploader::serverState, this, &ServerRecordSink::serverStateChanged);
    m_thread.start();
}

ServerRecordSink::~ServerRecordSink()
{
    // An upload under way ends with its transaction, committed or not: the spool keeps the run
    // until the server has it.
    m_thread.quit();
    m_thread.wait();
}

void ServerRecordSink::resumeUploads()
{
    QMetaObject::invokeMethod(m_uploader, &SpoolUploader::uploadAll, Qt::QueuedConnection);
}

ServerRun ServerRecordSink::makeRun(const QString& databaseName, const QVector<TestRecord>& records) const
{
    ServerRun run;
    run.runId = QUuid::createUuid();
    run.station = m_config.stationName();
    run.recordSet = RecordDatabase::normalizedName(databaseName);
    run.recordedAt = QDateTime::currentDateTime();
    const QString stamp = RecordDatabase::dateTimeText(run.recordedAt);
    for (const TestRecord& r : records)
        run.records.append(RecordDatabase::storedForm(r, stamp));
    return run;
}

bool ServerRecordSink::sendNow(const ServerRun& run, QString* problem)
{
    // A kept connection may have died with a server restart since the last run; the run is
    // kept once however often it is sent, so it is tried once more on a fresh connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_connection.ready(problem))
            return false;
        QSqlDatabase db = m_connection.database();
        if (ServerRecordStore::insertRun(db, run, problem))
            return true;
        const bool wasReused = m_connection.reused();
        m_connection.drop();
        if (!wasReused)
            return false;
    }
    return false;
}

RecordStatus ServerRecordSink::recordRun(const QString& databaseName, const QVector<TestRecord>& records,
                                         QString* error)
{
    if (records.isEmpty())
        return RecordStatus::Ok;
    const ServerRun run = makeRun(databaseName, records);
    // Runs reach the server in the order they were made: behind waiting ones, a run waits too.
    QString problem;
    if (m_waiting == 0 && sendNow(run, &problem))
        return RecordStatus::Ok;
    if (!m_spool.add(run, error))
        return RecordStatus::FileError;
    if (!problem.isEmpty())
        emit serverStateChanged(problem);
    m_waiting = m_spool.count();
    emit waitingRunsChanged(m_waiting);
    resumeUploads();
    return RecordStatus::Ok;
}

} // namespace vd
