// STAND-IN for the character effects the gifts start and for the miss
// machinery's kill, until the character effects and the miss sequences land.
// A gift's effect is a task that lives while its player keeps the gift; the
// kill requests the death action and marks the player dead.
#include "src/player/PlayerCore.h"

namespace {

struct GiftEffectWork {
    std::int32_t player;
    std::uint16_t bit;
};

void GiftEffectExec(Task* task) {
    const auto* w = TaskWorkView<GiftEffectWork>(task->auxWork);
    const CharacterWork* cw = w->player >= 0 && w->player < PlayerArraySize ? PlayerCharacterWorks[w->player] : nullptr;
    if (!cw || !(cw->powerFlags & w->bit)) TaskMarkFree(task);
}

Task* GiftEffectCreate(int player, std::uint16_t bit, const char* name) {
    Task* task = TaskCreateWithWork(2, name, GiftEffectExec, TaskWithAuxWork);
    if (!task || !task->auxWork) {
        if (task) TaskFree(task);
        return nullptr;
    }
    *TaskWorkView<GiftEffectWork>(task->auxWork) = {player, bit};
    return task;
}

} // namespace

Task* NBarrierCreate(int player) { return GiftEffectCreate(player, PlayerPowerBarrier, "NBarrier"); }
Task* TBarrierCreate(int player) { return GiftEffectCreate(player, PlayerPowerBarrier2, "TBarrier"); }
Task* MutekiCreate(int player) { return GiftEffectCreate(player, PlayerPowerInvincible, "Muteki"); }

void PlayerKill(int player) {
    if (player < 0 || player >= PlayerArraySize || !PlayerCharacterWorks[player]) return;
    CharacterWork* cw = PlayerCharacterWorks[player];
    if (cw->health > 0.0f) return;
    PlayerForceAction(player, PlayerForceDeath, 0);
    cw->powerFlags |= PlayerPowerDead;
}
