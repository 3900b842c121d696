#pragma once

#include "TestRecord.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QUuid>
#include <QVector>

namespace vd {

// One auto-test run as it travels to the server: its id (made once, when the run ends), the
// station and record set it belongs to, and its records in the stored text forms.
struct ServerRun
{
    QUuid runId;
    QString station;
    QString recordSet;
    QDateTime recordedAt;
    QVector<StoredRecord> records;
};

// Test records on the server: a run goes in as one transaction, and a run sent twice (an
// upload cut off after its commit) is kept once.
class ServerRecordStore
{
public:
    // false with *error when the run could not be stored; nothing of it is then kept.
    static bool insertRun(QSqlDatabase& db, const ServerRun& run, QString* error);
};

} // namespace vd
