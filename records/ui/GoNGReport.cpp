#include "GoNGReport.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace vd {
namespace {

const QColor kHeaderColour(255, 204, 0);

QFont reportFont(qreal points, bool bold)
{
    QFont font(QStringLiteral("Arial"), 9);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Widest text of each column: the header and the longest cell (by length,
// so 100,000 rows are not each measured).
QVector<qreal> naturalWidths(const ReportCrossTab& tab, const QVector<QStringList>& rows,
                             const QFontMetricsF& header, const QFontMetricsF& cell, qreal padding)
{
    const int columns = int(tab.columns().size());
    QVector<QString> longest(columns);
    for (const QStringList& row : rows) {
        for (int c = 0; c < columns; ++c) {
            if (row.at(c).size() > longest.at(c).size())
                longest[c] = row.at(c);
        }
    }
    QVector<qreal> widths(columns);
    for (int c = 0; c < columns; ++c) {
        widths[c] = std::max(header.horizontalAdvance(tab.columns().at(c)), cell.horizontalAdvance(longest.at(c)))
            + 2 * padding;
    }
    return widths;
}

} // namespace

GoNGReport::GoNGReport(ReportCrossTab crossTab)
    : m_crossTab(std::move(crossTab))
{
}

QString GoNGReport::title()
{
    return QStringLiteral("GoNG DATA REPORT");
}

void GoNGReport::setUpPrinter(QPrinter& printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
}

int GoNGReport::render(QPrinter* printer) const
{
    QPainter painter;
    if (!printer || !painter.begin(printer))
        return 0;
    const qreal dpi = printer->resolution();
    const auto mm = [dpi](qreal v) { return v * dpi / 25.4; };
    const QRectF page(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());

    const QFont titleFont = reportFont(16, true);
    const QFont headerFont = reportFont(9, true);
    const QFont cellFont = reportFont(9, false);
    const QFontMetricsF titleMetrics(titleFont, printer);
    const QFontMetricsF headerMetrics(headerFont, printer);
    const QFontMetricsF cellMetrics(cellFont, printer);

    const QVector<QStringList> rows = m_crossTab.table();
    const int columns = int(m_crossTab.columns().size());
    QVector<qreal> widths = naturalWidths(m_crossTab, rows, headerMetrics, cellMetrics, mm(2));
    qreal tableWidth = 0;
    for (qreal w : widths)
        tableWidth += w;
    if (tableWidth > page.width()) {
        const qreal scale = page.width() / tableWidth;
        for (qreal& w : widths)
            w *= scale;
        tableWidth = page.width();
    }
    QVector<qreal> edges(columns + 1);
    edges[0] = (page.width() - tableWidth) / 2;
    for (int c = 0; c < columns; ++c)
        edges[c + 1] = edges[c] + widths[c];

    const qreal rowHeight = std::ceil(cellMetrics.height() * 1.6);
    const qreal titleHeight = std::ceil(titleMetrics.height() * 2.2);
    const qreal footerHeight = std::ceil(cellMetrics.height() * 2);
    const qreal bodyBottom = page.height() - footerHeight;
    QPen framePen(Qt::black);
    framePen.setWidthF(mm(0.2));

    int next = 0;
    int pageNumber = 0;
    do {
        if (pageNumber > 0)
            printer->newPage();
        ++pageNumber;
        qreal y = 0;
        if (pageNumber == 1) {
            painter.setFont(titleFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, 0, page.width(), titleHeight), Qt::AlignCenter, title());
            y = titleHeight;
        }
        const int fit = std::max(1, int((bodyBottom - y - rowHeight) / rowHeight));
        const int last = std::min(int(rows.size()), next + fit);
        const qreal top = y;
        if (columns > 0) {
            painter.setFont(headerFont);
            painter.setPen(Qt::black);
            painter.fillRect(QRectF(edges[0], y, tableWidth, rowHeight), kHeaderColour);
            for (int c = 0; c < columns; ++c)
                painter.drawText(QRectF(edges[c], y, widths[c], rowHeight), Qt::AlignCenter,
                                 m_crossTab.columns().at(c));
            y += rowHeight;
            painter.setFont(cellFont);
            for (int r = next; r < last; ++r, y += rowHeight) {
                const QStringList& cells = rows.at(r);
                for (int c = 0; c < columns; ++c) {
                    if (!cells.at(c).isEmpty())
                        painter.drawText(QRectF(edges[c], y, widths[c], rowHeight), Qt::AlignCenter, cells.at(c));
                }
            }
            // Every cell framed: one line per row edge and column edge.
            painter.setPen(framePen);
            for (qreal lineY = top; lineY <= y + 0.5; lineY += rowHeight)
                painter.drawLine(QPointF(edges[0], lineY), QPointF(edges[columns], lineY));
            for (qreal x : edges)
                painter.drawLine(QPointF(x, top), QPointF(x, y));
        }
        next = last;
        painter.setPen(Qt::black);
        painter.setFont(cellFont);
        painter.drawText(QRectF(0, bodyBottom, page.width(), footerHeight), Qt::AlignCenter,
                         QString::number(pageNumber));
    } while (next < rows.size());
    painter.end();
    return pageNumber;
}

bool GoNGReport::writePdf(const QString& path, QString* error) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QStringLiteral("voltdeck"));
    printer.setDocName(title());
    setUpPrinter(printer);
    if (render(&printer) == 0 || !QFileInfo(path).isFile()) {
        if (error)
            *error = tr("The report could not be written to %1.").arg(path);
        return false;
    }
    return true;
}

} // namespace vd
