// Stage 32's floating air container (dynamic land the players stand on,
// solid whether or not a player is near) and the bomb lying in the stage
// that leaps at a touch and becomes an enemy bomb at the top of its leap.
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <cmath>

namespace {

// Runs two objects: a container that carries a land node, and a bomb that waits, leaps and gives
// way to an enemy bomb. Each set-up function checks the range, then installs the exec and display
// functions that take over. The container's node is kept in the task's user data from set-up until
// the destructor hands it back. The bomb's mode tells waiting (0) from leaping (1), and its scale
// z holds the upward speed.
const CollisionShape HazBombShape = {0, ColliFormSphere, 0x00, 0x00, 0x8000, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0};

// Returns a reference to the stored pointer itself, so that Stage32LandNodeRemove can clear it.
KwObject*& AirNodeOf(Task* task) { return *reinterpret_cast<KwObject**>(&task->userData.pointer); }

void AirContExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, 120.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void AirContDisplay(Task* task) {
    kwDrawControlFlags |= 0x2400u;
    Stage32PushPlace(task->work);
    EpDrawModel(&Stage32Models().airCont.model);
    const float t = (1.0f + std::sin(static_cast<float>(ClockFrameCount * 768u & 0xFFFFu) * 6.2831853f / 65536.0f)) / 2.0f;
    EpDrawModelColor(&Stage32Models().airGlow.model, ColorLerp(0xFFFFFFFFu, 0xFF101010u, t));
    // The flags are global to drawing, so they are taken off again once both models are drawn.
    kwDrawControlFlags &= ~0x2400u;
    kwPopMatrixStack();
}

void AirContDestruct(Task* task) { Stage32LandNodeRemove(task, &AirNodeOf(task)); }

void HazBombExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->mode == 0) {
        if (const CollisionHit* hit = ColliFindPlayerHit(task); hit && hit->other) {
            w->mode = 1;
            w->scale.z = 2.5f;
        }
    } else {
        // From 2.5 the speed loses 0.06 a call and first drops below zero on the 42nd, about 53
        // units up. The enemy bomb appears there.
        w->position.y += w->scale.z;
        w->scale.z -= 0.06f;
        if (w->scale.z < 0.0f) {
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            EnemyBombCreate(nullptr, at, 0, 1);
            Stage32PlacementDone(task);
            // The task is freed through its next exec and not from inside this one. The return
            // also skips the collision entry, so the old bomb cannot be touched beside the new
            // one.
            task->exec = TaskFree;
            return;
        }
    }
    ColliRegister(task);
}

void HazBombDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwDrawChunkModel(Stage32Models().hazBomb.model());
    kwPopMatrixStack();
}

} // namespace

void ObjectAirCont(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    KwObject* node = Stage32LandNodeAdd(task, Stage32Models().airLand, 0x1u, true);
    // Without a node nothing is installed: the task keeps its exec and has no display from here.
    if (!node) return;
    AirNodeOf(task) = node;
    task->exec = AirContExec;
    task->display = AirContDisplay;
    task->destructor = AirContDestruct;
    task->work->subMode = 0;
}

void ObjectHazBomb(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = HazBombExec;
    task->display = HazBombDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &HazBombShape, 1, 4);
}
