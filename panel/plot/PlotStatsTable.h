#pragma once

#include <qcustomplot.h>

#include <array>

namespace vd {

class ReadingSeries;

// The plot window's legend: per channel its title (in the channel's colour),
// latest value, maximum, minimum and mean, with 4 fixed decimals.
class PlotStatsTable : public QCPLayoutGrid
{
    Q_OBJECT
public:
    static constexpr int Rows = 4;     // captions + three channels
    static constexpr int Columns = 5;  // title, value, max, min, mean

    explicit PlotStatsTable(QCustomPlot* plot);

    void setCaptions(const QStringList& columnCaptions, const QStringList& channelTitles);
    void setChannelColor(int channel, const QColor& color);
    void update(const std::array<const ReadingSeries*, 3>& series);
    QString text(int row, int column) const;

    static QString formatNumber(double v);

private:
    QCPTextElement* cell(int row, int column) const;

    std::array<QCPTextElement*, Rows * Columns> m_cells{};
};

} // namespace vd
