#pragma once

namespace vd {

class AutoTestPage;
class LivePlot;
class PlotWindow;
class ProgramPage;
class SetPointControls;
class SettingsStore;
class VoltageSweepPanel;

// Where the voltage and current maxima (CV_MAX, CC_MAX) reach: the knobs, the sweep's inputs,
// the value axes of both plots and the two editors. The settings hold the values; this only
// hands them on, from the file at start and from the instrument when it tells its own.
class MaximaFanOut
{
public:
    struct Targets
    {
        SettingsStore* settings;
        SetPointControls* setPoints;
        VoltageSweepPanel* sweep;
        LivePlot* livePlot;
        PlotWindow* plotWindow;
        ProgramPage* programPage;
        AutoTestPage* autoTest;
    };
    explicit MaximaFanOut(const Targets& targets);

    void applyVoltage();    // voltage knob, sweep bound, plot axis
    void applyCurrent();    // current knob, plot axis
    void applyToEditors();  // the list-program and auto-test inputs
    void applyToPlotWindow();
    // The instrument's own maximum: stored, handed on, and editor values kept beyond the old
    // bound settle to it.
    void instrumentVoltageMaximum(double volts);
    void instrumentCurrentMaximum(double amperes);

private:
    void applyPlotAxis();

    Targets m_to;
};

} // namespace vd
