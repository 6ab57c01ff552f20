// Rings: placed rings that players collect, the thunder shield's pull, rings
// riding on moving ground, and the scattered rings a hurt player throws. All
// of them are drawn by one shared task, the ring model task, in one pass with
// three detail levels and a second pass for their ground blobs.
#include "src/OBJECT/ObjectFramework.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

const char RingSourceFile[] = "Ring";

// Marks a ring without ground, in its work's scale.y as well as in an entry's blobHeight. It is
// tested with ==, so store exactly this constant and never a computed value.
constexpr float RingNoGround = -1000000.0f;
constexpr float RingNoBlob = 1000000.0f;
// Distance kept between a scattered ring's centre and its floor. The bounce, the ground probe and
// the raised collision position all use it, so they have to change together.
constexpr float RingHeightLift = 3.44f;
constexpr std::uint32_t RingEntryHidden = 0x8;

// The ring's collision row, shared by every ring.
CollisionShape RingShape = {0, ColliFormSphere, 0, 0xB0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0};

// The ground counter staggering the rings' checks over nine frames.
std::int32_t RingCounter = 0;

// Hands out 0 to 8 in turn and then 0 again, so rings set up one after another make their ground
// checks on different frames.
std::int32_t RingCounterNext() {
    const std::int32_t n = RingCounter;
    RingCounter = RingCounter >= 8 ? 0 : RingCounter + 1;
    return n;
}

// ---- Ring model entries and their task -----------------------------------------------------

RingModelEntry* RingEntries = nullptr;
// Set when a ring gives up its entry; the sweep in RingModelExec frees such entries and resets it.
bool RingPurge = false;

// The entry of a ring's task, kept in the task's owner word.
RingModelEntry* RingEntryOf(Task* task) { return static_cast<RingModelEntry*>(task->userData.pointer); }
void RingEntrySet(Task* task, RingModelEntry* e) { task->userData.pointer = e; }

// The list runs through the entries' object sibling links (the object is the
// entry's first member).
RingModelEntry* RingEntryNext(const RingModelEntry* e) { return reinterpret_cast<RingModelEntry*>(e->object.sibling); }

// Turns degrees into units of 65536 to a full turn, dropping the fraction: 5 degrees gives 910.
Angle RingDegrees(float degrees) { return static_cast<Angle>(degrees * 182.04444f); }
float RingRandom() { return GameRand() / 32768.0f; }

// A ring that already has a collision record keeps it, so a repeated set up adjusts the record
// instead of adding one. Placed rings come with kind 6 and the target flag, scattered ones with
// kind 7 and without it.
void RingSetCollision(Task* task, int kind, bool target) {
    if (!task->work->collision) ColliInitShared(task, &RingShape, 1, kind);
    if (CollisionRecord* rec = task->work->collision) {
        rec->radius = 5.0f;
        if (target) rec->flags |= ColliRecTarget;
        else rec->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    }
}

// The reward of a ring collected by player p: nothing for a player that is gone or dead.
void RingReward(int p, bool score) {
    if (p != 0 && p != 1) return;
    const CharacterWork* cw = PlayerCharacterWorks[p];
    if (cw && (cw->powerFlags & PlayerPowerDead)) return;
    // Placed and sunglasses rings pass true here; a scattered ring passes false, so picking it up
    // again gives the ring and the health but no points.
    if (score) ScoreAdd(10);
    RingsAdd(p, 1);
    PlayerAddHealth(p, 0.1f);
    SeRequestRing(p);
}

// Used in pairs around a draw. The callers copy LampNoFog once and test that copy at both ends, so
// a fog switched off is switched on again.
void RingFogOff(bool off) {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = off ? 0 : 1;
    kwRefreshFog();
}

// A grouped ring's link to its slot in the group's work (null for a placed ring).
RingGroupSlot* RingLinkOf(Task* task) {
    return task->velocityWork ? TaskWorkView<RingGroupLink>(task->velocityWork)->slot : nullptr;
}
// Forgets the slot on the ring's side only; the slot's own ring pointer stays as it was.
void RingLinkClear(Task* task) {
    if (task->velocityWork) TaskWorkView<RingGroupLink>(task->velocityWork)->slot = nullptr;
}

// The ring is done with its slot: the slot keeps `bit` and forgets the ring.
void RingUnlink(Task* task, std::uint32_t setBit, std::uint32_t clearBit) {
    // Once the link is cleared, a later call finds no slot and changes nothing. A collected ring
    // sets bit 2 here first, so the call its destructor makes afterwards leaves the slot's state
    // alone.
    if (RingGroupSlot* slot = RingLinkOf(task)) {
        slot->state = (slot->state | setBit) & ~clearBit;
        slot->ring = nullptr;
        RingLinkClear(task);
    }
}

// Task-held record of a ring in its third work slot.
RingRecord* RingRecordOf(Task* task) {
    return task->extraWork ? TaskWorkView<RingRecord>(task->extraWork) : nullptr;
}

bool RingRecordMake(Task* task) {
    // An existing record is kept with its contents, so calling this again is harmless to a running
    // ring.
    if (task->extraWork) return true;
    task->extraWork = TaskAllocWork3();
    if (!task->extraWork) return false;
    *RingRecordOf(task) = RingRecord{};
    return true;
}

// The scattered ring's fourth work area.
struct TobitiriWork {
    float floor;      // along the gravity axis
    float countdown;  // frames to the next ground check
    std::uint32_t spare[2];
};
// TobitiriWork is laid over the task's aux work, so it must not outgrow that block.
static_assert(sizeof(TobitiriWork) <= sizeof(AuxWork));

TobitiriWork* TobitiriWorkOf(Task* task) { return TaskWorkView<TobitiriWork>(task->auxWork); }

// Axes are numbered as GravityAxisOf returns them: 0 and 1 are -x and +x, 2 and 3 are -y and +y, 4
// and 5 are -z and +z.
float AxisCoordinate(const TaskVector& p, int axis) { return axis < 2 ? p.x : axis < 4 ? p.y : p.z; }
void AxisSet(TaskVector& p, int axis, float v) { (axis < 2 ? p.x : axis < 4 ? p.y : p.z) = v; }
// +1 for the positive axes.
float AxisSign(int axis) { return (axis & 1) ? 1.0f : -1.0f; }

} // namespace

// Stores the slot in the ring's second work area, allocating that area if needed; false means no
// link was made. The slot learns of the ring in RingSetUp, which keeps the link only for a ring
// starting in mode 2, as mode 0 clears it.
bool RingLinkToGroup(Task* ring, RingGroupSlot* slot) {
    if (!ring) return false;
    if (!ring->velocityWork) ring->velocityWork = TaskAllocData2();
    if (!ring->velocityWork) return false;
    TaskWorkView<RingGroupLink>(ring->velocityWork)->slot = slot;
    return true;
}

// For a group that lets go of its ring: the ring will no longer write to the slot, whose state and
// ring pointer are left to the caller.
void RingUnlinkFromGroup(Task* ring) {
    if (ring) RingLinkClear(ring);
}

// Detail levels from nearest to farthest, picked by depth in RingModelDisplay.
KwGcModel* RingModels[3] = {};
// Nonzero makes the ring passes draw with fog switched off.
std::uint8_t LampNoFog = 0;
KwTexList* RingTexList = nullptr;
KwTexList* RingBlobTexList = nullptr;
// Null while no model task runs; the next entry allocation then creates one.
Task* RingModelTask = nullptr;

RingModelEntry* RingModelList() { return RingEntries; }

RingModelEntry* RingModelEntryAlloc() {
    // The models must exist before the entry takes RingModels[0], because an entry with a null
    // model counts as dead and is swept away.
    RingModelsBuild();
    if (!RingModelTask) RingModelTaskCreate();
    void* memory = MemCalloc(1, sizeof(RingModelEntry), RingSourceFile, 1);
    if (!memory) return nullptr;
    auto* e = new (memory) RingModelEntry{};
    e->object.flags &= ~3u;
    e->object.model = RingModels[0];
    e->object.scale = {1, 1, 1};
    e->blobHeight = RingNoGround;
    // New entries go in at the head, so the order of the list is newest first.
    e->object.sibling = RingEntries ? &RingEntries->object : nullptr;
    RingEntries = e;
    return e;
}

// If the task can't be created the pointer stays null, and the next entry allocation tries again.
void RingModelTaskCreate() {
    Task* task = TaskCreateWithWork(1, "RingModelExec", RingModelExec, TaskWithWork);
    if (!task) return;
    task->display = RingModelDisplay;
    task->displayLate = RingModelBlobDisplay;
    task->destructor = RingModelDestruct;
    RingModelTask = task;
}

// Frees the entries that rings have given up and ends the task when none are left. Its destructor
// then clears RingModelTask, so a later ring starts a fresh one.
void RingModelExec(Task* task) {
    if (RingPurge) {
        RingModelEntry* previous = nullptr;
        for (RingModelEntry* e = RingEntries; e;) {
            // Read before the entry is freed, since the link lives inside it.
            RingModelEntry* next = RingEntryNext(e);
            if (!e->object.model) {
                // With A, B, C in the list and B dead, A is linked straight to C; a dead head
                // moves RingEntries instead.
                if (previous) previous->object.sibling = next ? &next->object : nullptr;
                else RingEntries = next;
                e->~RingModelEntry();
                MemFree(e, RingSourceFile, 2);
            } else {
                // Moves on only past entries that stay, so several dead ones in a row still unlink
                // from the last living one.
                previous = e;
            }
            e = next;
        }
        RingPurge = false;
    }
    if (!RingEntries) TaskFree(task);
}

void RingModelDisplay(Task*) {
    if (TaskLevelsHidden()) return;
    const bool noFog = LampNoFog != 0;
    if (noFog) RingFogOff(true);
    kwSetTextureList(RingTexList);
    kwPushMatrixStack();
    KwMatrix saved;
    // Each ring is placed from this copy of the view matrix, and the copy is put back after it;
    // without that the transforms would pile up from ring to ring.
    kwCopyCurrentMatrix(&saved);
    for (RingModelEntry* e = RingEntries; e; e = RingEntryNext(e)) {
        if (!e->object.model || (e->object.flags & RingEntryHidden)) continue;
        KwVector v;
        kwTransformPoint(&saved, &v, &e->object.position, 0);
        // The view looks down negative z, so depth grows away from the camera. A ring up to 10
        // behind it is still drawn, because its centre can be behind while part of it shows.
        const float depth = -v.z;
        if (depth <= -10.0f) continue;
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, e->object.position.x, e->object.position.y, e->object.position.z);
        kwRotateMatrixY(m, e->object.angles[1]);
        // Depth 40 uses model 0, depth 65 already model 1, and 130 or more model 2.
        KwGcModel* model = RingModels[depth < 65.0f ? 0 : depth < 130.0f ? 1 : 2];
        if (model) kwDrawGcModel(model);
        *m = saved;
    }
    kwPopMatrixStack();
    if (noFog) RingFogOff(false);
}

void RingModelBlobDisplay(Task*) {
    if (TaskLevelsHidden()) return;
    const bool noFog = LampNoFog != 0;
    if (noFog) RingFogOff(true);
    kwSetTextureList(RingBlobTexList);
    kwPushMatrixStack();
    KwMatrix saved;
    kwCopyCurrentMatrix(&saved);
    for (RingModelEntry* e = RingEntries; e; e = RingEntryNext(e)) {
        // Either sentinel means no blob. This pass looks at neither the hidden flag nor the depth.
        if (e->blobHeight == RingNoGround || e->blobHeight == RingNoBlob) continue;
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, e->object.position.x, e->blobHeight, e->object.position.z);
        // The spin about Y comes last in the code and so acts first on the blob, which is turned
        // flat and then tilted to the ground by X and Z.
        kwRotateMatrixZ(m, e->blobRotation[2]);
        kwRotateMatrixX(m, e->blobRotation[0]);
        kwRotateMatrixY(m, e->blobRotation[1]);
        // Lifts the blob half a unit along the tilted ground's own up direction, so that it
        // doesn't sink into the surface.
        kwTranslateMatrix(m, 0.0f, 0.5f, 0.0f);
        kwScaleCurrentMatrix(0.8f, 1.0f, 0.4f);
        MarukageDraw();
        *m = saved;
    }
    kwPopMatrixStack();
    if (noFog) RingFogOff(false);
}

// Frees whatever entries remain, moving the head on before each one goes. The task pointer is
// cleared only if it still names this task.
void RingModelDestruct(Task* task) {
    while (RingModelEntry* e = RingEntries) {
        RingEntries = RingEntryNext(e);
        e->~RingModelEntry();
        MemFree(e, RingSourceFile, 3);
    }
    RingPurge = false;
    if (RingModelTask == task) RingModelTask = nullptr;
}

void RingDestruct(Task* task) {
    // Clears bit 1 of a slot that is still linked; a ring that was collected or went out of range
    // has dropped its link by now.
    RingUnlink(task, 0, 1);
    if (RingModelEntry* e = RingEntryOf(task)) {
        // The entry is only hidden and marked by its null model; the model task frees it in its
        // next sweep, which keeps the unlinking of single entries in one place.
        e->object.flags |= RingEntryHidden;
        e->object.model = nullptr;
        RingPurge = true;
        RingEntrySet(task, nullptr);
    }
    // The record lives in the third work slot, freed with the task.
}

// Picks the nearest player with the thunder shield and draws the ring towards them. A return of 1
// means the ring has registered its collision here, so the caller must not register it again; 0
// means no player was chosen and nothing was done.
int RingMagnetMove(Task* task) {
    TaskWork* w = task->work;
    int chosen = -1;
    float best = 0.0f;
    bool tie = false;
    for (int p = 0; p < 2; ++p) {
        const CharacterWork* cw = PlayerCharacterWorks[p];
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!cw || !pw || !(cw->powerFlags & PlayerPowerBarrier2)) continue;
        const float dx = pw->position.x - w->position.x, dy = pw->position.y - w->position.y,
                    dz = pw->position.z - w->position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (chosen < 0 || d < best) {
            tie = false;
            chosen = p;
            best = d;
        } else if (d == best) {
            tie = true;
        }
    }
    // Two shielded players at exactly the same distance cancel out and the ring stays where it is.
    if (chosen < 0 || tie) return 0;
    // The pull starts within 50 units, but the timer counts pulled frames, so once caught the ring
    // keeps following however far the player gets.
    if (best < 50.0f || w->timer >= 1) {
        // The factor grows with distance up to 50 and has a floor of 0.85. At distance 40 it is
        // 1.3 * 40 / 50 = 1.04, and with a player speed of 2 the ring moves (2 * 0.5 + 1) * 1.04 =
        // 2.08 in the frame.
        float k = 1.3f * std::min(best, 50.0f) / 50.0f;
        k = std::clamp(k, 0.85f, 5.0f);
        const float speed = (PlayerSpeedLength(chosen) * 0.5f + 1.0f) * k;
        KwVector target;
        ColliShapeWorldPos(PlayerTaskWorks[chosen], 0, &target);
        const float tx = target.x - w->position.x, ty = target.y - w->position.y, tz = target.z - w->position.z;
        const float length = std::sqrt(tx * tx + ty * ty + tz * tz);
        // A ring exactly on its target has no direction to move in, and the division would be by
        // zero.
        if (length > 0.0f) {
            w->position.x += tx / length * speed;
            w->position.y += ty / length * speed;
            w->position.z += tz / length * speed;
        }
        ++w->timer;
    }
    if (RingRecord* r = RingRecordOf(task)) r->spin += 3.0f;
    ColliRegister(task);
    return 1;
}

namespace {

// A scattered ring made where a ring fell off its ground.
void RingDropAsScattered(const TaskWork* w) {
    Task* t = TaskCreateWithWork(2, "Tobitiri", Tobitiri, TaskWithWork | TaskWithAuxWork);
    if (!t) return;
    if (!t->work || !t->auxWork) {
        TaskFree(t);
        return;
    }
    // Tobitiri's set up moves a new ring 10 against gravity, so under downward gravity starting 10
    // lower puts it back where the placed ring was.
    t->work->position = {w->position.x, w->position.y - 10.0f, w->position.z};
    t->work->rotation[1] = static_cast<Angle>(RingRandom() * 360.0f * 182.04444f);
}

// What both kinds of placed ring set up alike once their record exists: the
// staggered ground checks of a ground-following ring, active, spinning.
void RingSetUpCommon(Task* task) {
    // Needs the ring's record to exist. It overwrites scale.x, which RingGroundCountdown reads as
    // a placement setting, so the countdown has to be taken before this call.
    TaskWork* w = task->work;
    w->mode = 1;
    RingRecordOf(task)->spin = 0.0f;
    w->objectClass = 0x11;
    w->scale.x = -2.0f;
    w->scale.z = -4.0f;
    task->destructor = RingDestruct;
}

std::uint8_t RingGroundCountdown(const TaskWork* w) {
    // Only a placement scale.x of exactly -1 asks for ground following; 0xFF switches the checks
    // off in RingSpinAndFollow.
    return w->scale.x == -1.0f ? static_cast<std::uint8_t>(RingCounterNext()) : 0xFF;
}

void RingSetUp(Task* task) {
    TaskWork* w = task->work;
    // Mode 0 starts without a group, while mode 2 keeps the link its group made and reports to the
    // slot below.
    if (w->mode == 0) RingLinkClear(task);
    if (RingGroupSlot* slot = RingLinkOf(task)) {
        slot->state &= ~1u;
        slot->ring = task;
    }
    // Without its record the ring waits and tries again next frame.
    if (!RingRecordMake(task)) return;
    RingSetCollision(task, 6, true);
    w->subMode = RingGroundCountdown(w);
    // An X rotation whose low 16 bits are 1 is a switch and not a tilt: the ring ignores the
    // ground, so no height is looked up and no blob appears.
    if ((w->rotation[0] & 0xFFFF) == 1) {
        RingRecordOf(task)->flags |= 1;
        w->scale.y = RingNoGround;
    } else {
        w->scale.y = LandGroundHeight(w->position.x, w->position.y, w->position.z, w->rotation);
    }
    RingSetUpCommon(task);
    RingModelEntry* e = RingModelEntryAlloc();
    RingEntrySet(task, e);
    // Without an entry the ring is not drawn, but it is already active and can be collected.
    if (!e) return;
    e->object.position = {w->position.x, w->position.y, w->position.z};
    e->object.angles[1] = w->rotation[1];
    e->blobRotation[1] = w->rotation[1];
    e->blobHeight = RingNoGround;
}

// The active ring's frame after the touch test: pulled by a thunder shield
// (which ends its ground following for good) or spinning in place, and every
// ninth frame near the camera riding its moving ground or, when the ground
// went away, falling off as a scattered ring.
void RingSpinAndFollow(Task* task) {
    TaskWork* w = task->work;
    if (RingMagnetMove(task) == 0) {
        ColliRegister(task);
        // 0x16C is 364 units, about 2 degrees a frame, and it stands still while the game is
        // frozen.
        if (!GameFreeze) w->rotation[1] += 0x16C;
    } else {
        w->scale.y = RingNoGround;
    }
    const RingRecord* r = RingRecordOf(task);
    if (w->scale.y == RingNoGround || (r && (r->flags & 1)) || w->subMode == 0xFF) return;
    // Counts down and wraps from 0 to 8, and the check runs on the wrap. A start of 3 goes 2, 1,
    // 0, 8 and checks on the fourth frame, then on every ninth.
    if (w->subMode == 0) w->subMode = 8;
    else --w->subMode;
    if (w->subMode != 8) return;
    const CameraView* view = CameraViews[0];
    if (!view) return;
    const float dx = view->pos.x - w->position.x, dy = view->pos.y - w->position.y, dz = view->pos.z - w->position.z;
    // 160000 is 400 squared, which saves the square root.
    if (dx * dx + dy * dy + dz * dz >= 160000.0f) return;
    const float g = LandGroundHeight(w->position.x, w->position.y, w->position.z, w->rotation);
    // A change below 8 since the last check counts as the same ground moving: if it rose by 3, the
    // ring rises by 3. A larger step means the ground is gone, and mode 3 removes this ring on its
    // next frame.
    if (std::fabs(g - w->scale.y) < 8.0f) {
        w->position.y += g - w->scale.y;
        w->scale.y = g;
    } else {
        w->mode = 3;
        RingDropAsScattered(w);
    }
}

// A collected or fallen ring: its group keeps the catch; a placed ring is not
// placed again in this stage.
void RingGone(Task* task) {
    // Has to come before the deletion, so that the slot gets bit 2 while the link still exists.
    RingUnlink(task, 2, 0);
    if (task->setStatus) ObjectDeletePermanent(task);
    else task->exec = TaskFree;
}

} // namespace

void Ring(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (ObjectRangeCheckDefault(task)) {
        // Bit 1 tells the group that the ring went out of range rather than being collected;
        // RingSetUp clears it when a ring takes the slot again.
        if (w->mode != 0) RingUnlink(task, 1, 0);
        return;
    }
    if (RingModelEntry* e = RingEntryOf(task)) {
        // Copied before this frame's movement, so the drawn ring shows where the last frame left
        // it.
        e->object.position = {w->position.x, w->position.y, w->position.z};
        e->object.angles[1] = w->rotation[1];
        for (int i = 0; i < 3; ++i) e->blobRotation[i] = w->rotation[i];
        e->blobHeight = (w->id < 50 && w->scale.y != RingNoGround) ? w->scale.y : RingNoGround;
    }
    switch (w->mode) {
    case 0:
    case 2: RingSetUp(task); return;
    case 1: {
        Task* player = w->collision && (w->collision->flags & ColliRecTouched) ? ColliGetPlayerHitTask(task) : nullptr;
        if (player) {
            // Leaving mode 1 at once keeps the reward from being given twice; the removal follows
            // on the next frame.
            w->mode = 3;
            RingReward(PlayerIndexOfTask(player), true);
            RingGetSparkle(task);
        }
        RingSpinAndFollow(task);
        return;
    }
    case 3: RingGone(task); return;
    default: return;
    }
}

// ---- Sunglasses rings -----------------------------------------------------------------------
// Only players wearing the treasure hunter's sunglasses see and collect them;
// they have no collision record (a touch is a distance from the body) and no
// model entry (each draws itself, with the ring's chunk model).

namespace {

constexpr float SgRingReach = 14.0f;

void SgRingSetUp(Task* task) {
    TaskWork* w = task->work;
    if (!RingRecordMake(task)) return;
    w->subMode = RingGroundCountdown(w);
    w->scale.y = LandGroundHeight(w->position.x, w->position.y, w->position.z, w->rotation);
    RingSetUpCommon(task);
    // Hooked up only once the set up has succeeded, so an unfinished ring is not drawn.
    task->display = SgRingDisplay;
}

} // namespace

void SgRingExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    switch (w->mode) {
    case 0:
    case 2: SgRingSetUp(task); return;
    case 1: {
        // A negative result means no wearer is within reach; otherwise it is the player's index,
        // which RingReward takes directly.
        const int p = SunglassesToucher({w->position.x, w->position.y, w->position.z}, SgRingReach);
        if (p >= 0) {
            w->mode = 3;
            RingReward(p, true);
            RingGetSparkle(task);
        }
        RingSpinAndFollow(task);
        return;
    }
    case 3: RingGone(task); return;
    default: return;
    }
}

void SgRingDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Drawn while the sunglasses view is on screen, and also during a freeze whoever wears them.
    if (!w || (!SunglassesOnScreen() && !GameFreeze)) return;
    if (w->id < 50 && w->scale.y != RingNoGround) SgRingBlobDraw(task, w->scale.y);
    const bool noFog = LampNoFog != 0;
    if (noFog) RingFogOff(true);
    kwSetTextureList(RingTexList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    if (RingChunkModel) kwDrawChunkModel(RingChunkModel);
    kwPopMatrixStack();
    if (noFog) RingFogOff(false);
}

void SgRingBlobDraw(Task* task, float height) {
    const TaskWork* w = task->work;
    if (!w) return;
    kwSetTextureList(RingBlobTexList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, height + 0.2f, w->position.z);
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwRotateMatrixY(m, w->rotation[1]);
    kwScaleCurrentMatrix(0.8f, 1.0f, 0.4f);
    MarukageDraw();
    kwPopMatrixStack();
}

// Draws one ring at the current matrix, which the caller must have set up.
void RingDraw() {
    RingModelsBuild();
    const bool noFog = LampNoFog != 0;
    if (noFog) RingFogOff(true);
    kwSetTextureList(RingTexList);
    if (RingChunkModel) kwDrawChunkModel(RingChunkModel);
    if (noFog) RingFogOff(false);
}

// ---- Scattered rings ------------------------------------------------------------------------

int GravityAxisOf(const KwVector* g) {
    // The result also indexes the sides of a ground query. Straight down (0, -1, 0) gives 2.
    // Gravity at a slant, with no component beyond 0.9, keeps the 0 set here and is treated as -x.
    int axis = 0;
    if (g->x > 0.9f) axis = 1;
    if (g->x < -0.9f) axis = 0;
    if (g->y > 0.9f) axis = 3;
    if (g->y < -0.9f) axis = 2;
    if (g->z > 0.9f) axis = 5;
    if (g->z < -0.9f) axis = 4;
    return axis;
}

void TobitiriCreate(int player) {
    const float start = RingRandom() * 360.0f;
    const int c = Rings[player & 1];
    // Without rings the hit kills the player, except for identities 6 and 7, which are let off.
    if (c <= 0) {
        int id = 0, kind = 0;
        if (PlayerIdentity(player, id, kind) && (id == 6 || id == 7)) return;
        PlayerKill(player);
        return;
    }
    // At most 20 rings fly out but the whole count is lost: with 35 rings, 20 scatter and 35 are
    // taken away.
    const int n = std::min(c, 20);
    RingsAdd(player, static_cast<std::int16_t>(-c));
    const TaskWork* pw = PlayerTaskWorkAt(player);
    for (int i = 0; i < n; ++i) {
        Task* t = TaskCreateWithWork(2, "Tobitiri", Tobitiri, TaskWithWork | TaskWithAuxWork);
        if (!t) continue;
        if (!t->work || !t->auxWork) {
            TaskFree(t);
            continue;
        }
        if (pw) t->work->position = pw->position;
        // Spreads the rings evenly around a random start. With 20 rings they are 18 degrees apart;
        // the division is in whole degrees, so 7 rings get 0, 51, 102 and so on. The angle later
        // gives the direction of the throw.
        t->work->rotation[1] = static_cast<Angle>((i * 360 / n + start) * 182.04444f);
    }
    SeRequest(0x8014, nullptr, 0, 0);
}

namespace {

bool TobitiriCollect(Task* task, bool lift) {
    TaskWork* w = task->work;
    CollisionRecord* rec = w->collision;
    Task* player = rec && (rec->flags & ColliRecTouched) ? ColliGetPlayerHitTask(task) : nullptr;
    if (!player) return false;
    // Cleared so that the same touch isn't counted again.
    rec->flags &= static_cast<std::uint16_t>(~ColliRecTouched);
    RingRecordOf(task)->spin = 0.0f;
    w->mode = 4;
    // In flight, scale holds the velocity, which a collected ring no longer needs.
    w->scale.x = -2.0f;
    w->scale.z = -4.0f;
    if (lift) w->position.y += RingHeightLift;
    RingReward(PlayerIndexOfTask(player), false);
    return true;
}

void TobitiriRegisterLifted(Task* task) {
    TaskWork* w = task->work;
    const TaskVector saved = w->position;
    // The position is raised just for the registration and then restored, so the movement and the
    // drawing don't drift upwards.
    w->position.y += RingHeightLift;
    ColliRegister(task);
    w->position = saved;
}

void TobitiriSetUp(Task* task) {
    TaskWork* w = task->work;
    if (!RingRecordMake(task)) return;  // tried again next frame
    RingRecord* r = RingRecordOf(task);
    // A ring thrown during a freeze goes on moving through it; one thrown before stands still.
    r->createdInTimeStop = GameFreeze;
    const KwVector g = Gravity.direction;
    const int axis = GravityAxisOf(&g);
    TobitiriWork* tw = TobitiriWorkOf(task);
    // Until the first ground check the floor is assumed 100 further along gravity: at y 50 with
    // gravity down that is -50.
    tw->floor = AxisCoordinate(w->position, axis) + 100.0f * AxisSign(axis);
    tw->countdown = static_cast<float>(RingCounterNext());
    RingSetCollision(task, 7, false);
    w->mode = 1;
    w->position.x -= 10.0f * g.x;
    w->position.y -= 10.0f * g.y;
    w->position.z -= 10.0f * g.z;
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, Gravity.angleZ);
    kwRotateMatrixX(&m, Gravity.angleX);
    // The throw is 1.8 against gravity and 0.4 sideways along the ring's heading; the matrix turns
    // it from upright space into the current gravity's.
    const KwVector local = {0.4f * kwGetSine(w->rotation[1]), 1.8f, 0.4f * kwGetCosine(w->rotation[1])};
    KwVector v;
    kwTransformVector(&local, &v, &m);
    w->scale = {v.x, v.y, v.z};
    r->spin = static_cast<float>(static_cast<Angle>(RingRandom() * 360.0f * 182.04444f));
    task->destructor = RingDestruct;
    RingModelEntry* e = RingModelEntryAlloc();
    RingEntrySet(task, e);
    if (!e) return;
    e->object.position = {w->position.x, w->position.y, w->position.z};
    e->object.angles[1] = e->blobRotation[1] = RingDegrees(r->spin);
    e->blobHeight = w->position.y + RingHeightLift;
}

void TobitiriGroundCheck(Task* task, int axis, const KwVector& g) {
    TaskWork* w = task->work;
    TobitiriWork* tw = TobitiriWorkOf(task);
    tw->countdown -= 1.0f;
    // Set back to 8, the countdown passes below zero on the ninth call, so the costly ray test
    // runs once in nine.
    if (tw->countdown >= 0.0f) return;
    GroundQuery q{};
    // The probe starts a little above the ring, against gravity, so a ring resting on its floor
    // still finds that floor.
    q.point = {w->position.x - RingHeightLift * g.x, w->position.y - RingHeightLift * g.y,
               w->position.z - RingHeightLift * g.z};
    LandRaySixDir(&q);
    if (q.side[axis].hit) {
        tw->floor = q.side[axis].coordinate;
        w->rotation[0] = q.side[axis].angleX;
        w->rotation[2] = q.side[axis].angleZ;
    } else {
        // Over a pit the assumed floor moves ahead of the ring with each check, so it goes on
        // falling.
        tw->floor = AxisCoordinate(w->position, axis) + 100.0f * AxisSign(axis);
    }
    tw->countdown = 8.0f;
}

void TobitiriMove(Task* task, int axis, const KwVector& g) {
    TaskWork* w = task->work;
    // The velocity is kept in the work's scale, and this reference writes straight through to it.
    TaskVector& v = w->scale;
    auto step = [](float& velocity, float& position, float accel) {
        velocity = std::clamp(velocity + accel, -4.0f, 4.0f);
        position += velocity;
    };
    step(v.y, w->position.y, 0.08f * g.y);
    step(v.x, w->position.x, 0.08f * g.x);
    step(v.z, w->position.z, 0.08f * g.z);
    v.x *= 0.995f, v.y *= 0.995f, v.z *= 0.995f;

    // Bounce off the plane through the floor point, tilted like the ground.
    TaskVector floorPoint = w->position;
    AxisSet(floorPoint, axis, TobitiriWorkOf(task)->floor);
    KwMatrix toLocal = kwIdentityMatrix();
    // The inverse of toWorld below: same steps, opposite order and signs. In this space the ground
    // is the plane y = 0, so one height test serves sloping ground too.
    kwRotateMatrixX(&toLocal, -w->rotation[0]);
    kwRotateMatrixZ(&toLocal, -w->rotation[2]);
    kwTranslateMatrix(&toLocal, -floorPoint.x, -floorPoint.y, -floorPoint.z);
    const KwVector p = {w->position.x, w->position.y, w->position.z}, vel = {v.x, v.y, v.z};
    KwVector L, V;
    kwTransformPoint(&toLocal, &L, &p, 0);
    kwTransformVector(&vel, &V, &toLocal);
    if (L.y >= RingHeightLift) return;
    L.y = RingHeightLift;
    // Taking the absolute value sends the ring away from the ground whichever way it was moving:
    // -2 becomes 0.8. The two lines after it take 5 percent off the sliding speed.
    V.y = 0.4f * std::fabs(V.y);
    V.x *= 0.95f;
    V.z *= 0.95f;
    KwMatrix toWorld = kwIdentityMatrix();
    kwTranslateMatrix(&toWorld, floorPoint.x, floorPoint.y, floorPoint.z);
    kwRotateMatrixZ(&toWorld, w->rotation[2]);
    kwRotateMatrixX(&toWorld, w->rotation[0]);
    KwVector wp, wv;
    kwTransformPoint(&toWorld, &wp, &L, 0);
    kwTransformVector(&V, &wv, &toWorld);
    w->position = {wp.x, wp.y, wp.z};
    v = {wv.x, wv.y, wv.z};
}

} // namespace

void Tobitiri(Task* task) {
    TaskWork* w = task->work;
    if (!w || !task->auxWork) return;
    if (ObjectRangeCheckDefault(task)) return;
    RingRecord* r = RingRecordOf(task);
    const bool frozen = r && GameFreeze && !r->createdInTimeStop;
    if (RingModelEntry* e = RingEntryOf(task); e && r) {
        e->object.position = {w->position.x, w->position.y, w->position.z};
        e->object.angles[1] = RingDegrees(r->spin);
        e->blobRotation[0] = w->rotation[0];
        e->blobRotation[1] = e->object.angles[1];
        e->blobRotation[2] = w->rotation[2];
        e->blobHeight = (w->mode == 1 ? TobitiriWorkOf(task)->floor : r->restHeight) + 0.4f;
        // Past mode 1 the ring flickers, two frames shown and two hidden, by bit 2 of the timer.
        if (w->mode != 1) {
            if (w->timer & 2) e->object.flags &= ~RingEntryHidden;
            else e->object.flags |= RingEntryHidden;
        } else if (frozen) {
            // Among rings held by a freeze, those still too young to be collected are hidden and
            // the others shown.
            if (w->subMode <= 46) e->object.flags |= RingEntryHidden;
            else e->object.flags &= ~RingEntryHidden;
        }
    }
    const KwVector g = Gravity.direction;
    const int axis = GravityAxisOf(&g);
    switch (w->mode) {
    case 0: TobitiriSetUp(task); return;
    case 1:
        if (!frozen) r->spin += 5.0f;
        if (TobitiriCollect(task, true)) return;
        TobitiriGroundCheck(task, axis, g);
        if (!frozen) {
            // After 240 moving frames the ring stops where it is, and the timer starts again for
            // the flickering phase. The floor is saved because the blob takes its height from
            // restHeight from then on.
            if (++w->timer > 240) {
                w->mode = 2;
                r->restHeight = TobitiriWorkOf(task)->floor;
                w->timer = 0;
                w->scale.x = w->scale.z = 0.0f;
                return;
            }
            TobitiriMove(task, axis, g);
            ++w->subMode;
        }
        // Collision is first registered on the 47th moving frame, so the thrower can't pick the
        // rings straight up again. Holding the counter at 47 keeps it from running on and
        // wrapping.
        if (w->subMode > 46) {
            w->subMode = 47;
            TobitiriRegisterLifted(task);
        }
        return;
    case 2:
        if (!frozen) r->spin += 5.0f;
        if (TobitiriCollect(task, false)) return;
        TobitiriRegisterLifted(task);
        // After 180 flickering frames the ring is freed on its next run; frozen frames don't
        // count.
        if (!frozen && ++w->timer >= 180) w->mode = 3;
        return;
    case 3: TaskFree(task); return;
    case 4:
        // The sparkle needs the ring's task, so it must come before the task is freed.
        RingGetSparkle(task);
        TaskFree(task);
        return;
    default: return;
    }
}
