#include "TitleButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vd {

TitleButton::TitleButton(Glyph glyph, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TitleButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TitleButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit rightButtonPressed();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void TitleButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TitleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const double radius = r.height() * 0.22;
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    const bool down = isDown();
    QColor top = m_hover ? QColor(64, 84, 108) : QColor(52, 68, 88);
    QColor bottom = m_hover ? QColor(36, 48, 64) : QColor(30, 40, 54);
    if (down)
        std::swap(top, bottom);
    if (!isEnabled()) {
        top = QColor(48, 52, 58);
        bottom = QColor(38, 41, 46);
    }
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    p.setPen(QPen(QColor(96, 124, 150), 1.2));
    p.setBrush(face);
    p.drawRoundedRect(r, radius, radius);

    const double g = r.height() * 0.56;
    const QRectF glyphBox(r.left() + r.height() * 0.24, r.center().y() - g / 2, g, g);
    drawGlyph(p, glyphBox);

    QFont f = font();
    f.setBold(true);
    f.setPixelSize(qMax(9, int(r.height() * 0.26)));
    p.setFont(f);
    p.setPen(isEnabled() ? QColor(226, 236, 244) : QColor(130, 136, 142));
    const QRectF textBox(glyphBox.right() + r.height() * 0.16, r.top(), r.right() - glyphBox.right() - r.height() * 0.22, r.height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}

void TitleButton::drawGlyph(QPainter& p, const QRectF& b) const
{
    const QColor accent = isEnabled() ? QColor(80, 200, 220) : QColor(110, 118, 126);
    p.setPen(QPen(accent, qMax(1.5, b.width() * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = b.center();
    const double s = b.width();
    switch (m_glyph) {
    case Glyph::Config: {
        // A gear: ring plus eight teeth.
        p.drawEllipse(c, s * 0.28, s * 0.28);
        p.drawEllipse(c, s * 0.10, s * 0.10);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(c);
            p.rotate(i * 45.0);
            p.drawLine(QPointF(0, -s * 0.30), QPointF(0, -s * 0.45));
            p.restore();
        }
        break;
    }
    case Glyph::Save: {
        QRectF body(b.left() + s * 0.1, b.top() + s * 0.1, s * 0.8, s * 0.8);
        p.drawRoundedRect(body, s * 0.08, s * 0.08);
        p.drawRect(QRectF(body.left() + s * 0.18, body.top(), s * 0.44, s * 0.26));
        p.drawRect(QRectF(body.left() + s * 0.14, body.top() + s * 0.46, s * 0.52, s * 0.34));
        break;
    }
    case Glyph::Open: {
        QPainterPath folder;
        folder.moveTo(b.left() + s * 0.06, b.top() + s * 0.82);
        folder.lineTo(b.left() + s * 0.06, b.top() + s * 0.2);
        folder.lineTo(b.left() + s * 0.38, b.top() + s * 0.2);
        folder.lineTo(b.left() + s * 0.46, b.top() + s * 0.3);
        folder.lineTo(b.left() + s * 0.86, b.top() + s * 0.3);
        folder.lineTo(b.left() + s * 0.86, b.top() + s * 0.42);
        p.drawPath(folder);
        QPainterPath flap;
        flap.moveTo(b.left() + s * 0.06, b.top() + s * 0.82);
        flap.lineTo(b.left() + s * 0.22, b.top() + s * 0.46);
        flap.lineTo(b.left() + s * 0.98, b.top() + s * 0.46);
        flap.lineTo(b.left() + s * 0.82, b.top() + s * 0.82);
        flap.closeSubpath();
        p.drawPath(flap);
        break;
    }
    case Glyph::Help: {
        p.drawEllipse(c, s * 0.42, s * 0.42);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(int(s * 0.55));
        p.setFont(f);
        p.setPen(accent);
        p.drawText(b, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Glyph::Console: {
        // A terminal: a screen with a prompt and a cursor.
        const QRectF screen(b.left() + s * 0.04, b.top() + s * 0.14, s * 0.92, s * 0.72);
        p.drawRoundedRect(screen, s * 0.08, s * 0.08);
        QPainterPath prompt;
        prompt.moveTo(screen.left() + s * 0.16, screen.top() + s * 0.2);
        prompt.lineTo(screen.left() + s * 0.34, screen.top() + s * 0.36);
        prompt.lineTo(screen.left() + s * 0.16, screen.top() + s * 0.52);
        p.drawPath(prompt);
        p.drawLine(QPointF(screen.left() + s * 0.44, screen.top() + s * 0.54),
                   QPointF(screen.left() + s * 0.72, screen.top() + s * 0.54));
        break;
    }
    }
}

} // namespace vd
