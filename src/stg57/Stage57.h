#pragma once
// Stage 57: the two-player race on stage 10's harbour. Its own land, block
// map and placement; stage 10's objects, lights, fog, guide texts, sound bank,
// player motions, sky, sea and wake. The battle track starts at the start
// poses' counter 185.
#include "src/StageModule/BgmStart.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

extern ModuleRecord Stage57Record;
void Stage57Register();
void Stage57Select();
void Stage57Start();
void Stage57End();

inline constexpr const char* Stage57Music = "btl_fq.adx";
extern const StageMusicRule Stage57MusicRule;
inline constexpr int Stage57ObjectRows = 93;
extern const ObjectList Stage57ObjectList;

// The background: the wake aged every update, the sea's reach and the sky's
// hiding by stage 10's missile; the sky and the sea round each screen's camera.
void Fenquay2PBgExec(Task* task);
void Fenquay2PBgDisplay(Task* task);
void Fenquay2PBgDisplaySorted(Task* task);

struct PathData;
// Hands the rails of the stage's path list their controls (the first four the
// near-point one, the others the fast one); the number of rails.
int Stage57PathsControlled(PathData** paths);
