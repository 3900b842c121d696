#pragma once

#include "ReportCrossTab.h"

#include <QCoreApplication>
#include <QImage>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <memory>

class QPainter;
class QPrinter;

namespace vd {

// The printed record report: an A4 portrait page with 10 mm margins, the
// title "GoNG DATA REPORT" centred on the first page, the cross-tab (bold
// column headers on orange, every cell framed and centred; headers repeated
// on each page) and the page number centred at the foot of every page.
//
// The layout (column widths, rows per page) is worked out once, in units of
// 1/1200 inch with pixel-sized fonts, so a page looks and breaks the same on
// the printer, in a PDF and in the preview, and any single page can be
// painted without painting the pages before it.
class GoNGReport
{
    Q_DECLARE_TR_FUNCTIONS(vd::GoNGReport)

public:
    explicit GoNGReport(ReportCrossTab crossTab);
    ~GoNGReport();
    GoNGReport(GoNGReport&&) noexcept;

    static QString title();  // "GoNG DATA REPORT"
    static QPageLayout pageLayout();  // A4 portrait, 10 mm margins
    static void setUpPrinter(QPrinter& printer);

    int pageCount() const;
    // Page `index` (from 0) as a picture `width` pixels wide, paper included.
    QImage pageImage(int index, int width) const;
    // Paints the pages the printer asks for (every page unless a page range
    // was chosen) onto it (a real printer or a PDF file) within its printable
    // area; returns the number of pages printed, 0 when none was.
    int render(QPrinter* printer) const;
    bool writePdf(const QString& path, QString* error) const;

    const ReportCrossTab& crossTab() const { return m_crossTab; }

private:
    struct Layout;
    const Layout& layout() const;
    // Paints page `index` with the painter's coordinates in layout units,
    // origin at the top-left corner of the printable area.
    void paintPage(QPainter& painter, int index) const;

    ReportCrossTab m_crossTab;
    QVector<QStringList> m_rows;
    mutable std::unique_ptr<Layout> m_layout;
};

} // namespace vd
