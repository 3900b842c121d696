#pragma once

#include "ReadingPlot.h"

namespace vd {

class PlotStatsTable;

// The plot window's chart `iPlotPower`: mouse axis modes (scroll or zoom),
// zoom box, and the statistics legend in place of the plain one.
class WindowPlot : public ReadingPlot
{
    Q_OBJECT
public:
    enum class AxisMode { Scroll, Zoom };

    explicit WindowPlot(ReadingStore* store, QWidget* parent = nullptr);

    void setAxisMode(AxisMode mode);
    AxisMode axisMode() const { return m_axisMode; }
    void setZoomBox(bool on);
    bool zoomBox() const { return m_zoomBox; }
    PlotStatsTable* statsTable() const { return m_stats; }
    void updateStatistics();

    // The statistics table holds output 1; with more outputs the legend names every line.
    void setOutputsShown(int outputs) override;

protected:
    void retranslate() override;
    void beforeRefresh() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyInteractions();

    PlotStatsTable* m_stats = nullptr;
    AxisMode m_axisMode = AxisMode::Scroll;
    bool m_zoomBox = false;
    bool m_zoomDragging = false;
    QPoint m_dragStart;
    QCPRange m_dragTimeRange;
    QCPRange m_dragValueRange;
};

} // namespace vd
