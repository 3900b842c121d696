#pragma once

#include "IniFile.h"

#include <QList>
#include <QString>
#include <functional>

namespace vd {

class SettingsStore;

// The order in which the window's state comes from the settings file and goes back to it: at
// start, when a snapshot is opened or saved, and at close. The window supplies the steps; the
// order lives here alone. The saved maxima bound the editors before their saved values come
// back, so nothing is clamped to a bound the instrument may not have; everything the editors
// hold goes back in one atomic rewrite.
class SettingsSession
{
public:
    struct Steps
    {
        std::function<void()> readSystem;       // SystemPara, maxima included
        std::function<void()> applyMaxima;      // knobs, the sweep's bound, the editors' bounds
        std::function<void()> readHotKeys;      // HotKeyPara and the hot-key panel
        std::function<void()> readSweep;        // VoltSweepPara into the sweep inputs
        std::function<void()> readProgramPara;  // the list-program page
        std::function<void()> readTestPara;     // the auto-test page
        std::function<void()> readRecordServer; // where the auto test's records go
        std::function<void()> readLogging;      // the reading log's toggle and folder
        std::function<QList<IniFile::Update>()> editorSections;  // sweep, ProgramPara, TestPara
    };

    SettingsSession(SettingsStore* settings, Steps steps);

    // Reads every section into the window.
    void start();
    // Copies a snapshot over the settings file, then reads it as at start.
    bool openSnapshot(const QString& path, QString* error);
    // Writes the editors, then copies the settings file to `path` (".Par" added when it has no
    // extension).
    bool saveSnapshot(const QString& path, QString* error);
    // Writes the editors; a failure never keeps the window open.
    bool close();

private:
    void readAll();
    bool writeEditors(QString* error);

    SettingsStore* m_settings;
    Steps m_steps;
};

} // namespace vd
