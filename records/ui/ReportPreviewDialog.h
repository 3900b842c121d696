#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace vd {

class GoNGReport;

// The report preview: one page at a time, painted when it is shown, so the
// first page of a report of thousands of pages appears at once. Navigation
// (first, previous, page number, next, last; Page Up/Down), zoom (in, out,
// fit width), printing through the print dialog and saving as PDF.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    ReportPreviewDialog(const GoNGReport& report, QWidget* parent = nullptr);

    int pageCount() const;
    int currentPage() const { return m_page; }  // from 0
    void showPage(int index);
    const QImage& shownImage() const { return m_image; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    int fittingWidth() const;
    void zoomBy(qreal factor);
    void fitWidth();
    void printReport();
    void savePdf();

    const GoNGReport& m_report;
    int m_page = 0;
    int m_zoomWidth = 0;  // page width in pixels; 0 fits the window
    QImage m_image;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageView = nullptr;
    QSpinBox* m_pageNumber = nullptr;
    QLabel* m_pageTotal = nullptr;
};

} // namespace vd
