// STAND-IN for the character effects the gifts start, until the character
// effects land. A gift's effect is a task that lives while its player keeps
// the gift.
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
