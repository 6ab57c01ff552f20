#pragma once
#include "tools/setfile/SetFileBuild.h"

#include <vector>

namespace mksample {

// The loose objects of the sample stage's set file (rows 1 to 4 of its object
// list: "SWITCH", "SOLIDBOX", "CONTWOOD", "MINIMAL") on the lane z = -60 beside
// the runner's ring lane: three stacked crates, the bottom one holding an
// animal, a solid box on top of them, a latch switch further on, and one
// placed animal standing off the lane.
void AppendObjectRows(std::vector<setfile::Row>& rows);

} // namespace mksample
