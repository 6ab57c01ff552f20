// STAND-IN for the character effects not built yet (see CharacterEffects.h):
// each effect is a task that lives its time and draws nothing. Delete this
// file when the effects land.
#include "src/OBJECT/CharacterEffects.h"

#include "src/task/Task.h"

EffectStandInCounts EffectStandInLog = {};

namespace {

// Texture archives loaded this stage, by family (lead, rival, pink girl).
bool EffectTexLoaded[3] = {};

void EffectStandInExec(Task* task) {
    auto* work = TaskWorkView<EffectTaskWork>(task->auxWork);
    if (--work->timer <= 0) TaskMarkFree(task);
}

Task* EffectStandInTask(int level, const char* name, int player, int frames) {
    Task* task = TaskCreateWithWork(level, name, EffectStandInExec, TaskWithAuxWork);
    if (!task) return nullptr;
    auto* work = TaskWorkView<EffectTaskWork>(task->auxWork);
    work->player = static_cast<std::uint8_t>(player);
    work->timer = frames;
    ++EffectStandInLog.tasks;
    return task;
}

void EffectTexLoad(int family) {
    if (EffectTexLoaded[family]) return;
    EffectTexLoaded[family] = true;
    ++EffectStandInLog.textures;
}

} // namespace

Task* EffTaskCreate(TaskFunc) { return EffectStandInTask(3, "EffTask", 0, 20); }
void BallAfterimageInit(Task*) {}
void BallFlashInit(Task*) {}
void BallBurstInit(Task*) {}

void BallAfterimageCreate(int player) {
    if (EffectStandInTask(3, "BallAfterimage", player, 20)) ++EffectStandInLog.afterimages;
}
void DashTrailCreate(int player) {
    if (EffectStandInTask(3, "DashTrail", player, 8)) ++EffectStandInLog.trails;
}
void TavikComboTrailEffectCreate(int player) {
    if (EffectStandInTask(3, "ComboTrail", player, 8)) ++EffectStandInLog.trails;
}
void MTJetCreate(int mode, int player, float strength) {
    if (!EffectStandInTask(3, "MTJetExecutor", player, 1)) return;
    ++EffectStandInLog.jets;
    EffectStandInLog.lastJetMode = mode;
    EffectStandInLog.lastJetStrength = strength;
}
void LightChargeSpinCreate(int player) {
    if (EffectStandInTask(3, "LightChargeSpin", player, 16)) ++EffectStandInLog.swirls;
}
void LightChargeSwirlCreate(int player) {
    if (EffectStandInTask(3, "LightChargeSwirl", player, 16)) ++EffectStandInLog.swirls;
}
void AuraModelDraw(int) {}
Task* MizuikiCreate(int player) {
    Task* task = EffectStandInTask(1, "ObjectMizuiki", player, 0x7FFFFFFF);
    if (task) ++EffectStandInLog.wakes;
    return task;
}
void TavikEffTexLoad() { EffectTexLoad(0); }
void NoctelEffTexLoad() { EffectTexLoad(1); }
void YsaEffTexLoad() { EffectTexLoad(2); }
void MetalEffTexLoad() { EffectTexLoad(0); }
void CharacterEffTexRelease(int modelKind) {
    const int family = modelKind == 1 ? 1 : modelKind == 8 ? 2 : 0;
    EffectTexLoaded[family] = false;
}
