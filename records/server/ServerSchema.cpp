#include "ServerSchema.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace vd {

namespace {

// Any fixed number: every station takes the same lock.
constexpr qint64 kMigrationLock = 0x766f6c7464656b;

// Step n brings the schema from version n-1 to n. Steps are never edited once released.
const QList<QStringList> kSteps = {
    {
        QStringLiteral("CREATE TABLE test_records ("
                       " id bigserial PRIMARY KEY,"
                       " run_id uuid NOT NULL,"
                       " ordinal integer NOT NULL,"
                       " station text NOT NULL,"
                       " record_set text NOT NULL,"
                       " recorded_at timestamptz NOT NULL,"
                       " date_time_str text NOT NULL,"
                       " set_voltage text NOT NULL,"
                       " set_current text NOT NULL,"
                       " test_option text NOT NULL,"
                       " real_value text NOT NULL,"
                       " max_value text NOT NULL,"
                       " min_value text NOT NULL,"
                       " delay text NOT NULL,"
                       " pass text NOT NULL,"
                       " UNIQUE (run_id, ordinal))"),
        QStringLiteral("CREATE INDEX test_records_recorded_at ON test_records (recorded_at)"),
        QStringLiteral("CREATE INDEX test_records_station ON test_records (station, recorded_at)"),
        QStringLiteral("CREATE INDEX test_records_record_set ON test_records (record_set, recorded_at)"),
    },
};

bool run(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = QCoreApplication::translate("vd::RecordServer", "The record server's tables could not be prepared: %1")
                     .arg(q.lastError().text().trimmed());
    return false;
}

} // namespace

int ServerSchema::latestVersion()
{
    return int(kSteps.size());
}

bool ServerSchema::ensure(QSqlDatabase& db, QString* error, int* version)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    bool ok = true;
    int current = 0;
    {
        QSqlQuery q(db);
        ok = run(q, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLock), error)
            && run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version ("
                                     " version integer PRIMARY KEY,"
                                     " applied_at timestamptz NOT NULL DEFAULT now())"),
                   error)
            && run(q, QStringLiteral("SELECT coalesce(max(version), 0) FROM schema_version"), error);
        if (ok && q.next())
            current = q.value(0).toInt();
        for (int step = current + 1; ok && step <= latestVersion(); ++step) {
            for (const QString& sql : kSteps.at(step - 1))
                ok = ok && run(q, sql, error);
            ok = ok && run(q, QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(step), error);
            if (ok)
                current = step;
        }
    }
    if (!ok || !db.commit()) {
        if (ok && error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    if (version)
        *version = current;
    return true;
}

} // namespace vd
