#include "src/StageModule/BgmStart.h"

#include "platform/sound/StreamVoice.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"

Task* StageMusicTask = nullptr;

namespace {

// The music task's view of its aux work: the rule kept with the task. The
// after-pose rule counts its updates in the work's timer word.
struct StageMusicView {
    const StageMusicRule* rule;
};

void StageMusicTaskGone(Task* task) {
    if (StageMusicTask == task) StageMusicTask = nullptr;
}

// The start pose's action number.
constexpr std::uint8_t StagePoseAction = 54;

bool BothPlayersPosing() {
    for (int p = 0; p < 2; ++p) {
        const TaskWork* work = PlayerTaskWorks[p];
        if (!work || work->mode != StagePoseAction) return false;
    }
    return true;
}

void StageMusicBegin(const StageMusicRule* rule) {
    BgmFadeIn(0);
    BgmPlayOrDefer(rule->name);
}

// The after-pose rule: counted from the first update without both poses.
void AfterPoseStep(TaskWork* w, const StageMusicRule* rule) {
    if (BothPlayersPosing()) {
        BgmStop();
        w->timer = 0;
        return;
    }
    if (w->timer < 0xFFFF) ++w->timer;
    const int count = w->timer;
    if (count == rule->updatesAfterPose) StageMusicBegin(rule);
    else if (count < rule->updatesAfterPose - 1) BgmStop();
}

// The cue rule: the published step of the start poses against the cue.
void CueStep(const StageMusicRule* rule) {
    if (!BothPlayersPosing()) return;
    const int phase = TwoPlayerStartState;
    const int frame = TwoPlayerStartCounter;
    if (phase == rule->posePhase && frame == rule->poseFrame) StageMusicBegin(rule);
    else if (phase < rule->posePhase || (phase == rule->posePhase && frame < rule->poseFrame)) BgmStop();
}

// The countdown rule: the start countdown against the rule's value.
void CountdownStep(const StageMusicRule* rule) {
    if (!BothPlayersPosing()) return;
    if (TwoPlayerStartCountdown == rule->countdown) StageMusicBegin(rule);
    else if (TwoPlayerStartCountdown > rule->countdown) BgmStop();
}

// The counter rule: the start poses' running count of updates (kept in the
// work's timer word, from 0 at the first update of both poses) against the
// rule's value.
void CounterStep(TaskWork* w, const StageMusicRule* rule) {
    if (!BothPlayersPosing()) return;
    const int count = w->timer;
    if (w->timer < 0xFFFF) ++w->timer;
    if (count == rule->poseCounter) StageMusicBegin(rule);
    else if (count < rule->poseCounter) BgmStop();
}

} // namespace

Task* StageMusicTaskCreate(const StageMusicRule* rule) {
    Task* task = TaskCreateWithWork(0, "BgmStart", BgmStartExec, TaskWithWork | TaskWithAuxWork);
    if (!task) return nullptr;
    if (!task->work || !task->auxWork) {
        TaskFree(task);
        return nullptr;
    }
    TaskWorkView<StageMusicView>(task->auxWork)->rule = rule;
    task->destructor = StageMusicTaskGone;
    StageMusicTask = task;
    return task;
}

void BgmStartExec(Task* task) {
    TaskWork* w = task->work;
    const StageMusicRule* rule = task->auxWork ? TaskWorkView<StageMusicView>(task->auxWork)->rule : nullptr;
    if (!w || !rule) return;
    if (GameState == StateFadeIn) {
        // A stream still held from before the stage stays silent through the fade-in.
        if (MusicWork && MusicWork->player) MusicWork->player->Stop();
        w->timer = 0;
        return;
    }
    if (GameState != StatePlay) return;
    if (rule->poseCounter > 0) CounterStep(w, rule);
    else if (rule->countdown > 0) CountdownStep(rule);
    else if (rule->updatesAfterPose > 0) AfterPoseStep(w, rule);
    else CueStep(rule);
}
