#include "SeriesPlottable.h"

#include "ReadingSeries.h"

#include <algorithm>
#include <cmath>

namespace vd {
namespace {
// Far outside any screen, but small enough for the raster engine to clip
// cleanly: readings such as 1e300 must not turn into inf pixel coordinates.
constexpr double PixelLimit = 1e6;

double clampPixel(double p)
{
    if (std::isnan(p))
        return 0.0;
    return std::clamp(p, -PixelLimit, PixelLimit);
}
} // namespace

SeriesPlottable::SeriesPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis)
{
    setSelectable(QCP::stNone);
    setAntialiased(true);
}

double SeriesPlottable::selectTest(const QPointF&, bool, QVariant*) const
{
    return -1.0;
}

QCPRange SeriesPlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const
{
    foundRange = m_series && !m_series->isEmpty();
    if (!foundRange)
        return QCPRange();
    return QCPRange(m_series->firstTime(), m_series->lastTime());
}

QCPRange SeriesPlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange& inKeyRange) const
{
    foundRange = false;
    if (!m_series || m_series->isEmpty())
        return QCPRange();
    if (inKeyRange == QCPRange()) {
        foundRange = true;
        return QCPRange(m_series->minimum(), m_series->maximum());
    }
    const qint64 from = m_series->lowerBound(inKeyRange.lower);
    const qint64 to = m_series->upperBound(inKeyRange.upper, from, m_series->size());
    ReadingSeries::MinMax mm{};
    foundRange = m_series->rangeMinMax(from, to, &mm);
    return foundRange ? QCPRange(mm.min, mm.max) : QCPRange();
}

// One pixel column's smallest and largest value as a vertical stroke, started at the end
// nearer the line's last point so the line does not zig-zag; the y it ends at.
double SeriesPlottable::appendColumn(QVector<QPointF>& line, double x, const ReadingSeries::MinMax& mm,
                                     double previousY) const
{
    const double yMin = clampPixel(mValueAxis->coordToPixel(mm.min));
    const double yMax = clampPixel(mValueAxis->coordToPixel(mm.max));
    const bool maxFirst = std::fabs(previousY - yMax) < std::fabs(previousY - yMin);
    line.append(QPointF(x, maxFirst ? yMax : yMin));
    if (yMin != yMax)
        line.append(QPointF(x, maxFirst ? yMin : yMax));
    return line.last().y();
}

QPointF SeriesPlottable::toPixels(double t, double v) const
{
    return QPointF(clampPixel(mKeyAxis->coordToPixel(t)), clampPixel(mValueAxis->coordToPixel(v)));
}

QVector<QPointF> SeriesPlottable::screenPoints() const
{
    QVector<QPointF> points;
    for (const QVector<QPointF>& segment : screenSegments())
        points += segment;
    return points;
}

QVector<QVector<QPointF>> SeriesPlottable::screenSegments() const
{
    QVector<QVector<QPointF>> segments;
    if (!m_series || m_series->isEmpty() || !mKeyAxis || !mValueAxis)
        return segments;
    const ReadingSeries& s = *m_series;
    const QCPRange keys = mKeyAxis->range();
    const int columns = std::max(1, mKeyAxis->axisRect()->width());
    // Index buckets in view, one either side so the line runs to the edges.
    const qint64 units = s.unitCount();
    qint64 firstUnit = s.unitLowerBound(keys.lower, 0, units);
    if (firstUnit > 0)
        --firstUnit;
    qint64 lastUnit = s.unitUpperBound(keys.upper, firstUnit, units);
    if (lastUnit < units)
        ++lastUnit;
    if (lastUnit - firstUnit >= 2 * qint64(columns))
        coarseSegments(firstUnit, lastUnit, columns, &segments);
    else
        fineSegments(columns, &segments);
    return segments;
}

void SeriesPlottable::coarseSegments(qint64 firstUnit, qint64 lastUnit, int columns,
                                     QVector<QVector<QPointF>>* out) const
{
    // Pixel columns take whole index buckets, whose times and min/max are in
    // memory: a view this wide never reads the history file, except for the two
    // edge points of a view that does not reach the series' ends. A gap inside
    // one bucket is narrower than a column.
    const ReadingSeries& s = *m_series;
    QVector<QVector<QPointF>>& segments = *out;
    const QCPRange keys = mKeyAxis->range();
    const qint64 first = s.unitStart(firstUnit);
    const qint64 end = s.unitStart(lastUnit) - 1;
    segments.append(QVector<QPointF>());
    segments.last().reserve(2 * columns + 2);
    const double firstValue = s.value(first);
    if (std::isfinite(firstValue))
        segments.last().append(toPixels(s.unitFirstTime(firstUnit), firstValue));
    const double left = mKeyAxis->axisRect()->left();
    const double step = keys.size() / columns;
    qint64 u = firstUnit;
    qint64 previous = firstUnit;
    double previousY = segments.last().isEmpty() ? 0.0 : segments.last().last().y();
    // A bucket with a pause inside that reaches past its column ends the line
    // there: the readings after the pause (fewer than a bucket) are drawn in
    // that column too, rather than a ramp across the pause.
    qint64 gapUnit = s.nextGapUnit(firstUnit);
    bool gapBefore = false;
    for (int c = 0; c < columns && u < lastUnit; ++c) {
        const qint64 next = c == columns - 1 ? lastUnit : s.unitLowerBound(keys.lower + (c + 1) * step, u, lastUnit);
        ReadingSeries::MinMax mm{};
        if (next > u && s.rangeMinMax(s.unitStart(u), s.unitStart(next), &mm)) {
            if ((gapBefore || s.unitFirstTime(u) - s.unitLastTime(previous) > GapBreakSeconds)
                && !segments.last().isEmpty())
                segments.append(QVector<QPointF>());
            // Only a pause reaching past this column shows; one inside it is narrower than a pixel.
            const double right = keys.lower + (c + 1) * step;
            gapBefore = false;
            for (; gapUnit < next; gapUnit = s.nextGapUnit(gapUnit + 1))
                gapBefore = gapBefore || s.unitLastTime(gapUnit) > right;
            const double x = left + c + 0.5;
            previousY = appendColumn(segments.last(), x, mm, previousY);
            previous = next - 1;
        }
        u = std::max(u, next);
    }
    const double t = s.unitLastTime(lastUnit - 1);
    const double v = s.value(end);
    if (std::isfinite(t) && std::isfinite(v))
        segments.last().append(toPixels(t, v));
}

void SeriesPlottable::fineSegments(int columns, QVector<QVector<QPointF>>* out) const
{
    const ReadingSeries& s = *m_series;
    QVector<QVector<QPointF>>& segments = *out;
    const QCPRange keys = mKeyAxis->range();
    const qint64 n = s.size();
    // One point either side of the window so the line runs to the edges.
    qint64 first = s.lowerBound(keys.lower);
    if (first > 0)
        --first;
    qint64 last = s.upperBound(keys.upper, first, n);
    if (last < n)
        ++last;
    const qint64 count = last - first;
    if (count <= 0)
        return;

    segments.append(QVector<QPointF>());
    // Starts a new polyline when the reading at `index` follows `previous` after a gap.
    const auto breakBefore = [&](qint64 previous, qint64 index) {
        if (s.time(index) - s.time(previous) > GapBreakSeconds && !segments.last().isEmpty())
            segments.append(QVector<QPointF>());
    };
    // Points of a history file that can no longer be read are left out.
    const auto appendPoint = [&](qint64 i) {
        const double t = s.time(i);
        const double v = s.value(i);
        if (std::isfinite(t) && std::isfinite(v))
            segments.last().append(toPixels(t, v));
    };

    if (count <= 4 * qint64(columns)) {
        segments.last().reserve(int(count));
        for (qint64 i = first; i < last; ++i) {
            if (i > first)
                breakBefore(i - 1, i);
            appendPoint(i);
        }
        return;
    }

    // Per pixel column the smallest and largest value, in drawing order. Gaps are found between
    // columns; one inside a single column is narrower than a pixel.
    segments.last().reserve(2 * columns + 2);
    appendPoint(first);
    const double left = mKeyAxis->axisRect()->left();
    const double step = keys.size() / columns;
    const qint64 end = last - 1;
    qint64 a = first + 1;
    qint64 previous = first;
    double previousY = segments.last().isEmpty() ? 0.0 : segments.last().last().y();
    for (int c = 0; c < columns && a < end; ++c) {
        const qint64 b = c == columns - 1 ? end : s.lowerBound(keys.lower + (c + 1) * step, a, end);
        ReadingSeries::MinMax mm{};
        if (b > a && s.rangeMinMax(a, b, &mm)) {
            breakBefore(previous, a);
            const double x = left + c + 0.5;
            previousY = appendColumn(segments.last(), x, mm, previousY);
            previous = b - 1;
        }
        a = std::max(a, b);
    }
    breakBefore(previous, end);
    appendPoint(end);
}

void SeriesPlottable::draw(QCPPainter* painter)
{
    const QVector<QVector<QPointF>> segments = screenSegments();
    if (segments.isEmpty())
        return;
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    for (const QVector<QPointF>& points : segments) {
        if (points.size() == 1)
            painter->drawPoint(points.first());
        else if (points.size() > 1)
            painter->drawPolyline(points.constData(), int(points.size()));
    }
}

void SeriesPlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const
{
    applyDefaultAntialiasingHint(painter);
    QPen pen = mPen;
    pen.setWidthF(std::max(2.0, pen.widthF()));
    painter->setPen(pen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

} // namespace vd
