#pragma once

#include "RecordQueries.h"
#include "RecordServerConfig.h"
#include "ServerRecordSource.h"

#include <QAtomicInteger>
#include <functional>
#include <memory>

class QThread;

namespace vd {

class ServerQueryWorker;

// The query window's questions to the record server, asked on a worker thread that keeps one
// connection while the window is open (the station's other connection is the uploader's).
// Answers come back on the window's thread; busyChanged tells while any is under way;
// cancel() cuts the statement under way (its connection is made anew for the next question).
class ServerRecordQueries : public RecordQueries
{
    Q_OBJECT
public:
    explicit ServerRecordQueries(const RecordServerConfig& config, QObject* parent = nullptr);
    ~ServerRecordQueries() override;

    bool hasStations() const override { return true; }
    void recordSets(ListDone done) override;
    void stations(const QString& set, ListDone done) override;
    void query(const QString& set, const QString& station, const QString& from, const QString& to,
               PageDone done) override;
    void fetchMore(PageDone done) override;
    void deleteRecords(const QString& set, const QVector<qint64>& keys, Done done) override;
    void deleteSet(const QString& set, Done done) override;
    bool busy() const override { return m_inFlight > 0; }
    void cancel() override;

private:
    // Runs `work` on the worker's connection; `done` then runs here, unless cancelled meanwhile.
    void post(std::function<void(QSqlDatabase* db, const QString& connectError)> work, std::function<void()> done);
    void finished(quint64 generation, const std::function<void()>& done);

    QThread* m_thread;
    ServerQueryWorker* m_worker;
    QAtomicInteger<quint64> m_generation;
    int m_inFlight = 0;
    // The latest query, for its further pages (touched on the worker's thread only).
    struct Listing
    {
        QString set, station, from, to;
        ServerRecordSource::Cursor cursor;
    };
    std::shared_ptr<Listing> m_listing;
};

} // namespace vd
