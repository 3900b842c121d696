#pragma once

#include "RecordDatabase.h"

#include <QStringList>
#include <QVector>

namespace vd {

// What the query window browses: the local record files, or the record sets of a shared
// server (with the stations that wrote them). Names are as the window lists them.
class RecordSource
{
public:
    virtual ~RecordSource() = default;

    virtual QStringList recordSets(QString* error) const = 0;
    // The stations a record set holds records of; empty where there are no stations (files).
    virtual QStringList stations(const QString& set, QString* error) const
    {
        Q_UNUSED(set);
        Q_UNUSED(error);
        return {};
    }
    // Records with from <= date-time <= to ("yyyy-MM-dd HH:mm:ss", both inclusive), newest
    // first; `station` empty: every station.
    virtual RecordStatus query(const QString& set, const QString& station, const QString& from, const QString& to,
                               QVector<StoredRecord>* out, QString* error) const = 0;
    // Exactly these keys, in one transaction.
    virtual RecordStatus deleteRecords(const QString& set, const QVector<qint64>& keys, QString* error) const = 0;
    virtual RecordStatus deleteSet(const QString& set, QString* error) const = 0;
};

// The record files DB/<name>.mdb of one data folder.
class LocalRecordSource : public RecordSource
{
public:
    explicit LocalRecordSource(const RecordDatabase& database)
        : m_database(database)
    {
    }
    QStringList recordSets(QString*) const override { return m_database.recordFileNames(); }
    RecordStatus query(const QString& set, const QString&, const QString& from, const QString& to,
                       QVector<StoredRecord>* out, QString* error) const override
    {
        return m_database.query(set, from, to, out, error);
    }
    RecordStatus deleteRecords(const QString& set, const QVector<qint64>& keys, QString* error) const override
    {
        return m_database.deleteRecords(set, keys, error);
    }
    RecordStatus deleteSet(const QString& set, QString* error) const override
    {
        return m_database.deleteFile(set, error);
    }

private:
    RecordDatabase m_database;
};

} // namespace vd
