#pragma once
// Stage 51, Plankor: the two-player stage on stage 12's land kit. It places
// stage 12's objects from the same list, draws stage 12's sky and sea (each
// screen may skip its background), and starts its music from the "BgmStart"
// task at frame 29 of the second player's start pose.
#include "src/StageModule/BgmStart.h"
#include "src/main_gc/Game.h"
#include "src/task/Task.h"

extern ModuleRecord Stage51Record;
// Registers "stg51" with the module table (from the built-in module list).
void Stage51Register();
void Stage51Select();
void Stage51Start();
void Stage51End();

inline constexpr const char* Stage51Music = "btl_ar.adx";
// The music cue: the second player's pose (phase 1), frame 29.
extern const StageMusicRule Stage51MusicRule;

// The background task's display and depth-sorted pass: stage 12's sky and sea
// round each screen's camera, skipped on a screen whose background is hidden.
void PlankorSkyDisplay(Task* task);
void PlankorSeaPass(Task* task);
