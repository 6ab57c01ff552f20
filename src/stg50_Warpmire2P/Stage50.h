#pragma once
// Stage 50: stage 44's setting for two on its own land, with stage 44's
// objects, per-player gravity hook and background; one truck circles it and
// its sky stays fixed at the origin.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage50Record;
void Stage50Register();
void Stage50Select();
void Stage50Start();
void Stage50End();
std::int32_t Stage50FrameHook();
// Stage 50's control task (its task name stays "ObjSetManExec"): one truck.
void Stage50ObjSetManExec(Task* task);
extern Task* Stage50ControlTask;
extern Task* Stage50BgTask;
// Stage 44's rows with stage 50's own cat row.
const ObjectList& Stage50ObjectList();
