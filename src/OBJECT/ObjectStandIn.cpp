// STAND-IN for the parts of the object framework not built yet (see Object.h):
// small animals, blasts. Delete this
// file and ObjectStandIn.h when they land.
#include "src/OBJECT/ObjectStandIn.h"

// No small animals without the framework.
void MinimalLoad() {}
void MinimalFree() {}

// No explosion blast runs without the framework.
std::int32_t (*BlastTestHook)(const KwVector*) = nullptr;

