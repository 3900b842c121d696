#include "BoundedSpinBox.h"

#include <cmath>

namespace vd {

BoundedSpinBox::BoundedSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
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
