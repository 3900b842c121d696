#pragma once

#include "SimDialect.h"

#include <memory>

namespace vd {

// One factory per dialect group; SimFamily picks by family id.
std::unique_ptr<SimDialect> makeKeysightDialect(const SimFamilyModel& model);
std::unique_ptr<SimDialect> makeRigolDialect(const SimFamilyModel& model);
std::unique_ptr<SimDialect> makeSiglentDialect(const SimFamilyModel& model);
std::unique_ptr<SimDialect> makeRohdeSchwarzDialect(const SimFamilyModel& model);
std::unique_ptr<SimDialect> makeBkDialect(const SimFamilyModel& model);
std::unique_ptr<SimDialect> makeGwInstekDialect(const SimFamilyModel& model);
std::unique_ptr<SimDialect> makeKoradDialect(const SimFamilyModel& model);

} // namespace vd
