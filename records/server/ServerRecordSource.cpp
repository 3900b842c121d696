#include "ServerRecordSource.h"

#include "ServerConnection.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace vd {

namespace {

RecordStatus failed(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return RecordStatus::DatabaseError;
}

QString sqlText(const QSqlError& e)
{
    return QCoreApplication::translate("vd::RecordServer", "The record server could not answer: %1").arg(e.text().trimmed());
}

// Runs the prepared statement and ends the open transaction with it: all or nothing.
RecordStatus execAndCommit(QSqlDatabase& db, QSqlQuery& q, QString* error)
{
    if (q.exec() && db.commit())
        return RecordStatus::Ok;
    const QSqlError e = q.lastError().isValid() ? q.lastError() : db.lastError();
    db.rollback();
    return failed(error, sqlText(e));
}

// The window's local date-time bounds as instants: the index on recorded_at serves the range.
QDateTime instant(const QString& text, bool end)
{
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return (end ? t.addMSecs(999) : t).toUTC();
}

} // namespace

QStringList ServerRecordSource::recordSets(QString* error) const
{
    ServerConnection c(m_config);
    if (!c.isOpen()) {
        failed(error, c.errorText());
        return {};
    }
    QSqlQuery q(c.database());
    QStringList out;
    if (!q.exec(QStringLiteral("SELECT DISTINCT record_set FROM test_records ORDER BY record_set"))) {
        // A server without the table yet holds no record sets.
        if (!q.lastError().text().contains(QLatin1String("does not exist")))
            failed(error, sqlText(q.lastError()));
        return {};
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList ServerRecordSource::stations(const QString& set, QString* error) const
{
    ServerConnection c(m_config);
    if (!c.isOpen()) {
        failed(error, c.errorText());
        return {};
    }
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral("SELECT DISTINCT station FROM test_records WHERE record_set = ? ORDER BY station"));
    q.addBindValue(set);
    QStringList out;
    if (!q.exec()) {
        failed(error, sqlText(q.lastError()));
        return {};
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

RecordStatus ServerRecordSource::query(const QString& set, const QString& station, const QString& from,
                                       const QString& to, QVector<StoredRecord>* out, QString* error) const
{
    ServerConnection c(m_config);
    if (!c.isOpen())
        return failed(error, c.errorText());
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, date_time_str, set_voltage, set_current, test_option, real_value, max_value,"
                             " min_value, delay, pass FROM test_records"
                             " WHERE record_set = ? AND recorded_at BETWEEN ? AND ?%1"
                             " ORDER BY recorded_at DESC, id")
                  .arg(station.isEmpty() ? QString() : QStringLiteral(" AND station = ?")));
    q.addBindValue(set);
    q.addBindValue(instant(from, false));
    q.addBindValue(instant(to, true));
    if (!station.isEmpty())
        q.addBindValue(station);
    if (!q.exec())
        return failed(error, sqlText(q.lastError()));
    out->clear();
    while (q.next()) {
        StoredRecord r;
        r.AUTOINC = q.value(0).toLongLong();
        for (int column = 1; column <= 9; ++column)
            r.setText(column, q.value(column).toString());
        out->append(r);
    }
    return RecordStatus::Ok;
}

RecordStatus ServerRecordSource::deleteRecords(const QString& set, const QVector<qint64>& keys, QString* error) const
{
    if (keys.isEmpty())
        return RecordStatus::Ok;
    ServerConnection c(m_config);
    if (!c.isOpen())
        return failed(error, c.errorText());
    QSqlDatabase db = c.database();
    QStringList ids;
    for (qint64 key : keys)
        ids << QString::number(key);  // numbers only: nothing of the operator's text reaches the statement
    if (!db.transaction())
        return failed(error, sqlText(db.lastError()));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM test_records WHERE record_set = ? AND id IN (%1)").arg(ids.join(QLatin1Char(','))));
    q.addBindValue(set);
    return execAndCommit(db, q, error);
}

RecordStatus ServerRecordSource::deleteSet(const QString& set, QString* error) const
{
    ServerConnection c(m_config);
    if (!c.isOpen())
        return failed(error, c.errorText());
    QSqlDatabase db = c.database();
    if (!db.transaction())
        return failed(error, sqlText(db.lastError()));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT station FROM test_records WHERE record_set = ? AND station <> ?"
                             " AND recorded_at > now() - interval '1 minute' LIMIT 1"));
    q.addBindValue(set);
    q.addBindValue(m_config.stationName());
    if (!q.exec()) {
        db.rollback();
        return failed(error, sqlText(q.lastError()));
    }
    if (q.next()) {
        const QString other = q.value(0).toString();
        db.rollback();
        return failed(error, QCoreApplication::translate("vd::RecordServer",
                                                         "Station %1 is still writing into %2: it was not deleted.")
                                 .arg(other, set));
    }
    q.prepare(QStringLiteral("DELETE FROM test_records WHERE record_set = ?"));
    q.addBindValue(set);
    return execAndCommit(db, q, error);
}

} // namespace vd
