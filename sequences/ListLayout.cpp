#include "ListLayout.h"

namespace vd {

int ListLayout::fileCount(int areaIndex)
{
    return (areaIndex >= 0 && areaIndex < AreaModeCount) ? 1 << areaIndex : 1;
}

} // namespace vd
