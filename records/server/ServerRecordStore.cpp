#include "ServerRecordStore.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace vd {

bool ServerRecordStore::insertRun(QSqlDatabase& db, const ServerRun& run, QString* error)
{
    const auto fail = [&](const QSqlError& e) {
        if (error)
            *error = QCoreApplication::translate("vd::RecordServer", "The record server did not keep the run: %1")
                         .arg(e.text().trimmed());
        return false;
    };
    if (!db.transaction())
        return fail(db.lastError());
    QSqlError failure;
    {
        QSqlQuery insert(db);
        if (!insert.prepare(QStringLiteral(
                "INSERT INTO test_records (run_id, ordinal, station, record_set, recorded_at, date_time_str,"
                " set_voltage, set_current, test_option, real_value, max_value, min_value, delay, pass)"
                " VALUES (?::uuid, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                " ON CONFLICT (run_id, ordinal) DO NOTHING")))
            failure = insert.lastError();
        const QString id = run.runId.toString(QUuid::WithoutBraces);
        for (int i = 0; i < run.records.size() && !failure.isValid(); ++i) {
            const StoredRecord& r = run.records.at(i);
            const QVariantList values = {id, i + 1, run.station, run.recordSet, run.recordedAt.toUTC(),
                                         r.DateTimeStr, r.SetVoltage, r.SetCurrent, r.TestOption, r.RealValue,
                                         r.MaxValue, r.MinValue, r.Delay, r.Pass};
            for (int v = 0; v < values.size(); ++v)
                insert.bindValue(v, values.at(v));
            if (!insert.exec())
                failure = insert.lastError();
        }
    }
    if (failure.isValid() || !db.commit()) {
        const QSqlError e = failure.isValid() ? failure : db.lastError();
        db.rollback();
        return fail(e);
    }
    return true;
}

} // namespace vd
