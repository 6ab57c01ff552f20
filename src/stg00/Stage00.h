#pragma once
// Stage 00: the developers' test stage. An unlit land, the common effect and
// object archives, its own pair of placement files over an object list of
// every common kind and most enemies, three rail paths, and the stage hook
// slots 0 to 4. It has no music, background, fog or texts of its own.
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

extern ModuleRecord Stage00Record;
// Registers "stg00" with the module table (from the built-in module list).
void Stage00Register();
void Stage00Select();
void Stage00Start();
void Stage00End();

inline constexpr int Stage00ObjectRows = 59;
extern const ObjectList Stage00ObjectList;
extern const SeTable Stage00SeTable;
// The three rail paths (kind 1, each with the near-point control), ended by null.
extern PathData* Stage00Paths[4];
