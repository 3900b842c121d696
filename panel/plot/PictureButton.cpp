#include "PictureButton.h"

#include <QPainter>
#include <QPainterPath>

namespace vd {
namespace {
const QColor Ink(30, 40, 60);
const QColor Accent(20, 110, 200);

void arrowHead(QPainter& p, QPointF tip, QPointF from, double size)
{
    const QLineF line(tip, from);
    QLineF a = line;
    a.setLength(size);
    a.setAngle(line.angle() + 30);
    QLineF b = line;
    b.setLength(size);
    b.setAngle(line.angle() - 30);
    QPolygonF head;
    head << tip << a.p2() << b.p2();
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
}

void arrow(QPainter& p, QPointF from, QPointF to, double head = 3.5)
{
    p.drawLine(from, to);
    arrowHead(p, to, from, head);
}

void magnifier(QPainter& p, QPointF centre, double radius)
{
    p.setPen(QPen(Ink, 1.8));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Ink, 3.0, Qt::SolidLine, Qt::RoundCap));
    const QPointF d(radius * 0.72, radius * 0.72);
    p.drawLine(centre + d, centre + d * 1.9);
}

void drawGlyph(QPainter& p, PlotIcon icon)
{
    p.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (icon) {
    case PlotIcon::Scroll:
        arrow(p, {12.5, 12.5}, {12.5, 4});
        arrow(p, {12.5, 12.5}, {12.5, 21});
        arrow(p, {12.5, 12.5}, {4, 12.5});
        arrow(p, {12.5, 12.5}, {21, 12.5});
        break;
    case PlotIcon::Zoom:
        p.drawLine(QPointF(5, 20), QPointF(20, 20));
        p.drawLine(QPointF(5, 5), QPointF(5, 20));
        arrow(p, {9, 16}, {19, 6});
        arrow(p, {19, 6}, {9, 16});
        break;
    case PlotIcon::ZoomIn:
    case PlotIcon::ZoomOut:
        magnifier(p, {10.5, 10.5}, 6.0);
        p.setPen(QPen(Accent, 2.0));
        p.drawLine(QPointF(7.5, 10.5), QPointF(13.5, 10.5));
        if (icon == PlotIcon::ZoomIn)
            p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 13.5));
        break;
    case PlotIcon::ZoomBox:
        p.setPen(QPen(Accent, 1.4, Qt::DashLine));
        p.drawRect(QRectF(3.5, 3.5, 15, 12));
        magnifier(p, {15, 15}, 4.0);
        break;
    case PlotIcon::ZoomToFit:
        p.drawRect(QRectF(8, 8, 9, 9));
        arrow(p, {8, 8}, {3.5, 3.5}, 3.0);
        arrow(p, {17, 8}, {21.5, 3.5}, 3.0);
        arrow(p, {8, 17}, {3.5, 21.5}, 3.0);
        arrow(p, {17, 17}, {21.5, 21.5}, 3.0);
        break;
    case PlotIcon::Resume: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 140, 60));
        QPolygonF play;
        play << QPointF(6, 5) << QPointF(17, 12.5) << QPointF(6, 20);
        p.drawPolygon(play);
        p.setBrush(Ink);
        p.drawRect(QRectF(17.5, 5, 2.5, 15));
        break;
    }
    case PlotIcon::Print:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3.5, 11, 7));
        p.setBrush(QColor(120, 130, 150));
        p.drawRoundedRect(QRectF(3.5, 9.5, 18, 8), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 14.5, 11, 7));
        p.drawLine(QPointF(9, 17), QPointF(16, 17));
        p.drawLine(QPointF(9, 19.5), QPointF(14, 19.5));
        break;
    case PlotIcon::SaveBmp: {
        p.setBrush(QColor(170, 215, 255));
        p.drawRect(QRectF(3.5, 4.5, 18, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 200, 0));
        p.drawEllipse(QPointF(16.5, 9), 2.2, 2.2);
        p.setBrush(QColor(40, 150, 70));
        QPolygonF hills;
        hills << QPointF(4, 20) << QPointF(10, 11) << QPointF(14, 16) << QPointF(16.5, 13.5) << QPointF(21, 20);
        p.drawPolygon(hills);
        break;
    }
    case PlotIcon::Open: {
        p.setBrush(QColor(240, 200, 90));
        QPainterPath folder;
        folder.moveTo(3.5, 7);
        folder.lineTo(9, 7);
        folder.lineTo(11, 9);
        folder.lineTo(20.5, 9);
        folder.lineTo(20.5, 20);
        folder.lineTo(3.5, 20);
        folder.closeSubpath();
        p.drawPath(folder);
        p.setBrush(QColor(255, 225, 130));
        QPolygonF front;
        front << QPointF(3.5, 20) << QPointF(7, 12) << QPointF(23, 12) << QPointF(20.5, 20);
        p.drawPolygon(front);
        break;
    }
    case PlotIcon::Save:
        p.setBrush(QColor(40, 90, 170));
        p.drawRoundedRect(QRectF(4, 4, 17, 17), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 4, 10, 6));
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(7, 14, 11, 7));
        break;
    }
}
} // namespace

PictureButton::PictureButton(PlotIcon icon, bool pressed, const QString& objectName, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_pressedLook(pressed)
{
    setObjectName(objectName);
    setFixedSize(Size, Size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QPixmap PictureButton::picture(PlotIcon icon, bool pressed, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(Size, Size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0.5, 0.5, Size - 1, Size - 1);
    QLinearGradient g(0, 0, 0, Size);
    if (pressed) {
        g.setColorAt(0, QColor(150, 175, 205));
        g.setColorAt(1, QColor(205, 222, 240));
    } else {
        g.setColorAt(0, QColor(252, 252, 252));
        g.setColorAt(1, QColor(205, 212, 222));
    }
    p.setPen(QPen(pressed ? QColor(40, 70, 120) : QColor(120, 130, 145), 1.0));
    p.setBrush(g);
    p.drawRoundedRect(frame, 3, 3);
    if (pressed) {
        p.translate(0.7, 0.7);  // sunken
    }
    drawGlyph(p, icon);
    return pixmap;
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool sunken = m_pressedLook || isDown();
    p.drawPixmap(0, 0, picture(m_icon, sunken, devicePixelRatioF()));
    if (m_hover && isEnabled()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.5, 1.5, Size - 3, Size - 3), 2.5, 2.5);
    }
    if (!isEnabled())
        p.fillRect(rect(), QColor(128, 128, 128, 110));
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace vd
