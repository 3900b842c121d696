#pragma once

#include "RecordDatabase.h"
#include "TestRecord.h"

#include <QString>
#include <QVector>

namespace vd {

// Where an auto test's results go: one call per finished single step or finished run, all
// records of the call kept or none.
class TestRecordSink
{
public:
    virtual ~TestRecordSink() = default;
    // databaseName as the operator typed it (or the scheme holds it). On anything but Ok,
    // *error holds the text to show.
    virtual RecordStatus recordRun(const QString& databaseName, const QVector<TestRecord>& records,
                                   QString* error) = 0;
};

// The record files "DB/<name>.mdb" (RecordDatabase::insertRun: one transaction, one date-time).
class DatabaseRecordSink : public TestRecordSink
{
public:
    explicit DatabaseRecordSink(const RecordDatabase& database)
        : m_database(database)
    {
    }
    RecordStatus recordRun(const QString& databaseName, const QVector<TestRecord>& records,
                           QString* error) override
    {
        return m_database.insertRun(databaseName, records, error);
    }
    const RecordDatabase& database() const { return m_database; }
    void setDatabase(const RecordDatabase& database) { m_database = database; }

private:
    RecordDatabase m_database;
};

} // namespace vd
