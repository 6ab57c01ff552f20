// Stage 23's props: the pumping oil derrick, the turning crate stand that
// breaks when its top is hit, the crate, wall and pot that only the walker's
// shots break, and the decorations (mats, pillars, corners, fences, weeds and
// the two waving flags).
#include "src/stg23_Cloakrin/CloakrinInternal.h"
#include "src/stg23_Cloakrin/Stage23.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg17_Dorvick/LandObjectRelease.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

namespace {

int LookOf(const TaskWork* w) { return static_cast<int>(std::fabs(w->scale.z)) & 1; }
// Scale x is an offset from full size, not a factor: 0 gives 1.0 and 0.5 gives 1.5.
float SizeOf(const TaskWork* w) { return 1.0f + w->scale.x; }

// Lift moves only the point the pieces burst from. The ground height handed to the effect is
// probed from 1 above the object's own origin, whatever the lift.
void Fragments(Task* task, CnFragmentsId table, float lift, const KwVector& velocity, Angle heading) {
    const TaskWork* w = task->work;
    const float ground = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z, nullptr);
    const KwVector from = {w->position.x, w->position.y + lift, w->position.z};
    int parts = 0;
    const EfCrash3DPart* p = CloakrinFragments(table, &parts);
    EfCrash3DObject(heading, &from, p, parts, 0.7f, 0.35f, ground, &velocity, 0x50);
}

void Sound(Task* task, int id, int volume) {
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeRequestAt(id, at, task, 1, volume);
}

// A walker shot's hit this frame: the dust at the shot.
bool ShotHit(Task* task) {
    Task* shot = CnLastHitter(task);
    // A hit by anything but a walker shot counts as no hit, so the callers just register their
    // collision again and keep their state.
    if (!shot || !shot->work || shot->work->objectClass != CloakrinShotClass) return false;
    const KwVector at = CnAt(shot->work), still = {0, 0, 0};
    DustPtclCreate(&at, &still, 12.0f);
    return true;
}

// The pending state in the sub-mode (0xFF none).
void TakePending(TaskWork* w) {
    // A hit only leaves the next state in the sub-mode; the following update moves it into the
    // mode here. The display therefore still shows the old model for the frame of the hit.
    if (w->subMode == 0xFF) return;
    w->mode = w->subMode;
    w->subMode = 0xFF;
}

void SaveState(Task* task, std::uint8_t state) {
    if (task->setStatus) task->setStatus->state = state;
}

// The crate and wall count their pause after a hit in the task's user word; the reference lets
// them reset and step it in place.
std::intptr_t& Timer(Task* task) { return task->userData.word; }

// ---- OIL -----------------------------------------------------------------------------------

void OilExec(Task* task) {
    if (CnRangeGone(task)) return;
    task->userData.word = CnOilNextFrame(static_cast<std::int32_t>(task->userData.word), task->work->scale.y);
}

void OilDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    MatrixScaleUniform(nullptr, SizeOf(w));
    kwDrawShapeMotion(CloakrinOilMotion(), CloakrinOilTree(), CloakrinOilShape(),
                      static_cast<float>(task->userData.word), kwDrawChunkModelCallback, 0);
    kwPopMatrixStack();
}

// ---- STAFF ---------------------------------------------------------------------------------

const CollisionShape StaffShape = {0, ColliFormCylinder, 0x77, 0x04, 0xC400, {0.0f, 25.0f, 0.0f}, 10.0f, 25.0f, 0, 0, 0, 0, 0};

// For the stand, rotation[0] is a phase counter and rotation[2] the base turn per update, not
// angles. The counter times 256 runs through one cosine wave in 256 updates, so the speed swings
// between 0.8 and 1.2 of the base: a base of 100 turns by 80 to 120.
float StaffStep(const TaskWork* w) {
    return (1.0f + 0.2f * kwGetCosine(static_cast<Angle>(w->rotation[0] * 256))) * static_cast<float>(w->rotation[2]);
}

void StaffExec(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    // The user word holds the mode to enter, or -1 for none. It is taken at the start of an
    // update, so the intact stand is still drawn in the frame in which the break begins.
    if (task->userData.word != -1) {
        w->mode = static_cast<std::uint8_t>(task->userData.word);
        task->userData.word = -1;
    }
    if (w->mode == 0) {
        w->rotation[1] = static_cast<std::int32_t>(static_cast<float>(w->rotation[1]) + StaffStep(w));
        w->rotation[0] += 1;
        // A sub-mode of zero means unhit: the stand keeps turning and registers its collision
        // again. Any other value runs the break below, once, because the next update is already in
        // mode 1 and no longer looks at the sub-mode.
        if (w->subMode == 0) {
            ColliRegister(task);
            return;
        }
        Fragments(task, CnFragmentsStaff, 0.0f, {0.0f, 0.7f, 0.0f}, static_cast<Angle>(w->rotation[1]));
        Sound(task, 5, 50);
        w->timer = 0;
        SaveState(task, 1);
        // The collision can go here because the collapse branch never registers it again.
        ColliFree(task);
        task->userData.word = 1;
        return;
    }
    // The turn runs down while the collapse plays: the fade is 80/80 at timer 0, 40/80 at 40 and
    // 2/80 at 78. The timer stops at 79, and the display then holds that frame of the motion.
    if (w->timer < 79) {
        const float fade = static_cast<float>(80 - w->timer) / 80.0f;
        w->rotation[1] = static_cast<std::int32_t>(static_cast<float>(w->rotation[1]) + StaffStep(w) * fade);
        w->rotation[0] += 1;
        w->timer = static_cast<std::uint16_t>(w->timer + 1);
    }
}

void StaffDisplay(Task* task) {
    const TaskWork* w = task->work;
    CnPushAt(w);
    if (w->mode == 0) CnDraw(static_cast<CnCnkId>(CnCnkStaff0 + LookOf(w)));
    else kwDrawMotion(CloakrinCollapseMotion(), CloakrinCollapseTree(LookOf(w)), static_cast<float>(w->timer));
    kwPopMatrixStack();
}

// ---- BLOCK, WALL, TSUBO --------------------------------------------------------------------

const CollisionShape CrateShape = {0, ColliFormBox, 0x77, 0x04, 0x4400, {0.0f, 25.0f, 0.0f}, 25.0f, 25.0f, 25.0f, 0, 0, 0, 0};
const CollisionShape WallShape = {0, ColliFormBox, 0x77, 0x04, 0x0400, {0.0f, 25.0f, 0.0f}, 25.1f, 25.1f, 7.0f, 0, 0, 0, 0};
const CollisionShape PotShape = {0, ColliFormCylinder, 0x77, 0x04, 0x4400, {0.0f, 10.0f, 0.0f}, 7.0f, 10.0f, 0, 0, 0, 0, 0};

// The mode counts the hits taken, from 0 (whole) to 3 (gone). Each accepted shot moves it on by
// one, and at 3 the crate neither registers a collision nor draws.
void CrateExec(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    TakePending(w);
    if (w->mode >= 3) return;
    // After a hit the crate stays solid but ignores shots for 30 updates, so one burst of fire
    // cannot run through several states. A whole crate has no such wait; one restored in mode 1 or
    // 2 does, as its timer starts at 0.
    if (w->mode > 0 && Timer(task) < 30) {
        ++Timer(task);
        ColliRegister(task);
        return;
    }
    if (!ShotHit(task)) {
        ColliRegister(task);
        return;
    }
    // The first hit gives only dust and sound. The second throws the first set of fragments and
    // the third, which removes the crate, the other set.
    if (w->mode > 0) Fragments(task, w->mode == 1 ? CnFragmentsBlock8 : CnFragmentsBlock11, 5.0f, {0.0f, 0.25f, 0.0f}, 0);
    Sound(task, 2, 125);
    // The new state is saved at once, though the mode changes only on the next update. That update
    // checks the range before it takes the pending state, so a crate removed in between still
    // comes back with this hit counted.
    w->subMode = static_cast<std::uint8_t>(w->mode + 1);
    Timer(task) = 0;
    SaveState(task, w->subMode);
}

void CrateDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode >= 3) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + 0.01f, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // The models follow one another in mode order, so mode 3 has to be turned away above before it
    // indexes past the third.
    CnDraw(static_cast<CnCnkId>(CnCnkBlock0 + w->mode));
    kwPopMatrixStack();
}

// Makes the wall walkable land by filling a slot with a copy of the wall's land node, placed and
// turned like this wall. The shared node stays untouched, so each wall can have its own placement.
// With no slot free the wall carries on with its collision shape alone.
void WallLandClaim(Task* task) {
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) return;
    slot->node = *CloakrinLand(CnLandWall);
    slot->node.flags &= ~3u;
    slot->node.scale = {1.0f, 1.0f, 1.0f};
    slot->node.angles[0] = slot->node.angles[2] = 0;
    slot->node.angles[1] = static_cast<Angle>(task->work->rotation[1]);
    slot->node.position = CnAt(task->work);
    // The velocity work pointer is borrowed to hold the slot, which CnWallSlot casts back. It must
    // not be used as velocity work on a wall.
    task->velocityWork = reinterpret_cast<VelocityWork*>(slot);
    DynamicLandAdd(0x40000001u, &slot->node, task);
}

// Follows the crate's scheme of pending state, pause and hit, with a pause of 10 updates. The wall
// also owns land, which has to go together with its collision on the third hit.
void WallExec(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    TakePending(w);
    if (w->mode >= 3) return;
    if (w->mode > 0 && Timer(task) < 10) {
        ++Timer(task);
        ColliRegister(task);
        return;
    }
    if (!ShotHit(task)) {
        ColliRegister(task);
        return;
    }
    if (w->mode == 2) {
        Fragments(task, CnFragmentsWall, 0.0f, {0.0f, 0.25f, 0.0f}, static_cast<Angle>(w->rotation[1]));
        Sound(task, 3, 125);
        // No longer land from the break on: the slot goes now and the
        // destructor finds nothing left to give back.
        LandObjectRelease(task);
        // The pending state set below is 3, so the next update returns before it could register
        // the freed collision.
        ColliFree(task);
    } else {
        Sound(task, 2, 125);
    }
    w->subMode = static_cast<std::uint8_t>(w->mode + 1);
    Timer(task) = 0;
    SaveState(task, w->subMode);
}

void WallDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + 0.01f, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->mode < 3) CnDraw(static_cast<CnCnkId>(CnCnkWall0 + w->mode));
    // The stump is drawn along with the damaged wall from the first hit on, and alone once the
    // mode is 3.
    if (w->mode > 0) CnDraw(CnCnkWallStump);
    kwPopMatrixStack();
}

void TsuboExec(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    if (w->mode != 0) return;
    if (!ShotHit(task)) {
        ColliRegister(task);
        return;
    }
    Fragments(task, CnFragmentsTsubo, 0.0f, {0.0f, 0.25f, 0.0f}, static_cast<Angle>(w->rotation[1]));
    Sound(task, 1, 50);
    // Gone for good: placement does not make it again.
    if (task->setStatus)
        task->setStatus->flags = static_cast<std::uint16_t>(task->setStatus->flags & ~(SetStatusActive | SetStatusAlive));
    // The mode hides the pot and stops a second break in the time until the new exec, TaskFree,
    // runs.
    w->mode = 1;
    task->exec = TaskFree;
}

void TsuboDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode != 0) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + 0.01f, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    CnDraw(static_cast<CnCnkId>(CnCnkTsubo0 + LookOf(w)));
    kwPopMatrixStack();
}

// ---- Decorations ---------------------------------------------------------------------------

bool StillInit(Task* task, TaskFunc display, const CollisionShape* shapes, int count) {
    if (CnRangeGone(task)) return false;
    task->display = display;
    // Props with shapes get the exec that also handles collision; those without only check their
    // range. Neither kind needs an exec of its own.
    task->exec = count > 0 ? ObjectRangeColliExec : RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
    if (count > 0) ColliInit(task, shapes, count, 4);
    return true;
}

// The vector is the box's centre and a, b and cc are half sizes, so a centre height equal to b
// stands the box on the object's origin.
CollisionShape Solid(KwVector c, float a, float b, float cc) { return {0, ColliFormBox, 0x77, 0x0C, 0x2000, c, a, b, cc, 0, 0, 0, 0}; }

void MatDisplay(Task* task) {
    const TaskWork* w = task->work;
    // The draw flags are global, so they are put back after the mat; otherwise the added bits
    // would affect whatever is drawn next.
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + 0.5f, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // Only the width and depth follow the size; the mat's thickness stays the same.
    const KwVector scale = {SizeOf(w), 1.0f, SizeOf(w)};
    DrawChunkModelScaledXYZ(CloakrinCnk(CnCnkMat), &scale);
    kwPopMatrixStack();
    kwDrawControlFlags = control;
}

void PillarDisplay(Task* task) {
    CnPushAt(task->work);
    DrawChunkModelScaled(CloakrinCnk(CnCnkPillar), SizeOf(task->work));
    kwPopMatrixStack();
}

void CornerDisplay(Task* task) {
    CnPushAt(task->work);
    CnDraw(CnCnkCorner);
    kwPopMatrixStack();
}

void CnFenceDraw(Task* task) {
    const TaskWork* w = task->work;
    const int n = static_cast<int>(w->scale.y);
    CnPushAt(w);
    // The fence uses rotation[2] as a selector here: its lowest bit picks the panel model.
    const CnCnkId panel = static_cast<CnCnkId>(CnCnkFence0 + (w->rotation[2] & 1));
    // The sign of the count gives the direction along the local x axis and zero still draws one
    // panel. For -3 the panels stand at 0, -50 and -100, the row CnFenceSpan covers with its box.
    const int panels = n == 0 ? 1 : std::abs(n);
    for (int i = 0; i < panels; ++i) {
        CnDraw(panel);
        kwTranslateMatrix(kwGetCurrentMatrix(), n < 0 ? -50.0f : 50.0f, 0.0f, 0.0f);
    }
    kwPopMatrixStack();
}

void WeedDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    DrawChunkModelScaled(CloakrinCnk(static_cast<CnCnkId>(CnCnkWeed0 + LookOf(w))), SizeOf(w));
    kwPopMatrixStack();
}

// One flag of the flip-book: the shared cloth turned by its page.
void Flag(const Task* task, int variant, float f) {
    const int page = CnFlagModel(variant, static_cast<std::uint32_t>(task->userData.word), GameFrameCount);
    // This length must match the modulus in CnFlagModel. One pass through the book is then one
    // full sine wave, and the sway has no jump when the page returns to 0. The swing of 2400 is
    // about 13 degrees each way.
    const int book = variant == 0 ? 90 : 74;
    kwPushMatrixStack();
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(kwGetSine(static_cast<Angle>(page * 65536 / book)) * 2400.0f));
    DrawChunkModelScaled(CloakrinCnk(CnCnkFlag), f);
    kwPopMatrixStack();
}

void HataDisplay(Task* task) {
    const TaskWork* w = task->work;
    CnPushAt(w);
    // Flag turns the cloth inside its own matrix push, so the pole drawn after it does not sway.
    Flag(task, LookOf(w), SizeOf(w));
    DrawChunkModelScaled(CloakrinCnk(CnCnkPole), SizeOf(w));
    kwPopMatrixStack();
}

void Hata2Display(Task* task) {
    const TaskWork* w = task->work;
    CnPushAt(w);
    kwPushMatrixStack();
    DrawChunkModelScaled(CloakrinCnk(static_cast<CnCnkId>(CnCnkBracket0 + LookOf(w))), SizeOf(w));
    kwPopMatrixStack();
    // The tilt, about 70 degrees, comes after the bracket's matrix is popped and so applies to the
    // flag alone.
    kwRotateMatrixX(kwGetCurrentMatrix(), 0x31C7);
    Flag(task, LookOf(w), SizeOf(w));
    kwPopMatrixStack();
}

void FlagInit(Task* task, TaskFunc display) {
    if (!StillInit(task, display, nullptr, 0)) return;
    // A random starting page keeps neighbouring flags from waving in step, since they all read the
    // same frame count.
    task->userData.word = static_cast<std::intptr_t>(CnRand() * 90.0f);
}

} // namespace

// Steps the pump's frame by 1 + scale y and keeps it within 0 to 99. The fraction is cut on every
// call and never adds up: scale 0.5 takes frame 10 to 11, just as scale 0 does. Frame 98 with
// scale 2.5 gives 101, which wraps to 1.
std::int32_t CnOilNextFrame(std::int32_t frame, float scaleY) {
    std::int32_t next = static_cast<std::int32_t>(static_cast<float>(frame) + 1.0f + scaleY);
    if (next >= 100) next -= 100;
    // Reached only with a step so large that one subtraction is not enough; the cycle then starts
    // over at 0.
    if (next >= 100) next = 0;
    // Running backward (scale y below -1) wraps round instead of counting down
    // without bound.
    if (next < 0) next = ((next % 100) + 100) % 100;
    return next;
}

std::int32_t CnOilFrame(const Task* task) { return static_cast<std::int32_t>(task->userData.word); }

// Gives the centre and half width of a box round the row CnFenceDraw draws, with panels 50 wide.
// Three panels reach from -25 to 125, so the centre is 50 and the half width 75; for -3 the centre
// is -50. Counts of -1, 0 and 1 keep the single panel's box.
void CnFenceSpan(float scaleY, float* centreX, float* halfX) {
    const int n = static_cast<int>(scaleY);
    *centreX = 0.0f;
    *halfX = 25.0f;
    if (std::abs(n) > 1) {
        *centreX = static_cast<float>(std::abs(n) - 1) * 25.0f * (n > 0 ? 1.0f : -1.0f);
        *halfX = 25.0f * static_cast<float>(std::abs(n));
    }
}

int CnFlagModel(int variant, std::uint32_t phase, std::uint32_t f) {
    // Variant 0 turns a page every frame through 90 pages, variant 1 every second frame through
    // 74, so its cycle takes 148 frames. With phase 80 at frame 15 they show pages 5 and 13.
    return variant == 0 ? static_cast<int>((phase + f) % 90) : static_cast<int>((f / 2 + phase) % 74);
}

void ObjectCnOil(Task* task) {
    if (CnRangeGone(task)) return;
    task->display = OilDisplay;
    task->exec = OilExec;
    task->destructor = EmptyFunc;
    // A random starting frame keeps several derricks from pumping in step.
    task->userData.word = static_cast<std::intptr_t>(CnRand() * 99.0f);
}

void ObjectCnStaff(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    task->display = StaffDisplay;
    task->exec = StaffExec;
    task->destructor = EmptyFunc;
    // A stand already broken gets neither the hit child nor a collision, and StaffExec's collapse
    // branch uses neither.
    if (ObjectSetState(task) != 0) {
        w->mode = 1;
        w->timer = 0;
    } else {
        const KwVector top = {w->position.x, w->position.y + 45.0f, w->position.z};
        ComObjHitChildCreate(task, &top);
        ColliInit(task, &StaffShape, 1, 4);
        w->mode = 0;
    }
    // Zero is the unhit value here, unlike the 0xFF of the crate and wall: StaffExec would take
    // 0xFF for a hit and break the stand at once.
    w->subMode = 0;
    task->userData.word = -1;
    w->rotation[0] = static_cast<std::int32_t>(CnRand() * 65536.0f);
}

void ObjectCnBlock(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    task->display = CrateDisplay;
    task->exec = CrateExec;
    task->destructor = EmptyFunc;
    ColliInit(task, &CrateShape, 1, 4);
    w->mode = static_cast<std::uint8_t>(std::min(ObjectSetState(task), 3));
    // This has to be 0xFF, since TakePending would read 0 as a pending state and make a damaged
    // crate whole again on its first update.
    w->subMode = 0xFF;
    Timer(task) = 0;
}

void ObjectCnWall(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    task->display = WallDisplay;
    task->exec = WallExec;
    // Gives the land slot back when the wall is removed while still standing.
    task->destructor = LandObjectRelease;
    w->mode = static_cast<std::uint8_t>(std::min(ObjectSetState(task), 3));
    // A wall restored as broken is only a stump, so it claims no land and sets up no collision.
    if (w->mode != 3) {
        WallLandClaim(task);
        ColliInit(task, &WallShape, 1, 4);
    }
    w->subMode = 0xFF;
    Timer(task) = 0;
}

MovableLandSlot* CnWallSlot(Task* wall) { return reinterpret_cast<MovableLandSlot*>(wall->velocityWork); }

void ObjectCnTsubo(Task* task) {
    if (CnRangeGone(task)) return;
    task->display = TsuboDisplay;
    task->exec = TsuboExec;
    task->destructor = EmptyFunc;
    ColliInit(task, &PotShape, 1, 4);
    // A pot has no damaged state to restore: one hit breaks it and clears its placement flags.
    task->work->mode = 0;
    task->work->subMode = 0xFF;
}

void ObjectCnMat(Task* task) { StillInit(task, MatDisplay, nullptr, 0); }

void ObjectCnPillar(Task* task) {
    const float w = SizeOf(task->work);
    // The box grows with the model. At size 1 it is 70 by 70 and 250 high, standing on the origin.
    const CollisionShape s = Solid({0, 125 * w, 0}, 35 * w, 125 * w, 35 * w);
    StillInit(task, PillarDisplay, &s, 1);
}

void ObjectCnCorner(Task* task) {
    // The two boxes form an L without overlapping: the first spans x -165 to 5 and z -5 to 5, the
    // second x -5 to 5 and z 5 to 145.
    const CollisionShape s[2] = {Solid({-80, 20, 0}, 85, 20, 5), Solid({0, 20, 75}, 5, 20, 70)};
    StillInit(task, CornerDisplay, s, 2);
}

void ObjectCnFence(Task* task) {
    CollisionShape box = Solid({0, 20, 0}, 25, 20, 5);
    // Replaces the single panel's centre and half width with those of the whole row; height and
    // depth stay.
    CnFenceSpan(task->work->scale.y, &box.centre.x, &box.a);
    StillInit(task, CnFenceDraw, &box, 1);
}

void ObjectCnWeed(Task* task) { StillInit(task, WeedDisplay, nullptr, 0); }
void ObjectCnHata(Task* task) { FlagInit(task, HataDisplay); }
void ObjectCnHata2(Task* task) { FlagInit(task, Hata2Display); }
