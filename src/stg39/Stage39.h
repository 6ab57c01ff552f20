#pragma once
// Stage 39: the two-player stage on stage 17's object kinds and sky. Its land
// is drawn unlit, its placement comes from its own pair of files, its music
// starts from the "BgmStart" task at frame 74 of the first player's start
// pose, and each player gets the broken-down smoke.
#include "graphics/kw/KwMatrix.h"
#include "src/StageModule/BgmStart.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage39Record;
// Registers "stg39" with the module table (from the built-in module list).
void Stage39Register();
void Stage39Select();
void Stage39Start();
void Stage39End();

inline constexpr int Stage39ObjectRows = 51;
extern const ObjectList Stage39ObjectList;
extern const SeTable Stage39SeTable;
inline constexpr const char* Stage39Music = "d_orvick.adx";
// The music cue: the first player's pose (phase 0), frame 74.
extern const StageMusicRule Stage39MusicRule;
// The one fall-death zone: x and z within 2500 of the centre, at y -200.
inline constexpr float Stage39FallZoneHeight = -200.0f;
extern const KillZoneRow Stage39Zones[2];
// The sky's place below the camera: stage 17's dome, raised by this much.
inline constexpr float Stage39SkyLift = 886.525f;

// The background task's display: stage 17's sky round each screen's camera,
// skipped on a screen whose background is hidden; on the first screen it
// also picks the land blocks that screen draws.
void Stage39SkyDisplay(Task* task);
// The first screen's land blocks for its camera at (x, z).
std::uint32_t Stage39BlockMask(float x, float z);
