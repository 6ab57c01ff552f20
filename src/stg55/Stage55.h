#pragma once
// Stage 55: the dark two-player arena laid on stage 27's land and objects. A
// lamp follows the player of each screen, another hangs over the middle, and
// explosions leave light bombs in two spare light slots (LightBomb.h).
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage55Record;
// Enters the module into the module table under "stg55" (the built-in list calls it).
void Stage55Register();
void Stage55Select();
void Stage55Start();
void Stage55End();
// The per-frame function: the shared flash counter back to 0.
std::int32_t Stage55FlashCountClear();
// The 81-row object list.
extern const ObjectList Stage55ObjectList;

// The stage's tasks: the lamps ("LiExec", level 0) and the background with the
// sky ("BgInit", level 1); each handle is cleared by its task's destructor.
extern Task* Stage55LampTask;
extern Task* Stage55BackgroundTask;
void Stage55LampDisplay(Task* task);
void Stage55SkyDisplay(Task* task);
// The texture number the sky's animated chunk shows at a frame count: 1 to 13,
// one step every two frames.
std::uint16_t Stage55SkyTexture(std::uint32_t frame);
