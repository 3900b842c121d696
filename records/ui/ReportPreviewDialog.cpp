#include "ReportPreviewDialog.h"

#include "ErrorBox.h"
#include "GoNGReport.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace vd {

ReportPreviewDialog::ReportPreviewDialog(const GoNGReport& report, QWidget* parent)
    : QDialog(parent)
    , m_report(report)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(GoNGReport::title());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 760);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("PreviewTools"));
    const auto action = [this, tools](const char* name, QStyle::StandardPixmap icon, const QString& text,
                                      const QKeySequence& key, auto slot) {
        // Navigation shows arrows; everything else its words.
        QAction* a = icon == QStyle::SP_CustomBase ? tools->addAction(text)
                                                   : tools->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action("ActionFirstPage", QStyle::SP_MediaSkipBackward, tr("First page"), QKeySequence(Qt::CTRL | Qt::Key_Home),
           [this] { showPage(0); });
    action("ActionPreviousPage", QStyle::SP_MediaSeekBackward, tr("Previous page"), QKeySequence(Qt::Key_PageUp),
           [this] { showPage(m_page - 1); });
    m_pageNumber = new QSpinBox(this);
    m_pageNumber->setObjectName(QStringLiteral("PageNumber"));
    m_pageNumber->setRange(1, std::max(1, pageCount()));
    m_pageNumber->setKeyboardTracking(false);
    tools->addWidget(m_pageNumber);
    m_pageTotal = new QLabel(QStringLiteral(" / %1 ").arg(pageCount()), this);
    tools->addWidget(m_pageTotal);
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int n) { showPage(n - 1); });
    action("ActionNextPage", QStyle::SP_MediaSeekForward, tr("Next page"), QKeySequence(Qt::Key_PageDown),
           [this] { showPage(m_page + 1); });
    action("ActionLastPage", QStyle::SP_MediaSkipForward, tr("Last page"), QKeySequence(Qt::CTRL | Qt::Key_End),
           [this] { showPage(pageCount() - 1); });
    tools->addSeparator();
    action("ActionZoomOut", QStyle::SP_CustomBase, tr("Zoom out"), QKeySequence::ZoomOut, [this] { zoomBy(1 / 1.25); });
    action("ActionZoomIn", QStyle::SP_CustomBase, tr("Zoom in"), QKeySequence::ZoomIn, [this] { zoomBy(1.25); });
    action("ActionFitWidth", QStyle::SP_CustomBase, tr("Fit width"), QKeySequence(), [this] { fitWidth(); });
    tools->addSeparator();
    action("ActionPrint", QStyle::SP_CustomBase, tr("Print"), QKeySequence::Print, [this] { printReport(); });
    action("ActionSavePdf", QStyle::SP_CustomBase, tr("Save as PDF"), QKeySequence::Save, [this] { savePdf(); });

    m_pageView = new QLabel(this);
    m_pageView->setObjectName(QStringLiteral("PageView"));
    m_pageView->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_pageView);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Always there, so fitting the width never makes it come and go.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_scroll, 1);
    m_scroll->viewport()->installEventFilter(this);
    refresh();
}

int ReportPreviewDialog::pageCount() const
{
    return m_report.pageCount();
}

void ReportPreviewDialog::showPage(int index)
{
    const int page = std::clamp(index, 0, std::max(0, pageCount() - 1));
    if (page == m_page && !m_image.isNull())
        return;
    m_page = page;
    refresh();
}

int ReportPreviewDialog::fittingWidth() const
{
    return std::max(200, m_scroll->viewport()->width() - 40);
}

void ReportPreviewDialog::refresh()
{
    const int width = m_zoomWidth > 0 ? m_zoomWidth : fittingWidth();
    m_image = m_report.pageImage(m_page, width);
    m_pageView->setPixmap(QPixmap::fromImage(m_image));
    const QSignalBlocker quiet(m_pageNumber);
    m_pageNumber->setValue(m_page + 1);
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreviewDialog::zoomBy(qreal factor)
{
    const int current = m_image.isNull() ? 600 : m_image.width();
    m_zoomWidth = std::clamp(int(current * factor), 200, 4000);
    refresh();
}

void ReportPreviewDialog::fitWidth()
{
    m_zoomWidth = 0;
    refresh();
}

bool ReportPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Fitting the width follows the page area, whose size settles only once
    // the window is laid out.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoomWidth == 0
        && m_image.width() != fittingWidth())
        refresh();
    return QDialog::eventFilter(watched, event);
}

void ReportPreviewDialog::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    GoNGReport::setUpPrinter(printer);
    QPrintDialog dialog(&printer, this);
    // The dialog offers a page range within the report; render prints just those pages.
    const int pages = m_report.pageCount();
    dialog.setMinMax(1, pages);
    printer.setFromTo(1, pages);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (m_report.render(&printer) == 0)
        ErrorBox::MyErrorProc(tr("The report could not be printed on %1.").arg(printer.printerName()), this);
}

void ReportPreviewDialog::savePdf()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(this, tr("Save as PDF"), folder + QStringLiteral("/GoNG.pdf"),
                                                      QStringLiteral("PDF (*.pdf)"));
    QString error;
    if (!path.isEmpty() && !m_report.writePdf(path, &error))
        ErrorBox::MyErrorProc(error, this);
}

} // namespace vd
