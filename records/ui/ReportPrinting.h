#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

namespace vd {

class GoNGReport;

// Where the report goes: the preview window (with its own print button and
// a PDF export), the default printer without a dialog, or a PDF file.
class ReportPrinting
{
    Q_DECLARE_TR_FUNCTIONS(vd::ReportPrinting)

public:
    static void preview(const GoNGReport& report, QWidget* parent);
    // False with a message when no printer is set up or printing failed.
    static bool printNow(const GoNGReport& report, QString* error);
};

} // namespace vd
