#include "RecordSpool.h"

#include "Helpers.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QDir>
#include <functional>
#include <utility>

namespace vd {

namespace {

QString spoolText(const QString& detail)
{
    return QCoreApplication::translate("vd::RecordServer", "The local record spool could not be used: %1").arg(detail);
}

bool isDamage(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 11 /* SQLITE_CORRUPT */ || code == 26 /* SQLITE_NOTADB */);
}

using Work = std::function<bool(QSqlDatabase&, QSqlError*)>;

// Opens the spool (making its tables on first use), runs `work`, closes it. *damaged: the
// file is no database.
bool withSpool(const QString& path, QSqlError* failure, bool* damaged, const Work& work)
{
    static QAtomicInteger<quint64> serial;
    const QString name = QStringLiteral("voltdeck-spool-%1").arg(++serial);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            QSqlQuery q(db);
            for (const char* sql :
                 {"CREATE TABLE IF NOT EXISTS runs (seq INTEGER PRIMARY KEY AUTOINCREMENT, run_id TEXT UNIQUE NOT NULL,"
                  " station TEXT NOT NULL, record_set TEXT NOT NULL, recorded_at TEXT NOT NULL)",
                  // Spools of older programs hold texts in `records`; runs now wait as numbers.
                  "CREATE TABLE IF NOT EXISTS records (run_id TEXT NOT NULL, ordinal INTEGER NOT NULL,"
                  " date_time_str TEXT, set_voltage TEXT, set_current TEXT, test_option TEXT, real_value TEXT,"
                  " max_value TEXT, min_value TEXT, delay TEXT, pass TEXT, PRIMARY KEY (run_id, ordinal))",
                  "CREATE TABLE IF NOT EXISTS run_records (run_id TEXT NOT NULL, ordinal INTEGER NOT NULL,"
                  " date_time_str TEXT, set_voltage REAL, set_current REAL, test_option TEXT, real_value REAL,"
                  " max_value REAL, min_value REAL, delay REAL, pass INTEGER, PRIMARY KEY (run_id, ordinal))"}) {
                if (!failure->isValid() && !q.exec(QLatin1String(sql)))
                    *failure = q.lastError();
            }
            q.finish();
            if (!failure->isValid())
                ok = work(db, failure);
            db.close();
        } else {
            *failure = db.lastError();
        }
    }
    QSqlDatabase::removeDatabase(name);
    *damaged = !ok && isDamage(*failure);
    return ok;
}

QMutex& moveMutex()
{
    static QMutex mutex;
    return mutex;
}

// Numbers in the spool are REAL; spools of older programs hold the station's texts.
double numberFrom(const QVariant& v)
{
    if (v.isNull())
        return std::nan("");
    if (v.typeId() != QMetaType::QString)
        return v.toDouble();
    double value = 0;
    const QString text = v.toString();
    if (PlatformStrToFloat(text, QStringLiteral("."), &value) || PlatformStrToFloat(text, QStringLiteral(","), &value))
        return value;
    return std::nan("");
}

QVariant numberValue(double value)
{
    return std::isfinite(value) ? QVariant(value) : QVariant(QMetaType::fromType<double>());
}

} // namespace

RecordSpool::RecordSpool(QString path)
    : m_path(std::move(path))
{
}

QString RecordSpool::takeMovedAside() const
{
    return std::exchange(m_movedAside, QString());
}

// Runs `work` on the spool; a damaged file is moved aside once and the work done on a new one.
static bool useSpool(const QString& path, QString* movedAside, QString* error, const Work& work)
{
    QSqlError failure;
    bool damaged = false;
    if (withSpool(path, &failure, &damaged, work))
        return true;
    if (damaged) {
        QMutexLocker lock(&moveMutex());
        // Another thread of this program may have moved it already: look again under the lock.
        QSqlError again;
        bool stillDamaged = false;
        withSpool(path, &again, &stillDamaged, [](QSqlDatabase&, QSqlError*) { return true; });
        if (stillDamaged) {
            const QFileInfo info(path);
            const QString aside = info.dir().filePath(
                QStringLiteral("%1.damaged-%2.db")
                    .arg(info.completeBaseName(), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
            if (!QFile::rename(path, aside)) {
                if (error)
                    *error = spoolText(QCoreApplication::translate("vd::RecordServer", "%1 is damaged and could not be moved aside")
                                           .arg(path));
                return false;
            }
            QFile::rename(path + QStringLiteral("-journal"), aside + QStringLiteral("-journal"));
            *movedAside = aside;
        }
        failure = QSqlError();
        if (withSpool(path, &failure, &damaged, work))
            return true;
    }
    if (error && failure.isValid())
        *error = spoolText(failure.text().trimmed());
    return false;
}

bool RecordSpool::add(const ServerRun& run, QString* error) const
{
    return useSpool(m_path, &m_movedAside, error, [&](QSqlDatabase& db, QSqlError* failure) {
        if (!db.transaction()) {
            *failure = db.lastError();
            return false;
        }
        const QString id = run.runId.toString(QUuid::WithoutBraces);
        bool ok = true;
        {
            QSqlQuery q(db);
            ok = q.prepare(QStringLiteral("INSERT INTO runs (run_id, station, record_set, recorded_at) VALUES (?, ?, ?, ?)"));
            if (ok) {
                q.addBindValue(id);
                q.addBindValue(run.station);
                q.addBindValue(run.recordSet);
                q.addBindValue(run.recordedAt.toUTC().toString(Qt::ISODateWithMs));
                ok = q.exec();
            }
            ok = ok && q.prepare(QStringLiteral("INSERT INTO run_records VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 0; ok && i < run.records.size(); ++i) {
                const ServerRecord& r = run.records.at(i);
                const QVariantList values = {id,
                                             i + 1,
                                             r.dateTimeText,
                                             numberValue(r.setVoltage),
                                             numberValue(r.setCurrent),
                                             r.testOption,
                                             numberValue(r.reading),
                                             numberValue(r.maxValue),
                                             numberValue(r.minValue),
                                             numberValue(r.delay),
                                             r.pass ? 1 : 0};
                for (int v = 0; v < values.size(); ++v)
                    q.bindValue(v, values.at(v));
                ok = q.exec();
            }
            if (!ok)
                *failure = q.lastError();
        }
        if (ok && db.commit())
            return true;
        if (ok)
            *failure = db.lastError();
        db.rollback();
        return false;
    });
}

RecordSpool::Take RecordSpool::oldest(ServerRun* run, QString* error) const
{
    bool found = false;
    const bool ok = useSpool(m_path, &m_movedAside, error, [&](QSqlDatabase& db, QSqlError* failure) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT run_id, station, record_set, recorded_at FROM runs ORDER BY seq LIMIT 1"))) {
            *failure = q.lastError();
            return false;
        }
        if (!q.next())
            return true;
        run->runId = QUuid(q.value(0).toString());
        run->station = q.value(1).toString();
        run->recordSet = q.value(2).toString();
        run->recordedAt = QDateTime::fromString(q.value(3).toString(), Qt::ISODateWithMs);
        run->records.clear();
        QSqlQuery rows(db);
        rows.prepare(QStringLiteral("SELECT date_time_str, set_voltage, set_current, test_option, real_value,"
                                    " max_value, min_value, delay, pass, ordinal FROM run_records WHERE run_id = ?"
                                    " UNION ALL SELECT date_time_str, set_voltage, set_current, test_option, real_value,"
                                    " max_value, min_value, delay, pass, ordinal FROM records WHERE run_id = ?"
                                    " ORDER BY ordinal"));
        rows.addBindValue(q.value(0).toString());
        rows.addBindValue(q.value(0).toString());
        if (!rows.exec()) {
            *failure = rows.lastError();
            return false;
        }
        while (rows.next()) {
            ServerRecord r;
            r.dateTimeText = rows.value(0).toString();
            r.setVoltage = numberFrom(rows.value(1));
            r.setCurrent = numberFrom(rows.value(2));
            r.testOption = rows.value(3).toString();
            r.reading = numberFrom(rows.value(4));
            r.maxValue = numberFrom(rows.value(5));
            r.minValue = numberFrom(rows.value(6));
            r.delay = numberFrom(rows.value(7));
            const QVariant pass = rows.value(8);
            r.pass = pass.typeId() == QMetaType::QString ? pass.toString() == QLatin1String("Pass") : pass.toInt() != 0;
            run->records.append(r);
        }
        found = true;
        return true;
    });
    return !ok ? Take::Failed : found ? Take::Run : Take::Empty;
}

bool RecordSpool::remove(const QUuid& runId, QString* error) const
{
    return useSpool(m_path, &m_movedAside, error, [&](QSqlDatabase& db, QSqlError* failure) {
        if (!db.transaction()) {
            *failure = db.lastError();
            return false;
        }
        const QString id = runId.toString(QUuid::WithoutBraces);
        bool ok = true;
        {
            QSqlQuery q(db);
            for (const char* sql : {"DELETE FROM run_records WHERE run_id = ?", "DELETE FROM records WHERE run_id = ?",
                                    "DELETE FROM runs WHERE run_id = ?"}) {
                ok = ok && q.prepare(QLatin1String(sql));
                if (ok) {
                    q.addBindValue(id);
                    ok = q.exec();
                }
            }
            if (!ok)
                *failure = q.lastError();
        }
        if (ok && db.commit())
            return true;
        if (ok)
            *failure = db.lastError();
        db.rollback();
        return false;
    });
}

int RecordSpool::count(QString* error) const
{
    int n = -1;
    useSpool(m_path, &m_movedAside, error, [&](QSqlDatabase& db, QSqlError* failure) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM runs")) || !q.next()) {
            *failure = q.lastError();
            return false;
        }
        n = q.value(0).toInt();
        return true;
    });
    return n;
}

bool RecordSpool::contains(const QUuid& runId) const
{
    bool found = false;
    useSpool(m_path, &m_movedAside, nullptr, [&](QSqlDatabase& db, QSqlError* failure) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM runs WHERE run_id = ?"));
        q.addBindValue(runId.toString(QUuid::WithoutBraces));
        if (!q.exec()) {
            *failure = q.lastError();
            return false;
        }
        found = q.next();
        return true;
    });
    return found;
}

} // namespace vd
