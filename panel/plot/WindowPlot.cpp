#include "WindowPlot.h"

#include "PlotStatsTable.h"
#include "ReadingStore.h"
#include "SeriesPlottable.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace vd {

WindowPlot::WindowPlot(ReadingStore* store, QWidget* parent)
    : ReadingPlot(store, parent)
{
    setObjectName(QStringLiteral("iPlotPower"));
    legend->setVisible(false);
    plotLayout()->insertRow(1);
    m_stats = new PlotStatsTable(this);
    plotLayout()->addElement(1, 0, m_stats);
    plotLayout()->setRowStretchFactor(1, 0.001);
    // The table holds output 1 and the DVM; other outputs are lines of the plot only.
    for (int c = 0; c < PlotStatsTable::Rows - 1; ++c)
        m_stats->setChannelColor(c, channelColor(c));
    applyInteractions();
    retranslate();
}

void WindowPlot::retranslate()
{
    ReadingPlot::retranslate();
    const QStringList titles{tr("Voltage(V)"), tr("Current(A)"), tr("DVM(V)")};
    for (int c = 0; c < 3; ++c)
        channel(c)->setName(titles.at(c));
    for (int c = 3; c < ChannelCount; ++c) {
        const int output = ReadingStore::outputOf(c);
        channel(c)->setName(c == ReadingStore::channelOf(output, 0) ? tr("Voltage %1(V)").arg(output)
                                                                     : tr("Current %1(A)").arg(output));
    }
    m_stats->setCaptions({tr("Title"), tr("          Value"), tr("          Max"), tr("          Min"),
                          tr("          Mean")},
                         titles);
}

void WindowPlot::setOutputsShown(int outputs)
{
    ReadingPlot::setOutputsShown(outputs);
    legend->setVisible(outputs > 1);
}

void WindowPlot::beforeRefresh()
{
    updateStatistics();
}

void WindowPlot::updateStatistics()
{
    m_stats->update({series(0), series(1), series(2)});
}

void WindowPlot::setAxisMode(AxisMode mode)
{
    m_axisMode = mode;
    applyInteractions();
}

void WindowPlot::setZoomBox(bool on)
{
    m_zoomBox = on;
    applyInteractions();
}

void WindowPlot::applyInteractions()
{
    setSelectionRectMode(m_zoomBox ? QCP::srmZoom : QCP::srmNone);
    if (m_zoomBox)
        setInteractions(QCP::Interactions());
    else if (m_axisMode == AxisMode::Scroll)
        setInteractions(QCP::iRangeDrag);
    else
        setInteractions(QCP::iRangeZoom);
}

void WindowPlot::mousePressEvent(QMouseEvent* event)
{
    if (!m_zoomBox && m_axisMode == AxisMode::Zoom && event->button() == Qt::LeftButton
        && axisRect()->rect().contains(event->pos())) {
        stopTracking();
        m_zoomDragging = true;
        m_dragStart = event->pos();
        m_dragTimeRange = xAxis->range();
        m_dragValueRange = yAxis->range();
        event->accept();
        return;
    }
    ReadingPlot::mousePressEvent(event);
}

void WindowPlot::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_zoomDragging) {
        ReadingPlot::mouseMoveEvent(event);
        return;
    }
    // Dragging right or up zooms in, by 2 for every 100 pixels.
    const QPoint d = event->pos() - m_dragStart;
    const double timeFactor = std::pow(2.0, -d.x() / 100.0);
    const double valueFactor = std::pow(2.0, d.y() / 100.0);
    const double t = xAxis->pixelToCoord(m_dragStart.x());
    const double v = yAxis->pixelToCoord(m_dragStart.y());
    xAxis->setRange(saneRange(t + (m_dragTimeRange.lower - t) * timeFactor,
                              t + (m_dragTimeRange.upper - t) * timeFactor));
    yAxis->setRange(saneRange(v + (m_dragValueRange.lower - v) * valueFactor,
                              v + (m_dragValueRange.upper - v) * valueFactor));
    replot(rpQueuedReplot);
}

void WindowPlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_zoomDragging) {
        m_zoomDragging = false;
        refreshNow();
        return;
    }
    ReadingPlot::mouseReleaseEvent(event);
}

void WindowPlot::wheelEvent(QWheelEvent* event)
{
    if (!m_zoomBox && m_axisMode == AxisMode::Scroll) {
        stopTracking();
        const double steps = event->angleDelta().y() / 120.0;
        xAxis->moveRange(-steps * xAxis->range().size() * 0.1);
        refreshNow();
        event->accept();
        return;
    }
    ReadingPlot::wheelEvent(event);
}

} // namespace vd
