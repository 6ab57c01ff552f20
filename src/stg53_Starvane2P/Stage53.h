#pragma once
// Stage 53: stage 43's space setting played by two on a split screen, with its
// own land and placement and no carts; the music starts at a moment of the
// two-player start pose.
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

extern ModuleRecord Stage53Record;
void Stage53Register();
void Stage53Select();
void Stage53Start();
void Stage53End();
inline constexpr int Stage53ObjectRows = 78;
const ObjectList& Stage53ObjectList();
// The music: "s_tarv.adx" at step kind 0, frame 14 of the start poses.
extern const StageMusicRule Stage53MusicRule;
void Stage53BgExec(Task* task);
void Starvane2PBgDisplay(Task* task);
void Starvane2PBgDisplaySorted(Task* task);
// Whether the screen-hiding setting hides the screen being drawn.
bool Starvane2PScreenHidden(int setting, int screen);
