#pragma once

#include "IniFile.h"

#include <QString>

namespace vd {

class SettingsStore;

struct LoggingConfig
{
    bool enabled = false;
    QString folder;  // never empty once read: the default is `logs` in the data folder
    bool operator==(const LoggingConfig& o) const { return enabled == o.enabled && folder == o.folder; }
};

// Section [Logging]: read with defaults from any settings file (older files
// have none), written when the operator changes it in the plot window.
class LoggingSettings
{
public:
    static LoggingConfig read(const IniFile& ini);
    static bool write(SettingsStore& store, const LoggingConfig& config);
    static QString defaultFolder();
};

} // namespace vd
