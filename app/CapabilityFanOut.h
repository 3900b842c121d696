#pragma once

#include "InstrumentFamily.h"

namespace vd {

class LivePlot;
class PlotWindow;
class ProgramPage;
class Readouts;
class SwitchControls;

// What the identified instrument can do reaches the controls that depend on it: the DVM
// readout and plot lines, the remote-sense switch, and the list memory of the Program page.
class CapabilityFanOut
{
public:
    struct Targets
    {
        Readouts* readouts;
        SwitchControls* switches;
        ProgramPage* programPage;
        LivePlot* livePlot;
        PlotWindow* plotWindow;
    };
    explicit CapabilityFanOut(const Targets& targets);

    void apply(const FamilyCapabilities& capabilities);

private:
    Targets m_to;
};

} // namespace vd
