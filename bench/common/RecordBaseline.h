#pragma once
// Shared by the auto-test and record benchmarks: the bare way of storing a run,
// one INSERT per record and so one transaction (one sync to disk) each, that
// the database's one-transaction insert is compared with.
#include "RecordDatabase.h"
#include "TestRecord.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVector>

namespace vd::bench {

inline double insertOneStatementPerTransaction(const QString& path, const QVector<TestRecord>& records)
{
    QElapsedTimer clock;
    clock.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("autocommit"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO TestGoNG (DateTimeStr, SetVoltage, SetCurrent, TestOption, "
                                      "RealValue, MaxValue, MinValue, Delay, Pass) VALUES (?,?,?,?,?,?,?,?,?)"));
        const QString stamp = RecordDatabase::dateTimeText(QDateTime::currentDateTime());
        for (const TestRecord& r : records) {
            insert.bindValue(0, stamp);
            insert.bindValue(1, RecordDatabase::numberText(r.SetVoltage, 3));
            insert.bindValue(2, RecordDatabase::numberText(r.SetCurrent, 3));
            insert.bindValue(3, r.TestOption);
            insert.bindValue(4, RecordDatabase::numberText(r.RealValue, 4));
            insert.bindValue(5, RecordDatabase::numberText(r.MaxValue, 3));
            insert.bindValue(6, RecordDatabase::numberText(r.MinValue, 3));
            insert.bindValue(7, RecordDatabase::numberText(r.Delay, 3));
            insert.bindValue(8, r.Pass);
            insert.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("autocommit"));
    return clock.nsecsElapsed() / 1e6;
}

} // namespace vd::bench
