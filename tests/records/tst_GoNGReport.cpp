#include "GoNGReport.h"
#include "ReportPreviewDialog.h"

#include <QAction>
#include <QSpinBox>

#include <QImage>
#include <QPageRanges>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vd;

namespace {
QVector<StoredRecord> runs(int runCount, int stepsPerRun)
{
    QVector<StoredRecord> records;
    qint64 key = 1;
    for (int run = runCount - 1; run >= 0; --run) {
        for (int s = 0; s < stepsPerRun; ++s) {
            StoredRecord r;
            r.AUTOINC = key++;
            r.DateTimeStr = QStringLiteral("2024-03-07 10:%1:00").arg(run, 2, 10, QLatin1Char('0'));
            r.SetVoltage = QStringLiteral("%1.000").arg(s + 1);
            r.SetCurrent = QStringLiteral("0.500");
            r.TestOption = QStringLiteral("V");
            r.RealValue = QStringLiteral("%1.0002").arg(s + 1);
            r.MaxValue = QStringLiteral("%1.100").arg(s + 1);
            r.MinValue = QStringLiteral("%1.900").arg(s);
            r.Delay = QStringLiteral("7.777");
            r.Pass = s % 3 == 2 ? QStringLiteral("NoPass") : QStringLiteral("Pass");
            records.append(r);
        }
    }
    return records;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class TestGoNGReport : public QObject
{
    Q_OBJECT

private slots:
    void pageIsA4PortraitWith10mmMargins();
    void pdfHoldsTheCrossTabInOrder();
    void longReportRepeatsHeadersAndNumbersPages();
    void pdfPageShowsTheOrangeHeaderAndTheFrame();
    void unwritablePdfPathFails();
    void printsThePagesChosen_data();
    void printsThePagesChosen();
    void rangeBeyondTheReportPrintsNothing();
    void previewPagesAreThePrintedPages();
    void previewPaintsOnlyThePageShown();

private:
    QTemporaryDir m_dir;
};

void TestGoNGReport::pageIsA4PortraitWith10mmMargins()
{
    QPrinter printer;
    GoNGReport::setUpPrinter(printer);
    const QPageLayout layout = printer.pageLayout();
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(layout.orientation(), QPageLayout::Portrait);
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
}

void TestGoNGReport::pdfHoldsTheCrossTabInOrder()
{
    const GoNGReport report(ReportCrossTab::fromRecords(runs(2, 3)));
    const QString pdf = m_dir.filePath(QStringLiteral("two-runs.pdf"));
    QString error;
    QVERIFY2(report.writePdf(pdf, &error), qPrintable(error));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(!text.startsWith(QLatin1String("FAILED")), qPrintable(text));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
    }
    QCOMPARE(lines, (QStringList{"GoNG DATA REPORT",
                                 "DateTime SetVoltage SetCurrent TestOption RealValue MaxValue MinValue Pass",
                                 "2024-03-07 10:01:00",
                                 "1 1.000 0.500 V 1.0002 1.100 0.900 Pass",
                                 "2 2.000 0.500 V 2.0002 2.100 1.900 Pass",
                                 "3 3.000 0.500 V 3.0002 3.100 2.900 NoPass",
                                 "2024-03-07 10:00:00",
                                 "1 1.000 0.500 V 1.0002 1.100 0.900 Pass",
                                 "2 2.000 0.500 V 2.0002 2.100 1.900 Pass",
                                 "3 3.000 0.500 V 3.0002 3.100 2.900 NoPass",
                                 "1"}));
    QVERIFY(!text.contains(QStringLiteral("7.777")));  // the delay is not printed
}

void TestGoNGReport::longReportRepeatsHeadersAndNumbersPages()
{
    const QVector<StoredRecord> records = runs(30, 10);  // 330 report rows
    const GoNGReport report(ReportCrossTab::fromRecords(records));
    const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
    QString error;
    QVERIFY2(report.writePdf(pdf, &error), qPrintable(error));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const int pages = info.section(QStringLiteral("Pages:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    QVERIFY2(pages >= 5, qPrintable(info));
    int rowsSeen = 0;
    int groupsSeen = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                  QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
        QCOMPARE(text.count(QStringLiteral("GoNG DATA REPORT")), page == 1 ? 1 : 0);
        QCOMPARE(text.count(QStringLiteral("SetVoltage")), 1);
        QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        QCOMPARE(lines.last().trimmed(), QString::number(page));
        rowsSeen += int(text.count(QStringLiteral(" 0.500 ")));
        groupsSeen += int(text.count(QStringLiteral("2024-03-07 10:")));
    }
    QCOMPARE(rowsSeen, 300);
    QCOMPARE(groupsSeen, 30);
}

void TestGoNGReport::pdfPageShowsTheOrangeHeaderAndTheFrame()
{
    const GoNGReport report(ReportCrossTab::fromRecords(runs(1, 3)));
    const QString pdf = m_dir.filePath(QStringLiteral("look.pdf"));
    QString error;
    QVERIFY2(report.writePdf(pdf, &error), qPrintable(error));
    const QString prefix = m_dir.filePath(QStringLiteral("look"));
    const QString out = run(QStringLiteral("pdftoppm"),
                            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                             QStringLiteral("-singlefile"), pdf, prefix});
    QVERIFY2(!out.startsWith(QLatin1String("FAILED")), qPrintable(out));
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // A4 at 60 dpi.
    QVERIFY(qAbs(page.width() - 496) <= 2);
    QVERIFY(qAbs(page.height() - 702) <= 2);
    int orange = 0;
    int dark = 0;
    for (int y = 0; y < page.height() / 3; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 240 && qAbs(c.green() - 204) < 12 && c.blue() < 30)
                ++orange;
            if (c.lightness() < 80)
                ++dark;
        }
    }
    QVERIFY2(orange > 1000, qPrintable(QString::number(orange)));
    QVERIFY(dark > 500);
    if (qEnvironmentVariableIsSet("RECORDS_REPORT_PNG"))
        page.save(qEnvironmentVariable("RECORDS_REPORT_PNG"));
}

using PageRangeList = QList<QPair<int, int>>;

namespace {
// Prints `report` to a PDF file the way the print dialog leaves the printer.
int printToPdf(const GoNGReport& report, const QString& path, const PageRangeList& ranges)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    GoNGReport::setUpPrinter(printer);
    if (!ranges.isEmpty()) {
        printer.setPrintRange(QPrinter::PageRange);
        QPageRanges chosen;
        for (const auto& range : ranges)
            chosen.addRange(range.first, range.second);
        printer.setPageRanges(chosen);
    }
    return report.render(&printer);
}

int pdfPages(const QString& info)
{
    return info.section(QStringLiteral("Pages:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

QString lastLineOfPage(const QString& pdf, int page)
{
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                                           QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}
} // namespace

// Pages in the rows count from the first page, or from the last when negative
// (-1 is the last page): how many pages 330 rows take depends on the fonts the
// machine lays the report out with, and each row means the same on any machine.
void TestGoNGReport::printsThePagesChosen_data()
{
    QTest::addColumn<PageRangeList>("ranges");
    QTest::addColumn<QList<int>>("pagesPrinted");
    QTest::newRow("pages 2-3") << PageRangeList{{2, 3}} << QList<int>{2, 3};
    QTest::newRow("pages 1 and 4") << PageRangeList{{1, 1}, {4, 4}} << QList<int>{1, 4};
    QTest::newRow("a range past the end prints what there is") << PageRangeList{{-2, 99}}
                                                                << QList<int>{-2, -1};
}

void TestGoNGReport::printsThePagesChosen()
{
    QFETCH(PageRangeList, ranges);
    QFETCH(QList<int>, pagesPrinted);
    const GoNGReport report(ReportCrossTab::fromRecords(runs(30, 10)));
    const int pageCount = report.pageCount();
    QVERIFY2(pageCount >= 5 && pageCount < 99, qPrintable(QString::number(pageCount)));
    const auto onReport = [pageCount](int page) { return page > 0 ? page : pageCount + 1 + page; };
    PageRangeList chosen;
    for (const auto& range : ranges)
        chosen.append({onReport(range.first), onReport(range.second)});
    const QString pdf = m_dir.filePath(QStringLiteral("chosen.pdf"));
    QCOMPARE(printToPdf(report, pdf, chosen), int(pagesPrinted.size()));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QCOMPARE(pdfPages(info), int(pagesPrinted.size()));
    // Each sheet carries the report's own page number at its foot.
    for (int sheet = 1; sheet <= pagesPrinted.size(); ++sheet)
        QCOMPARE(lastLineOfPage(pdf, sheet), QString::number(onReport(pagesPrinted.at(sheet - 1))));
}

void TestGoNGReport::rangeBeyondTheReportPrintsNothing()
{
    const GoNGReport report(ReportCrossTab::fromRecords(runs(2, 3)));
    QCOMPARE(report.pageCount(), 1);
    const QString pdf = m_dir.filePath(QStringLiteral("nothing.pdf"));
    QCOMPARE(printToPdf(report, pdf, {{2, 3}}), 0);
    QVERIFY(!QFile::exists(pdf));
}

void TestGoNGReport::unwritablePdfPathFails()
{
    const GoNGReport report(ReportCrossTab::fromRecords(runs(1, 1)));
    QString error;
    QVERIFY(!report.writePdf(m_dir.filePath(QStringLiteral("no/such/folder/r.pdf")), &error));
    QVERIFY(error.contains(QStringLiteral("r.pdf")));
}

namespace {
int orangePixels(const QImage& image)
{
    int orange = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 240 && qAbs(c.green() - 204) < 12 && c.blue() < 30)
                ++orange;
        }
    }
    return orange;
}
} // namespace

void TestGoNGReport::previewPagesAreThePrintedPages()
{
    const GoNGReport report(ReportCrossTab::fromRecords(runs(30, 10)));
    const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
    QString error;
    QVERIFY2(report.writePdf(pdf, &error), qPrintable(error));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const int pages = info.section(QStringLiteral("Pages:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    ReportPreviewDialog preview(report);
    preview.show();
    QCOMPARE(preview.pageCount(), pages);
    QCOMPARE(preview.currentPage(), 0);
    auto* number = preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"));
    QCOMPARE(number->value(), 1);
    preview.findChild<QAction*>(QStringLiteral("ActionNextPage"))->trigger();
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(number->value(), 2);
    preview.findChild<QAction*>(QStringLiteral("ActionLastPage"))->trigger();
    QCOMPARE(preview.currentPage(), pages - 1);
    preview.findChild<QAction*>(QStringLiteral("ActionNextPage"))->trigger();
    QCOMPARE(preview.currentPage(), pages - 1);
    number->setValue(3);
    QCOMPARE(preview.currentPage(), 2);
    preview.findChild<QAction*>(QStringLiteral("ActionFirstPage"))->trigger();
    QCOMPARE(preview.currentPage(), 0);
    preview.findChild<QAction*>(QStringLiteral("ActionPreviousPage"))->trigger();
    QCOMPARE(preview.currentPage(), 0);
}

void TestGoNGReport::previewPaintsOnlyThePageShown()
{
    const GoNGReport report(ReportCrossTab::fromRecords(runs(40, 10)));
    ReportPreviewDialog preview(report);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const QImage first = preview.shownImage();
    QVERIFY(!first.isNull());
    // A4 proportions, the orange header row on the page.
    QVERIFY(qAbs(double(first.height()) / first.width() - 297.0 / 210.0) < 0.01);
    QVERIFY(orangePixels(first) > 100);
    const int width = first.width();
    preview.findChild<QAction*>(QStringLiteral("ActionZoomIn"))->trigger();
    QVERIFY(preview.shownImage().width() > width);
    preview.findChild<QAction*>(QStringLiteral("ActionFitWidth"))->trigger();
    QCOMPARE(preview.shownImage().width(), width);
    // Page images of the same page are the same picture each time.
    QCOMPARE(report.pageImage(3, 400), report.pageImage(3, 400));
    QVERIFY(report.pageImage(3, 400) != report.pageImage(4, 400));
}

QTEST_MAIN(TestGoNGReport)
#include "tst_GoNGReport.moc"
