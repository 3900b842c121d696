#pragma once

#include "TestRecord.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QUuid>
#include <QVector>
#include <cmath>

namespace vd {

// One record as the server keeps it: numbers as numbers (NaN: none, stored NULL; a step
// without a reading has none), the verdict as a truth value, and the texts the report shows.
struct ServerRecord
{
    QString dateTimeText;
    double setVoltage = 0;
    double setCurrent = 0;
    QString testOption;
    double reading = std::nan("");
    double maxValue = 0;
    double minValue = 0;
    double delay = 0;
    bool pass = false;

    static ServerRecord from(const TestRecord& record, const QString& stamp);
    // The texts of the record files: numbers with this system's separator, "Pass"/"NoPass".
    StoredRecord stored() const;
};

// One auto-test run as it travels to the server: its id (made once, when the run ends), the
// station and record set it belongs to, and its records.
struct ServerRun
{
    QUuid runId;
    QString station;
    QString recordSet;
    QDateTime recordedAt;
    QVector<ServerRecord> records;
};

// Test records on the server: a run goes in as one statement (one round trip, all or
// nothing), and a run sent twice (an upload cut off after its commit) is kept once.
class ServerRecordStore
{
public:
    // false with *error when the run could not be stored; nothing of it is then kept.
    static bool insertRun(QSqlDatabase& db, const ServerRun& run, QString* error, class QSqlError* failure = nullptr);
};

} // namespace vd
