#include "Readouts.h"

#include "PanelLabels.h"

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

} // namespace

Readouts::Readouts(QWidget* parent)
    : QObject(parent)
{
    m_voltage = makeDisplay(parent, QStringLiteral("iAnalogVoltageRealValue"), 4);
    m_current = makeDisplay(parent, QStringLiteral("iAnalogCurrentRealValue"), 5);
    m_dvm = makeDisplay(parent, QStringLiteral("iAnalogDVMVoltageValue"), 4);
    m_voltageCaption = makeNamedLabel(parent, QStringLiteral("LabelVoltageRealValue"), QString());
    m_currentCaption = makeNamedLabel(parent, QStringLiteral("LabelCurrentRealValue"), QString());

    using Side = LabelAnchor::Side;
    m_anchors = {
        new LabelAnchor(makeUnitLabel(parent, QStringLiteral("LabelVoltageRealValueUnit"), QStringLiteral("V"),
                                      kReadoutUnitScale),
                        m_voltage, Side::RightCentre, kReadoutUnitGap),
        new LabelAnchor(makeUnitLabel(parent, QStringLiteral("LabelCurrentRealValueUnit"), QStringLiteral("A"),
                                      kReadoutUnitScale),
                        m_current, Side::RightCentre, kReadoutUnitGap),
        new LabelAnchor(makeUnitLabel(parent, QStringLiteral("LabelDVMVoltageValueUnit"), QStringLiteral("DVM")),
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
