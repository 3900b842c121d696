// The record server with 1,000,000 records (ten stations, thirty days) beside a local record file
// holding the same records: a 200-step run from its last judgement to an idle event loop while
// another client holds the records table locked (against the local file), its delivery, the
// query window's first page of the whole month and the memory it takes, one station's day into
// the grid, the report preview's first page, and fifty stations recording at once. Prints
// `name: value unit (ratio to the reference)`. Needs the PostgreSQL server `./run bench` starts.
#include "GoNGReport.h"
#include "PgServer.h"
#include "RecordDatabase.h"
#include "RecordSinkRouter.h"
#include "RecordTableModel.h"
#include "ReportPreviewDialog.h"
#include "ServerConnection.h"
#include "ServerRecordSink.h"
#include "ServerRecordQueries.h"
#include "ServerRecordSource.h"
#include "ServerSchema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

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
    ServerConnection c(config(), ServerConnection::ConnectTimeoutSeconds, 0);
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

// Resident memory of this process, MB.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// What the auto test does at its last judgement: the run handed to the sink; then the event
// loop runs until nothing is pending (the page is idle again).
double recordToIdleMs(TestRecordSink& sink, const QVector<TestRecord>& records)
{
    QElapsedTimer clock;
    clock.start();
    QString error;
    if (sink.recordRun(QStringLiteral("line7"), records, &error) != RecordStatus::Ok)
        std::printf("record_server: run not recorded: %s\n", qPrintable(error));
    QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

// Fifty stations (each its own sink, spool, uploader thread and connection) recording at once.
void fiftyStations()
{
    constexpr int kStationCount = 50;
    constexpr int kRunsEach = 20;
    const QString database = QStringLiteral("vd_bench_line");
    if (!test::PgServer::freshSetUp(database)) {
        std::printf("fifty_stations: could not set up the database\n");
        return;
    }
    QTemporaryDir dir;
    std::vector<std::unique_ptr<ServerRecordSink>> sinks;
    for (int i = 0; i < kStationCount; ++i)
        sinks.push_back(std::make_unique<ServerRecordSink>(
            test::PgServer::config(database, QStringLiteral("station-%1").arg(i + 1)),
            dir.filePath(QStringLiteral("spool-%1.db").arg(i))));
    QVector<TestRecord> records = run200().mid(0, 10);
    QElapsedTimer clock;
    clock.start();
    double slowestRecordMs = 0;
    for (int run = 0; run < kRunsEach; ++run) {
        for (auto& sink : sinks) {
            QElapsedTimer one;
            one.start();
            QString error;
            sink->recordRun(QStringLiteral("line7"), records, &error);
            slowestRecordMs = std::max(slowestRecordMs, one.nsecsElapsed() / 1e6);
        }
        QCoreApplication::processEvents();
    }
    const double recordedMs = clock.nsecsElapsed() / 1e6;
    const auto waiting = [&] {
        int n = 0;
        for (auto& sink : sinks)
            n += sink->waitingRuns();
        return n;
    };
    while (waiting() > 0 && clock.elapsed() < 300000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    const double deliveredMs = clock.nsecsElapsed() / 1e6;
    const qint64 kept = test::PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records"));
    const qint64 runsKept = test::PgServer::number(database, QStringLiteral("SELECT count(DISTINCT run_id) FROM test_records"));
    std::printf("fifty_stations_record_%d_runs: %.1f ms (slowest single hand-over %.1f ms)\n", kStationCount * kRunsEach,
                recordedMs, slowestRecordMs);
    std::printf("fifty_stations_all_delivered: %.1f ms (%.0f runs/s; %lld records, %lld runs kept of %d)\n", deliveredMs,
                kStationCount * kRunsEach / (deliveredMs / 1000.0), kept, runsKept, kStationCount * kRunsEach);
    std::fflush(stdout);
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

    // One 200-step run, from the auto test's last judgement to an idle loop, while another client
    // holds the records table locked: the page's path into the spool against the local file's.
    const QVector<TestRecord> records = run200();
    {
        RecordSinkRouter router(local);
        router.setServer(config(), dir.filePath(QStringLiteral("spool.db")));
        DatabaseRecordSink localSink(local);
        clock.restart();
        while ((router.delivery().problem != ServerProblem::None || router.delivery().waiting > 0) && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        double serverMs = 0;
        double localMs = 0;
        QElapsedTimer delivered;
        {
            test::TableLock lock(QStringLiteral("vd_bench"), 3000);
            for (int i = 0; i < 3; ++i) {
                serverMs += recordToIdleMs(router, records);
                localMs += recordToIdleMs(localSink, records);
            }
            delivered.start();
        }
        while (router.waitingRuns() > 0 && delivered.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        report("record_run_200_steps_to_idle_table_locked_1M", serverMs / 3, localMs / 3, localMs / 3 * 1.2);
        std::printf("record_runs_delivered_after_the_lock: %lld ms (3 runs)\n", delivered.elapsed());
        // Unlocked, to the server itself: from the hand-over to the server having the run.
        bool arrived = false;
        QObject::connect(&router, &RecordSinkRouter::runDelivered, [&] { arrived = true; });
        clock.restart();
        recordToIdleMs(router, records);
        while (!arrived && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::printf("record_run_200_steps_delivered_1M: %.1f ms\n", clock.nsecsElapsed() / 1e6);
    }

    // The query window's first page of the whole month (1,000,000 records), and its memory,
    // against the local file's whole listing of the same range.
    {
        const QString from = QDate::currentDate().addDays(-kDays - 1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        const QString to = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
        ServerRecordQueries queries(config());
        RecordTableModel grid;
        const double before = residentMb();
        clock.restart();
        bool answered = false;
        queries.query(QStringLiteral("line7"), QString(), from, to,
                      [&](RecordStatus, QVector<StoredRecord> rows, bool more, const QString&) {
                          grid.setRecords(std::move(rows), more);
                          answered = true;
                      });
        while (!answered && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double firstPageMs = clock.nsecsElapsed() / 1e6;
        const double serverMb = residentMb() - before;
        RecordTableModel localGrid;
        const double beforeLocal = residentMb();
        clock.restart();
        {
            QVector<StoredRecord> rows;
            local.query(QStringLiteral("line7.mdb"), from, to, &rows, &error);
            localGrid.setRecords(std::move(rows));
        }
        const double localMs = clock.nsecsElapsed() / 1e6;
        std::printf("query_month_first_page_1M: %.1f ms for %d of the records (window loop free meanwhile; %.2f of the "
                    "local file's %.1f ms for all %d; 300 ms target)\n",
                    firstPageMs, grid.rowCount(), firstPageMs / localMs, localMs, localGrid.rowCount());
        std::printf("query_month_memory_1M: %.1f MB (local file's whole listing %.1f MB)\n", serverMb,
                    residentMb() - beforeLocal);
    }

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
    fiftyStations();
    return 0;
}
