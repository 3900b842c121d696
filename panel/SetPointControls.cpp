#include "SetPointControls.h"

#include "LinkEngine.h"

#include "PanelLabels.h"

#include "Knob.h"
#include "LabelAnchor.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "SegmentDisplay.h"
#include "SystemParaStru.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

namespace vd {
namespace {
constexpr int kFocusVoltage = 1;
constexpr int kFocusCurrent = 2;

} // namespace

SetPointControls::SetPointControls(QWidget* parent, PowerCommands* commands, Poller* poller)
    : QObject(parent)
    , m_commands(commands)
    , m_poller(poller)
{
    m_knobVoltage = new Knob(parent);
    m_knobVoltage->setObjectName(QStringLiteral("iKnobVoltage"));
    m_knobVoltage->setUnit(QStringLiteral("V"));
    m_knobCurrent = new Knob(parent);
    m_knobCurrent->setObjectName(QStringLiteral("iKnobCurrent"));
    m_knobCurrent->setUnit(QStringLiteral("A"));

    m_voltageSetValue = new SegmentDisplay(4, parent);
    m_voltageSetValue->setObjectName(QStringLiteral("iAnalogVoltageSetValue"));
    m_currentSetValue = new SegmentDisplay(4, parent);
    m_currentSetValue->setObjectName(QStringLiteral("iAnalogCurrentSetValue"));

    m_voltageUnit = makeUnitLabel(parent, QStringLiteral("LabelVoltageSetValueUnit"), QStringLiteral("V"),
                                  kReadoutUnitScale);
    m_currentUnit = makeUnitLabel(parent, QStringLiteral("LabelCurrentSetValueUnit"), QStringLiteral("A"),
                                  kReadoutUnitScale);
    m_voltageCaption = makeNamedLabel(parent, QStringLiteral("LabelVoltageSetValue"));
    m_currentCaption = makeNamedLabel(parent, QStringLiteral("LabelCurrentSetValue"));
    m_voltageNotice = makeNamedLabel(parent, QStringLiteral("LabelVoltageNotice"));
    m_currentNotice = makeNamedLabel(parent, QStringLiteral("LabelCurrentNotice"));
    m_noticeFont = m_voltageNotice->font();
    m_noticeFont.setPointSizeF(m_noticeFont.pointSizeF() * 0.82);
    for (QLabel* notice : {m_voltageNotice, m_currentNotice}) {
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        notice->setFont(m_noticeFont);
        notice->installEventFilter(this);
    }

    using Side = LabelAnchor::Side;
    m_anchors = {new LabelAnchor(m_voltageUnit, m_voltageSetValue, Side::RightCentre, kReadoutUnitGap),
                 new LabelAnchor(m_currentUnit, m_currentSetValue, Side::RightCentre, kReadoutUnitGap),
                 new LabelAnchor(m_voltageCaption, m_voltageSetValue, Side::AboveLeft, 1),
                 new LabelAnchor(m_currentCaption, m_currentSetValue, Side::AboveLeft, 1)};

    connect(m_knobVoltage, &Knob::positionChangeFinished, this,
            &SetPointControls::iKnobVoltagePositionChangeFinished);
    connect(m_knobCurrent, &Knob::positionChangeFinished, this,
            &SetPointControls::iKnobCurrentPositionChangeFinished);

    retranslate();
}

void SetPointControls::attachKeypad(KeypadPanel* keypad)
{
    if (m_keypad)
        disconnect(m_keypad, nullptr, this, nullptr);
    m_keypad = keypad;
    if (keypad)
        connect(keypad, &KeypadPanel::applyRequested, this, &SetPointControls::applyFromKeypad);
}

void SetPointControls::SetKnobVoltagePara(const SystemParaStru& para)
{
    m_knobVoltage->setArrowStep(para.CV_DirectKey / 2);
    m_knobVoltage->setPageStep(para.CV_PageUpDown / 2);
    m_knobVoltage->setWheelStep(para.CV_MouseScroll);
    m_knobVoltage->setMaximum(para.CV_MAX);
}

void SetPointControls::SetKnobCurrentPara(const SystemParaStru& para)
{
    m_knobCurrent->setArrowStep(para.CC_DirectKey / 2);
    m_knobCurrent->setPageStep(para.CC_PageUpDown / 2);
    m_knobCurrent->setWheelStep(para.CC_MouseScroll);
    m_knobCurrent->setMaximum(para.CC_MAX);
}

void SetPointControls::SetInphaseVoltageCurrent(double voltage, double current)
{
    m_knobVoltage->setPosition(voltage);
    m_knobCurrent->setPosition(current);
    m_voltageSetValue->setValue(voltage);
    m_currentSetValue->setValue(current);
    if (m_keypad)
        m_keypad->showCopy(m_keypad->voltageSelected() ? voltage : current);
}

double SetPointControls::commandVoltage(double volts)
{
    setVoltageSetPoint(volts);
    if (!m_commands || !m_commands->engine()->admitCommand())
        return -1.0;
    const double sent = m_knobVoltage->position();
    m_commands->SendPowerSetVoltage(sent, false, 0);
    return sent;
}

bool SetPointControls::commandVoltageCurrent(double volts, double amperes)
{
    if (!m_commands || !m_commands->engine()->admitCommand())
        return false;
    SetInphaseVoltageCurrent(volts, amperes);
    m_commands->SendPowerSetVoltageCurrent(volts, amperes);
    return true;
}

void SetPointControls::iKnobVoltagePositionChangeFinished()
{
    const double p = m_knobVoltage->position();
    m_voltageSetValue->setValue(p);
    copyToKeypad(KeypadPanel::Quantity::Voltage, m_voltageSetValue->value());
    if (m_poller)
        m_poller->focusAfterKnobChange(kFocusVoltage);
    // The knob keeps the value either way: the next connection reads the set-points back.
    if (m_commands && m_commands->engine()->admitCommand())
        m_commands->SendPowerSetVoltage(p, false, 0);
}

void SetPointControls::iKnobCurrentPositionChangeFinished()
{
    const double p = m_knobCurrent->position();
    m_currentSetValue->setValue(p);
    copyToKeypad(KeypadPanel::Quantity::Current, m_currentSetValue->value());
    if (m_poller)
        m_poller->focusAfterKnobChange(kFocusCurrent);
    if (m_commands && m_commands->engine()->admitCommand())
        m_commands->SendPowerSetCurrent(p, false, 0);
}

void SetPointControls::setVoltageSetPoint(double voltage)
{
    m_knobVoltage->setPosition(voltage);
    m_voltageSetValue->setValue(m_knobVoltage->position());
    copyToKeypad(KeypadPanel::Quantity::Voltage, m_voltageSetValue->value());
}

void SetPointControls::setCurrentSetPoint(double current)
{
    m_knobCurrent->setPosition(current);
    m_currentSetValue->setValue(m_knobCurrent->position());
    copyToKeypad(KeypadPanel::Quantity::Current, m_currentSetValue->value());
}

void SetPointControls::applyFromKeypad(KeypadPanel::Quantity quantity, double value)
{
    if (quantity == KeypadPanel::Quantity::Voltage) {
        m_knobVoltage->setPosition(value);
        iKnobVoltagePositionChangeFinished();
    } else {
        m_knobCurrent->setPosition(value);
        iKnobCurrentPositionChangeFinished();
    }
}

void SetPointControls::copyToKeypad(KeypadPanel::Quantity quantity, double value)
{
    if (m_keypad && m_keypad->selectedQuantity() == quantity)
        m_keypad->showCopy(value);
}

void SetPointControls::retranslate()
{
    m_voltageCaption->setText(tr("Setting Value"));
    m_currentCaption->setText(tr("Setting Value"));
    const QString notice = tr("Use Mouse wheel , Arrow or Page Up/Down key to change the setting value");
    m_voltageNotice->setText(notice);
    m_currentNotice->setText(notice);
    fitNotice(m_voltageNotice);
    fitNotice(m_currentNotice);
    for (LabelAnchor* anchor : std::as_const(m_anchors))
        anchor->place();
}

bool SetPointControls::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == m_voltageNotice || watched == m_currentNotice))
        fitNotice(static_cast<QLabel*>(watched));
    return QObject::eventFilter(watched, event);
}

void SetPointControls::fitNotice(QLabel* notice)
{
    // The window layout gives the notice a fixed box; at the smallest window
    // the wrapped English text needs one line more than fits, so the font
    // gives way a little rather than the last line being cut.
    if (notice->width() <= 0 || notice->height() <= 0)
        return;
    constexpr double kSmallestPoints = 6.0;
    QFont font = m_noticeFont;
    const QRect box(0, 0, notice->contentsRect().width(), 0x3fffffff);
    while (font.pointSizeF() > kSmallestPoints
           && QFontMetrics(font).boundingRect(box, Qt::TextWordWrap, notice->text()).height()
                  > notice->contentsRect().height())
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font != notice->font())
        notice->setFont(font);
}

bool SetPointControls::event(QEvent* event)
{
    // The parent widget passes LanguageChange on to its children, this one included.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::event(event);
}

} // namespace vd
