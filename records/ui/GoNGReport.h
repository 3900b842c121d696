#pragma once

#include "ReportCrossTab.h"

#include <QCoreApplication>
#include <QString>

class QPrinter;

namespace vd {

// The printed record report: an A4 portrait page with 10 mm margins, the
// title "GoNG DATA REPORT" centred on the first page, the cross-tab (bold
// column headers on orange, every cell framed and centred; headers repeated
// on each page) and the page number centred at the foot of every page.
class GoNGReport
{
    Q_DECLARE_TR_FUNCTIONS(vd::GoNGReport)

public:
    explicit GoNGReport(ReportCrossTab crossTab);

    static QString title();  // "GoNG DATA REPORT"
    // Page size, orientation and margins of the report.
    static void setUpPrinter(QPrinter& printer);

    // Paints every page onto the printer (a real one, the preview's, or a PDF
    // file); returns the number of pages, 0 when painting could not start.
    int render(QPrinter* printer) const;
    bool writePdf(const QString& path, QString* error) const;

    const ReportCrossTab& crossTab() const { return m_crossTab; }

private:
    ReportCrossTab m_crossTab;
};

} // namespace vd
