// The stage hook table: empty until a stage start fills it.
#include "src/OBJECT/Object.h"

StageHookTable StageHooks = {};

bool StageHasWaterRipple() { return StageHooks.waterRipple != nullptr; }
