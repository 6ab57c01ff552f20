#pragma once
// The music-start task "BgmStart" (level 0) of the stages played by two: the
// music is kept silent through the opening fade-in and the start poses, then
// started once with a fade-in at the stage's cue.
#include "src/task/Task.h"

#include <cstdint>

struct StageMusicRule {
    const char* name;  // the two-player music file
    // After-pose rule: the music starts this many updates after the first player
    // leaves the start pose (action 54); 0 uses the cue rule below.
    std::int32_t updatesAfterPose;
    // Cue rule: the step kind (phase) and step frame of the two-player start
    // poses at which the music starts. While both players pose, an earlier step
    // (no poses yet, an earlier kind, or this kind with an earlier frame) keeps
    // the music stopped, the cue fades it in and plays it, a later step leaves it.
    std::int32_t posePhase, poseFrame;
    // Countdown rule (used when above 0): while both players pose, the music
    // starts once when the two-player start countdown shows this value and
    // is held stopped while it shows more.
    std::int32_t countdown = 0;
    // Counter rule (used when above 0): the music starts once when both
    // players have posed for this many updates (counted from 0 at the first
    // update of both poses, over all the pose steps) and is held stopped
    // before it.
    std::int32_t poseCounter = 0;
};

// The task (null and no task when its work cannot be had). The rule must live
// as long as the stage.
Task* StageMusicTaskCreate(const StageMusicRule* rule);
void BgmStartExec(Task* task);
// The music task of the running stage, or null.
extern Task* StageMusicTask;
