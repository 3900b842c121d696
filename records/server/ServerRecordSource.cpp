#include "ServerRecordSource.h"

#include "ServerConnection.h"
#include "ServerRecordStore.h"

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
    if (ServerConnection::classify(e) == ServerProblem::Permission)
        return QCoreApplication::translate("vd::RecordServer",
                                           "The record server does not permit this station's account to do that "
                                           "(deleting needs the DELETE right on test_records): %1")
            .arg(e.text().trimmed());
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

double numberOf(const QVariant& v)
{
    return v.isNull() ? std::nan("") : v.toDouble();
}

// A server row in the texts the grid, the report and the exports show: numbers with this
// system's separator, as the record files hold them.
StoredRecord storedFrom(const QSqlQuery& q)
{
    ServerRecord r;
    r.dateTimeText = q.value(1).toString();
    r.setVoltage = numberOf(q.value(2));
    r.setCurrent = numberOf(q.value(3));
    r.testOption = q.value(4).toString();
    r.reading = numberOf(q.value(5));
    r.maxValue = numberOf(q.value(6));
    r.minValue = numberOf(q.value(7));
    r.delay = numberOf(q.value(8));
    r.pass = q.value(9).toBool();
    StoredRecord s = r.stored();
    if (q.value(9).isNull())
        s.Pass.clear();
    s.AUTOINC = q.value(0).toLongLong();
    return s;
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
                             " min_value, delay, pass, station, run_id FROM test_records"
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
    while (q.next())
        out->append(storedFrom(q));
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
    // The server's own receive time, and every station this one included: a run arriving now
    // would be lost with the set.
    q.prepare(QStringLiteral("SELECT string_agg(DISTINCT station, ', ' ORDER BY station) FROM test_records"
                             " WHERE record_set = ? AND received_at > now() - interval '1 minute'"));
    q.addBindValue(set);
    if (!q.exec()) {
        db.rollback();
        return failed(error, sqlText(q.lastError()));
    }
    if (q.next() && !q.value(0).isNull()) {
        const QString stations = q.value(0).toString();
        db.rollback();
        return failed(error, QCoreApplication::translate("vd::RecordServer",
                                                         "Records arrived in %1 within the last minute (stations: %2): "
                                                         "it was not deleted.")
                                 .arg(set, stations));
    }
    q.prepare(QStringLiteral("DELETE FROM test_records WHERE record_set = ?"));
    q.addBindValue(set);
    return execAndCommit(db, q, error);
}

} // namespace vd
