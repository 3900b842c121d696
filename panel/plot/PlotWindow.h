#pragma once

#include "PlotFileWork.h"
#include "WindowPlot.h"

#include <QDialog>
#include <functional>
#include <memory>

class QPrinter;
class QPushButton;

namespace vd {

class PictureButton;
class ReadingStore;

// The large plot view, created once at start-up and kept for the whole run.
// It draws the store's readings until a plot file is loaded; then it draws the
// loaded points, and live readings keep being appended after them. A loaded
// file goes into a store of its own, held within the live store's memory
// budget by a history file of its own beside the live one.
class PlotWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DesignWidth = 1014;
    static constexpr int DesignHeight = 702;

    explicit PlotWindow(ReadingStore* store, QWidget* parent = nullptr);
    ~PlotWindow() override;

    void SetDisplayPlotPara(double min, double span);
    // A row of the owner's controls below the plot, beside Cancel (the reading log's).
    void setFooter(QWidget* footer);
    WindowPlot* plot() const { return m_plot; }
    bool showsLoadedData() const { return m_loaded != nullptr; }

    // The toolbar's file actions after their dialogs: a failure is reported
    // in the program's error box.
    bool openPlotFile(const QString& path);
    bool savePlotFileAs(const QString& path);
    bool savePictureAs(const QString& path);

    // The same without any message; false with the message on failure.
    bool loadPlotFile(const QString& path, QString* error);
    bool savePlotFile(const QString& path, QString* error);
    bool savePicture(const QString& path, QString* error);
    void printTo(QPrinter* printer);

    bool isBusy() const { return m_busy; }

    // While a plot file loads or saves the window stays open: Escape and the
    // window manager's close are ignored. Only the program's close ends it
    // then, after cancelling the file work.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PictureButton* addButton(int icon, bool pressed, const char* objectName);
    void retranslate();
    void layoutControls();
    void showAxisMode(WindowPlot::AxisMode mode);
    void toggleZoomBox();
    void openClicked();
    void saveClicked();
    void printClicked();
    void saveBmpClicked();
    QString askPlotFileName(bool save);
    void showError(const QString& message);
    void onStoreAppended(int channel);
    bool runWithProgress(const QString& label, const PlotFileWork::Job& job, const QString& outOfMemory,
                         const QString& failed, QString* error);
    void setBusy(bool busy);

    ReadingStore* m_store;
    WindowPlot* m_plot = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_footer = nullptr;
    QList<PictureButton*> m_toolbar;  // in toolbar order, twins adjacent
    PictureButton* m_scroll = nullptr;
    PictureButton* m_scrollOn = nullptr;
    PictureButton* m_zoom = nullptr;
    PictureButton* m_zoomOn = nullptr;
    PictureButton* m_zoomIn = nullptr;
    PictureButton* m_zoomOut = nullptr;
    PictureButton* m_zoomBox = nullptr;
    PictureButton* m_zoomBoxOn = nullptr;
    PictureButton* m_zoomToFit = nullptr;
    PictureButton* m_resume = nullptr;
    PictureButton* m_print = nullptr;
    PictureButton* m_saveBmp = nullptr;
    PictureButton* m_open = nullptr;
    PictureButton* m_save = nullptr;
    std::unique_ptr<ReadingStore> m_loaded;
    double m_liveOffset = 0.0;  // keeps live points after the loaded ones in time
    bool m_busy = false;
    PlotFileWork* m_work = nullptr;  // the file work in progress
    bool m_cancelledByOperator = false;
    bool m_rejectWhenIdle = false;
};

} // namespace vd
