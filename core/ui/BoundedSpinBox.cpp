#include "BoundedSpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace vd {

BoundedSpinBox::BoundedSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
    , m_bound(maximum())
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

void BoundedSpinBox::setBound(double max)
{
    m_bound = max;
    if (m_keeping && value() <= max)
        m_keeping = false;
    setMaximum(m_keeping ? value() : max);
}

void BoundedSpinBox::restoreValue(double value)
{
    if (!m_keeping)
        m_bound = maximum();  // setRange() and setMaximum() set the bound too
    m_keeping = value > m_bound;
    setMaximum(m_keeping ? value : m_bound);
    setValue(value);
}

void BoundedSpinBox::settle()
{
    if (!m_keeping)
        return;
    m_keeping = false;
    setMaximum(m_bound);
}

void BoundedSpinBox::stepBy(int steps)
{
    settle();
    QDoubleSpinBox::stepBy(steps);
}

void BoundedSpinBox::keyPressEvent(QKeyEvent* event)
{
    // Moving between fields is not an edit; anything else the operator types is.
    const int key = event->key();
    if (m_keeping && key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape
        && key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt) {
        // Settling rewrites the text: an entry typed over the whole value still replaces it.
        const bool allSelected = !lineEdit()->text().isEmpty() && lineEdit()->selectedText() == lineEdit()->text();
        settle();
        if (allSelected)
            selectAll();
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void BoundedSpinBox::wheelEvent(QWheelEvent* event)
{
    settle();
    QDoubleSpinBox::wheelEvent(event);
}

bool BoundedSpinBox::typedNumber(const QString& text, double* value) const
{
    QStringView t(text);
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t = t.mid(prefix().size());
    if (!suffix().isEmpty() && t.endsWith(suffix()))
        t.chop(suffix().size());
    t = t.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = locale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QValidator::State BoundedSpinBox::validate(QString& text, int& pos) const
{
    const QValidator::State state = QDoubleSpinBox::validate(text, pos);
    if (state != QValidator::Invalid)
        return state;
    double v = 0;
    if (typedNumber(text, &v) && (v > maximum() || v < minimum()))
        return QValidator::Intermediate;
    return state;
}

void BoundedSpinBox::fixup(QString& input) const
{
    QDoubleSpinBox::fixup(input);
    double v = 0;
    if (typedNumber(input, &v) && (v > maximum() || v < minimum()))
        input = prefix() + textFromValue(std::clamp(v, minimum(), maximum())) + suffix();
}

} // namespace vd
