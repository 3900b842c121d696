#include "GoNGReport.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPageRanges>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace vd {
namespace {

// Layout units: 1200 per inch.
constexpr qreal kUnitsPerInch = 1200.0;
constexpr qreal kUnitsPerMm = kUnitsPerInch / 25.4;
const QColor kHeaderColour(255, 204, 0);

// Pixel-sized, so the size in layout units does not depend on the device.
QFont reportFont(qreal points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(int(std::lround(points * kUnitsPerInch / 72.0)));
    font.setBold(bold);
    return font;
}

} // namespace

struct GoNGReport::Layout
{
    QFont titleFont = reportFont(16, true);
    QFont headerFont = reportFont(9, true);
    QFont cellFont = reportFont(9, false);
    QSizeF area;             // printable area, layout units
    QVector<qreal> edges;    // column edges, left to right
    qreal tableWidth = 0;
    qreal rowHeight = 0;
    qreal titleHeight = 0;
    qreal footerHeight = 0;
    qreal cellBaseline = 0;
    QVector<int> pageStarts;  // first row of each page, plus the end
    QHash<QString, qreal> textWidths;  // cells repeat the same few texts
};

GoNGReport::GoNGReport(ReportCrossTab crossTab)
    : m_crossTab(std::move(crossTab))
    , m_rows(m_crossTab.table())
{
}

GoNGReport::~GoNGReport() = default;
GoNGReport::GoNGReport(GoNGReport&&) noexcept = default;

QString GoNGReport::title()
{
    return QStringLiteral("GoNG DATA REPORT");
}

QPageLayout GoNGReport::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

void GoNGReport::setUpPrinter(QPrinter& printer)
{
    printer.setPageLayout(pageLayout());
}

const GoNGReport::Layout& GoNGReport::layout() const
{
    if (m_layout)
        return *m_layout;
    m_layout = std::make_unique<Layout>();
    Layout& l = *m_layout;
    const QRectF paintMm = pageLayout().paintRect(QPageLayout::Millimeter);
    l.area = paintMm.size() * kUnitsPerMm;
    const QFontMetricsF title(l.titleFont);
    const QFontMetricsF header(l.headerFont);
    const QFontMetricsF cell(l.cellFont);

    // Each column as wide as its header or its longest text (by length, so
    // 100,000 rows are not each measured), plus 2 mm either side.
    const int columns = int(m_crossTab.columns().size());
    QVector<QString> longest(columns);
    for (const QStringList& row : m_rows) {
        for (int c = 0; c < columns; ++c) {
            if (row.at(c).size() > longest.at(c).size())
                longest[c] = row.at(c);
        }
    }
    QVector<qreal> widths(columns);
    for (int c = 0; c < columns; ++c)
        widths[c] = std::max(header.horizontalAdvance(m_crossTab.columns().at(c)), cell.horizontalAdvance(longest.at(c)))
            + 4 * kUnitsPerMm;
    for (qreal w : widths)
        l.tableWidth += w;
    if (l.tableWidth > l.area.width()) {
        const qreal scale = l.area.width() / l.tableWidth;
        for (qreal& w : widths)
            w *= scale;
        l.tableWidth = l.area.width();
    }
    l.edges.resize(columns + 1);
    l.edges[0] = (l.area.width() - l.tableWidth) / 2;
    for (int c = 0; c < columns; ++c)
        l.edges[c + 1] = l.edges[c] + widths[c];

    l.rowHeight = std::ceil(cell.height() * 1.6);
    l.cellBaseline = (l.rowHeight - cell.height()) / 2 + cell.ascent();
    l.titleHeight = std::ceil(title.height() * 2.2);
    l.footerHeight = std::ceil(cell.height() * 2);

    // Page 1 carries the title; every page a header row and the footer.
    const int rows = int(m_rows.size());
    int next = 0;
    do {
        const qreal top = l.pageStarts.isEmpty() ? l.titleHeight : 0;
        const int fit = std::max(1, int((l.area.height() - l.footerHeight - top - l.rowHeight) / l.rowHeight));
        l.pageStarts.append(next);
        next = std::min(rows, next + fit);
    } while (next < rows);
    l.pageStarts.append(rows);
    return l;
}

int GoNGReport::pageCount() const
{
    return int(layout().pageStarts.size()) - 1;
}

void GoNGReport::paintPage(QPainter& painter, int index) const
{
    const Layout& l = layout();
    if (index < 0 || index >= pageCount())
        return;
    Layout& cache = *m_layout;
    const int columns = int(m_crossTab.columns().size());
    const QFontMetricsF cellMetrics(l.cellFont);
    painter.setPen(Qt::black);
    qreal y = 0;
    if (index == 0) {
        painter.setFont(l.titleFont);
        painter.drawText(QRectF(0, 0, l.area.width(), l.titleHeight), Qt::AlignCenter, title());
        y = l.titleHeight;
    }
    const int first = l.pageStarts.at(index);
    const int last = l.pageStarts.at(index + 1);
    const qreal top = y;
    if (columns > 0) {
        painter.setFont(l.headerFont);
        painter.fillRect(QRectF(l.edges[0], y, l.tableWidth, l.rowHeight), kHeaderColour);
        for (int c = 0; c < columns; ++c)
            painter.drawText(QRectF(l.edges[c], y, l.edges[c + 1] - l.edges[c], l.rowHeight), Qt::AlignCenter,
                             m_crossTab.columns().at(c));
        y += l.rowHeight;
        painter.setFont(l.cellFont);
        for (int r = first; r < last; ++r, y += l.rowHeight) {
            const QStringList& cells = m_rows.at(r);
            for (int c = 0; c < columns; ++c) {
                const QString& text = cells.at(c);
                if (text.isEmpty())
                    continue;
                auto width = cache.textWidths.constFind(text);
                if (width == cache.textWidths.cend())
                    width = cache.textWidths.insert(text, cellMetrics.horizontalAdvance(text));
                const qreal x = l.edges[c] + std::max<qreal>(0, (l.edges[c + 1] - l.edges[c] - width.value()) / 2);
                painter.drawText(QPointF(x, y + l.cellBaseline), text);
            }
        }
        // Every cell framed: one line per row edge and per column edge.
        QPen frame(Qt::black);
        frame.setWidthF(0.2 * kUnitsPerMm);
        painter.setPen(frame);
        for (int line = 0; line <= last - first + 1; ++line) {
            const qreal lineY = top + line * l.rowHeight;
            painter.drawLine(QPointF(l.edges[0], lineY), QPointF(l.edges[columns], lineY));
        }
        for (qreal x : l.edges)
            painter.drawLine(QPointF(x, top), QPointF(x, y));
        painter.setPen(Qt::black);
    }
    painter.setFont(l.cellFont);
    painter.drawText(QRectF(0, l.area.height() - l.footerHeight, l.area.width(), l.footerHeight), Qt::AlignCenter,
                     QString::number(index + 1));
}

QImage GoNGReport::pageImage(int index, int width) const
{
    const QSizeF paperMm = pageLayout().fullRect(QPageLayout::Millimeter).size();
    const qreal pixelsPerUnit = width / (paperMm.width() * kUnitsPerMm);
    QImage image(width, int(std::lround(paperMm.height() * kUnitsPerMm * pixelsPerUnit)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(pixelsPerUnit, pixelsPerUnit);
    const QMarginsF margins = pageLayout().margins(QPageLayout::Millimeter);
    painter.translate(margins.left() * kUnitsPerMm, margins.top() * kUnitsPerMm);
    paintPage(painter, index);
    return image;
}

// The pages the printer asks for (1-based, as its dialog shows them), all of
// them unless a page range was chosen.
static QList<int> chosenPages(const QPrinter& printer, int pages)
{
    const QPageRanges ranges = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    QList<int> chosen;
    for (int page = 1; page <= pages; ++page)
        if (ranges.isEmpty() || ranges.contains(page))
            chosen << page;
    return chosen;
}

int GoNGReport::render(QPrinter* printer) const
{
    if (!printer)
        return 0;
    const QList<int> pages = chosenPages(*printer, pageCount());
    QPainter painter;
    // Nothing to print is a failure too, and it leaves no empty file behind.
    if (pages.isEmpty() || !painter.begin(printer))
        return 0;
    // The printer's origin is its printable area; its resolution maps our units.
    const QRectF area = printer->pageLayout().paintRectPixels(printer->resolution());
    const qreal scale = std::min(printer->resolution() / kUnitsPerInch,
                                 std::min(area.width() / layout().area.width(), area.height() / layout().area.height()));
    for (int page : pages) {
        if (page != pages.first())
            printer->newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, page - 1);
        painter.restore();
    }
    painter.end();
    return int(pages.size());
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
