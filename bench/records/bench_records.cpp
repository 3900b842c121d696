// Record database, query window, report and exports with 100,000 records.
// Prints `name: value unit (ratio to target)`; below 1 meets the target.
#include "CsvExport.h"
#include "GoNGReport.h"
#include "QueryReportWindow.h"
#include "RecordBaseline.h"
#include "RecordDatabase.h"
#include "RecordTableModel.h"
#include "ReportPreviewDialog.h"
#include "RtfExport.h"
#include "XlsxExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

using namespace vd;

namespace {

void report(const char* name, double ms, double targetMs)
{
    std::printf("%s: %.1f ms (%.2f)\n", name, ms, ms / targetMs);
    std::fflush(stdout);
}

QVector<TestRecord> run(int steps, int seed)
{
    QVector<TestRecord> records;
    for (int i = 0; i < steps; ++i) {
        TestRecord r;
        r.SetVoltage = 1 + (i + seed) % 30;
        r.SetCurrent = 0.5 + (i % 5) * 0.25;
        r.TestOption = i % 4 == 3 ? QStringLiteral("C") : QStringLiteral("V");
        r.RealValue = r.SetVoltage * 1.0003;
        r.MaxValue = r.SetVoltage * 1.01;
        r.MinValue = r.SetVoltage * 0.99;
        r.Delay = 1.0;
        r.Pass = i % 17 == 0 ? QStringLiteral("NoPass") : QStringLiteral("Pass");
        records.append(r);
    }
    return records;
}

// 100,000 records today: 500 runs of 200 steps, one run a minute or so.
void fill(const RecordDatabase& db, const QString& name)
{
    const QDateTime start(QDate::currentDate(), QTime(0, 0, 0));
    QString error;
    for (int r = 0; r < 500; ++r)
        db.insertRun(name, run(200, r), &error, start.addSecs(r * 170));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir data;
    const RecordDatabase db(data.path(), RecordDatabase::standardTemplateFile());
    QString error;

    // A run of 200 into an empty file and into one with 100,000 rows, against
    // the same rows sent one statement (one transaction) each.
    const QVector<TestRecord> steps = run(200, 7);
    QElapsedTimer clock;
    clock.start();
    db.insertRun(QStringLiteral("empty"), steps, &error);
    const double intoEmpty = clock.nsecsElapsed() / 1e6;
    report("insert_run_200_into_empty", intoEmpty, 50);
    fill(db, QStringLiteral("big"));
    clock.restart();
    db.insertRun(QStringLiteral("big"), steps, &error);
    const double intoBig = clock.nsecsElapsed() / 1e6;
    report("insert_run_200_into_100k", intoBig, 50);
    db.insertRun(QStringLiteral("single"), {}, &error);
    const double perStatement = bench::insertOneStatementPerTransaction(db.recordFileFor(QStringLiteral("single.mdb")), steps);
    std::printf("insert_run_200_one_statement_per_transaction: %.1f ms (%.1fx the one-transaction run)\n",
                perStatement, perStatement / intoEmpty);

    // Query + grid fill.
    RecordTableModel model;
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(680, 330);
    view.show();
    QApplication::processEvents();
    const QString from = RecordDatabase::dateTimeText(QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    const QString to = RecordDatabase::dateTimeText(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    clock.restart();
    QVector<StoredRecord> records;
    db.query(QStringLiteral("big.mdb"), from, to, &records, &error);
    model.setRecords(std::move(records));
    view.scrollToTop();
    view.repaint();
    QApplication::processEvents();
    const double fillMs = clock.nsecsElapsed() / 1e6;
    std::printf("records_listed: %d\n", model.rowCount());
    report("query_and_grid_fill_100k", fillMs, 1000);

    // Report preview up to its first page on screen.
    {
        clock.restart();
        const GoNGReport gong(ReportCrossTab::fromRecords(model.records()));
        ReportPreviewDialog preview(gong);
        preview.show();
        QApplication::processEvents();
        const double previewMs = clock.nsecsElapsed() / 1e6;
        std::printf("report_pages_100k: %d\n", preview.pageCount());
        report("report_preview_first_page_100k", previewMs, 2000);
        clock.restart();
        preview.showPage(preview.pageCount() - 1);
        QApplication::processEvents();
        report("report_preview_jump_to_last_page_100k", clock.nsecsElapsed() / 1e6, 2000);
    }
    {
        clock.restart();
        const GoNGReport gong(ReportCrossTab::fromRecords(model.records()));
        gong.writePdf(data.filePath(QStringLiteral("report.pdf")), &error);
        report("report_pdf_all_pages_100k", clock.nsecsElapsed() / 1e6, 3000);
    }

    clock.restart();
    XlsxExport::write(model, data.filePath(QStringLiteral("AutoTest.xls")), QStringLiteral("AutoTest Record"), &error);
    report("export_xls_100k", clock.nsecsElapsed() / 1e6, 3000);
    clock.restart();
    RtfExport::write(model, data.filePath(QStringLiteral("AutoTest.doc")), QStringLiteral("AutoTest Record"), &error);
    report("export_doc_100k", clock.nsecsElapsed() / 1e6, 3000);
    clock.restart();
    CsvExport::write(model, data.filePath(QStringLiteral("AutoTest.csv")), QLatin1Char(','), &error);
    report("export_csv_100k", clock.nsecsElapsed() / 1e6, 3000);
    return 0;
}
