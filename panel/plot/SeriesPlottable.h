#pragma once

#include "ReadingSeries.h"

#include <qcustomplot.h>

namespace vd {


// Draws one ReadingSeries as a line. Whatever the length of the series, it
// reads at most two summary values per pixel column from the series' min/max
// pyramid, so a redraw costs O(width x log n) and the data is never copied
// into a QCustomPlot container. Wide views take whole index buckets per
// column, which live in memory even when their points are in the history file.
class SeriesPlottable : public QCPAbstractPlottable
{
    Q_OBJECT
public:
    SeriesPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis);

    void setSeries(const ReadingSeries* series) { m_series = series; }
    const ReadingSeries* series() const { return m_series; }

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

    // Readings further apart than this were not taken (link down, polling paused): the line
    // breaks there instead of drawing a ramp across the gap.
    static constexpr double GapBreakSeconds = ReadingSeries::GapSeconds;

    // The polylines draw() would paint, in widget pixels (for tests and the bench).
    QVector<QVector<QPointF>> screenSegments() const;
    // All their points in order.
    QVector<QPointF> screenPoints() const;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    QPointF toPixels(double t, double v) const;
    double appendColumn(QVector<QPointF>& line, double x, const ReadingSeries::MinMax& mm, double previousY) const;
    void coarseSegments(qint64 firstUnit, qint64 lastUnit, int columns, QVector<QVector<QPointF>>* out) const;
    void fineSegments(int columns, QVector<QVector<QPointF>>* out) const;

    const ReadingSeries* m_series = nullptr;
};

} // namespace vd
