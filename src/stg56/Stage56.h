#pragma once
// Stage 56: the two-player battle in orbit, fought on stage 29's arena with
// stage 29's object list, object textures, light and fog files and guide
// texts, to the boss music, under the earth and the two turning nebulas.
// It keeps no objects of its own and no per-frame work.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

struct KillZoneRow;
struct SeTable;

extern ModuleRecord Stage56Record;
void Stage56Register();
void Stage56Select();
void Stage56Start();
void Stage56End();

// The sky: the earth this far above each screen's camera, scaled in x and z.
inline constexpr float Stage56EarthHeight = 3700.0f;
inline constexpr float Stage56EarthScale = 1.6f;
void Stage56BgDisplay(Task* task);

// No fall-death zone: a player off the land is not caught.
extern const KillZoneRow Stage56FallZones[1];
// The sound bank's rows (bank 5, cues 0 to 9).
extern const SeTable Stage56SeTable;
