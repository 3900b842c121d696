#include "PlotHistorySettings.h"

#include <algorithm>

namespace vd {

qint64 PlotHistorySettings::budgetBytes(const IniFile& ini)
{
    int mb = ini.readInt(QStringLiteral("PlotHistory"), QStringLiteral("MemoryBudgetMB"), DefaultBudgetMB);
    if (mb <= 0)
        mb = DefaultBudgetMB;
    // Below this the chunks being filled and the read cache alone would not fit.
    return qint64(std::max(mb, SmallestBudgetMB)) << 20;
}

} // namespace vd
