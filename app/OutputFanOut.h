#pragma once

#include <QObject>

namespace vd {

class ChannelStrip;
class InstrumentState;
class PowerCommands;
class ReadingLogger;

// Where the readings of each output go: the reading log names the output ("V", "I" for the
// first, "V2", "I2", ... for the others, whichever is selected), and the channel strip shows
// every output of a multi-channel supply.
class OutputFanOut : public QObject
{
    Q_OBJECT
public:
    OutputFanOut(const InstrumentState* instrument, const PowerCommands* commands, ChannelStrip* strip,
                 ReadingLogger* log, QObject* parent = nullptr);

    // The instrument's outputs are known (after its set-up): the strip starts from the selected
    // output's switch, read during the set-up.
    void outputsKnown();

private:
    void selectedMeasured(int channel, double value);
    void otherMeasured(int output, int quantity, double value);

    const InstrumentState* m_instrument;
    const PowerCommands* m_commands;
    ChannelStrip* m_strip;
    ReadingLogger* m_log;
};

} // namespace vd
