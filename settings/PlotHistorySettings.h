#pragma once

#include "IniFile.h"

namespace vd {

// Section [PlotHistory]: how much memory the plot's reading history may hold
// before older readings move to its file. Read with a default; older settings
// files have no such section and the program never writes one.
class PlotHistorySettings
{
public:
    static constexpr int DefaultBudgetMB = 256;
    static constexpr int SmallestBudgetMB = 16;
    static qint64 budgetBytes(const IniFile& ini);
};

} // namespace vd
