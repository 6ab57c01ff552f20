// Stage 54's ship: stage 28's hull rocking through its 200-frame motion, solid
// for even |scale z| (its deck rocks with it and carries the players), and
// creaking while a player is near.
#include "src/stg54_Tombrel2P/Stage54.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg28_Tombrel/Stage28.h"

#include <cmath>
#include <cstring>

namespace {

// Program data: the deck the players stand on, the hull's own box.
LandBoxModel& Deck() {
    // One deck shape serves all ships; each solid ship copies its node into a slot of its own and
    // sizes and turns the copy.
    static LandBoxModel deck = [] {
        LandBoxModel d;
        d.Build(-30.0f, 0.0f, -80.0f, 30.0f, 40.0f, 80.0f, 90.0f);
        return d;
    }();
    return deck;
}

// The task's velocity-work pointer holds the slot, so the object must be created without velocity
// work. A reference is returned so that ShipGone can clear it.
MovableLandSlot*& Slot(Task* task) { return reinterpret_cast<MovableLandSlot*&>(task->velocityWork); }

// Keeps the float's bits in the integer word; Stage54ShipFrame copies them back the same way, so
// nothing is rounded.
void FrameSet(Task* task, float frame) {
    std::int32_t word;
    std::memcpy(&word, &frame, sizeof word);
    task->userData.word = word;
}

void ShipGone(Task* task) {
    MovableLandSlot*& slot = Slot(task);
    if (!slot) return;
    // The land must let go of the node before the slot that contains it is freed.
    DynamicLandRemove(task, &slot->node);
    LandObjectFree(slot);
    slot = nullptr;
}

float SizeOf(const TaskWork* w) { return 1.0f + w->scale.x; }

float DistanceTo(const TaskWork* p, const TaskWork* w) {
    const float dx = p->position.x - w->position.x, dy = p->position.y - w->position.y,
                dz = p->position.z - w->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// The cast drops the fraction: -1.5 becomes 1 and is not solid, while 2.9 becomes 2 and 0 stays 0,
// both solid.
bool Stage54ShipSolid(float scaleZ) { return (static_cast<int>(std::fabs(scaleZ)) & 1) == 0; }

// Leaves volume untouched when it returns false. At 1125 the fade gives 375 / 750 * 110 - 25 = 30,
// and at 750 it gives 85, so the two ranges meet without a jump.
bool Stage54ShipCreak(float d, int* volume) {
    if (!(d < 1500.0f)) return false;
    *volume = d <= 750.0f ? 85 : static_cast<int>((1500.0f - d) / 750.0f * 110.0f - 25.0f);
    return true;
}

Angle Stage54ShipRock(float frame) {
    // 200 frames make one full turn of the sine: frame 50 gives angle 16384, sine 1 and a rock of
    // 0x400 (about 5.6 degrees), and frame 150 the same the other way.
    return static_cast<Angle>(static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(frame * 65536.0f / Stage54ShipFrames)) * 0x400));
}

float Stage54ShipFrame(const Task* ship) {
    float f;
    const auto word = static_cast<std::int32_t>(ship->userData.word);
    std::memcpy(&f, &word, sizeof f);
    return f;
}

MovableLandSlot* Stage54ShipSlot(const Task* ship) {
    return ship ? reinterpret_cast<MovableLandSlot*>(ship->velocityWork) : nullptr;
}

void Stage54Ship(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = Stage54ShipExec;
    task->display = Stage54ShipDisplay;
    task->destructor = ShipGone;
    FrameSet(task, 0.0f);
    // Cleared before the early returns below, so a ship without a deck has a null slot for the
    // update and the destructor to test.
    Slot(task) = nullptr;
    if (!Stage54ShipSolid(w->scale.z)) return;
    // No free movable-land slot: the ship still sails, only no one stands on it.
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) {
        RuntimeDiagnostic("Stage 54: no movable-land slot is free; a ship sails without its deck.\n");
        return;
    }
    const float s = SizeOf(w);
    slot->node = Deck().node;
    slot->node.flags &= ~7u;
    slot->node.angles[0] = slot->node.angles[2] = 0;
    slot->node.angles[1] = static_cast<Angle>(w->rotation[1]);
    slot->node.scale = {s, s, s};
    slot->node.position = {w->position.x, w->position.y, w->position.z};
    Slot(task) = slot;
    DynamicLandAdd(1u, &slot->node, task);
}

void Stage54ShipExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const float frame = Stage54ShipFrame(task);
    if (MovableLandSlot* slot = Slot(task)) {
        slot->node.angles[0] = Stage54ShipRock(frame);
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        // At scale x 0 the radius is 510, at 1 it is 1010.
        if (PlayerInSphere(&at, SizeOf(w) * 500.0f + 10.0f)) w->flags |= Stage54ShipNear;
        else w->flags &= ~Stage54ShipNear;
    }
    // The nearer of the players present (none: no creak).
    float d = 1.0e30f;
    for (int p = 0; p < (TwoPlayerMode ? 2 : 1); ++p)
        if (const TaskWork* pw = PlayerTaskWorks[p]) d = std::fmin(d, DistanceTo(pw, w));
    int volume = 0;
    // With no player present d stays at 1e30, and the test fails.
    if (Stage54ShipCreak(d, &volume)) {
        SeRequestTimed(10, task, 0, 0, 15);
        SeSetVolume(task, -1, volume);
    }
    FrameSet(task, ShipNextFrame(frame, w->scale.y, Stage54ShipFrames));
}

void Stage54ShipDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    const float s = SizeOf(w);
    kwScaleCurrentMatrix(s, s, s);
    // Applied last, so the hull rocks about its own x axis whatever way the ship points.
    if (const Angle rock = Stage54ShipRock(Stage54ShipFrame(task))) kwRotateMatrixX(kwGetCurrentMatrix(), rock);
    kwDrawChunkModel(TombrelModel(TrShip));
    kwPopMatrixStack();
}
