#include "MaximaFanOut.h"

#include "AutoTestPage.h"
#include "LivePlot.h"
#include "PlotWindow.h"
#include "ProgramPage.h"
#include "SetPointControls.h"
#include "SettingsStore.h"
#include "VoltageSweepPanel.h"

#include <algorithm>

namespace vd {

MaximaFanOut::MaximaFanOut(const Targets& targets)
    : m_to(targets)
{
}

void MaximaFanOut::applyPlotAxis()
{
    const SystemParaStru& s = m_to.settings->system();
    m_to.livePlot->setValueAxis(-5.0, std::max(s.CV_MAX, s.CC_MAX) + 10.0);
}

void MaximaFanOut::applyVoltage()
{
    const SystemParaStru& s = m_to.settings->system();
    m_to.setPoints->SetKnobVoltagePara(s);
    m_to.sweep->setVoltageBound(s.CV_MAX);
    applyPlotAxis();
}

void MaximaFanOut::applyCurrent()
{
    m_to.setPoints->SetKnobCurrentPara(m_to.settings->system());
    applyPlotAxis();
}

void MaximaFanOut::applyToEditors()
{
    // Each page bounds its own voltage and current inputs.
    const SystemParaStru& s = m_to.settings->system();
    m_to.programPage->setVoltageCurrentMaxima(s.CV_MAX, s.CC_MAX);
    m_to.autoTest->SetListTestVoltageCurrentMAXPara(s.CV_MAX, s.CC_MAX);
}

void MaximaFanOut::applyToPlotWindow()
{
    m_to.plotWindow->SetDisplayPlotPara(m_to.livePlot->valueAxisMin(), m_to.livePlot->valueAxisSpan());
}

void MaximaFanOut::instrumentVoltageMaximum(double volts)
{
    m_to.settings->system().CV_MAX = volts;
    applyVoltage();
    applyToPlotWindow();
    applyToEditors();
    m_to.programPage->settleRestoredValues(true, false);
    m_to.autoTest->settleRestoredValues(true, false);
}

void MaximaFanOut::instrumentCurrentMaximum(double amperes)
{
    m_to.settings->system().CC_MAX = amperes;
    applyCurrent();
    applyToPlotWindow();
    applyToEditors();
    m_to.programPage->settleRestoredValues(false, true);
    m_to.autoTest->settleRestoredValues(false, true);
}

} // namespace vd
