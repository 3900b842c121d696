#pragma once
#include <QString>

namespace vd {

// A port that cannot be opened is most often a first start on a machine
// whose adapter has another name (or no adapter at all, only the simulator).
// The failure keeps its own text; the operator also learns where to choose
// another port.
QString withChoosePortHint(const QString& failure);

} // namespace vd
