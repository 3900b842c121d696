#include "ChannelStrip.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <cmath>

namespace vd {

namespace {
QString number(double value, int decimals)
{
    // Dashes until the output has been read, as the readouts do.
    if (!std::isfinite(value))
        return QStringLiteral("--.---");
    return QString::number(value, 'f', decimals);
}
} // namespace

ChannelStrip::ChannelStrip(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("LabelChannelStrip"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &ChannelStrip::refresh);
    hide();
}

void ChannelStrip::setChannelCount(int count, int selected)
{
    m_rows = QVector<Row>(qMax(0, count));
    m_selected = selected;
    setVisible(count > 1);
    fitFont();
    refresh();
}

void ChannelStrip::setSelected(int channel)
{
    m_selected = channel;
    refreshSoon();
}

void ChannelStrip::showReading(int channel, int quantity, double value)
{
    if (channel < 1 || channel > m_rows.size() || quantity < 0 || quantity > 1)
        return;
    Row& row = m_rows[channel - 1];
    (quantity == 0 ? row.volts : row.amps) = value;
    refreshSoon();
}

void ChannelStrip::showOutput(int channel, bool on)
{
    if (channel < 1 || channel > m_rows.size())
        return;
    m_rows[channel - 1].output = on ? 1 : 0;
    refreshSoon();
}

QString ChannelStrip::rowText(int channel) const
{
    if (channel < 1 || channel > m_rows.size())
        return QString();
    const Row& row = m_rows[channel - 1];
    const QString state = row.output < 0 ? QStringLiteral("-") : row.output ? tr("ON") : tr("OFF");
    // Narrow: the strip shares the panel with the switches and the lamps.
    return QStringLiteral("%1%2 %3V %4A %5")
        .arg(channel == m_selected ? QStringLiteral(">") : QStringLiteral(" "))
        .arg(channel)
        .arg(number(row.volts, 3), 6)
        .arg(number(row.amps, 3), 5)
        .arg(state);
}

void ChannelStrip::refreshSoon()
{
    // Readings arrive every few milliseconds; the strip is read by eye.
    if (!m_refresh.isActive())
        m_refresh.start();
}

void ChannelStrip::refresh()
{
    QStringList lines;
    for (int channel = 1; channel <= m_rows.size(); ++channel)
        lines << rowText(channel);
    setText(lines.join(QLatin1Char('\n')));
}

void ChannelStrip::fitFont()
{
    // Up to four outputs share the strip's height; the text shrinks rather than be cut. Measured
    // on the text itself: a Chinese "on" comes from a fallback font with taller lines.
    QStringList lines;
    for (int channel = 1; channel <= m_rows.size(); ++channel)
        lines << rowText(channel) + tr("OFF");  // a state not read yet shows as "-"
    const QString sample = lines.isEmpty() ? QStringLiteral(" ") : lines.join(QLatin1Char('\n'));
    QFont f = font();
    for (int px = 13; px >= 7; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).boundingRect(QRect(0, 0, qMax(1, width()), 10000), int(alignment()), sample).height() <= height())
            break;
    }
    setFont(f);
}

void ChannelStrip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        fitFont();
        refresh();
    }
    QLabel::changeEvent(event);
}

void ChannelStrip::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitFont();
}

} // namespace vd
