#include "SwitchImage.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

namespace vd {

SwitchImage::SwitchImage(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SwitchImage::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

QRectF SwitchImage::faceRect() const
{
    const double ratio = 44.0 / 94.0;
    double h = height();
    double w = h * ratio;
    if (w > width()) {
        w = width();
        h = w / ratio;
    }
    return {(width() - w) / 2.0, (height() - h) / 2.0, w, h};
}

void SwitchImage::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void SwitchImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF f = faceRect();
    const double w = f.width();
    const double h = f.height();
    const bool enabled = isEnabled();

    // Housing.
    QLinearGradient body(f.topLeft(), f.bottomRight());
    body.setColorAt(0.0, QColor(0x4a, 0x50, 0x57));
    body.setColorAt(1.0, QColor(0x1c, 0x1f, 0x23));
    p.setPen(QPen(QColor(0x8a, 0x92, 0x9a), qMax(1.0, w * 0.03)));
    p.setBrush(body);
    p.drawRoundedRect(f.adjusted(w * 0.02, w * 0.02, -w * 0.02, -w * 0.02), w * 0.22, w * 0.22);

    // A lamp at each end: the one at the upper end, beside the "ON" caption,
    // lights when on; the one at the lower end, beside "OFF", when off. The
    // lever travels in the slot between them.
    const double lampRadius = w * 0.1;
    const QPointF onLamp(f.center().x(), f.top() + h * 0.1);
    const QPointF offLamp(f.center().x(), f.bottom() - h * 0.1);
    const QColor onLit = enabled ? QColor(0x3c, 0xe0, 0x6a) : QColor(0x7c, 0x9a, 0x84);
    const QColor offLit = enabled ? QColor(0xf0, 0x5a, 0x3c) : QColor(0xa8, 0x84, 0x7c);
    const QColor dark(0x40, 0x44, 0x4a);
    for (const bool upper : {true, false}) {
        const QPointF centre = upper ? onLamp : offLamp;
        const bool lit = upper == m_on;
        const QColor colour = lit ? (upper ? onLit : offLit) : dark;
        p.setPen(Qt::NoPen);
        if (lit && enabled) {
            QRadialGradient glow(centre, lampRadius * 2.6);
            glow.setColorAt(0.0, QColor(colour.red(), colour.green(), colour.blue(), 170));
            glow.setColorAt(1.0, QColor(colour.red(), colour.green(), colour.blue(), 0));
            p.setBrush(glow);
            p.drawEllipse(centre, lampRadius * 2.6, lampRadius * 2.6);
        }
        p.setPen(QPen(QColor(0x12, 0x14, 0x16), qMax(0.8, w * 0.02)));
        p.setBrush(colour);
        p.drawEllipse(centre, lampRadius, lampRadius);
    }

    const QRectF slot(f.left() + w * 0.22, f.top() + h * 0.2, w * 0.56, h * 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0c, 0x0d, 0x0f));
    p.drawRoundedRect(slot, w * 0.14, w * 0.14);

    // Lever: up for on, down for off, brushed metal with grip lines.
    const double leverHeight = slot.height() * 0.55;
    const QRectF lever(slot.left() + w * 0.03, m_on ? slot.top() + w * 0.03 : slot.bottom() - w * 0.03 - leverHeight,
                       slot.width() - w * 0.06, leverHeight);
    QLinearGradient metal(lever.topLeft(), lever.topRight());
    metal.setColorAt(0.0, QColor(0xb9, 0xbe, 0xc4));
    metal.setColorAt(0.45, QColor(0xf2, 0xf4, 0xf6));
    metal.setColorAt(1.0, QColor(0x8e, 0x94, 0x9b));
    p.setBrush(metal);
    p.setPen(QPen(QColor(0x30, 0x33, 0x37), qMax(0.8, w * 0.02)));
    p.drawRoundedRect(lever, w * 0.1, w * 0.1);
    p.setPen(QPen(QColor(0x70, 0x76, 0x7d), qMax(0.8, w * 0.025)));
    for (int i = -1; i <= 1; ++i) {
        const double y = lever.center().y() + i * lever.height() * 0.16;
        p.drawLine(QPointF(lever.left() + lever.width() * 0.22, y), QPointF(lever.right() - lever.width() * 0.22, y));
    }

    if (!enabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x80, 0x80, 0x80, 90));
        p.drawRoundedRect(f, w * 0.22, w * 0.22);
    }
}

} // namespace vd
