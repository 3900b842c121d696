#include "ReadingPlot.h"

#include "PltFile.h"
#include "ReadingStore.h"
#include "SeriesPlottable.h"

#include <QEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vd {
static_assert(ReadingPlot::ChannelCount == ReadingStore::ChannelCount);
static_assert(PltFile::ChannelCount == ReadingStore::ChannelCount);

namespace {
// QCPRange refuses anything wider than QCPRange::maxRange (1e250); stay well inside.
constexpr double AxisLimit = 1e249;

void styleAxis(QCPAxis* axis)
{
    const QPen white(Qt::white);
    axis->setBasePen(white);
    axis->setTickPen(white);
    axis->setSubTickPen(white);
    axis->setTickLabelColor(Qt::white);
    axis->setLabelColor(Qt::white);
    QPen grid(QColor(150, 150, 150), 0, Qt::DotLine);
    axis->grid()->setPen(grid);
    axis->grid()->setZeroLinePen(grid);
}
} // namespace

ReadingPlot::ReadingPlot(ReadingStore* store, QWidget* parent)
    : QCustomPlot(parent)
    , m_store(store)
{
    setBackground(backgroundColor());
    axisRect()->setBackground(Qt::black);
    styleAxis(xAxis);
    styleAxis(yAxis);
    QFont labelFont = font();
    labelFont.setBold(true);
    xAxis->setLabelFont(labelFont);
    yAxis->setLabelFont(labelFont);

    plotLayout()->insertRow(0);
    QFont titleFont(QStringLiteral("Arial"), 11, QFont::Bold);
    m_title = new QCPTextElement(this, QString(), titleFont);
    m_title->setTextColor(Qt::white);
    plotLayout()->addElement(0, 0, m_title);

    legend->setVisible(true);
    legend->setBrush(QColor(0, 0, 0, 170));
    legend->setBorderPen(QPen(QColor(200, 200, 200)));
    legend->setTextColor(Qt::white);
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

    for (int c = 0; c < ChannelCount; ++c) {
        auto* channel = new SeriesPlottable(xAxis, yAxis);
        // Cosmetic one-pixel lines: a wider pen costs the raster engine ten times more.
        channel->setPen(QPen(channelColor(c), 0));
        channel->setSeries(store ? &store->series(c) : nullptr);
        m_channels[size_t(c)] = channel;
        if (ReadingStore::outputOf(c) > 1) {
            // Other outputs of a multi-channel supply: drawn once it is known to have them.
            channel->setVisible(false);
            channel->removeFromLegend();
        }
    }
    xAxis->setRange(0.0, m_timeSpan);
    yAxis->setRange(m_valueMin, m_valueMin + m_valueSpan);

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ReadingPlot::refreshIfDrawn);
    if (store)
        connect(store, &ReadingStore::appended, this, &ReadingPlot::scheduleRefresh);
    ReadingPlot::retranslate();
}

QColor ReadingPlot::channelColor(int channel)
{
    switch (channel) {
    case 0: return QColor(255, 64, 64);    // red
    case 1: return QColor(255, 255, 0);    // yellow
    case 2: return QColor(0, 255, 0);      // lime
    case 3: return QColor(255, 160, 0);    // orange
    case 4: return QColor(0, 220, 255);    // cyan
    case 5: return QColor(255, 0, 255);    // magenta
    case 6: return QColor(150, 170, 255);  // light blue
    case 7: return QColor(255, 255, 255);  // white
    default: return QColor(255, 150, 200); // pink
    }
}

QCPRange ReadingPlot::saneRange(double lower, double upper)
{
    if (!std::isfinite(lower))
        lower = std::isnan(lower) ? 0.0 : std::copysign(AxisLimit, lower);
    if (!std::isfinite(upper))
        upper = std::isnan(upper) ? 0.0 : std::copysign(AxisLimit, upper);
    lower = std::clamp(lower, -AxisLimit, AxisLimit);
    upper = std::clamp(upper, -AxisLimit, AxisLimit);
    if (upper < lower)
        std::swap(lower, upper);
    const double magnitude = std::max(std::fabs(lower), std::fabs(upper));
    const double minSize = std::max(1e-9, magnitude * 1e-9);
    if (upper - lower < minSize) {
        const double centre = (lower + upper) / 2;
        const double half = std::max(minSize, magnitude * 0.05) / 2 + (magnitude == 0.0 ? 0.5 : 0.0);
        lower = centre - half;
        upper = centre + half;
    }
    return QCPRange(lower, upper);
}

void ReadingPlot::setSeries(int channel, const ReadingSeries* series)
{
    m_channels[size_t(channel)]->setSeries(series);
    scheduleRefresh();
}

const ReadingSeries* ReadingPlot::series(int channel) const
{
    return m_channels[size_t(channel)]->series();
}

void ReadingPlot::setValueAxis(double min, double span)
{
    const QCPRange r = saneRange(min, min + span);
    m_valueMin = r.lower;
    m_valueSpan = r.size();
    yAxis->setRange(r);
    applyTracking();
    scheduleRefresh();
}

void ReadingPlot::stopTracking()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    m_resumeTimeSpan = xAxis->range().size();
}

void ReadingPlot::resumeTracking()
{
    if (!m_tracking) {
        m_timeSpan = m_resumeTimeSpan;
        m_tracking = true;
    }
    refreshNow();
}

void ReadingPlot::zoomBy(double factor)
{
    stopTracking();
    for (QCPAxis* axis : {xAxis, yAxis}) {
        const QCPRange r = axis->range();
        const double centre = r.center();
        const double half = r.size() * factor / 2;
        axis->setRange(saneRange(centre - half, centre + half));
    }
    refreshNow();
}

void ReadingPlot::setChannelShown(int index, bool shown)
{
    SeriesPlottable* c = channel(index);
    if (c->visible() == shown)
        return;
    c->setVisible(shown);
    if (shown)
        c->addToLegend();
    else
        c->removeFromLegend();
    scheduleRefresh();
}

void ReadingPlot::setOutputsShown(int outputs)
{
    for (int c = 0; c < ChannelCount; ++c)
        if (ReadingStore::outputOf(c) > 1)
            setChannelShown(c, ReadingStore::outputOf(c) <= outputs);
}

void ReadingPlot::autoScale()
{
    stopTracking();
    bool any = false;
    double t0 = 0, t1 = 0, v0 = 0, v1 = 0;
    for (const SeriesPlottable* channel : m_channels) {
        const ReadingSeries* s = channel->series();
        if (!s || s->isEmpty() || !channel->visible())
            continue;
        if (!any) {
            t0 = s->firstTime();
            t1 = s->lastTime();
            v0 = s->minimum();
            v1 = s->maximum();
            any = true;
        } else {
            t0 = std::min(t0, s->firstTime());
            t1 = std::max(t1, s->lastTime());
            v0 = std::min(v0, s->minimum());
            v1 = std::max(v1, s->maximum());
        }
    }
    if (any) {
        xAxis->setRange(saneRange(t0, t1));
        const QCPRange values = saneRange(v0, v1);
        const double margin = values.size() * 0.05;
        yAxis->setRange(saneRange(values.lower - margin, values.upper + margin));
    }
    refreshNow();
}

double ReadingPlot::newestTime() const
{
    double newest = -std::numeric_limits<double>::infinity();
    for (const SeriesPlottable* channel : m_channels) {
        const ReadingSeries* s = channel->series();
        if (s && !s->isEmpty())
            newest = std::max(newest, s->lastTime());
    }
    return newest;
}

void ReadingPlot::applyTracking()
{
    if (!m_tracking)
        return;
    const double newest = newestTime();
    const double upper = std::isfinite(newest) ? std::max(m_timeSpan, newest) : m_timeSpan;
    const QCPRange time = saneRange(upper - m_timeSpan, upper);
    xAxis->setRange(time);

    // The value axis keeps its set range and widens to take in what is in view.
    double lo = m_valueMin;
    double hi = m_valueMin + m_valueSpan;
    for (const SeriesPlottable* channel : m_channels) {
        const ReadingSeries* s = channel->series();
        if (!s || s->isEmpty() || !channel->visible())
            continue;
        const qint64 from = s->lowerBound(time.lower);
        ReadingSeries::MinMax mm{};
        if (s->rangeMinMax(from, s->upperBound(time.upper, from, s->size()), &mm)) {
            lo = std::min(lo, mm.min);
            hi = std::max(hi, mm.max);
        }
    }
    yAxis->setRange(saneRange(lo, hi));
}

void ReadingPlot::scheduleRefresh()
{
    if (!isVisible())
        return;  // showEvent draws what came in meanwhile
    if (window()->isMinimized()) {
        m_stale = true;  // a minimised window counts as visible, but nobody sees it
        return;
    }
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void ReadingPlot::refreshIfDrawn()
{
    if (window()->isMinimized())
        m_stale = true;
    else
        refreshNow();
}

void ReadingPlot::refreshNow()
{
    m_refreshTimer.stop();
    m_stale = false;
    // A widget that was never shown has had no resize event yet.
    if (viewport() != rect())
        setViewport(rect());
    applyTracking();
    beforeRefresh();
    replot();
}

void ReadingPlot::retranslate()
{
    m_title->setText(tr("Voltage/Current/DVM"));
    xAxis->setLabel(tr("Time"));
    yAxis->setLabel(tr("Value"));
}

void ReadingPlot::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        scheduleRefresh();
    }
    QCustomPlot::changeEvent(event);
}

void ReadingPlot::showEvent(QShowEvent* event)
{
    QCustomPlot::showEvent(event);
    refreshNow();
}

void ReadingPlot::paintEvent(QPaintEvent* event)
{
    // Back from minimised: draw the readings that came in meanwhile before showing anything.
    if (m_stale)
        refreshNow();
    QCustomPlot::paintEvent(event);
}

void ReadingPlot::mousePressEvent(QMouseEvent* event)
{
    // Any drag on the axes (scroll, zoom, zoom box) takes the plot off tracking.
    if (event->button() == Qt::LeftButton
        && (interactions().testFlag(QCP::iRangeDrag) || selectionRectMode() != QCP::srmNone))
        stopTracking();
    QCustomPlot::mousePressEvent(event);
}

void ReadingPlot::wheelEvent(QWheelEvent* event)
{
    if (interactions().testFlag(QCP::iRangeZoom))
        stopTracking();
    QCustomPlot::wheelEvent(event);
}

} // namespace vd
