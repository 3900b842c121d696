// Renders the query window with sample records and the report preview, in
// both languages, to PNG files in the folder given (default ".").
#include "GoNGReport.h"
#include "QueryReportWindow.h"
#include "RecordTableModel.h"
#include "ReportPreviewDialog.h"
#include "Translations.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

vd::TestRecord step(double v, double reading, const char* option, const char* pass)
{
    vd::TestRecord r;
    r.SetVoltage = v;
    r.SetCurrent = 1.0;
    r.TestOption = QLatin1String(option);
    r.RealValue = reading;
    r.MaxValue = v * 1.02;
    r.MinValue = v * 0.98;
    r.Delay = 1.0;
    r.Pass = QLatin1String(pass);
    return r;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QTemporaryDir data;
    const vd::RecordDatabase db(data.path(), vd::RecordDatabase::standardTemplateFile());
    const QDateTime now = QDateTime::currentDateTime();
    QString error;
    db.insertRun(QStringLiteral("Line3"), {step(5, 5.0012, "V", "Pass"), step(12, 12.0451, "V", "Pass"),
                                            step(24, 24.6120, "V", "NoPass"), step(2, 0.4987, "C", "Pass")},
                 &error, now.addSecs(-3600));
    db.insertRun(QStringLiteral("Line3"), {step(3.3, 3.3004, "V", "Pass")}, &error, now.addSecs(-1800));
    db.insertRun(QStringLiteral("Line3"), {step(5, 4.9990, "V", "Pass"), step(12, 11.9870, "V", "Pass"),
                                            step(15, 15.0020, "V", "Pass")},
                 &error, now.addSecs(-60));
    db.insertRun(QStringLiteral("Shift2"), {step(1, 1.0, "V", "Pass")}, &error, now);

    for (quint8 lang : {quint8(1), quint8(0)}) {
        vd::Translations::apply(lang);
        const QString suffix = lang == 0 ? QStringLiteral("zh") : QStringLiteral("en");
        vd::QueryReportWindow window(db);
        window.setWindowTitle(vd::QueryReportWindow::caption());
        window.setFileOpener([](const QUrl&) { return true; });
        window.setModal(false);
        window.show();
        settle(400);
        window.grab().save(out.filePath(QStringLiteral("query_window_%1.png").arg(suffix)));

        const vd::GoNGReport report(vd::ReportCrossTab::fromRecords(window.grid().records()));
        vd::ReportPreviewDialog preview(report);
        preview.show();
        settle(600);
        preview.grab().save(out.filePath(QStringLiteral("report_preview_%1.png").arg(suffix)));
        preview.close();
        window.close();
    }
    return 0;
}
