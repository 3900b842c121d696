#include "RecordSpool.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace vd {

namespace {

QString spoolText(const QString& detail)
{
    return QCoreApplication::translate("vd::RecordServer", "The local record spool could not be used: %1").arg(detail);
}

// Opens the spool (making its tables on first use), runs `work`, closes it.
bool withSpool(const QString& path, QString* error, const std::function<bool(QSqlDatabase&, QSqlError*)>& work)
{
    static QAtomicInteger<quint64> serial;
    const QString name = QStringLiteral("voltdeck-spool-%1").arg(++serial);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        QSqlError failure;
        if (db.open()) {
            QSqlQuery q(db);
            for (const char* sql :
                 {"CREATE TABLE IF NOT EXISTS runs (seq INTEGER PRIMARY KEY AUTOINCREMENT, run_id TEXT UNIQUE NOT NULL,"
                  " station TEXT NOT NULL, record_set TEXT NOT NULL, recorded_at TEXT NOT NULL)",
                  "CREATE TABLE IF NOT EXISTS records (run_id TEXT NOT NULL, ordinal INTEGER NOT NULL,"
                  " date_time_str TEXT, set_voltage TEXT, set_current TEXT, test_option TEXT, real_value TEXT,"
                  " max_value TEXT, min_value TEXT, delay TEXT, pass TEXT, PRIMARY KEY (run_id, ordinal))"}) {
                if (!failure.isValid() && !q.exec(QLatin1String(sql)))
                    failure = q.lastError();
            }
            if (!failure.isValid())
                ok = work(db, &failure);
            db.close();
        } else {
            failure = db.lastError();
        }
        if (!ok && error && failure.isValid())
            *error = spoolText(failure.text().trimmed());
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

RecordSpool::RecordSpool(QString path)
    : m_path(std::move(path))
{
}

bool RecordSpool::add(const ServerRun& run, QString* error) const
{
    return withSpool(m_path, error, [&](QSqlDatabase& db, QSqlError* failure) {
        if (!db.transaction()) {
            *failure = db.lastError();
            return false;
        }
        const QString id = run.runId.toString(QUuid::WithoutBraces);
        QSqlQuery q(db);
        bool ok = q.prepare(QStringLiteral("INSERT INTO runs (run_id, station, record_set, recorded_at) VALUES (?, ?, ?, ?)"));
        if (ok) {
            q.addBindValue(id);
            q.addBindValue(run.station);
            q.addBindValue(run.recordSet);
            q.addBindValue(run.recordedAt.toUTC().toString(Qt::ISODateWithMs));
            ok = q.exec();
        }
        ok = ok && q.prepare(QStringLiteral("INSERT INTO records VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; ok && i < run.records.size(); ++i) {
            q.bindValue(0, id);
            q.bindValue(1, i + 1);
            for (int column = 1; column <= 9; ++column)
                q.bindValue(column + 1, run.records.at(i).text(column));
            ok = q.exec();
        }
        if (!ok)
            *failure = q.lastError();
        q.finish();
        if (ok && db.commit())
            return true;
        if (ok)
            *failure = db.lastError();
        db.rollback();
        return false;
    });
}

bool RecordSpool::oldest(ServerRun* run, QString* error) const
{
    return withSpool(m_path, error, [&](QSqlDatabase& db, QSqlError* failure) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT run_id, station, record_set, recorded_at FROM runs ORDER BY seq LIMIT 1"))) {
            *failure = q.lastError();
            return false;
        }
        if (!q.next())
            return false;
        run->runId = QUuid(q.value(0).toString());
        run->station = q.value(1).toString();
        run->recordSet = q.value(2).toString();
        run->recordedAt = QDateTime::fromString(q.value(3).toString(), Qt::ISODateWithMs);
        run->records.clear();
        QSqlQuery rows(db);
        rows.prepare(QStringLiteral("SELECT date_time_str, set_voltage, set_current, test_option, real_value,"
                                    " max_value, min_value, delay, pass FROM records WHERE run_id = ? ORDER BY ordinal"));
        rows.addBindValue(q.value(0).toString());
        if (!rows.exec()) {
            *failure = rows.lastError();
            return false;
        }
        while (rows.next()) {
            StoredRecord r;
            for (int column = 1; column <= 9; ++column)
                r.setText(column, rows.value(column - 1).toString());
            run->records.append(r);
        }
        return true;
    });
}

bool RecordSpool::remove(const QUuid& runId, QString* error) const
{
    return withSpool(m_path, error, [&](QSqlDatabase& db, QSqlError* failure) {
        if (!db.transaction()) {
            *failure = db.lastError();
            return false;
        }
        const QString id = runId.toString(QUuid::WithoutBraces);
        QSqlQuery q(db);
        bool ok = true;
        for (const char* sql : {"DELETE FROM records WHERE run_id = ?", "DELETE FROM runs WHERE run_id = ?"}) {
            ok = ok && q.prepare(QLatin1String(sql));
            if (ok) {
                q.addBindValue(id);
                ok = q.exec();
            }
        }
        if (!ok)
            *failure = q.lastError();
        q.finish();
        if (ok && db.commit())
            return true;
        db.rollback();
        return false;
    });
}

int RecordSpool::count() const
{
    int n = 0;
    withSpool(m_path, nullptr, [&](QSqlDatabase& db, QSqlError*) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) FROM runs")) && q.next())
            n = q.value(0).toInt();
        return true;
    });
    return n;
}

} // namespace vd
