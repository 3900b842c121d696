#include "PlotWindow.h"

#include "Instance.h"

#include "DataFolder.h"
#include "ErrorBox.h"
#include "PictureButton.h"
#include "ReadingStore.h"
#include "SeriesPlottable.h"
#include "Waits.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace vd {

PlotWindow::PlotWindow(ReadingStore* store, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_store(store)
{
    setObjectName(QStringLiteral("DisplayPlotForm"));
    setModal(true);
    setFixedSize(DesignWidth, DesignHeight);

    m_plot = new WindowPlot(store, this);

    m_scroll = addButton(int(PlotIcon::Scroll), false, "ImageipamScroll");
    m_scrollOn = addButton(int(PlotIcon::Scroll), true, "ImageipamScrollON");
    m_zoom = addButton(int(PlotIcon::Zoom), false, "ImageipamZoom");
    m_zoomOn = addButton(int(PlotIcon::Zoom), true, "ImageipamZoomON");
    m_zoomIn = addButton(int(PlotIcon::ZoomIn), false, "ImageZoomIn");
    m_zoomOut = addButton(int(PlotIcon::ZoomOut), false, "ImageZoomOut");
    m_zoomBox = addButton(int(PlotIcon::ZoomBox), false, "ImageZoomBox");
    m_zoomBoxOn = addButton(int(PlotIcon::ZoomBox), true, "ImageZoomBoxON");
    m_zoomToFit = addButton(int(PlotIcon::ZoomToFit), false, "ImageZoomToFit");
    m_resume = addButton(int(PlotIcon::Resume), false, "ImageResume");
    m_print = addButton(int(PlotIcon::Print), false, "ImagePrint");
    m_saveBmp = addButton(int(PlotIcon::SaveBmp), false, "ImageSaveBMP");
    m_open = addButton(int(PlotIcon::Open), false, "ImageOpen");
    m_save = addButton(int(PlotIcon::Save), false, "ImageSave");

    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));
    m_cancel->setAutoDefault(false);

    // The pressed twins have no click action: choosing the mode in force does nothing.
    connect(m_scroll, &QAbstractButton::clicked, this, [this] { showAxisMode(WindowPlot::AxisMode::Scroll); });
    connect(m_zoom, &QAbstractButton::clicked, this, [this] { showAxisMode(WindowPlot::AxisMode::Zoom); });
    connect(m_zoomBox, &QAbstractButton::clicked, this, &PlotWindow::toggleZoomBox);
    connect(m_zoomBoxOn, &QAbstractButton::clicked, this, &PlotWindow::toggleZoomBox);
    connect(m_zoomIn, &QAbstractButton::clicked, m_plot, &ReadingPlot::zoomIn);
    connect(m_zoomOut, &QAbstractButton::clicked, m_plot, &ReadingPlot::zoomOut);
    connect(m_zoomToFit, &QAbstractButton::clicked, m_plot, &ReadingPlot::autoScale);
    connect(m_resume, &QAbstractButton::clicked, m_plot, &ReadingPlot::resumeTracking);
    connect(m_print, &QAbstractButton::clicked, this, &PlotWindow::printClicked);
    connect(m_saveBmp, &QAbstractButton::clicked, this, &PlotWindow::saveBmpClicked);
    connect(m_open, &QAbstractButton::clicked, this, &PlotWindow::openClicked);
    connect(m_save, &QAbstractButton::clicked, this, &PlotWindow::saveClicked);
    connect(m_cancel, &QPushButton::clicked, this, &PlotWindow::reject);
    if (store)
        connect(store, &ReadingStore::appended, this, &PlotWindow::onStoreAppended);

    showAxisMode(WindowPlot::AxisMode::Scroll);
    m_zoomBox->show();
    m_zoomBoxOn->hide();
    retranslate();
    layoutControls();
}

PlotWindow::~PlotWindow()
{
    for (int c = 0; c < ReadingPlot::ChannelCount; ++c)
        m_plot->channel(c)->setSeries(nullptr);
}

PictureButton* PlotWindow::addButton(int icon, bool pressed, const char* objectName)
{
    auto* b = new PictureButton(PlotIcon(icon), pressed, QString::fromLatin1(objectName), this);
    m_toolbar.append(b);
    return b;
}

void PlotWindow::setFooter(QWidget* footer)
{
    m_footer = footer;
    m_footer->setParent(this);
    layoutControls();
    m_footer->show();
}

void PlotWindow::SetDisplayPlotPara(double min, double span)
{
    m_plot->setValueAxis(min, span);
}

void PlotWindow::retranslate()
{
    setWindowTitle(tr("Plot") + Instance::suffix(QStringLiteral(" - ")));
    m_scroll->setToolTip(tr("Scroll Axis Mode"));
    m_scrollOn->setToolTip(m_scroll->toolTip());
    m_zoom->setToolTip(tr("Zoom Axis Mode"));
    m_zoomOn->setToolTip(m_zoom->toolTip());
    m_zoomIn->setToolTip(tr("Zoom In"));
    m_zoomOut->setToolTip(tr("Zoom Out"));
    m_zoomBox->setToolTip(tr("Zoom the selected area"));
    m_zoomBoxOn->setToolTip(m_zoomBox->toolTip());
    m_zoomToFit->setToolTip(tr("Auto Scale"));
    m_resume->setToolTip(tr("Resume Tracking"));
    m_print->setToolTip(tr("Print Plot"));
    m_saveBmp->setToolTip(tr("Save plot as a bmp format file"));
    m_open->setToolTip(tr("Load plot from file"));
    m_save->setToolTip(tr("Save plot to file"));
    m_cancel->setText(tr("Cancel"));
}

void PlotWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void PlotWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutControls();
}

void PlotWindow::layoutControls()
{
    const double w = width();
    const double h = height();
    auto place = [&](QWidget* widget, double fx, double fy, double fw, double fh) {
        widget->setGeometry(int(std::lround(w * fx)), int(std::lround(h * fy)), int(std::lround(w * fw)),
                            int(std::lround(h * fh)));
    };
    place(m_plot, 0.02, 0.08, 0.96, 0.84);
    place(m_cancel, 0.88, 0.945, 0.1, 0.04);
    if (m_footer)
        place(m_footer, 0.02, 0.94, 0.84, 0.05);

    // Toolbar row above the plot; a twin sits exactly on its plain button.
    const int top = std::max(4, int(std::lround((h * 0.08 - PictureButton::Size) / 2)));
    int x = int(std::lround(w * 0.02));
    const QList<PictureButton*> groupEnds{m_resume, m_saveBmp};
    for (int i = 0; i < m_toolbar.size(); ++i) {
        PictureButton* b = m_toolbar.at(i);
        if (b->isPressedLook()) {
            b->move(m_toolbar.at(i - 1)->pos());
            continue;
        }
        b->move(x, top);
        x += PictureButton::Size + 3;
        if (groupEnds.contains(b))
            x += 12;
    }
}

void PlotWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(34, 60, 92));
    g.setColorAt(1, QColor(12, 24, 40));
    p.fillRect(rect(), g);
}

void PlotWindow::showAxisMode(WindowPlot::AxisMode mode)
{
    const bool zoom = mode == WindowPlot::AxisMode::Zoom;
    m_plot->setAxisMode(mode);
    m_zoom->setHidden(zoom);
    m_zoomOn->setHidden(!zoom);
    m_scroll->setHidden(!zoom);
    m_scrollOn->setHidden(zoom);
}

void PlotWindow::toggleZoomBox()
{
    const bool on = !m_plot->zoomBox();
    m_plot->setZoomBox(on);
    m_zoomBox->setHidden(on);
    m_zoomBoxOn->setHidden(!on);
}

void PlotWindow::onStoreAppended(int channel)
{
    if (!m_loaded)
        return;
    const ReadingSeries& live = m_store->series(channel);
    m_loaded->append(channel, live.lastTime() + m_liveOffset, live.lastValue());
}

void PlotWindow::reject()
{
    if (!m_busy) {
        QDialog::reject();
        return;
    }
    // A running wait must end when the program closes; everything else that
    // would close the window waits for the file work to finish.
    if (AppClosing::isSet() && m_work) {
        m_work->cancel();
        m_rejectWhenIdle = true;
    }
}

void PlotWindow::setBusy(bool busy)
{
    m_busy = busy;
    for (PictureButton* b : std::as_const(m_toolbar))
        b->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
}

bool PlotWindow::runWithProgress(const QString& label, const PlotFileWork::Job& job, const QString& outOfMemory,
                                 const QString& failed, QString* error)
{
    // The file work runs on a worker thread; this thread keeps drawing and
    // taking readings, and shows progress once it takes longer than half a second.
    setBusy(true);
    m_cancelledByOperator = false;
    PlotFileWork work;
    m_work = &work;
    QProgressDialog dialog(label, tr("Cancel"), 0, 1000, this);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(500);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QEventLoop loop;
    bool done = false;
    connect(&work, &PlotFileWork::progressed, &dialog, &QProgressDialog::setValue);
    connect(&work, &PlotFileWork::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    connect(&dialog, &QProgressDialog::canceled, this, [this, &work] {
        m_cancelledByOperator = true;
        work.cancel();
    });
    work.start(job, outOfMemory, failed);
    if (!done)
        loop.exec();
    work.wait();
    m_work = nullptr;
    setBusy(false);
    if (m_rejectWhenIdle) {
        m_rejectWhenIdle = false;
        QDialog::reject();
    }
    if (!work.succeeded())
        *error = work.error();
    return work.succeeded();
}

bool PlotWindow::loadPlotFile(const QString& path, QString* error)
{
    if (m_busy)
        return false;
    const QString name = QDir::toNativeSeparators(path);
    const QString folder = m_store ? m_store->historyFolder() : QString();
    const qint64 budget = m_store ? m_store->budgetBytes() : 0;
    QThread* const home = thread();
    std::unique_ptr<ReadingStore> loaded;
    const PlotFileWork::Job job = [&](PltFile::Progress* progress, QString* jobError) {
        loaded = PlotFileWork::loadIntoStore(path, folder, budget, home, progress, jobError);
        return loaded != nullptr;
    };
    if (!runWithProgress(tr("Loading plot file..."), job,
                         PlotFileWork::tooLargeMessage(path),
                         tr("Cannot open the plot file \"%1\": %2").arg(name), error))
        return false;
    connect(loaded.get(), &ReadingStore::historyFailed, this,
            [](const QString& message) { ErrorBox::inform(message); }, Qt::QueuedConnection);
    double loadedNewest = 0.0;
    double liveNewest = 0.0;
    for (int c = 0; c < ReadingPlot::ChannelCount; ++c) {
        if (!loaded->series(c).isEmpty())
            loadedNewest = std::max(loadedNewest, loaded->series(c).lastTime());
        if (m_store && !m_store->series(c).isEmpty())
            liveNewest = std::max(liveNewest, m_store->series(c).lastTime());
    }
    m_liveOffset = std::max(0.0, loadedNewest - liveNewest);
    for (int c = 0; c < ReadingPlot::ChannelCount; ++c)
        m_plot->setSeries(c, &loaded->series(c));
    m_loaded = std::move(loaded);
    m_plot->refreshNow();
    return true;
}

bool PlotWindow::savePlotFile(const QString& path, QString* error)
{
    if (m_busy)
        return false;
    PltFile::Snapshots data;
    for (int c = 0; c < ReadingPlot::ChannelCount; ++c) {
        if (const ReadingSeries* s = m_plot->series(c))
            data[size_t(c)] = s->snapshot();
    }
    const QString name = QDir::toNativeSeparators(path);
    const PlotFileWork::Job job = [&](PltFile::Progress* progress, QString* jobError) {
        return PltFile::save(path, data, jobError, progress);
    };
    return runWithProgress(tr("Saving plot file..."), job,
                           tr("There is not enough memory to save the plot file \"%1\".").arg(name),
                           tr("Cannot save the plot file \"%1\": %2").arg(name), error);
}

bool PlotWindow::savePicture(const QString& path, QString* error)
{
    const QByteArray format = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "PNG" : "BMP";
    m_plot->refreshNow();
    const QPixmap picture = m_plot->toPixmap();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, format.constData()) || !file.commit()) {
        *error = tr("Cannot save the picture \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

void PlotWindow::printTo(QPrinter* printer)
{
    m_plot->refreshNow();
    QCPPainter painter(printer);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    const int w = m_plot->width();
    const int h = m_plot->height();
    const double scale = std::min(page.width() / w, page.height() / h);
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    m_plot->toPainter(&painter, w, h);
}

QString PlotWindow::askPlotFileName(bool save)
{
    QFileDialog dialog(this, save ? tr("Save Plot File As") : tr("Open Plot File"),
                       DataFolder::standard(), QStringLiteral("plot files (*.plt)"));
    dialog.setObjectName(QStringLiteral("PlotFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(QStringLiteral("plt"));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0).trimmed();
}

void PlotWindow::showError(const QString& message)
{
    // Work cancelled because the program is closing is no error to report.
    if (!AppClosing::isSet())
        ErrorBox::MyErrorProc(message, this);
}

bool PlotWindow::openPlotFile(const QString& path)
{
    QString error;
    const bool ok = loadPlotFile(path, &error);
    if (!ok && !error.isEmpty() && !m_cancelledByOperator)
        showError(error);
    return ok;
}

bool PlotWindow::savePlotFileAs(const QString& path)
{
    QString error;
    const bool ok = savePlotFile(path, &error);
    if (!ok && !error.isEmpty() && !m_cancelledByOperator)
        showError(error);
    return ok;
}

bool PlotWindow::savePictureAs(const QString& path)
{
    QString error;
    const bool ok = savePicture(path, &error);
    if (!ok)
        showError(error);
    return ok;
}

void PlotWindow::openClicked()
{
    const QString path = askPlotFileName(false);
    if (!path.isEmpty())
        openPlotFile(path);
}

void PlotWindow::saveClicked()
{
    const QString path = askPlotFileName(true);
    if (!path.isEmpty())
        savePlotFileAs(path);
}

void PlotWindow::saveBmpClicked()
{
    QFileDialog dialog(this, tr("Save plot as a bmp format file"), DataFolder::standard(),
                       QStringLiteral("Bitmap (*.bmp);;PNG (*.png)"));
    dialog.setObjectName(QStringLiteral("PictureFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter.contains(QLatin1String("png")) ? QStringLiteral("png") : QStringLiteral("bmp"));
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString path = dialog.selectedFiles().value(0).trimmed();
    if (!path.isEmpty())
        savePictureAs(path);
}

void PlotWindow::printClicked()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printTo(&printer);
}

} // namespace vd
