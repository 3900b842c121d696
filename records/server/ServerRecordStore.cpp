#include "ServerRecordStore.h"

#include "RecordDatabase.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace vd {

namespace {
QVariant number(double value)
{
    return std::isfinite(value) ? QVariant(value) : QVariant(QMetaType::fromType<double>());
}

QString numberText(double value, int decimals)
{
    return std::isfinite(value) ? RecordDatabase::numberText(value, decimals) : QString();
}
} // namespace

ServerRecord ServerRecord::from(const TestRecord& r, const QString& stamp)
{
    ServerRecord s;
    s.dateTimeText = stamp;
    s.setVoltage = r.SetVoltage;
    s.setCurrent = r.SetCurrent;
    s.testOption = r.TestOption;
    s.reading = r.HasReading ? r.RealValue : std::nan("");
    s.maxValue = r.MaxValue;
    s.minValue = r.MinValue;
    s.delay = r.Delay;
    s.pass = r.Pass == QLatin1String("Pass");
    return s;
}

StoredRecord ServerRecord::stored() const
{
    StoredRecord s;
    s.DateTimeStr = dateTimeText;
    s.SetVoltage = numberText(setVoltage, 3);
    s.SetCurrent = numberText(setCurrent, 3);
    s.TestOption = testOption;
    s.RealValue = numberText(reading, 4);
    s.MaxValue = numberText(maxValue, 3);
    s.MinValue = numberText(minValue, 3);
    s.Delay = numberText(delay, 3);
    s.Pass = pass ? QStringLiteral("Pass") : QStringLiteral("NoPass");
    return s;
}

bool ServerRecordStore::insertRun(QSqlDatabase& db, const ServerRun& run, QString* error, QSqlError* failureOut)
{
    if (run.records.isEmpty())
        return true;
    constexpr int kColumns = 14;
    const QString row = QStringLiteral("(?::uuid, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QStringList rows;
    for (int i = 0; i < run.records.size(); ++i)
        rows << row;
    QSqlError failure;
    {
        QSqlQuery insert(db);
        if (insert.prepare(QStringLiteral(
                "INSERT INTO test_records (run_id, ordinal, station, record_set, recorded_at, date_time_str,"
                " set_voltage, set_current, test_option, real_value, max_value, min_value, delay, pass) VALUES ")
                           + rows.join(QLatin1Char(',')) + QStringLiteral(" ON CONFLICT (run_id, ordinal) DO NOTHING"))) {
            const QString id = run.runId.toString(QUuid::WithoutBraces);
            const QDateTime at = run.recordedAt.toUTC();
            for (int i = 0; i < run.records.size(); ++i) {
                const ServerRecord& r = run.records.at(i);
                const QVariantList values = {id,
                                             i + 1,
                                             run.station,
                                             run.recordSet,
                                             at,
                                             r.dateTimeText,
                                             number(r.setVoltage),
                                             number(r.setCurrent),
                                             r.testOption,
                                             number(r.reading),
                                             number(r.maxValue),
                                             number(r.minValue),
                                             number(r.delay),
                                             r.pass};
                for (int v = 0; v < kColumns; ++v)
                    insert.bindValue(i * kColumns + v, values.at(v));
            }
            if (!insert.exec())
                failure = insert.lastError();
        } else {
            failure = insert.lastError();
        }
    }
    if (!failure.isValid())
        return true;
    if (error)
        *error = QCoreApplication::translate("vd::RecordServer", "The record server did not keep the run: %1")
                     .arg(failure.text().trimmed());
    if (failureOut)
        *failureOut = failure;
    return false;
}

} // namespace vd
