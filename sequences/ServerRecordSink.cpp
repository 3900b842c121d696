#include "ServerRecordSink.h"

#include "RecordServerTr.h"
#include "ServerConnection.h"
#include "SpoolUploader.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

namespace vd {

namespace {
using recordserver::tr;
} // namespace

ServerRecordSink::ServerRecordSink(const RecordServerConfig& config, const QString& spoolPath, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_spool(spoolPath)
    , m_thread(new QThread)
    , m_uploader(new SpoolUploader(config, spoolPath))
    , m_recount(new QTimer(this))
{
    qRegisterMetaType<vd::DeliveryState>();
    m_state.active = true;
    m_state.waiting = qMax(0, m_spool.count());
    const QString aside = m_spool.takeMovedAside();
    if (!aside.isEmpty()) {
        // Told once someone listens: the owner connects after construction.
        QTimer::singleShot(0, this, [this, aside] {
            DeliveryState next = m_state;
            next.damagedSpool = aside;
            m_state.damagedSpool.clear();
            updateState(next);
        });
    }
    m_thread->setObjectName(QStringLiteral("record uploads"));
    m_uploader->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_uploader, &QObject::deleteLater);
    // The uploader's count may miss a run added while it counted: the spool is counted here
    // after its news, at most ten times a second while a backlog drains.
    m_recount->setSingleShot(true);
    m_recount->setInterval(100);
    connect(m_recount, &QTimer::timeout, this, &ServerRecordSink::recount);
    connect(m_uploader, &SpoolUploader::stateChanged, this, [this](const DeliveryState& state) {
        m_uploaderState = state;
        if (!m_recount->isActive())
            m_recount->start();
    });
    connect(m_uploader, &SpoolUploader::runDelivered, this, [this](const QUuid& id) {
        m_delivered.append(id);
        if (m_delivered.size() > 64)
            m_delivered.removeFirst();
        emit runDelivered(id);
    });
    m_thread->start();
}

ServerRecordSink::~ServerRecordSink()
{
    disconnect(m_uploader, nullptr, this, nullptr);
    m_uploader->stop();
    m_thread->quit();
    if (!m_thread->wait(CloseGraceMs)) {
        // The statement under way is cut off; its transaction is rolled back (or, if it had
        // committed, the server keeps the run once when it is sent again from the spool).
        m_uploader->interrupt();
        if (!m_thread->wait(CloseWaitMs)) {
            noteAbandonedServerThread();
            return;  // the thread and the uploader are left to the process's end
        }
    }
    delete m_thread;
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
        run.records.append(ServerRecord::from(r, stamp));
    return run;
}

RecordStatus ServerRecordSink::recordRun(const QString& databaseName, const QVector<TestRecord>& records,
                                         QString* error)
{
    if (records.isEmpty())
        return RecordStatus::Ok;
    const ServerRun run = makeRun(databaseName, records);
    const bool added = m_spool.add(run, error);
    DeliveryState next = m_state;
    const QString aside = m_spool.takeMovedAside();
    if (!aside.isEmpty())
        next.damagedSpool = aside;
    if (!added) {
        next.problem = ServerProblem::Spool;
        next.detail = *error;
        updateState(next);
        return RecordStatus::FileError;
    }
    m_lastRunId = run.runId;
    ++next.waiting;
    updateState(next);
    resumeUploads();
    return RecordStatus::Ok;
}

void ServerRecordSink::recount()
{
    DeliveryState next = m_uploaderState;
    const int waiting = m_spool.count();
    if (waiting >= 0)
        next.waiting = waiting;
    const QString aside = m_spool.takeMovedAside();
    if (!aside.isEmpty())
        next.damagedSpool = aside;
    updateState(next);
}

void ServerRecordSink::updateState(const DeliveryState& incoming)
{
    DeliveryState state = incoming;
    if (state.waiting < 0)
        state.waiting = m_state.waiting;
    // A damaged spool stays reported for the session, whichever side found it.
    if (state.damagedSpool.isEmpty())
        state.damagedSpool = m_state.damagedSpool;
    const bool newlyDamaged = state.damagedSpool != m_state.damagedSpool;
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
    if (newlyDamaged)
        emit deliveryStopped(tr("The local record spool was damaged: it was moved to %1, where its runs are kept for "
                                "recovery, and a new spool was started.")
                                 .arg(QDir::toNativeSeparators(state.damagedSpool)));
    if (state.problem == ServerProblem::None) {
        if (state.waiting == 0)
            m_toldStopped = false;
    } else if (!m_toldStopped && state.problem != ServerProblem::SpoolDamaged) {
        m_toldStopped = true;
        emit deliveryStopped(tr("Test records cannot be delivered to the record server (%1); they wait in the local "
                                "spool and are sent when it can take them.\n%2")
                                 .arg(DeliveryState::shortText(state.problem), state.detail));
    }
}

} // namespace vd
