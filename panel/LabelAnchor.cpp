/*
 * Places a label on a chosen side of its target and re-places it whenever the target moves or
 * resizes, by filtering the target's events.
 */
#include "LabelAnchor.h"

#include <QEvent>
#include <QLabel>

namespace vd {

// Parented to the label, the anchor is deleted with it; place() checks the QPointer members, which
// turn null when either widget is destroyed.
LabelAnchor::LabelAnchor(QLabel* label, QWidget* target, Side side, int gap)
    : QObject(label)
    , m_label(label)
    , m_target(target)
    , m_side(side)
    , m_gap(gap)
{
    target->installEventFilter(this);
    place();
}

bool LabelAnchor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            place();
    }
    return QObject::eventFilter(watched, event);
}

void LabelAnchor::place()
{
    if (!m_label || !m_target)
        return;
    m_label->adjustSize();
    const QRect t = m_target->geometry();
    const QSize s = m_label->size();
    QPoint at;
    switch (m_side) {
    // With a 20-pixel-high label beside a target spanning y 100..139, the centre is 119 and the
    // label's top lands at 109.
    case Side::RightCentre: at = {t.right() + 1 + m_gap, t.center().y() - s.height() / 2}; break;
    case Side::RightTop: at = {t.right() + 1 + m_gap, t.top()}; break;
    case Side::RightBottom: at = {t.right() + 1 + m_gap, t.bottom() + 1 - s.height()}; break;
    case Side::AboveLeft: at = {t.left(), t.top() - m_gap - s.height()}; break;
    }
    m_label->move(at);
}

} // namespace vd
