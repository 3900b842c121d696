#include "ServerSchema.h"
#include "RecordServerTr.h"

#include "ServerConnection.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace vd {

namespace {

using recordserver::tr;

// Any fixed number: every set-up takes the same lock.
constexpr qint64 kMigrationLock = 0x766f6c7464656b;

const char* const kNumberColumns[] = {"set_voltage", "set_current", "real_value", "max_value", "min_value", "delay"};

// A stored number text as a number: either decimal separator, surrounding spaces; anything
// else (an empty reading included) is NULL.
QString numberOf(const QString& column)
{
    return QStringLiteral("CASE WHEN btrim(%1) ~ '^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][+-]?[0-9]+)?$'"
                          " THEN replace(btrim(%1), ',', '.')::double precision END")
        .arg(column);
}

QString verdictOf(const QString& column)
{
    return QStringLiteral("CASE btrim(%1) WHEN 'Pass' THEN true WHEN 'NoPass' THEN false END").arg(column);
}

struct Step
{
    QStringList sql;
    QString countNotNumbers;  // run before the step; what it counts is reported
};

QList<Step> steps()
{
    Step numbers;
    QStringList alterations;
    QStringList unreadable;
    for (const char* c : kNumberColumns) {
        const QString column = QLatin1String(c);
        alterations << QStringLiteral("ALTER COLUMN %1 DROP NOT NULL, ALTER COLUMN %1 TYPE double precision USING %2")
                           .arg(column, numberOf(column));
        unreadable << QStringLiteral("count(*) FILTER (WHERE btrim(%1) <> '' AND %2 IS NULL)").arg(column, numberOf(column));
    }
    alterations << QStringLiteral("ALTER COLUMN pass DROP NOT NULL, ALTER COLUMN pass TYPE boolean USING %1")
                       .arg(verdictOf(QStringLiteral("pass")));
    unreadable << QStringLiteral("count(*) FILTER (WHERE %1 IS NULL)").arg(verdictOf(QStringLiteral("pass")));
    numbers.countNotNumbers = QStringLiteral("SELECT %1 FROM test_records").arg(unreadable.join(QStringLiteral(" + ")));
    numbers.sql = {
        QStringLiteral("ALTER TABLE test_records ADD COLUMN received_at timestamptz"),
        // Older rows arrived at some time before now; the station's clock is the best guess.
        QStringLiteral("UPDATE test_records SET received_at = least(recorded_at, now())"),
        QStringLiteral("ALTER TABLE test_records ALTER COLUMN received_at SET DEFAULT now(),"
                       " ALTER COLUMN received_at SET NOT NULL, ")
            + alterations.join(QStringLiteral(", ")),
        QStringLiteral("CREATE INDEX test_records_set_received ON test_records (record_set, received_at)"),
    };
    // Step n brings the schema from version n-1 to n. Steps are never edited once released.
    return {
        {{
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
         QString()},
        numbers,
    };
}

QString preparedText(const QSqlError& e)
{
    return tr("The record server's tables could not be prepared: %1").arg(e.text().trimmed());
}

} // namespace

int ServerSchema::latestVersion()
{
    return int(steps().size());
}

QString ServerSchema::notSetUpText(int version)
{
    return tr("The record server is not set up (schema %1, this program needs %2): run voltdeck-run --server-setup.")
        .arg(version)
        .arg(latestVersion());
}

QString ServerSchema::newerText(int version)
{
    return tr("The record server's schema was made by a newer program (schema %1, this program knows %2).")
        .arg(version)
        .arg(latestVersion());
}

ServerSchema::Check ServerSchema::check(QSqlDatabase& db, const QString& user)
{
    Check c;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM schema_version"))) {
        const QSqlError e = q.lastError();
        if (e.nativeErrorCode() == QLatin1String("42P01")) {  // no such table: never set up
            c.problem = ServerProblem::NotSetUp;
            c.error = notSetUpText(0);
        } else {
            c.problem = ServerConnection::classify(e);
            c.error = c.problem == ServerProblem::Permission
                ? tr("The record server does not let user %1 read its schema version: %2").arg(user, e.text().trimmed())
                : tr("The record server could not answer: %1").arg(e.text().trimmed());
        }
        return c;
    }
    c.version = q.next() ? q.value(0).toInt() : 0;
    if (c.version < latestVersion()) {
        c.problem = ServerProblem::NotSetUp;
        c.error = notSetUpText(c.version);
        return c;
    }
    if (c.version > latestVersion()) {
        c.problem = ServerProblem::SchemaNewer;
        c.error = newerText(c.version);
        return c;
    }
    // Known before the first run is sent: a station without these rights would only fail later.
    if (!q.exec(QStringLiteral("SELECT has_table_privilege('test_records', 'INSERT')"
                               " AND has_table_privilege('test_records', 'SELECT')"
                               " AND has_sequence_privilege('test_records_id_seq', 'USAGE')"))) {
        c.problem = ServerConnection::classify(q.lastError());
        c.error = tr("The record server could not answer: %1").arg(q.lastError().text().trimmed());
        return c;
    }
    if (!q.next() || !q.value(0).toBool()) {
        c.problem = ServerProblem::Permission;
        c.error = tr("The record server does not let user %1 record: it needs SELECT and INSERT on test_records and "
                     "USAGE on test_records_id_seq.")
                      .arg(user);
    }
    return c;
}

ServerSchema::SetUp ServerSchema::setUp(QSqlDatabase& db)
{
    SetUp result;
    if (!db.transaction()) {
        result.error = preparedText(db.lastError());
        return result;
    }
    QSqlError failure;
    {
        QSqlQuery q(db);
        const auto run = [&](const QString& sql) {
            if (failure.isValid())
                return false;
            if (!q.exec(sql))
                failure = q.lastError();
            return !failure.isValid();
        };
        run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLock));
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version ("
                           " version integer PRIMARY KEY,"
                           " applied_at timestamptz NOT NULL DEFAULT now())"));
        if (run(QStringLiteral("SELECT coalesce(max(version), 0) FROM schema_version")) && q.next())
            result.before = q.value(0).toInt();
        result.version = result.before;
        const QList<Step> all = steps();
        for (int step = result.before + 1; !failure.isValid() && step <= all.size(); ++step) {
            const Step& s = all.at(step - 1);
            if (!s.countNotNumbers.isEmpty() && run(s.countNotNumbers) && q.next())
                result.notNumbers += q.value(0).toInt();
            for (const QString& sql : s.sql)
                run(sql);
            if (run(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(step)))
                result.version = step;
        }
    }
    if (failure.isValid() || !db.commit()) {
        result.error = preparedText(failure.isValid() ? failure : db.lastError());
        db.rollback();
        return result;
    }
    if (result.version > latestVersion()) {
        result.error = newerText(result.version);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace vd
