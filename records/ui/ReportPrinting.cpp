#include "ReportPrinting.h"

#include "GoNGReport.h"
#include "ReportPreviewDialog.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace vd {

void ReportPrinting::preview(const GoNGReport& report, QWidget* parent)
{
    ReportPreviewDialog dialog(report, parent);
    dialog.exec();
}

bool ReportPrinting::printNow(const GoNGReport& report, QString* error)
{
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        if (error)
            *error = tr("No printer is set up.");
        return false;
    }
    QPrinter printer(target, QPrinter::HighResolution);
    GoNGReport::setUpPrinter(printer);
    if (report.render(&printer) == 0) {
        if (error)
            *error = tr("The report could not be printed on %1.").arg(target.printerName());
        return false;
    }
    return true;
}

} // namespace vd
