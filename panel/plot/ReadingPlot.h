#pragma once

#include <qcustomplot.h>

#include <QTimer>
#include <array>

namespace vd {

class ReadingSeries;
class ReadingStore;
class SeriesPlottable;

// The strip chart both plots share: channels drawn from reading series (voltage,
// current and DVM; a multi-channel supply's other outputs when shown),
// a 100 s time axis that follows the newest point while tracking, zoom by the
// factor 2, auto scale, and resume. Redraws are coalesced on a short timer and
// skipped while the widget is hidden or its window minimised.
class ReadingPlot : public QCustomPlot
{
    Q_OBJECT
public:
    static constexpr int ChannelCount = 9;  // as the reading store's; outputs 2 to 4 hidden until shown
    static constexpr double DefaultTimeSpan = 100.0;
    static constexpr int RefreshIntervalMs = 40;

    explicit ReadingPlot(ReadingStore* store, QWidget* parent = nullptr);

    // Which series each channel draws; initially the store's.
    void setSeries(int channel, const ReadingSeries* series);
    const ReadingSeries* series(int channel) const;
    SeriesPlottable* channel(int channel) const { return m_channels[size_t(channel)]; }
    // A quantity the instrument does not measure is neither drawn nor named in the legend.
    void setChannelShown(int channel, bool shown);
    // Voltage and current lines of outputs 2 to `outputs` shown, the others' hidden.
    virtual void setOutputsShown(int outputs);

    void setValueAxis(double min, double span);
    double valueAxisMin() const { return m_valueMin; }
    double valueAxisSpan() const { return m_valueSpan; }

    bool isTracking() const { return m_tracking; }
    void zoomIn() { zoomBy(0.5); }
    void zoomOut() { zoomBy(2.0); }
    void resumeTracking();
    void autoScale();
    void stopTracking();

    // Apply tracking and redraw now (the timer does this for live data).
    void refreshNow();

    static QColor backgroundColor() { return QColor(4, 100, 176); }
    static QColor channelColor(int channel);
    // Keeps a wanted axis range inside what the axes can represent.
    static QCPRange saneRange(double lower, double upper);

protected:
    virtual void retranslate();
    virtual void beforeRefresh() {}
    void scheduleRefresh();
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    QCPTextElement* titleElement() const { return m_title; }

private:
    void zoomBy(double factor);
    void refreshIfDrawn();
    void applyTracking();
    double newestTime() const;

    ReadingStore* m_store;
    std::array<SeriesPlottable*, ChannelCount> m_channels{};
    QCPTextElement* m_title = nullptr;
    QTimer m_refreshTimer;
    bool m_tracking = true;
    bool m_stale = false;  // readings came in while the window was minimised
    double m_timeSpan = DefaultTimeSpan;
    double m_valueMin = -5.0;
    double m_valueSpan = 40.0;
    // Time span in force when tracking stopped; resume brings it back. While
    // tracking, the value axis is m_valueMin/m_valueSpan widened to the data in view.
    double m_resumeTimeSpan = DefaultTimeSpan;
};

} // namespace vd
