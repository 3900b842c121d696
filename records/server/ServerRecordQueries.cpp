#include "ServerRecordQueries.h"

#include "ServerConnection.h"

#include <QCoreApplication>
#include <QThread>

namespace vd {

// Lives on the worker thread: the connection is made on first use and made anew after one
// was lost (or cut by a cancel).
class ServerQueryWorker : public QObject
{
public:
    explicit ServerQueryWorker(const RecordServerConfig& config)
        : m_config(config)
    {
    }

    void run(const std::function<void(QSqlDatabase*, const QString&)>& work)
    {
        QString error;
        if (!m_connection || !m_connection->database().isOpen()) {
            m_connection = std::make_unique<ServerConnection>(m_config);
            if (!m_connection->isOpen()) {
                error = m_connection->errorText();
                m_connection.reset();
            }
        }
        if (!m_connection) {
            work(nullptr, error);
            return;
        }
        m_interrupter.arm(m_connection->socketDescriptor());
        {
            QSqlDatabase db = m_connection->database();
            work(&db, QString());
        }
        m_interrupter.disarm();
        if (m_interrupted.fetchAndStoreRelaxed(0) != 0 || !m_connection->database().isOpen())
            m_connection.reset();
    }

    void interrupt()
    {
        if (m_interrupter.interrupt())
            m_interrupted.storeRelaxed(1);
    }

    ~ServerQueryWorker() override = default;

private:
    RecordServerConfig m_config;
    std::unique_ptr<ServerConnection> m_connection;
    ServerInterrupter m_interrupter;
    QAtomicInteger<int> m_interrupted;
};

ServerRecordQueries::ServerRecordQueries(const RecordServerConfig& config, QObject* parent)
    : RecordQueries(parent)
    , m_thread(new QThread)
    , m_worker(new ServerQueryWorker(config))
    , m_listing(std::make_shared<Listing>())
{
    m_thread->setObjectName(QStringLiteral("record queries"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

ServerRecordQueries::~ServerRecordQueries()
{
    m_generation.ref();
    m_worker->interrupt();
    m_thread->quit();
    if (!m_thread->wait(2000)) {
        noteAbandonedServerThread();
        return;
    }
    delete m_thread;
}

void ServerRecordQueries::post(std::function<void(QSqlDatabase*, const QString&)> work, std::function<void()> done)
{
    const quint64 generation = m_generation.loadRelaxed();
    if (++m_inFlight == 1)
        emit busyChanged(true);
    QMetaObject::invokeMethod(
        m_worker,
        [this, worker = m_worker, generation, work = std::move(work), done = std::move(done)] {
            // Dropped unseen when cancelled while waiting its turn.
            if (generation == m_generation.loadRelaxed())
                worker->run(work);
            QMetaObject::invokeMethod(this, [this, generation, done] { finished(generation, done); },
                                      Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void ServerRecordQueries::finished(quint64 generation, const std::function<void()>& done)
{
    if (generation != m_generation.loadRelaxed())
        return;
    const bool last = --m_inFlight == 0;
    done();
    if (last && m_inFlight == 0)
        emit busyChanged(false);
}

void ServerRecordQueries::cancel()
{
    if (m_inFlight == 0)
        return;
    m_generation.ref();
    m_worker->interrupt();
    m_inFlight = 0;
    emit busyChanged(false);
}

void ServerRecordQueries::recordSets(ListDone done)
{
    auto names = std::make_shared<QStringList>();
    auto error = std::make_shared<QString>();
    post([names, error](QSqlDatabase* db, const QString& connectError) {
            *error = connectError;
            if (db)
                *names = ServerRecordSource::recordSets(*db, error.get());
        },
        [names, error, done] { done(*names, *error); });
}

void ServerRecordQueries::stations(const QString& set, ListDone done)
{
    auto names = std::make_shared<QStringList>();
    auto error = std::make_shared<QString>();
    post([set, names, error](QSqlDatabase* db, const QString& connectError) {
            *error = connectError;
            if (db)
                *names = ServerRecordSource::stations(*db, set, error.get());
        },
        [names, error, done] { done(*names, *error); });
}

namespace {
struct PageResult
{
    RecordStatus status = RecordStatus::DatabaseError;
    QVector<StoredRecord> records;
    bool more = false;
    QString error;
};
} // namespace

void ServerRecordQueries::query(const QString& set, const QString& station, const QString& from, const QString& to,
                                PageDone done)
{
    auto listing = std::make_shared<Listing>();
    listing->set = set;
    listing->station = station;
    listing->from = from;
    listing->to = to;
    m_listing = listing;
    fetchMore(std::move(done));
}

void ServerRecordQueries::fetchMore(PageDone done)
{
    auto result = std::make_shared<PageResult>();
    post([listing = m_listing, result](QSqlDatabase* db, const QString& connectError) {
            result->error = connectError;
            if (db)
                result->status = ServerRecordSource::queryPage(*db, listing->set, listing->station, listing->from,
                                                               listing->to, PageSize, &listing->cursor, &result->records,
                                                               &result->more, &result->error);
        },
        [result, done] { done(result->status, std::move(result->records), result->more, result->error); });
}

void ServerRecordQueries::deleteRecords(const QString& set, const QVector<qint64>& keys, Done done)
{
    auto status = std::make_shared<RecordStatus>(RecordStatus::DatabaseError);
    auto error = std::make_shared<QString>();
    post([set, keys, status, error](QSqlDatabase* db, const QString& connectError) {
            *error = connectError;
            if (db)
                *status = ServerRecordSource::deleteRecords(*db, set, keys, error.get());
        },
        [status, error, done] { done(*status, *error); });
}

void ServerRecordQueries::deleteSet(const QString& set, Done done)
{
    auto status = std::make_shared<RecordStatus>(RecordStatus::DatabaseError);
    auto error = std::make_shared<QString>();
    post([set, status, error](QSqlDatabase* db, const QString& connectError) {
            *error = connectError;
            if (db)
                *status = ServerRecordSource::deleteSet(*db, set, error.get());
        },
        [status, error, done] { done(*status, *error); });
}

} // namespace vd
