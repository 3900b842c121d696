#pragma once

#include <QObject>

class QLabel;
class QWidget;

namespace vd {

class InstrumentState;
class LabelAnchor;
class LinkEngine;
class Poller;
class PowerCommands;
class SwitchImage;

// Output and remote-sense switches. A left click flips the switch, shows the
// new picture and then sends the command; the state is not read back. With
// the link's command gate closed a click changes nothing (the link tells the operator), so
// the picture never claims a state the instrument was not told about.
class SwitchControls : public QObject
{
    Q_OBJECT
public:
    SwitchControls(QWidget* parent, LinkEngine* engine, PowerCommands* commands, Poller* poller,
                   InstrumentState* state);

    SwitchImage* ImageOutputState() const { return m_output; }
    SwitchImage* ImageSenseState() const { return m_sense; }

    void SetImageControlState(SwitchImage* image, quint8 state);
    void ImageOutputStateMouseDown(Qt::MouseButton button);
    void ImageSenseStateMouseDown(Qt::MouseButton button);

public slots:
    // Both pictures from the states read at connection (LinkSetup::statesRead).
    void showStates(quint8 output, quint8 sense);
    // Without remote sense the switch is disabled, with the reason as its tooltip.
    void setSenseAvailable(bool available);
    static QString senseUnavailableText();
    void retranslate();

protected:
    bool event(QEvent* event) override;

private:
    enum class Which { Output, Sense };
    void flip(Which which);

    LinkEngine* m_engine;
    PowerCommands* m_commands;
    Poller* m_poller;
    InstrumentState* m_state;
    SwitchImage* m_output;
    SwitchImage* m_sense;
    bool m_senseAvailable = true;
    QLabel* m_outputOn;
    QLabel* m_outputOff;
    QLabel* m_senseOn;
    QLabel* m_senseOff;
    QLabel* m_notice;
    QList<LabelAnchor*> m_anchors;
};

} // namespace vd
