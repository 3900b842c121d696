#pragma once

#include "InstrumentFamily.h"

namespace vd {

// The rows, the program's own family first; read through InstrumentFamilies.
const InstrumentFamily* familyTable();
int familyTableSize();

} // namespace vd
