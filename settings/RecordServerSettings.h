#pragma once

#include "IniFile.h"
#include "RecordServerConfig.h"

namespace vd {

class SettingsStore;

// Section [RecordServer]: read with defaults from any settings file (older files have none),
// written only when the operator sets it.
class RecordServerSettings
{
public:
    static RecordServerConfig read(const IniFile& ini);
    static bool write(SettingsStore& store, const RecordServerConfig& config);
};

} // namespace vd
