#pragma once

#include <QObject>

#include <functional>

namespace vd {

class ChannelStrip;
class InstrumentState;
class PowerCommands;
class ReadingLogger;
class ReadingPlot;

// Where the readings of each output go: the reading log names the output ("V", "I" for the
// first, "V2", "I2", ... for the others, whichever is selected), the plots draw each output's
// lines, and the channel strip shows every output of a multi-channel supply.
class OutputFanOut : public QObject
{
    Q_OBJECT
public:
    // plot(channel, value): a reading into the plots' store (ReadingStore's channels).
    using PlotSink = std::function<void(int channel, double value)>;
    OutputFanOut(const InstrumentState* instrument, const PowerCommands* commands, ChannelStrip* strip,
                 ReadingLogger* log, PlotSink plot, QList<ReadingPlot*> plots, QObject* parent = nullptr);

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
    PlotSink m_plot;
    QList<ReadingPlot*> m_plots;
};

} // namespace vd
