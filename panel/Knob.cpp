/*
 * Draws and drives a rotary set-point dial whose position is kept inside 0..maximum by moveTo, the
 * one path every input takes. Arrow, page, Home and End keys, wheel notches and drags all call
 * moveTo, which emits positionChanged only on a real change. positionChangeFinished follows
 * separately when the operator's gesture ends, tracked through m_pressedKey, m_dragging,
 * m_dragMoved and m_wheelRemainder. Painting maps the position's fraction of the maximum onto a
 * 270-degree sweep for the arc and pointer, and writes numbers with the system decimal separator.
 */
#include "Knob.h"

#include "DecimalSeparators.h"

#include <QConicalGradient>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWheelEvent>
#include <QtMath>

#include <cmath>

namespace vd {
namespace {
// The sweep runs from -135 to +135 degrees, so 0 sits at half past seven on a clock face and the
// maximum at half past four.
constexpr double kSweepDegrees = 270.0;
constexpr double kStartDegrees = -135.0;  // clockwise from 12 o'clock
constexpr int kMajorIntervals = 5;
constexpr int kMinorPerMajor = 5;
// Qt reports a standard wheel notch as an angleDelta of 120.
constexpr int kWheelNotch = 120;

// Repeated 0.005 steps would otherwise drift into readouts like 0.0149999.
double tidy(double value)
{
    // Nine decimals: three 0.005 steps give 0.015 instead of a value a hair below it.
    return std::round(value * 1e9) / 1e9;
}

QPointF polar(const QPointF& centre, double radius, double degrees)
{
    const double rad = qDegreesToRadians(degrees);
    // Angles run clockwise from 12 o'clock; y is subtracted because screen y grows downward, so 90
    // degrees lands right of the centre.
    return {centre.x() + radius * std::sin(rad), centre.y() - radius * std::cos(rad)};
}

QString withSeparator(double value, int decimals)
{
    // QString::number always writes '.', so the system separator is swapped in afterwards: 12.5
    // becomes "12,5" where the separator is a comma.
    QString text = QString::number(value, 'f', decimals);
    const QString separator = DecimalSeparators::system();
    if (separator != QStringLiteral("."))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

bool isKnobKey(int key)
{
    // One list serves press and release alike, so both handlers agree on which keys belong to the
    // knob.
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}
} // namespace

Knob::Knob(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(Qt::PointingHandCursor);
}

void Knob::setPosition(double position)
{
    // Through moveTo the value is clamped and positionChanged may fire, but positionChangeFinished
    // never does.
    moveTo(position);
}

void Knob::setMaximum(double maximum)
{
    // A bad maximum becomes 0, which pins every later position at 0.
    if (!std::isfinite(maximum) || maximum < 0.0)
        maximum = 0.0;
    m_maximum = maximum;
    if (m_position > m_maximum)
        moveTo(m_maximum);
    update();
}

void Knob::setArrowStep(double step)
{
    // A negative or non-finite step is ignored and the old one kept; 0 is accepted and leaves that
    // input idle.
    if (std::isfinite(step) && step >= 0.0)
        m_arrowStep = step;
}

void Knob::setPageStep(double step)
{
    if (std::isfinite(step) && step >= 0.0)
        m_pageStep = step;
}

void Knob::setWheelStep(double step)
{
    if (std::isfinite(step) && step >= 0.0)
        m_wheelStep = step;
}

void Knob::setUnit(const QString& unit)
{
    m_unit = unit;
    update();
}

QSize Knob::sizeHint() const
{
    return {160, 160};
}

QSize Knob::minimumSizeHint() const
{
    return {48, 48};
}

void Knob::moveTo(double position)
{
    if (!std::isfinite(position))
        return;
    // Clamping comes before tidy so the stored value stays in range; comparing the tidied result
    // means a move that rounds back to the same position repaints and emits nothing.
    const double clamped = tidy(qBound(0.0, position, m_maximum));
    if (clamped == m_position)
        return;
    m_position = clamped;
    update();
    emit positionChanged(m_position);
}

double Knob::fraction() const
{
    // A zero maximum yields 0 rather than a division by zero.
    return m_maximum > 0.0 ? m_position / m_maximum : 0.0;
}

QRectF Knob::dialRect() const
{
    // The largest centred square with a one-pixel margin each side, never smaller than one pixel.
    const double side = qMax(1, qMin(width(), height()) - 2);
    return {(width() - side) / 2.0, (height() - side) / 2.0, side, side};
}

double Knob::angleAt(const QPointF& point) const
{
    const QPointF d = point - dialRect().center();
    // atan2(dx, -dy) gives 0 straight up, 90 to the right and plus or minus 180 straight down,
    // matching polar.
    return qRadiansToDegrees(std::atan2(d.x(), -d.y()));
}

void Knob::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (!isKnobKey(key)) {
        // Other keys, such as Tab, keep their normal meaning.
        QWidget::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Up: moveTo(m_position + m_arrowStep); break;
    case Qt::Key_Left:
    case Qt::Key_Down: moveTo(m_position - m_arrowStep); break;
    case Qt::Key_PageUp: moveTo(m_position + m_pageStep); break;
    case Qt::Key_PageDown: moveTo(m_position - m_pageStep); break;
    case Qt::Key_Home: moveTo(0.0); break;
    case Qt::Key_End: moveTo(m_maximum); break;
    default: break;
    }
    // Remembered so only the release of this same key finishes the change.
    m_pressedKey = key;
    event->accept();
}

void Knob::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (!isKnobKey(key)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A held key repeats press/release pairs; only the real release ends the change.
    if (event->isAutoRepeat() || key != m_pressedKey)
        return;
    m_pressedKey = 0;
    emit positionChangeFinished();
}

void Knob::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The vertical delta wins; a purely horizontal scroll is used otherwise. Partial deltas add up
    // across events.
    m_wheelRemainder += delta.y() != 0 ? delta.y() : delta.x();
    event->accept();
    // High-resolution wheels deliver fractions of a notch; only whole notches move.
    while (qAbs(m_wheelRemainder) >= kWheelNotch) {
        // Three events of 40 reach 120 and move one step; a single 240 moves two steps, each
        // reported as its own finished change.
        const int direction = m_wheelRemainder > 0 ? 1 : -1;
        m_wheelRemainder -= direction * kWheelNotch;
        moveTo(m_position + direction * m_wheelStep);
        emit positionChangeFinished();
    }
}

void Knob::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragMoved = false;
    // Only the start angle is taken; the position moves on the first mouse move.
    m_dragAngle = angleAt(event->position());
    event->accept();
}

void Knob::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QRectF dial = dialRect();
    const QPointF d = event->position() - dial.center();
    // Near the centre the angle jumps wildly for tiny moves.
    if (std::hypot(d.x(), d.y()) < dial.width() * 0.08)
        return;
    const double angle = angleAt(event->position());
    double step = angle - m_dragAngle;
    // Wrapping keeps a turn across 6 o'clock small: from 170 to -175 degrees the raw step is -345,
    // which becomes +15.
    if (step > 180.0)
        step -= 360.0;
    else if (step < -180.0)
        step += 360.0;
    m_dragAngle = angle;
    const double before = m_position;
    // A full 270-degree sweep spans the maximum: with maximum 30, turning 9 degrees adds 1.
    moveTo(m_position + step / kSweepDegrees * m_maximum);
    // Dragging against an end stop clamps to no change, so it does not count as a move.
    if (m_position != before)
        m_dragMoved = true;
    event->accept();
}

void Knob::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    event->accept();
    // A click that only takes the focus changes no set-point.
    if (m_dragMoved)
        emit positionChangeFinished();
}

void Knob::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void Knob::focusOutEvent(QFocusEvent* event)
{
    // The release of a key or button pressed here may now go elsewhere; the
    // position already moved, so the change ends now rather than never. A knob
    // being locked for a sequence sends nothing: the sequence owns the set-points.
    const bool pending = m_pressedKey != 0 || (m_dragging && m_dragMoved);
    m_pressedKey = 0;
    m_dragging = false;
    m_dragMoved = false;
    QWidget::focusOutEvent(event);
    update();
    if (pending && isEnabled())
        emit positionChangeFinished();
}

void Knob::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF dial = dialRect();
    const QPointF c = dial.center();
    const double r = dial.width() / 2.0;
    const bool enabled = isEnabled();
    const QColor text = palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    const QColor accent = enabled ? QColor(0x1e, 0x90, 0xff) : QColor(0x9a, 0x9a, 0x9a);
    const QColor accentLight = enabled ? QColor(0x4d, 0xd8, 0xff) : QColor(0xb8, 0xb8, 0xb8);

    // Scale: major ticks with labels, minor ticks between.
    const int minorCount = kMajorIntervals * kMinorPerMajor;
    for (int i = 0; i <= minorCount; ++i) {
        // Twenty-five intervals give twenty-six ticks; every fifth is major, from -135 at i 0 to
        // +135 at i 25.
        const double a = kStartDegrees + kSweepDegrees * i / minorCount;
        const bool major = i % kMinorPerMajor == 0;
        QPen pen(text, qMax(1.0, r * (major ? 0.022 : 0.011)), Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(polar(c, r * (major ? 0.58 : 0.61), a), polar(c, r * 0.66, a));
    }
    const double labelPixels = r * 0.105;
    // Labels under 5 pixels are skipped on small knobs.
    if (labelPixels >= 5.0) {
        QFont font = this->font();
        font.setPixelSize(qRound(labelPixels));
        p.setFont(font);
        p.setPen(text);
        for (int i = 0; i <= kMajorIntervals; ++i) {
            const double a = kStartDegrees + kSweepDegrees * i / kMajorIntervals;
            const QPointF at = polar(c, r * 0.83, a);
            const QRectF box(at.x() - r * 0.2, at.y() - labelPixels, r * 0.4, labelPixels * 2);
            // Each major tick shows its share of the maximum: with maximum 30 the labels read 0.0,
            // 6.0 and so on up to 30.0.
            p.drawText(box, Qt::AlignCenter, withSeparator(m_maximum * i / kMajorIntervals, 1));
        }
    }

    // Value arc over a faint track.
    const double arcRadius = r * 0.51;
    const QRectF arcRect(c.x() - arcRadius, c.y() - arcRadius, 2 * arcRadius, 2 * arcRadius);
    // Qt arcs count sixteenths of a degree counter-clockwise from 3 o'clock, so -135 here becomes
    // 225 degrees, or 3600; a negative span then runs clockwise.
    const int startQt = qRound((90.0 - kStartDegrees) * 16);
    QColor track = text;
    track.setAlphaF(0.18);
    p.setPen(QPen(track, r * 0.05, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(arcRect, startQt, qRound(-kSweepDegrees * 16));
    const double f = fraction();
    if (f > 0.0) {
        QConicalGradient glow(c, 90.0 - kStartDegrees);
        glow.setColorAt(0.0, accent);
        glow.setColorAt(0.75, accentLight);
        glow.setColorAt(1.0, accent);
        p.setPen(QPen(QBrush(glow), r * 0.05, Qt::SolidLine, Qt::RoundCap));
        // qMin(-1, ...) keeps at least one sixteenth of a degree, so any position above 0 shows a
        // sliver.
        p.drawArc(arcRect, startQt, qMin(-1, qRound(-kSweepDegrees * f * 16)));
    }

    // Keyboard focus: a soft glow around the cap.
    const double capRadius = r * 0.42;
    if (hasFocus()) {
        QRadialGradient halo(c, r * 0.49);
        QColor strong = accentLight;
        strong.setAlphaF(0.85);
        QColor none = accentLight;
        none.setAlphaF(0.0);
        // The halo's solid part starts just inside the cap edge: 0.42 / 0.49 is about 0.857, minus
        // 0.02.
        halo.setColorAt(capRadius / (r * 0.49) - 0.02, strong);
        halo.setColorAt(1.0, none);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, r * 0.49, r * 0.49);
    }

    // Cap: shadow, bevelled rim, brushed face, dome shading.
    QRadialGradient shadow(c + QPointF(0, r * 0.04), capRadius * 1.1);
    shadow.setColorAt(0.85, QColor(0, 0, 0, 110));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(c + QPointF(0, r * 0.04), capRadius * 1.1, capRadius * 1.1);

    QLinearGradient rim(c.x(), c.y() - capRadius, c.x(), c.y() + capRadius);
    rim.setColorAt(0.0, QColor(0xf4, 0xf4, 0xf4));
    rim.setColorAt(1.0, QColor(0x55, 0x58, 0x5c));
    p.setBrush(rim);
    p.drawEllipse(c, capRadius, capRadius);

    const double faceRadius = capRadius * 0.86;
    QConicalGradient brushed(c, 45.0);
    const QColor light(0xe6, 0xe8, 0xea), dark(0x8c, 0x90, 0x95);
    for (int i = 0; i <= 8; ++i)
        brushed.setColorAt(i / 8.0, i % 2 == 0 ? light : dark);
    p.setBrush(brushed);
    p.drawEllipse(c, faceRadius, faceRadius);
    QRadialGradient dome(c - QPointF(faceRadius * 0.3, faceRadius * 0.4), faceRadius * 1.3);
    dome.setColorAt(0.0, QColor(255, 255, 255, 90));
    dome.setColorAt(1.0, QColor(0, 0, 0, 60));
    p.setBrush(dome);
    p.drawEllipse(c, faceRadius, faceRadius);

    // Pointer turns with the position.
    const double angle = kStartDegrees + kSweepDegrees * f;
    p.setPen(QPen(accent.darker(enabled ? 130 : 110), qMax(1.5, r * 0.05), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(polar(c, faceRadius * 0.35, angle), polar(c, faceRadius * 0.85, angle));
    p.setPen(Qt::NoPen);
    p.setBrush(accentLight);
    p.drawEllipse(polar(c, faceRadius * 0.85, angle), r * 0.018, r * 0.018);

    // Readout in the gap under the dial.
    const double readoutPixels = r * 0.13;
    // Like the labels, the readout is skipped under 5 pixels; it shows three decimals and the unit
    // if one is set.
    if (readoutPixels >= 5.0) {
        QFont font = this->font();
        font.setPixelSize(qRound(readoutPixels));
        font.setBold(true);
        p.setFont(font);
        p.setPen(text);
        const QRectF box(c.x() - r * 0.6, c.y() + r * 0.70, r * 1.2, readoutPixels * 1.4);
        QString readout = withSeparator(m_position, 3);
        if (!m_unit.isEmpty())
            readout += QLatin1Char(' ') + m_unit;
        p.drawText(box, Qt::AlignCenter, readout);
    }
}

} // namespace vd
