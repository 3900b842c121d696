#include "OutputFanOut.h"

#include "ChannelStrip.h"
#include "InstrumentState.h"
#include "PowerCommands.h"
#include "ReadingLogger.h"
#include "ReadingPlot.h"
#include "ReadingStore.h"

namespace vd {

OutputFanOut::OutputFanOut(const InstrumentState* instrument, const PowerCommands* commands, ChannelStrip* strip,
                           ReadingLogger* log, PlotSink plot, QList<ReadingPlot*> plots, QObject* parent)
    : QObject(parent)
    , m_instrument(instrument)
    , m_commands(commands)
    , m_strip(strip)
    , m_log(log)
    , m_plot(std::move(plot))
    , m_plots(std::move(plots))
{
    connect(instrument, &InstrumentState::measured, this, &OutputFanOut::selectedMeasured);
    connect(instrument, &InstrumentState::outputMeasured, this, &OutputFanOut::otherMeasured);
    connect(instrument, &InstrumentState::outputStateChanged, this,
            [this](quint8 state) { m_strip->showOutput(m_commands->channel(), state != 0); });
    connect(instrument, &InstrumentState::outputSwitchRead, this,
            [this](int output, quint8 state) { m_strip->showOutput(output, state != 0); });
}

void OutputFanOut::outputsKnown()
{
    m_strip->setChannelCount(m_instrument->Channels, m_commands->channel());
    m_strip->showOutput(m_commands->channel(), m_instrument->OutputState != 0);
    for (ReadingPlot* plot : m_plots)
        plot->setOutputsShown(m_instrument->Channels);
}

void OutputFanOut::selectedMeasured(int channel, double value)
{
    // The DVM input is the instrument's own, whichever output is selected.
    const int output = channel == 2 ? 1 : m_commands->channel();
    m_log->recordOutput(output, channel, value);
    if (channel == 2) {
        m_plot(channel, value);
        return;
    }
    m_plot(ReadingStore::channelOf(output, channel), value);
    m_strip->showReading(output, channel, value);
}

void OutputFanOut::otherMeasured(int output, int quantity, double value)
{
    m_log->recordOutput(output, quantity, value);
    m_plot(ReadingStore::channelOf(output, quantity), value);
    m_strip->showReading(output, quantity, value);
}

} // namespace vd
