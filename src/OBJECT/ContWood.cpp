// The wooden crate: breakable, stackable (crates above drop one level when one
// below breaks), thrown apart into dust and wooden fragments by a player's
// attack, and sometimes holding a small animal.
#include "src/OBJECT/ObjectPhysics.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjPhysModels.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Runs each crate through three subMode states: intact, breaking and broken. ContWoodExec lets the
// crate fall first, then tests for an attack, waits for StackBoxBreakingStep to finish, throws the
// pieces, and one call later removes the task. The low byte of rotation[2] and the low bit of
// rotation[0] are settings rather than angles, so drawing uses rotation[1] alone. This shape is
// shared by the crates, and its flags follow the first player's upgrades.
CollisionShape ContWoodShape = {0, ColliFormBox, 0x77, 0x04, 0x4400, {0, 10, 0}, 10, 10, 10, 0, 0, 0, 0};

enum : std::uint8_t { ContWoodIntact = 0, ContWoodBreaking = 1, ContWoodBroken = 2 };

float ContWoodRandom() { return GameRand() / 32768.0f; }

// The three boss stages draw a crate near the camera see-through, and only the
// one nearest the camera's target.
bool ContWoodBossStage() { return StageNumber >= 60 && StageNumber <= 62; }

// The fragments: the first shape 16 times, the second and third 4 times each.
struct ContWoodPieceRow {
    int count;
};
constexpr ContWoodPieceRow ContWoodPieces[3] = {{16}, {4}, {4}};

// Goes through the hits from last to first and stops at the first attack, so one call breaks the
// crate and scores once at most.
bool ContWoodBreakTest(Task* task) {
    TaskWork* w = task->work;
    for (int i = ColliHitCount(task) - 1; i >= 0; --i) {
        const CollisionHit* hit = ColliGetHit(task, i);
        if (!hit || !hit->other || !PlayerAttackHit(task, hit->other)) continue;
        for (int k = 0; k < 14; ++k) {
            const KwVector at = {w->position.x, w->position.y + 10.0f, w->position.z};
            const float distance = 7.0f + 3.0f * ContWoodRandom();
            const float speed = 0.5f + ContWoodRandom();
            DustPtclBurst(&at, distance, speed, 2.5f + 4.0f * ContWoodRandom());
        }
        // The timer has been counting while the crate was intact, so it restarts for the breaking
        // state.
        w->timer = 0;
        w->subMode = ContWoodBreaking;
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAtTimed(0x1010, at, nullptr, 1, 127, 80);
        const Task* other = hit->other;
        const int p = PlayerIndexOfTask(other);
        // The player who broke the crate is stopped dead, except for characters 0, 4 and 5 and
        // modes 69 and 78. A missing character work gives id 0, which also leaves the velocity
        // alone.
        if (other->work && other->work->objectClass == 1 && (p == 0 || p == 1)) {
            const CharacterWork* cw = PlayerCharacterWorks[p];
            const int id = cw ? cw->characterId : 0;
            const int action = other->work->mode;
            if (id != 0 && id != 4 && id != 5 && action != 69 && action != 78) PlayerSetVelocity(p, 0, 0, 0);
        }
        ScoreAdd(20);
        return true;
    }
    return false;
}

void ContWoodThrowPieces(Task* task) {
    TaskWork* w = task->work;
    const StackBoxWork* s = StackBoxWorkOf(task);
    // The pieces get the crate's own height as floor unless its stack record knows the ground; an
    // odd rotation[0] gives them no ground at all.
    float floor = w->position.y;
    if (w->rotation[0] & 1) floor = LandNoGround;
    else if (s && s->ground != LandNoGround) floor = s->ground;
    const KwVector at = {w->position.x, w->position.y + 10.0f, w->position.z};
    const KwVector scale = {10, 10, 10};
    for (const ContWoodPieceRow& row : ContWoodPieces) {
        for (int k = 0; k < row.count; ++k)
            EfCrash3DPiece(&at, 1, &scale, w->rotation[1], 0.7f + 1.2f * ContWoodRandom(), floor, nullptr, nullptr, 0);
    }
}

void ContWoodBrokenEnd(Task* task) {
    TaskWork* w = task->work;
    const int n = w->id >> 4;
    SetStatus* status = task->setStatus;
    if (n != 0 && status && !(status->flags & SetStatusKeepRestart)) {
        // The high four bits of id are a chance in percent, with 10 and above certain, and the low
        // four choose the kind: 0x57 gives 5% and kind 7 % 3 = 1. The restart flag, set once an
        // animal is out, blocks a second one.
        if (0.01f * n > ContWoodRandom() || n >= 10) {
            MinimalPopOut((w->id & 15) % 3, w->position.x, w->position.y + 10.0f, w->position.z);
            status->flags |= SetStatusKeepRestart;
        }
    }
    if (status) ObjectDeletePermanent(task);
    else TaskMarkFree(task);
}

} // namespace

void ContWoodInit(Task* task) {
    if (!StackBoxStart(task, ContWoodExec, &ContWoodShape)) return;
    TaskWork* w = task->work;
    task->display = ContWoodDisplay;
    if (ContWoodBossStage()) task->displaySorted = ContWoodSortedDisplay;
    w->subMode = ContWoodIntact;
    w->id = static_cast<std::uint8_t>(w->rotation[2] & 0xFF);
}

void ContWoodExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    StackBoxFallStep(task, &ContWoodShape);
    if (w->subMode == ContWoodIntact) {
        // A crate broken here is left out of this call's collision registration.
        if (ContWoodBreakTest(task)) return;
        ++w->timer;
        StackBoxFindGround(task);
    } else if (w->subMode == ContWoodBreaking) {
        if (StackBoxBreakingStep(task)) {
            ContWoodThrowPieces(task);
            w->subMode = ContWoodBroken;
        }
    } else {
        ContWoodBrokenEnd(task);
        return;
    }
    const CharacterWork* cw = PlayerCharacterWorks[0];
    // Any one of the three mask bits sets 0x4000; there is a single shape object, so the result
    // holds for all crates.
    if (cw && (cw->upgradeBits & 0x2000410u)) ContWoodShape.flags |= 0x4000;
    else ContWoodShape.flags &= ~0x4000u;
    ColliRegister(task);
}

namespace {

bool ContWoodNearCamera(const TaskWork* w) {
    const TaskWork* c = CameraTaskWorkPtr;
    if (!c) return false;
    const float dx = w->position.x - c->position.x, dy = w->position.y - c->position.y,
                dz = w->position.z - c->position.z;
    // 900 is 30 squared, which saves the root.
    return dx * dx + dy * dy + dz * dz < 900.0f;
}

void ContWoodDraw(const TaskWork* w, std::uint32_t colour) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwAngles angles = {0, w->rotation[1], 0};
    // The radius is half the diagonal of a 20 by 20 base, 10 times the root of 2.
    PointLightPick(&at, 14.142135f);
    PointLightApply(&at, &angles);
    if (colour == 0xFFFFFFFFu) EpDrawModel(ObjPhysModels.crate);
    else EpDrawModelColor(ObjPhysModels.crate, colour);
    PointLightEnd();
    kwPopMatrixStack();
}

} // namespace

void ContWoodDisplay(Task* task) {
    TaskWork* w = task->work;
    if (!w || !ObjPhysModels.crate) return;
    // Boss stages leave crates near the camera to ContWoodSortedDisplay, so no crate is drawn
    // twice.
    if (ContWoodBossStage() && ContWoodNearCamera(w)) return;
    ContWoodDraw(w, 0xFFFFFFFFu);
}

void ContWoodSortedDisplay(Task* task) {
    TaskWork* w = task->work;
    if (!w || !ObjPhysModels.crate || !ContWoodNearCamera(w)) return;
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    if (!view) return;
    const Task* nearest = nullptr;
    float best = 0;
    for (const Task* t : ComObjStackList) {
        if (!t || !t->work || t->exec != ContWoodExec || !ContWoodNearCamera(t->work)) continue;
        const float dx = t->work->position.x - view->target.x, dy = t->work->position.y - view->target.y,
                    dz = t->work->position.z - view->target.z;
        const float d = dx * dx + dy * dy + dz * dz;
        // The strict comparison keeps the first of two equal distances, so every crate's call
        // agrees on the same winner and only that one is drawn.
        if (!nearest || d < best) {
            nearest = t;
            best = d;
        }
    }
    if (nearest == task) ContWoodDraw(w, 0x80FFFFFFu);
}
