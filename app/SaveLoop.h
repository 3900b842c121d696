#pragma once

#include <QString>

namespace vd {

// Test hook (`voltdeck --save-loop DIR`), not an operator feature: saves the
// settings file (as the window does at close: the sweep and both editors in
// one write), a snapshot and a plot file in DIR over and over, alternating
// between two known contents, so that the crash-safety test can kill the
// program at any moment of a save. Before looping it leaves a copy of both
// contents of each file as DIR/ref-0-<name> and DIR/ref-1-<name> and prints
// "ready <milliseconds a round of saves took>" on standard output. Each round
// also inserts one auto-test run of RunLength records into
// DIR/DB/<RecordName>.mdb.
class SaveLoop
{
public:
    static constexpr const char* SettingsName = "syscfg.ini";
    static constexpr const char* SnapshotName = "state.Par";
    static constexpr const char* PlotName = "plot.plt";
    static constexpr const char* RecordName = "SaveLoop";
    static constexpr int RunLength = 7;

    // Never returns unless a save fails (exit code 1).
    static int run(const QString& dir);
};

} // namespace vd
