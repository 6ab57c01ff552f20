// The stage hook table: empty until a stage start fills it; and the blast
// test hook, which the blast manager fills while blasts run.
#include "src/OBJECT/Object.h"

StageHookTable StageHooks = {};

bool StageHasWaterRipple() { return StageHooks.waterRipple != nullptr; }


std::int32_t (*BlastTestHook)(const KwVector*) = nullptr;
