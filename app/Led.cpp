#include "Led.h"

#include <QPainter>
#include <QRadialGradient>

namespace vd {

Led::Led(const QColor& onColor, QWidget* parent)
    : QWidget(parent)
    , m_onColor(onColor)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void Led::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
}

void Led::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The lamp is drawn in the left half; the widget is twice as wide as high.
    const double d = qMin(width(), height()) - 2.0;
    const QRectF lamp(1, (height() - d) / 2.0, d, d);
    const QColor base = m_on ? m_onColor : m_onColor.darker(420);
    QRadialGradient g(lamp.center() - QPointF(d * 0.15, d * 0.15), d * 0.7);
    g.setColorAt(0, m_on ? base.lighter(170) : base.lighter(130));
    g.setColorAt(1, base);
    p.setPen(QPen(QColor(20, 24, 28), 1));
    p.setBrush(g);
    p.drawEllipse(lamp);
}

} // namespace vd
