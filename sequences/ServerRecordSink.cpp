#include "ServerRecordSink.h"

#include "ServerConnection.h"
#include "ServerSchema.h"
#include "SpoolUploader.h"

namespace vd {

ServerRecordSink::ServerRecordSink(const RecordServerConfig& config, const QString& spoolPath, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_spool(spoolPath)
    , m_uploader(new SpoolUploader(config, m_spool))
{
    m_thread.setObjectName(QStringLiteral("record uploads"));
    m_uploader->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_uploader, &QObject::deleteLater);
    connect(m_uploader, &SpoolUploader::waitingRuns, this, &ServerRecordSink::waitingRunsChanged);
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
    ServerConnection connection(m_config);
    if (!connection.isOpen()) {
        *problem = connection.errorText();
        return false;
    }
    QSqlDatabase db = connection.database();
    if (!m_schemaReady && !ServerSchema::ensure(db, problem))
        return false;
    m_schemaReady = true;
    return ServerRecordStore::insertRun(db, run, problem);
}

RecordStatus ServerRecordSink::recordRun(const QString& databaseName, const QVector<TestRecord>& records,
                                         QString* error)
{
    if (records.isEmpty())
        return RecordStatus::Ok;
    const ServerRun run = makeRun(databaseName, records);
    // Runs reach the server in the order they were made: behind waiting ones, a run waits too.
    QString problem;
    if (m_spool.count() == 0 && sendNow(run, &problem))
        return RecordStatus::Ok;
    if (!m_spool.add(run, error))
        return RecordStatus::FileError;
    if (!problem.isEmpty())
        emit serverStateChanged(problem);
    emit waitingRunsChanged(m_spool.count());
    resumeUploads();
    return RecordStatus::Ok;
}

} // namespace vd
