#pragma once
// The clip task "BgClip" (level 0) of the stages that choose their visible land
// blocks by the camera instead of a block map: each update, for screen 0 and, in
// two-player play, screen 1, the stage's rule turns that screen's camera
// position into the screen's land block mask.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

// The stage's rule: the block mask of a screen whose camera stands at `camera`.
using BgClipRule = std::uint32_t (*)(int screen, const KwVector& camera);

// The task with a TaskWork (null and no task when the work cannot be had).
Task* BgClipCreate(BgClipRule rule);
void BgClipExec(Task* task);
