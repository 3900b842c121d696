#pragma once
// Record files for the tests: a temporary data folder, the template the build
// made beside the test executables, and plain SQL to look inside the files
// without going through the code under test.
#include "RecordDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <memory>

namespace records_test {

inline QString builtTemplate()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sysdb.dll"));
}

inline vd::TestRecord step(double v, double c, const char* option, double reading, double max, double min,
                           double delay, const char* pass)
{
    vd::TestRecord r;
    r.SetVoltage = v;
    r.SetCurrent = c;
    r.TestOption = QLatin1String(option);
    r.RealValue = reading;
    r.MaxValue = max;
    r.MinValue = min;
    r.Delay = delay;
    r.Pass = QLatin1String(pass);
    return r;
}

inline QVector<vd::TestRecord> steps(int n, double firstVoltage = 1.0)
{
    QVector<vd::TestRecord> run;
    for (int i = 0; i < n; ++i)
        run.append(step(firstVoltage + i, 0.5, "V", firstVoltage + i + 0.0001, firstVoltage + i + 0.1,
                        firstVoltage + i - 0.1, 1.0, "Pass"));
    return run;
}

inline QDateTime at(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

inline QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Rows of a file as "col|col|..." by plain SQL, in key order.
inline QStringList plainRows(const QString& path, const QString& sql = QStringLiteral(
                                                      "SELECT * FROM TestGoNG ORDER BY AUTOINC"))
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql)) {
                while (q.next()) {
                    QStringList cells;
                    for (int i = 0; i < q.record().count(); ++i)
                        cells.append(q.value(i).toString());
                    rows.append(cells.join(QLatin1Char('|')));
                }
            } else {
                rows.append(QStringLiteral("ERROR ") + q.lastError().text());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return rows;
}

// Runs statements on a file by plain SQL (used to build odd files).
inline bool plainExec(const QString& path, const QStringList& statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plainexec"));
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString& s : statements) {
            QSqlQuery q(db);
            if (ok && !q.exec(s)) {
                qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plainexec"));
    return ok;
}

struct Folder
{
    QTemporaryDir dir;
    vd::RecordDatabase db{dir.path(), builtTemplate()};
    QString file(const QString& name) const { return dir.filePath(QStringLiteral("DB/") + name); }
};

} // namespace records_test
