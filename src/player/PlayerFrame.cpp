// The last step of every player update: what objects, collision and the
// movement code filled during the update is cleared for the next one, the
// timers count down, the position goes into the history and the time the head
// has spent under water is measured.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "src/c_colli/Collision.h"
#include "src/misc/Diagnostic.h"
#include "src/score/Score.h"
#include "src/misc/GameGlobals.h"

std::uint32_t PlayerHoldAligned = 0;

namespace {

// The counter is not kept while nothing can drown: the hunter with his air
// upgrade, the water creature, a cleared stage, a dead player, no water.
bool PlayerBreathes(const CharacterWork* cw) {
    if (cw->characterId == 4 && (cw->upgradeBits & 0x2000)) return true;
    if (cw->modelKind == 16) return true;
    if (StageCleared == 1) return true;
    if (cw->powerFlags & PlayerPowerDead) return true;
    return (cw->secondWaterFlags & 0x2002) == 0;
}

void PlayerBreathStep(const TaskWork* work, CharacterWork* cw) {
    if (PlayerBreathes(cw)) {
        cw->breathCounter = 0;
        return;
    }
    KwVector head = {0.0f, cw->physics.eyeHeight, 0.0f};
    CalcVectorLocalToWorld(work, &head);
    head.y += work->position.y;
    if (head.y <= cw->waterSurfaceHeight) {
        if (cw->breathCounter < 0xFFFF) ++cw->breathCounter;
    } else {
        cw->breathCounter = 0;
    }
    if (cw->breathCounter != PlayerBreathLimit) return;
    Task* countdown = TaskCreateWithWork(2, "BreathCounterP", BreathCounterP, TaskWithAuxWork);
    if (countdown) reinterpret_cast<std::uint8_t*>(countdown->auxWork)[0] = static_cast<std::uint8_t>(cw->playerNumber);
}

} // namespace

void PlayerBeginFrame(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    // A forced action not taken in this update is dropped.
    work->subMode = 0;
    work->flags &= static_cast<std::uint16_t>(~(0x0008u | 0x0010u | 0x0020u | PlayerStatusForced));

    PlayerVelocityOf(velocity)->push = {0.0f, 0.0f, 0.0f};
    cw->slipExcess = 0.0f;
    cw->carryMove = {0.0f, 0.0f, 0.0f};
    cw->localAccel = {0.0f, 0.0f, 0.0f};

    if (cw->controlLockTimer > 0) --cw->controlLockTimer;
    if (cw->confusionTimer > 0) --cw->confusionTimer;

    PlayerRecordHistory(cw->playerNumber);
    cw->landingSpotCount = 0;
    PlayerBreathStep(work, cw);

    PlayerHoldAligned = 0;
    cw->turnTarget = nullptr;
    cw->addedSpeed = 0.0f;
    if (cw->actionIcon == 50) cw->actionIcon = 0;

    CollisionRecord* rec = work->collision;
    // The ignored-pusher bits of the body's flags byte last one update; the flag
    // word stays (the families that place their body in world space keep 0x20).
    if (rec && rec->shapeCount > 0 && rec->shapes) rec->shapes[0].solidMask &= static_cast<std::uint8_t>(~0x70u);
}
