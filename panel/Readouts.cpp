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
    for (int channel = 0; channel < 3; ++channel) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(StaleAfter);
        connect(timer, &QTimer::timeout, this, [this, channel] { display(channel)->setStale(true); });
        // Nothing has been read yet either: the readouts dim unless readings arrive.
        timer->start();
        m_staleTimers[size_t(channel)] = timer;
    }
    retranslate();
}

SegmentDisplay* Readouts::display(int channel) const
{
    switch (channel) {
    case 0: return m_voltage;
    case 1: return m_current;
    default: return m_dvm;
    }
}

void Readouts::showMeasured(int channel, double value)
{
    if (channel < 0 || channel > 2)
        return;
    SegmentDisplay* shown = display(channel);
    shown->setValue(value);
    shown->setStale(false);
    m_staleTimers[size_t(channel)]->start();
}

void Readouts::setDvmAvailable(bool available)
{
    m_dvm->setUnavailable(!available);
    m_dvm->setStale(false);
    if (available)
        m_staleTimers[2]->start();
    else
        m_staleTimers[2]->stop();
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
