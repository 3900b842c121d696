#include "PlotStatsTable.h"

#include "ReadingSeries.h"

#include <QLocale>
#include <cmath>

namespace vd {

PlotStatsTable::PlotStatsTable(QCustomPlot* plot)
{
    initializeParentPlot(plot);
    setColumnSpacing(18);
    setRowSpacing(0);
    QFont f = plot->font();
    f.setFamily(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(9);
    QFont bold = f;
    bold.setBold(true);
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            auto* e = new QCPTextElement(plot, QString(), r == 0 ? bold : f);
            e->setTextColor(Qt::white);
            e->setTextFlags(int(c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            e->setMargins(QMargins(2, 1, 2, 1));
            addElement(r, c, e);
            m_cells[size_t(r * Columns + c)] = e;
        }
    }
    setColumnStretchFactors({2.0, 1.0, 1.0, 1.0, 1.0});
    setMargins(QMargins(60, 2, 20, 2));
}

QCPTextElement* PlotStatsTable::cell(int row, int column) const
{
    return m_cells[size_t(row * Columns + column)];
}

QString PlotStatsTable::text(int row, int column) const
{
    return cell(row, column)->text();
}

void PlotStatsTable::setCaptions(const QStringList& columnCaptions, const QStringList& channelTitles)
{
    for (int c = 0; c < Columns && c < columnCaptions.size(); ++c)
        cell(0, c)->setText(columnCaptions.at(c));
    for (int r = 1; r < Rows && r - 1 < channelTitles.size(); ++r)
        cell(r, 0)->setText(channelTitles.at(r - 1));
}

void PlotStatsTable::setChannelColor(int channel, const QColor& color)
{
    cell(channel + 1, 0)->setTextColor(color);
}

QString PlotStatsTable::formatNumber(double v)
{
    // Fixed four decimals, except where that would print hundreds of digits.
    QString s = std::fabs(v) < 1e15 ? QString::number(v, 'f', 4) : QString::number(v, 'e', 4);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        s.replace(QLatin1Char('.'), point);
    return s;
}

void PlotStatsTable::update(const std::array<const ReadingSeries*, 3>& series)
{
    for (int ch = 0; ch < 3; ++ch) {
        const ReadingSeries* s = series[size_t(ch)];
        const bool has = s && !s->isEmpty();
        const int r = ch + 1;
        cell(r, 1)->setText(has ? formatNumber(s->lastValue()) : QString());
        cell(r, 2)->setText(has ? formatNumber(s->maximum()) : QString());
        cell(r, 3)->setText(has ? formatNumber(s->minimum()) : QString());
        cell(r, 4)->setText(has ? formatNumber(s->mean()) : QString());
    }
}

} // namespace vd
