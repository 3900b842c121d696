#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

namespace vd {

class GoNGReport;

// Where the report goes from the query window: the preview (with its own
// print and PDF commands), or the default printer at once, without a dialog.
class ReportPrinting
{
    Q_DECLARE_TR_FUNCTIONS(vd::ReportPrinting)

public:
    static void preview(const GoNGReport& report, QWidget* parent);
    // False with a message when no printer is set up or printing failed.
    static bool printNow(const GoNGReport& report, QString* error);
};

} // namespace vd
