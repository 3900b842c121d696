#include "Readouts.h"

#include "LabelAnchor.h"
#include "SegmentDisplay.h"

#include <QEvent>
#include <QLabel>

namespace vd {
namespace {
SegmentDisplay* makeDisplay(QWidget* parent, const QString& name, int decimals)
{
    auto* display = new SegmentDisplay(decimals, parent);
    display->setObjectName(name);
    return display;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, bool unit)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (unit) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.4);
        label->setFont(font);
    }
    return label;
}
} // namespace

Readouts::Readouts(QWidget* parent)
    : QObject(parent)
{
    m_voltage = makeDisplay(parent, QStringLiteral("iAnalogVoltageRealValue"), 4);
    m_current = makeDisplay(parent, QStringLiteral("iAnalogCurrentRealValue"), 5);
    m_dvm = makeDisplay(parent, QStringLiteral("iAnalogDVMVoltageValue"), 4);
    m_voltageCaption = makeLabel(parent, QStringLiteral("LabelVoltageRealValue"), QString(), false);
    m_currentCaption = makeLabel(parent, QStringLiteral("LabelCurrentRealValue"), QString(), false);

    using Side = LabelAnchor::Side;
    m_anchors = {
        new LabelAnchor(makeLabel(parent, QStringLiteral("LabelVoltageRealValueUnit"), QStringLiteral("V"), true),
                        m_voltage, Side::RightCentre, 4),
        new LabelAnchor(makeLabel(parent, QStringLiteral("LabelCurrentRealValueUnit"), QStringLiteral("A"), true),
                        m_current, Side::RightCentre, 4),
        new LabelAnchor(makeLabel(parent, QStringLiteral("LabelDVMVoltageValueUnit"), QStringLiteral("DVM"), true),
                        m_dvm, Side::RightCentre, 6),
        new LabelAnchor(m_voltageCaption, m_voltage, Side::AboveLeft, 1),
        new LabelAnchor(m_currentCaption, m_current, Side::AboveLeft, 1)};
    retranslate();
}

void Readouts::showMeasured(int channel, double value)
{
    switch (channel) {
    case 0: m_voltage->setValue(value); break;
    case 1: m_current->setValue(value); break;
    case 2: m_dvm->setValue(value); break;
    default: break;
    }
}

void Readouts::retranslate()
{
    m_voltageCaption->setText(tr("Actual Value"));
    m_currentCaption->setText(tr("Actual Value"));
    for (LabelAnchor* anchor : std::as_const(m_anchors))
        anchor->place();
}

bool Readouts::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::event(event);
}

} // namespace vd
