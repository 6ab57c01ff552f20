#pragma once
// What the pet's mind files share: the pet's blocks by task, draws and the
// small steps behaviours repeat. Private to the garden.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace petmind {

inline float PetRand() { return static_cast<float>(GameRand()) / 32768.0f; }
// a + trunc(r x (b - a + 1)): a whole number from a to b.
inline int PetRandRange(int a, int b) { return a + static_cast<int>(PetRand() * static_cast<float>(b - a + 1)); }

inline PetMindBlock* Mind(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    return pet ? &pet->mind : nullptr;
}
inline std::uint8_t* Record(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    return pet ? pet->record : nullptr;
}
inline bool OnGround(Task* task) {
    const MoveWork* move = MoveWorkOf(task);
    return move && (move->flags & MoveOnGround);
}
inline void DampOnGround(Task* task, float factor) {
    MoveWork* move = MoveWorkOf(task);
    if (move && (move->flags & MoveOnGround)) {
        move->velocity.x *= factor;
        move->velocity.z *= factor;
    }
}
// Velocity along the heading at a speed (horizontal only).
inline void MoveAlongHeading(Task* task, float speed) {
    MoveWork* move = MoveWorkOf(task);
    if (!move || !task->work) return;
    const float a = static_cast<float>(task->work->rotation[1] & 0xFFFF) * (6.2831853f / 65536.0f);
    move->velocity.x = std::sin(a) * speed;
    move->velocity.z = std::cos(a) * speed;
}
inline float HorizontalSpeed(Task* task) {
    const MoveWork* move = MoveWorkOf(task);
    return move ? std::sqrt(move->velocity.x * move->velocity.x + move->velocity.z * move->velocity.z) : 0.0f;
}
inline float PlayerDistance(Task* task) {
    const TaskWork* p = PlayerTaskWorkAt(0);
    if (!p || !task->work) return 100000.0f;
    const float dx = p->position.x - task->work->position.x, dz = p->position.z - task->work->position.z;
    return std::sqrt(dx * dx + dz * dz);
}
inline float TargetDistance(Task* task) {
    const MoveWork* move = MoveWorkOf(task);
    if (!move || !task->work) return 0.0f;
    const float dx = move->target.x - task->work->position.x, dz = move->target.z - task->work->position.z;
    return std::sqrt(dx * dx + dz * dz);
}
inline void TargetPlayer(Task* task) {
    MoveWork* move = MoveWorkOf(task);
    const TaskWork* p = PlayerTaskWorkAt(0);
    if (move && p) move->target = {p->position.x, p->position.y, p->position.z};
}
// Sounds of pets only while no area change is pending.
inline void PetSound(Task* task, int id, int value = 110) {
    if (GardenCurrentArea != GardenNextArea || !task->work) return;
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeRequestAt(id, at, task, 0, value);
}
inline void Face(Task* task, int eye, int mouth) {
    if (eye >= 0) AL_SetEye(task, -1, eye);
    if (mouth >= 0) AL_SetMouth(task, -1, mouth);
}
// The mouth of anger: 9 when the default mouth is 1, else 4.
inline int AngerMouth(Task* task) {
    const std::uint8_t* r = Record(task);
    return r && r[PetOff::DefaultMouth] == 1 ? 9 : 4;
}
inline std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::clamp(v, lo, hi); }

// The object touching the pet with attribute code `code` this frame (null none).
inline Task* HitByCode(Task* task, int code) {
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindHitByCode(task, code);
    return hit ? hit->other : nullptr;
}
// Whether something (a pet or the player) holds the object.
inline bool EntryHeld(Task* object) {
    const ALW_Entry* e = object ? ALW_EntryOf(object) : nullptr;
    return e && (e->flags & ALW_AttachedFlag);
}
// Player 1 drops whatever it holds (when it is there).
inline void PlayerOneLetsGo() {
    if (TaskWork* p = PlayerTaskWorks[0]) PlayerReleaseHeldObject(0, p);
}

} // namespace petmind
