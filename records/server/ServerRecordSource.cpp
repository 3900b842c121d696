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

double numberOf(const QVariant& v)
{
    return v.isNull() ? std::nan("") : v.toDouble();
}

// The columns storedFrom reads, in its order.
const char kColumns[] = "id, date_time_str, set_voltage, set_current, test_option, real_value, max_value, min_value,"
                        " delay, pass, station, run_id, recorded_at";

// A server row in the texts the grid, the report and the exports show: numbers with this
// system's separator, as the record files hold them. Texts equal to the previous row's share
// its storage (a run's date-time, station and id; most set values), so a page stays small.
StoredRecord storedFrom(const QSqlQuery& q, const StoredRecord* previous)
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
    s.Station = q.value(10).toString();
    s.RunKey = q.value(11).toString();
    if (previous) {
        for (int column = 1; column <= 9; ++column) {
            if (s.text(column) == previous->text(column))
                s.setText(column, previous->text(column));
        }
        if (s.Station == previous->Station)
            s.Station = previous->Station;
        if (s.RunKey == previous->RunKey)
            s.RunKey = previous->RunKey;
    }
    return s;
}

// The window's local date-time bounds as instants: the index on recorded_at serves the range.
QDateTime instant(const QString& text, bool end)
{
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return (end ? t.addMSecs(999) : t).toUTC();
}

template <typename Call>
auto withConnection(const RecordServerConfig& config, QString* error, Call call) -> decltype(call(std::declval<QSqlDatabase&>()))
{
    ServerConnection c(config);
    if (!c.isOpen()) {
        failed(error, c.errorText());
        return {};
    }
    QSqlDatabase db = c.database();
    return call(db);
}

} // namespace

QStringList ServerRecordSource::recordSets(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    QStringList out;
    if (!q.exec(QStringLiteral("SELECT DISTINCT record_set FROM test_records ORDER BY record_set"))) {
        // A server without the table yet holds no record sets.
        if (q.lastError().nativeErrorCode() != QLatin1String("42P01"))
            failed(error, sqlText(q.lastError()));
        return {};
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList ServerRecordSource::stations(QSqlDatabase& db, const QString& set, QString* error)
{
    QSqlQuery q(db);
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

RecordStatus ServerRecordSource::queryPage(QSqlDatabase& db, const QString& set, const QString& station,
                                           const QString& from, const QString& to, int limit, Cursor* cursor,
                                           QVector<StoredRecord>* out, bool* more, QString* error)
{
    QString sql = QStringLiteral("SELECT %1 FROM test_records WHERE record_set = ? AND recorded_at BETWEEN ? AND ?")
                      .arg(QLatin1String(kColumns));
    if (!station.isEmpty())
        sql += QStringLiteral(" AND station = ?");
    if (cursor->started)
        sql += QStringLiteral(" AND recorded_at <= ? AND (recorded_at < ? OR id > ?)");
    sql += QStringLiteral(" ORDER BY recorded_at DESC, id LIMIT %1").arg(limit + 1);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(set);
    q.addBindValue(instant(from, false));
    q.addBindValue(instant(to, true));
    if (!station.isEmpty())
        q.addBindValue(station);
    if (cursor->started) {
        q.addBindValue(cursor->recordedAt);
        q.addBindValue(cursor->recordedAt);
        q.addBindValue(cursor->id);
    }
    if (!q.exec())
        return failed(error, sqlText(q.lastError()));
    out->clear();
    out->reserve(limit);
    *more = false;
    while (q.next()) {
        if (out->size() == limit) {
            *more = true;
            break;
        }
        out->append(storedFrom(q, out->isEmpty() ? nullptr : &out->constLast()));
        cursor->started = true;
        cursor->recordedAt = q.value(12).toDateTime();
        cursor->id = out->constLast().AUTOINC;
    }
    return RecordStatus::Ok;
}

RecordStatus ServerRecordSource::deleteRecords(QSqlDatabase& db, const QString& set, const QVector<qint64>& keys,
                                               QString* error)
{
    if (keys.isEmpty())
        return RecordStatus::Ok;
    if (!db.transaction())
        return failed(error, sqlText(db.lastError()));
    QSqlError failure;
    {
        QSqlQuery q(db);
        // Numbers only reach the statement, as one array value per chunk.
        constexpr int kChunk = 10000;
        q.prepare(QStringLiteral("DELETE FROM test_records WHERE record_set = ? AND id = ANY (?::bigint[])"));
        for (int i = 0; i < keys.size() && !failure.isValid(); i += kChunk) {
            QStringList ids;
            for (int k = i; k < qMin(int(keys.size()), i + kChunk); ++k)
                ids << QString::number(keys.at(k));
            q.bindValue(0, set);
            q.bindValue(1, QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}'));
            if (!q.exec())
                failure = q.lastError();
        }
    }
    if (!failure.isValid() && db.commit())
        return RecordStatus::Ok;
    const QSqlError e = failure.isValid() ? failure : db.lastError();
    db.rollback();
    return failed(error, sqlText(e));
}

RecordStatus ServerRecordSource::deleteSet(QSqlDatabase& db, const QString& set, QString* error)
{
    if (!db.transaction())
        return failed(error, sqlText(db.lastError()));
    QSqlError failure;
    QString refusal;
    {
        QSqlQuery q(db);
        // The server's own receive time, and every station this one included: a run arriving
        // now would be lost with the set.
        q.prepare(QStringLiteral("SELECT string_agg(DISTINCT station, ', ' ORDER BY station) FROM test_records"
                                 " WHERE record_set = ? AND received_at > now() - interval '1 minute'"));
        q.addBindValue(set);
        if (!q.exec())
            failure = q.lastError();
        else if (q.next() && !q.value(0).isNull())
            refusal = QCoreApplication::translate("vd::RecordServer",
                                                  "Records arrived in %1 within the last minute (stations: %2): "
                                                  "it was not deleted.")
                          .arg(set, q.value(0).toString());
        if (!failure.isValid() && refusal.isEmpty()) {
            q.prepare(QStringLiteral("DELETE FROM test_records WHERE record_set = ?"));
            q.addBindValue(set);
            if (!q.exec())
                failure = q.lastError();
        }
    }
    if (!failure.isValid() && refusal.isEmpty() && db.commit())
        return RecordStatus::Ok;
    const QSqlError e = failure.isValid() ? failure : db.lastError();
    db.rollback();
    return failed(error, refusal.isEmpty() ? sqlText(e) : refusal);
}

QStringList ServerRecordSource::recordSets(QString* error) const
{
    return withConnection(m_config, error, [&](QSqlDatabase& db) { return recordSets(db, error); });
}

QStringList ServerRecordSource::stations(const QString& set, QString* error) const
{
    return withConnection(m_config, error, [&](QSqlDatabase& db) { return stations(db, set, error); });
}

RecordStatus ServerRecordSource::query(const QString& set, const QString& station, const QString& from,
                                       const QString& to, QVector<StoredRecord>* out, QString* error) const
{
    ServerConnection c(m_config);
    if (!c.isOpen())
        return failed(error, c.errorText());
    QSqlDatabase db = c.database();
    out->clear();
    Cursor cursor;
    bool more = true;
    while (more) {
        QVector<StoredRecord> page;
        const RecordStatus status = queryPage(db, set, station, from, to, 10000, &cursor, &page, &more, error);
        if (status != RecordStatus::Ok)
            return status;
        *out += page;
    }
    return RecordStatus::Ok;
}

RecordStatus ServerRecordSource::deleteRecords(const QString& set, const QVector<qint64>& keys, QString* error) const
{
    ServerConnection c(m_config);
    if (!c.isOpen())
        return failed(error, c.errorText());
    QSqlDatabase db = c.database();
    return deleteRecords(db, set, keys, error);
}

RecordStatus ServerRecordSource::deleteSet(const QString& set, QString* error) const
{
    ServerConnection c(m_config);
    if (!c.isOpen())
        return failed(error, c.errorText());
    QSqlDatabase db = c.database();
    return deleteSet(db, set, error);
}

} // namespace vd
