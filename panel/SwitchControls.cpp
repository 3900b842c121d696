#include "SwitchControls.h"

#include "PanelLabels.h"

#include "Availability.h"

#include "InstrumentState.h"
#include "LabelAnchor.h"
#include "LinkEngine.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "SwitchImage.h"

#include <QEvent>
#include <QLabel>

namespace vd {
namespace {
constexpr int kClickPollInterval = 200;
} // namespace

SwitchControls::SwitchControls(QWidget* parent, LinkEngine* engine, PowerCommands* commands, Poller* poller,
                               InstrumentState* state)
    : QObject(parent)
    , m_engine(engine)
    , m_commands(commands)
    , m_poller(poller)
    , m_state(state)
{
    m_output = new SwitchImage(parent);
    m_output->setObjectName(QStringLiteral("ImageOutputState"));
    m_sense = new SwitchImage(parent);
    m_sense->setObjectName(QStringLiteral("ImageSenseState"));

    m_outputOn = makeNamedLabel(parent, QStringLiteral("LabelOutputStateON"));
    m_outputOff = makeNamedLabel(parent, QStringLiteral("LabelOutputStateOFF"));
    m_senseOn = makeNamedLabel(parent, QStringLiteral("LabelSenseStateON"));
    m_senseOff = makeNamedLabel(parent, QStringLiteral("LabelSenseStateOFF"));
    m_notice = makeNamedLabel(parent, QStringLiteral("LabelPCControlNotice"));
    m_notice->setFrameShape(QFrame::Panel);
    m_notice->setFrameShadow(QFrame::Sunken);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont small = m_notice->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_notice->setFont(small);

    // The "on" caption beside the upper end of each switch, "off" beside the lower end.
    using Side = LabelAnchor::Side;
    m_anchors = {new LabelAnchor(m_outputOn, m_output, Side::RightTop, 4),
                 new LabelAnchor(m_outputOff, m_output, Side::RightBottom, 4),
                 new LabelAnchor(m_senseOn, m_sense, Side::RightTop, 4),
                 new LabelAnchor(m_senseOff, m_sense, Side::RightBottom, 4)};

    connect(m_output, &SwitchImage::mouseDown, this,
            [this](Qt::MouseButton button) { ImageOutputStateMouseDown(button); });
    connect(m_sense, &SwitchImage::mouseDown, this,
            [this](Qt::MouseButton button) { ImageSenseStateMouseDown(button); });
    retranslate();
}

void SwitchControls::SetImageControlState(SwitchImage* image, quint8 state)
{
    if (image)
        image->setOn(state != 0);
}

void SwitchControls::showStates(quint8 output, quint8 sense)
{
    SetImageControlState(m_output, output);
    SetImageControlState(m_sense, sense);
}

void SwitchControls::ImageOutputStateMouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        flip(Which::Output);
}

void SwitchControls::ImageSenseStateMouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        flip(Which::Sense);
}

void SwitchControls::flip(Which which)
{
    // Without a connection the picture keeps the state the instrument last reported.
    if (!m_engine || !m_engine->admitCommand())
        return;
    if (!m_commands || !m_poller || !m_state)
        return;
    if (which == Which::Sense && isUnavailable(m_sense))
        return;
    SwitchImage* image = which == Which::Output ? m_output : m_sense;
    quint8& state = which == Which::Output ? m_state->OutputState : m_state->SenseState;

    image->setEnabled(false);
    m_poller->setPollQueryIndex(0);
    m_poller->restartIfRunning(kClickPollInterval);
    const bool on = state == 0;
    // The picture changes before the command goes out.
    SetImageControlState(image, on ? 1 : 0);
    if (which == Which::Output)
        m_commands->SendPowerSetOutputState(on, false, 0);
    else
        m_commands->SendPowerSetSenseState(on, false, 0);
    state = on ? 1 : 0;
    m_poller->setPollQueryIndex(0);
    m_poller->restartIfRunning(-1);
    image->setEnabled(true);
}

void SwitchControls::setSenseAvailable(bool available)
{
    m_senseAvailable = available;
    setUnavailable(m_sense, !available, senseUnavailableText());
}

QString SwitchControls::senseUnavailableText()
{
    return tr("This instrument has no remote sense switch");
}

void SwitchControls::retranslate()
{
    if (!m_senseAvailable)
        m_sense->setToolTip(senseUnavailableText());
    m_outputOn->setText(tr("Output ON"));
    m_outputOff->setText(tr("Output OFF"));
    m_senseOn->setText(tr("Remote Meas. ON"));
    m_senseOff->setText(tr("Remote Meas. OFF"));
    m_notice->setText(tr(" All control options must be on PC control mode"));
    for (LabelAnchor* anchor : std::as_const(m_anchors))
        anchor->place();
}

bool SwitchControls::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::event(event);
}

} // namespace vd
