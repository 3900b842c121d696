#include "ReportPrinting.h"

#include "GoNGReport.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QToolBar>

namespace vd {

void ReportPrinting::preview(const GoNGReport& report, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    GoNGReport::setUpPrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(GoNGReport::title());
    dialog.resize(900, 720);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter* target) { report.render(target); });
    if (auto* tools = dialog.findChild<QToolBar*>()) {
        tools->addSeparator();
        QAction* pdf = tools->addAction(tr("Save as PDF"));
        pdf->setObjectName(QStringLiteral("ActionSavePdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, &report] {
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            const QString path = QFileDialog::getSaveFileName(&dialog, tr("Save as PDF"),
                                                              folder + QStringLiteral("/GoNG.pdf"),
                                                              QStringLiteral("PDF (*.pdf)"));
            QString error;
            if (!path.isEmpty() && !report.writePdf(path, &error))
                QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), error, QMessageBox::Ok, &dialog).exec();
        });
    }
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
