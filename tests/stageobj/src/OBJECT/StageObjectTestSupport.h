#pragma once
// What the common stage objects' tests share: a clean world with a real player
// standing at a point, objects made as placement makes them (their exec is
// their set-up), and one frame of play: the player registers its body, the
// objects run, the collision pass finds the contacts they read next frame.
#include "src/OBJECT/StageObjects.h"

#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "tests/support/PlayerSupport.h"

#include <cstring>

namespace stageobjtest {

inline void ResetWorld() {
    WorldConnect();
    TaskFreeAll();
    MemDeferredRelease(1);
    PlayerSystemInit();
    ColliStageInit();
    GravityReset();
    Rings[0] = Rings[1] = 0;
    Score = 0;
    Lives[0] = Lives[1] = 3;
    GameFreeze = 0;
    MissionNumber = 0;
    TwoPlayerMode = 0;
    HudVisible = 1;
    StageRingTotal = 0;
    MsgerEvent[0] = MsgerEvent[1] = 0;
    CameraTaskWorkPtr = nullptr;
    StageCleared = 0;
    ResultRunning = 0;
}

// A placed object at `at` with the scale and rotation of its set-file row.
inline Task* Place(TaskFunc exec, const TaskVector& at, const TaskVector& scale = {0, 0, 0},
                   std::int32_t rx = 0, std::int32_t ry = 0, std::int32_t rz = 0) {
    Task* t = TaskCreateWithWork(2, "StageObject", exec, TaskWithWork);
    if (!t) return nullptr;
    t->work->position = at;
    t->work->scale = scale;
    t->work->rotation[0] = rx;
    t->work->rotation[1] = ry;
    t->work->rotation[2] = rz;
    return t;
}

// A player in slot p standing (ground contact) at the point, with a body
// shape as the characters have.
inline Task* Player(int p, const TaskVector& at, bool onGround = true) {
    static const CollisionShape body = {0, ColliFormBody, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};
    Task* t = odytest::MakePlayer(p);
    if (!t) return nullptr;
    if (!t->work->collision) ColliInit(t, &body, 1, 0);
    t->work->position = at;
    if (onGround) t->work->flags |= 1;
    return t;
}

// One frame: the players' bodies register, the objects run, the pass tests them.
inline void Frame() {
    for (int p = 0; p < 2; ++p)
        if (PlayerTasks[p]) ColliRegister(PlayerTasks[p]);
    TaskRunLevel(2);
    TaskRunLevel(3);
    ColliUpdate();
}

inline void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

// Clears a player's pending forced action, as its action machine would take it.
inline void TakeRequest(Task* player) {
    player->work->subMode = 0;
    player->work->flags &= static_cast<std::uint16_t>(~0x1000);
}

} // namespace stageobjtest
