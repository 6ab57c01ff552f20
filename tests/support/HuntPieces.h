#pragma once
// Hiding places as a stage's piece objects offer them to the hunt: each is a
// task that registers its kind, id and place through the hunt's interface
// while the manager gathers, and, once the manager chose it, hands the piece
// to the first player (0 or 1) that comes within reach.
#include "src/figure/grumbols/Hunt.h"
#include "src/player/Player.h"
#include "src/task/Task.h"

#include <cmath>

namespace odytest {

struct HuntPiece {
    int kind;
    std::uint8_t id;
    float position[3];
    float reach = 15.0f;
    bool registered = false;
};

inline void HuntPieceExec(Task* task) {
    auto* piece = static_cast<HuntPiece*>(task->userData.pointer);
    if (!piece) return;
    if (!piece->registered && CurrentHunt && CurrentHunt->state >= 1 && CurrentHunt->state <= 3) {
        HuntCandidateRegister(piece->kind, piece->id, piece->position);
        piece->registered = true;
    }
    const int slot = HuntTargetFind(piece->kind, piece->id, piece->position);
    if (slot < 1 || slot > 3) return;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* work = PlayerTaskWorkAt(p);
        if (!work) continue;
        const float dx = work->position.x - piece->position[0], dz = work->position.z - piece->position[2];
        if (std::sqrt(dx * dx + dz * dz) > piece->reach) continue;
        HuntTargetFound(piece->kind, piece->position, piece->id, p);
        TaskMarkFree(task);
        return;
    }
}

inline void HuntPieceFree(Task* task) {
    delete static_cast<HuntPiece*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

// A piece task on level 3 (the stage's objects' level).
inline Task* HuntPieceCreate(int kind, std::uint8_t id, float x, float y, float z) {
    Task* task = TaskCreate(3, HuntPieceExec, "HuntPiece");
    if (!task) return nullptr;
    task->userData.pointer = new HuntPiece{kind, id, {x, y, z}};
    task->destructor = HuntPieceFree;
    return task;
}

} // namespace odytest
