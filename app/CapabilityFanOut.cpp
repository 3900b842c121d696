#include "CapabilityFanOut.h"

#include "LivePlot.h"
#include "PlotWindow.h"
#include "ProgramPage.h"
#include "ProgramRunPanel.h"
#include "Readouts.h"
#include "SwitchControls.h"
#include "WindowPlot.h"

namespace vd {

namespace {
constexpr int kDvmChannel = 2;
}

CapabilityFanOut::CapabilityFanOut(const Targets& targets)
    : m_to(targets)
{
}

void CapabilityFanOut::apply(const FamilyCapabilities& capabilities)
{
    m_to.readouts->setDvmAvailable(capabilities.dvm);
    m_to.livePlot->setChannelShown(kDvmChannel, capabilities.dvm);
    m_to.plotWindow->plot()->setChannelShown(kDvmChannel, capabilities.dvm);
    m_to.switches->setSenseAvailable(capabilities.sense);
    m_to.programPage->runPanel()->setHardwareLists(capabilities.hardwareList);
}

} // namespace vd
