#pragma once
#include <QFont>
#include <QLabel>

namespace vd {

// A caption of the front panel, found by its name by the layout and the tests.
inline QLabel* makeNamedLabel(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The unit beside a seven-segment display ("V", "A", "DVM"): large and bold.
inline QLabel* makeUnitLabel(QWidget* parent, const QString& name, const QString& unit, double scale = 1.4)
{
    QLabel* label = makeNamedLabel(parent, name, unit);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

// The readouts beside the knobs leave only a narrow strip before the panel's
// frame at the smallest window, so their units are a little smaller.
constexpr double kReadoutUnitScale = 1.2;
constexpr int kReadoutUnitGap = 3;

} // namespace vd
