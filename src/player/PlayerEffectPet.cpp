// The pet a character holds up in action 43: it rides the right hand while the
// action lasts, touches what the hand touches, and the character cheers it on
// once it has been up for 30 updates.
#include "src/player/PlayerCore.h"

#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"

namespace {

// The pet's six body spheres, all about the hand.
constexpr CollisionShape PetSphere = {0, ColliFormSphere, 0, 0, 0, {0.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, 0, 0, 0};
const CollisionShape PetShapes[6] = {PetSphere, PetSphere, PetSphere, PetSphere, PetSphere, PetSphere};

constexpr int PetCheerAge = 30;

void PetToHand(TaskWork* work, const CharacterWork* cw) {
    const KwVector& hand = cw->bodyPoints[0];
    work->position = {hand.x, hand.y, hand.z};
}

// The cheer of each model kind (kinds past the table say nothing).
int PetCheerVoice(int modelKind) {
    static const int voices[] = {1517, 1516, 1729, 1726, 1242, 1243};
    return modelKind >= 0 && modelKind < 6 ? voices[modelKind] : -1;
}

} // namespace

void LumonadeExec(Task* task) {
    TaskWork* work = task->work;
    const int player = work ? static_cast<std::int8_t>(work->subMode) : -1;
    const TaskWork* owner = PlayerTaskWorkAt(player);
    const CharacterWork* cw = owner ? PlayerCharacterWorks[player] : nullptr;
    if (!cw || owner->mode != 43) {
        TaskMarkFree(task);
        return;
    }
    PetToHand(work, cw);
    ColliRegister(task);
    if (++work->timer == PetCheerAge) {
        const int voice = PetCheerVoice(cw->modelKind);
        if (voice >= 0) VoiceRequest(2, voice);
    }
}

Task* CreateLumonade(int player) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (!cw) return nullptr;
    Task* task = TaskCreateWithWork(2, "LumonadeExec", LumonadeExec, TaskWithWork);
    if (!task) return nullptr;
    TaskWork* work = task->work;
    // Class 5 with the owner in byte 1: what the pet touches is the owner's doing.
    work->objectClass = 5;
    work->subMode = static_cast<std::uint8_t>(player);
    PetToHand(work, cw);
    work->timer = 0;
    if (!ColliInit(task, PetShapes, 6, 1)) {
        TaskFree(task);
        return nullptr;
    }
    return task;
}
