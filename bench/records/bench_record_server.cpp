// The record server with 1,000,000 records (ten stations, thirty days) beside a local record file
// holding the same records: one 200-step run recorded, one station's day queried into the grid,
// the report preview's first page. Prints `name: value ms (ratio to the local file)` and the
// server figure against its target. Needs the PostgreSQL server `./run bench` starts.
#include "GoNGReport.h"
#include "PgServer.h"
#include "RecordDatabase.h"
#include "RecordTableModel.h"
#include "ReportPreviewDialog.h"
#include "ServerConnection.h"
#include "ServerRecordSink.h"
#include "ServerRecordSource.h"
#include "ServerSchema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using namespace vd;

namespace {

constexpr int kRuns = 5000;  // of 200 steps: 1,000,000 records
constexpr int kStations = 10;
constexpr int kDays = 30;

void report(const char* name, double serverMs, double localMs, double targetMs)
{
    std::printf("%s: %.1f ms (%.2f of the local file's %.1f ms; %.2f of the %.0f ms target)\n", name, serverMs,
                localMs > 0 ? serverMs / localMs : 0.0, localMs, serverMs / targetMs, targetMs);
    std::fflush(stdout);
}

QVector<TestRecord> run200()
{
    QVector<TestRecord> records;
    for (int i = 0; i < 200; ++i) {
        TestRecord r;
        r.SetVoltage = 1 + i % 30;
        r.SetCurrent = 0.5;
        r.TestOption = QStringLiteral("V");
        r.RealValue = r.SetVoltage * 1.0003;
        r.MaxValue = r.SetVoltage * 1.01;
        r.MinValue = r.SetVoltage * 0.99;
        r.Delay = 1.0;
        r.Pass = QStringLiteral("Pass");
        records.append(r);
    }
    return records;
}

RecordServerConfig config()
{
    return test::PgServer::config(QStringLiteral("vd_bench"), QStringLiteral("station-1"));
}

// Run k: station k % 10, day k / (runs a day), set "line7"; made on the server itself.
bool fillServer(QString* error)
{
    if (!test::PgServer::freshDatabase(QStringLiteral("vd_bench"))) {
        *error = QStringLiteral("the benchmark database could not be made afresh");
        return false;
    }
    ServerConnection c(config());
    QSqlDatabase db = c.database();
    const ServerSchema::SetUp setUp = ServerSchema::setUp(db);
    if (!setUp.ok) {
        *error = setUp.error;
        return false;
    }
    QSqlQuery q(db);
    const QString sql = QStringLiteral(
        "INSERT INTO test_records (run_id, ordinal, station, record_set, recorded_at, date_time_str, set_voltage,"
        " set_current, test_option, real_value, max_value, min_value, delay, pass)"
        " SELECT md5(r::text)::uuid, s, 'station-' || (r % %1 + 1), 'line7', t,"
        " to_char(t, 'YYYY-MM-DD HH24:MI:SS'), 1 + s % 30, 0.5, 'V',"
        " (1 + s % 30) * 1.0003, (1 + s % 30) * 1.01, (1 + s % 30) * 0.99, 1.0, true"
        " FROM generate_series(0, %2 - 1) r, generate_series(1, 200) s,"
        " LATERAL (SELECT date_trunc('day', now()) - interval '%3 days' + r * (interval '%3 days' / %2) AS t) x")
                            .arg(kStations)
                            .arg(kRuns)
                            .arg(kDays);
    if (!q.exec(sql) || !q.exec(QStringLiteral("ANALYZE test_records"))) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

// The same records in one local file (no stations there: every run in it).
bool fillLocal(const RecordDatabase& local, QString* error)
{
    const QDateTime start = QDateTime(QDate::currentDate().addDays(-kDays), QTime(0, 0));
    const QVector<TestRecord> records = run200();
    for (int r = 0; r < kRuns; ++r)
        if (local.insertRun(QStringLiteral("line7"), records, error, start.addSecs(qint64(r) * kDays * 86400 / kRuns))
            != RecordStatus::Ok)
            return false;
    return true;
}

double previewFirstPageMs(const RecordTableModel& model)
{
    QElapsedTimer clock;
    clock.start();
    const GoNGReport gong(ReportCrossTab::fromRecords(model.records()));
    ReportPreviewDialog preview(gong);
    preview.show();
    QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (const QString why = test::PgServer::unavailable(); !why.isEmpty()) {
        std::printf("record_server: skipped (%s)\n", qPrintable(why));
        return 0;
    }
    test::PgServer::useRightPassword();
    QString error;
    QElapsedTimer clock;
    clock.start();
    if (!fillServer(&error)) {
        std::printf("record_server: could not fill the server: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("record_server_fill_1M: %.1f s\n", clock.elapsed() / 1000.0);
    QTemporaryDir dir;
    const RecordDatabase local(dir.path(), RecordDatabase::standardTemplateFile());
    clock.restart();
    if (!fillLocal(local, &error)) {
        std::printf("record_server: could not fill the local file: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("record_local_fill_1M: %.1f s\n", clock.elapsed() / 1000.0);

    // One 200-step run, as the auto test hands it over (a connection of its own included).
    ServerRecordSink sink(config(), dir.filePath(QStringLiteral("spool.db")));
    const QVector<TestRecord> records = run200();
    clock.restart();
    sink.recordRun(QStringLiteral("line7"), records, &error);
    const double serverRecord = clock.nsecsElapsed() / 1e6;
    clock.restart();
    local.insertRun(QStringLiteral("line7"), records, &error);
    const double localRecord = clock.nsecsElapsed() / 1e6;
    report("record_run_200_steps_1M", serverRecord, localRecord, 100);
    // The next run of the station, on the connection the first one left open.
    clock.restart();
    sink.recordRun(QStringLiteral("line7"), records, &error);
    const double serverNext = clock.nsecsElapsed() / 1e6;
    clock.restart();
    local.insertRun(QStringLiteral("line7"), records, &error);
    report("record_run_200_steps_1M_next_run", serverNext, clock.nsecsElapsed() / 1e6, 100);

    // One station's day (yesterday) into the grid; the local file has no stations: its day.
    const QString day = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString from = day + QStringLiteral(" 00:00:00");
    const QString to = day + QStringLiteral(" 23:59:59");
    RecordTableModel serverGrid;
    clock.restart();
    {
        QVector<StoredRecord> rows;
        ServerRecordSource(config()).query(QStringLiteral("line7"), QStringLiteral("station-3"), from, to, &rows, &error);
        serverGrid.setRecords(std::move(rows));
    }
    const double serverQuery = clock.nsecsElapsed() / 1e6;
    RecordTableModel localGrid;
    clock.restart();
    {
        QVector<StoredRecord> rows;
        local.query(QStringLiteral("line7.mdb"), from, to, &rows, &error);
        localGrid.setRecords(std::move(rows));
    }
    const double localQuery = clock.nsecsElapsed() / 1e6;
    std::printf("records_listed: server %d (one station), local %d (the whole day)\n", serverGrid.rowCount(),
                localGrid.rowCount());
    report("query_station_day_and_grid_fill_1M", serverQuery, localQuery, 1000);
    report("report_preview_first_page_1M", previewFirstPageMs(serverGrid), previewFirstPageMs(localGrid), 2000);
    return 0;
}
