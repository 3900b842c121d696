#pragma once

#include "RecordSource.h"

#include <QObject>
#include <functional>
#include <memory>

namespace vd {

// What the query window asks, answered through callbacks on the window's thread: at once for
// the local record files, from a worker thread for the record server (so the window never
// waits on it), where an answer under way shows as busy and can be cancelled. A query gives
// its first page; further pages come on demand.
class RecordQueries : public QObject
{
    Q_OBJECT
public:
    static constexpr int PageSize = 1000;

    using ListDone = std::function<void(const QStringList& names, const QString& error)>;
    using PageDone = std::function<void(RecordStatus status, QVector<StoredRecord> records, bool more, const QString& error)>;
    using Done = std::function<void(RecordStatus status, const QString& error)>;

    using QObject::QObject;

    // The stations a record set holds records of; none for the local files.
    virtual bool hasStations() const { return false; }
    virtual void recordSets(ListDone done) = 0;
    virtual void stations(const QString& set, ListDone done) = 0;
    virtual void query(const QString& set, const QString& station, const QString& from, const QString& to,
                       PageDone done) = 0;
    // The next page of the latest query.
    virtual void fetchMore(PageDone done) = 0;
    virtual void deleteRecords(const QString& set, const QVector<qint64>& keys, Done done) = 0;
    virtual void deleteSet(const QString& set, Done done) = 0;
    virtual bool busy() const { return false; }
    // Ends what is under way and drops what waits; their callbacks never come.
    virtual void cancel() {}

signals:
    void busyChanged(bool busy);
};

// A RecordSource asked directly: every answer whole and at once (the local files).
class DirectRecordQueries : public RecordQueries
{
public:
    explicit DirectRecordQueries(std::shared_ptr<const RecordSource> source, QObject* parent = nullptr)
        : RecordQueries(parent)
        , m_source(std::move(source))
    {
    }
    bool hasStations() const override { return false; }
    void recordSets(ListDone done) override
    {
        QString error;
        const QStringList names = m_source->recordSets(&error);
        done(names, error);
    }
    void stations(const QString& set, ListDone done) override
    {
        QString error;
        const QStringList names = m_source->stations(set, &error);
        done(names, error);
    }
    void query(const QString& set, const QString& station, const QString& from, const QString& to,
               PageDone done) override
    {
        QVector<StoredRecord> records;
        QString error;
        const RecordStatus status = m_source->query(set, station, from, to, &records, &error);
        done(status, std::move(records), false, error);
    }
    void fetchMore(PageDone done) override { done(RecordStatus::Ok, {}, false, QString()); }
    void deleteRecords(const QString& set, const QVector<qint64>& keys, Done done) override
    {
        QString error;
        const RecordStatus status = m_source->deleteRecords(set, keys, &error);
        done(status, error);
    }
    void deleteSet(const QString& set, Done done) override
    {
        QString error;
        const RecordStatus status = m_source->deleteSet(set, &error);
        done(status, error);
    }

private:
    std::shared_ptr<const RecordSource> m_source;
};

} // namespace vd
