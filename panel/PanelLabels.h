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
inline QLabel* makeUnitLabel(QWidget* parent, const QString& name, const QString& unit)
{
    QLabel* label = makeNamedLabel(parent, name, unit);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    return label;
}

} // namespace vd
