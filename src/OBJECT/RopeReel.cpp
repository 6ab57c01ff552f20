// The rope reel: a reel high up with a rope and a handle. A player who grabs
// the handle is wound up (or paid out) to the other end of the travel, where
// the rope bounces on its spring; letting go throws the player off with the
// placement's launch speed. The handle cannot be grabbed again for 61 frames.
#include "src/OBJECT/StageObjectsInternal.h"
#include "src/OBJECT/StageZones.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/GimmickInternal.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// The reel body as solid land: the box the display draws as the body.
LandBoxModel RopeReelLandBox;
bool RopeReelLandBuilt = false;

const char RopeReelSourceFile[] = "RopeReel";

// Handle sphere: its centre follows the rope (no rotation applied to it).
const CollisionShape RopeReelHandleShape = {0, ColliFormSphere, 0xF0, 0, 0x8000, {0, -12.5f, 0}, 8, 0, 0, 0, 0, 0, 0};

// The reel body's size (its model's bounding radius): a player within it + 32 is near.
constexpr float RopeReelBodyRadius = 10.0f;
// Marks that no ground was found yet: RopeReelRun keeps probing and RopeReelShade draws nothing
// while groundY holds it.
constexpr float RopeReelNoGround = -1000000.0f;

struct RopeReelHand {
    std::int8_t modelKind;
    // How far the player's position lies below the handle, so that the hands of that model meet
    // it.
    float offset;
};
const RopeReelHand RopeReelHands[] = {{0, 16.3f},  {1, 16.3f},  {4, 17.7f},  {5, 15.4f},  {6, 35.0f},  {7, 34.8f},
                                      {8, 16.2f},  {12, 16.8f}, {13, 34.5f}, {14, 34.9f}, {15, 15.8f}, {16, 17.5f}};

float RopeReelHandOffset(int player) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (cw)
        for (const RopeReelHand& h : RopeReelHands)
            if (h.modelKind == cw->modelKind) return h.offset;
    // Used for a model without a row, and when the player has no character work.
    return 16.5f;
}

void RopeReelDestruct(Task* task) {
    auto* r = StageRecordOf<RopeReelRecord>(task);
    // A record whose setup stopped before the land was filled in has no model, and so no land to
    // remove.
    if (r && r->land.model) DynamicLandRemove(task, &r->land);
    StageRecordFree(task, RopeReelSourceFile);
}

void RopeReelSound(Task* task, const RopeReelRecord* r) {
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y + r->handleOffset, w->position.z};
    SeRequestAtTimed(0x101D, at, task, 1, 0, 10);
}

bool RopeReelHeld(const TaskWork* w) { return (w->mode & RopeReelHolding) != 0; }

// Moves the rope by one step. In 0 it rests at the bottom, 1 is the dip after a grab there, 2
// winds up and bounces at the top, 3 rests at the top, and 4 pays out and bounces at the bottom.
// Letting go midway does not stop the travel: the rope still runs to its end and then snaps to
// rest there.
void RopeReelStates(Task* task, RopeReelRecord* r) {
    TaskWork* w = task->work;
    const float top = RopeReelTopLength(w), bottom = RopeReelBottomLength(w);
    const bool holding = RopeReelHeld(w);
    switch (w->subMode) {
    case 0:
        if (holding) w->subMode = 1;
        break;
    case 1:
        r->rope += r->speed;
        // The grab starts with speed 1, so the rope first sinks below the bottom. The pull grows
        // with the depth: 1 unit down leaves 0.98. Once the speed turns negative, winding begins.
        r->speed -= (r->rope - bottom) * 0.02f;
        if (r->speed < 0.0f) {
            r->speed = std::max(r->speed - 0.25f, -2.5f);
            w->mode &= ~RopeReelTopReached;
            w->subMode = 2;
        }
        break;
    case 2:
        if (!(w->mode & RopeReelTopReached)) {
            // Gains 0.25 per step up to 2.5, so full speed takes about ten steps from rest.
            r->speed = std::max(r->speed - 0.25f, -2.5f);
            r->rope += r->speed;
            if (r->rope < top) w->mode |= RopeReelTopReached;
            RopeReelSound(task, r);
        } else {
            r->rope += r->speed;
            const float d = r->rope - top;
            if (r->rope < -5.0f) {
                r->speed = std::fabs(r->speed);
                r->rope = -5.0f;
            }
            // A damped spring about the top length: at speed -2.5 and 2 above the top, the next
            // speed is -2.3 + 0.2 = -2.1.
            r->speed = r->speed * 0.92f - d * 0.1f;
            if (!holding) {
                r->speed = 0.0f;
                r->rope = top;
                w->mode &= ~RopeReelTopReached;
                // With bit 0 set the empty handle goes back down by itself, so the bottom is its
                // home. Otherwise it stays up, and the next grab takes it down.
                w->subMode = (w->rotation[0] & 1) ? 4 : 3;
            }
        }
        break;
    case 3:
        r->speed = 0.0f;
        r->rope = top;
        if (holding) w->subMode = 4;
        break;
    case 4:
        if (!(w->mode & RopeReelBottomReached)) {
            r->rope += r->speed;
            r->speed = std::min(r->speed + 0.25f, 2.5f);
            if (r->rope >= bottom) w->mode |= RopeReelBottomReached;
            RopeReelSound(task, r);
        } else {
            r->rope += r->speed;
            r->speed = r->speed * 0.92f - (r->rope - bottom) * 0.1f;
            if (!holding) {
                r->speed = 0.0f;
                r->rope = bottom;
                w->mode &= ~RopeReelBottomReached;
                w->subMode = 0;
            }
        }
        break;
    default: break;
    }
    // A player who has left the hanging action has let go. The flag is just set here; RopeReelRun
    // does the throw on its next step. State 1 is left out, so there is no release during the dip.
    if (holding && (w->subMode == 2 || w->subMode == 4)) {
        const TaskWork* pw = PlayerTaskWorkAt(w->timer);
        if (pw && pw->mode != RopeReelHangAction && !(w->mode & RopeReelRelease)) {
            w->mode |= RopeReelRelease;
            VibRequest(w->timer, 0, 15, 4);
        }
    }
}

void RopeReelCarry(const TaskWork* w, RopeReelRecord* r) {
    TaskWork* pw = PlayerTaskWorkAt(w->timer);
    if (!pw) return;
    const float handleY = w->position.y + r->handleOffset;
    // Keeps 35% of the sideways distance per step, so 10 units become 3.5 and then 1.2: the player
    // is drawn in under the handle without a jump. The height is set outright.
    PlayerSetPosition(w->timer, w->position.x + (pw->position.x - w->position.x) * 0.35f,
                      handleY - RopeReelHandOffset(w->timer),
                      w->position.z + (pw->position.z - w->position.z) * 0.35f);
    // Narrowing to 16 bits picks the shorter way round: a difference of 0xC000 becomes -0x4000.
    // The yaw then closes 35% of it per step.
    const auto d = static_cast<std::int16_t>(0x8000 - pw->rotation[1] - w->rotation[1]);
    pw->rotation[1] += static_cast<std::int32_t>(0.35f * d);
    pw->rotation[0] = pw->rotation[2] = 0;
}

bool RopeReelGrab(Task* task, RopeReelRecord* r) {
    TaskWork* w = task->work;
    const CollisionRecord* rec = w->collision;
    // id counts the steps since the last ride and has to pass 60 before the handle can be taken
    // again.
    if (!rec || !(rec->flags & ColliRecTouched) || w->id <= 60) return false;
    const CollisionRecord* other = rec->lastOther;
    if (!other || other->kind != 0) return false;
    const int p = PlayerIndexOfTask(other->owner);
    if (p < 0 || !PlayerTaskWorkAt(p)) return false;
    w->mode |= RopeReelHolding;
    w->timer = static_cast<std::uint16_t>(p);
    // The starting push for the dip at the bottom, or for paying out from the top.
    r->speed = 1.0f;
    PlayerForceAction(p, RopeReelGrabRequest, RopeReelGrabMotion);
    VibRequest(p, 0, 11, 5);
    return true;
}

// Throws a released player first, then places the handle from the current rope length, steps the
// rope, and finally carries the rider or looks for a new one. The throw comes before the rope
// step, so that step already sees the handle as free.
void RopeReelRun(Task* task) {
    TaskWork* w = task->work;
    auto* r = StageRecordOf<RopeReelRecord>(task);
    if (!r) return;
    if (!RopeReelHeld(w) && ObjectRangeCheckDefault(task)) return;
    if (StageCleared) w->mode &= ~(RopeReelHolding | RopeReelRelease);  // let go without a throw
    // Probes every 16th step until ground is found, then keeps that height for good.
    if (r->groundY == RopeReelNoGround && ++r->groundCount >= 16) {
        r->groundCount = 0;
        const float h = LandGroundHeight(w->position.x, w->position.y - 3.5f - RopeReelHangLength(r->rope), w->position.z,
                                         nullptr);
        if (h != LandNoGround) r->groundY = h;
    }
    if (w->mode & RopeReelRelease) {
        const KwVector v = RopeReelLaunch(w);
        if (TaskWork* pw = PlayerTaskWorkAt(w->timer)) {
            pw->rotation[0] = pw->rotation[2] = 0;
            pw->rotation[1] = 0x8000 - w->rotation[1];
            PlayerSetVelocity(w->timer, v.x, v.y, v.z);
        }
        w->mode &= ~(RopeReelHolding | RopeReelRelease);
    }
    const float f = RopeReelHangLength(r->rope);
    r->handleOffset = -3.5f - f;
    // The rope model is 20 long: a rope of 12 hangs 20, giving scale 1 and a handle offset of
    // -23.5.
    r->ropeScale = f / 20.0f;
    RopeReelStates(task, r);
    const TaskVector& at = w->position;
    const KwVector body = {at.x, at.y, at.z};
    if (PlayerInSphere(&body, RopeReelBodyRadius + 32.0f)) w->flags |= 0x100;
    else w->flags &= ~0x100;
    if (RopeReelHeld(w)) {
        RopeReelCarry(w, r);
        // Held at zero during the ride, so the wait before the next grab starts at the release.
        w->id = 0;
        return;
    }
    // Looks at the touch left by the last registration, so it comes before the handle is
    // registered again.
    if (RopeReelGrab(task, r)) return;
    if (w->collision && w->collision->shapeCount) {
        w->collision->shapes[0].centre.y = -4.5f - RopeReelHangLength(r->rope);
        // The sphere's centre has just moved with the rope, so the overall radius is worked out
        // anew before registering.
        ColliCalcRadius(task);
        ColliRegister(task);
        if (w->id > 60) {
            ColliShapeEnable(task, 0);
        } else {
            ColliShapeDisable(task, 0);
            ++w->id;
        }
    }
}

// Stand-in looks: the reel block, a rope 20 long (scaled to its length) and the handle bar.
GcColourModel RopeReelModels[3];
bool RopeReelModelsBuilt = false;
void RopeReelModelDraw(int which) {
    if (!RopeReelModelsBuilt) {
        RopeReelModelsBuilt = true;
        RopeReelModels[0].Box(-8, -3, -4, 8, 5, 4, 0x806040FFu);
        // Reaches from 0 down to -20, so scaling in y lengthens it downward and leaves the upper
        // end on the reel.
        RopeReelModels[1].Box(-0.4f, -20, -0.4f, 0.4f, 0, 0.4f, 0xD0C090FFu);
        RopeReelModels[2].Box(-5, -1, -1, 5, 1, 1, 0xE03030FFu);
    }
    kwDrawGcModel(&RopeReelModels[which].model);
}

void RopeReelDisplay(Task* task) {
    const TaskWork* w = task->work;
    const auto* r = StageRecordOf<RopeReelRecord>(task);
    if (!r) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    RopeReelModelDraw(0);
    // The inner push keeps the rope's scale off the handle, which is placed in the reel's own
    // frame.
    kwPushMatrixStack();
    kwScaleCurrentMatrix(1.0f, r->ropeScale, 1.0f);
    RopeReelModelDraw(1);
    kwPopMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, r->handleOffset, 0.0f);
    RopeReelModelDraw(2);
    kwPopMatrixStack();
}

void RopeReelShade(Task* task) {
    const TaskWork* w = task->work;
    const auto* r = StageRecordOf<RopeReelRecord>(task);
    if (!r || r->groundY == RopeReelNoGround) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, r->groundY + 0.5f, w->position.z);
    kwScaleCurrentMatrix(3.6f, 1.0f, 3.6f);
    MarukageDraw();
    kwPopMatrixStack();
}

} // namespace

// Keeps the rope at least 1 long when a bounce takes it far up: -5 gives 3, and -7 or less gives
// 1.
float RopeReelHangLength(float rope) { return rope > -7.0f ? rope + 8.0f : 1.0f; }
float RopeReelTopLength(const TaskWork* w) { return 20.0f * w->scale.x; }
// The extra 1 keeps the ends at least 20 apart once RopeReelExec has ordered the scales: 1 and 3
// give a top of 20 and a bottom of 80.
float RopeReelBottomLength(const TaskWork* w) { return 20.0f * (w->scale.y + 1.0f); }

KwVector RopeReelLaunch(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, w->rotation[1]);
    // 0x3400 is about 73 degrees, so with rotation[2] at 0 the throw goes well over to the side.
    // Its speed is scale.z + 1.1.
    kwRotateMatrixZ(&m, w->rotation[2] + 0x3400);
    const KwVector up = {0.0f, w->scale.z + 1.1f, 0.0f};
    KwVector v;
    kwTransformVector(&up, &v, &m);
    return v;
}

RopeReelRecord* RopeReelRecordOf(Task* task) { return StageRecordOf<RopeReelRecord>(task); }

void RopeReelExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* r = StageRecordMake<RopeReelRecord>(task, RopeReelSourceFile);
    if (!r) return;  // tried again next frame
    TaskWork* w = task->work;
    // The handlers are installed after both allocations succeed. Collision from an earlier attempt
    // is kept.
    if (!w->collision && !ColliInit(task, &RopeReelHandleShape, 1, 4)) return;
    task->display = RopeReelDisplay;
    task->displayShade = RopeReelShade;
    task->destructor = RopeReelDestruct;
    task->exec = RopeReelRun;
    // Winding up takes the smaller scale as the top; in the other order the two ends would be
    // reversed.
    if (w->scale.x > w->scale.y) std::swap(w->scale.x, w->scale.y);
    w->subMode = 0;
    w->mode = 0;
    r->rope = RopeReelBottomLength(w);
    r->speed = 0.0f;
    if (!RopeReelLandBuilt) {
        RopeReelLandBox.BuildCentred(8.0f, -3.0f, 5.0f, 4.0f, RopeReelBodyRadius);
        RopeReelLandBuilt = true;
    }
    r->land = KwObject{};
    r->land.flags = 0x17u & ~3u;
    r->land.model = &RopeReelLandBox.model;
    r->land.form = KwModelForm::Basic;
    r->land.position = {w->position.x, w->position.y, w->position.z};
    r->land.angles[1] = w->rotation[1];
    r->land.scale = {1.0f, 1.0f, 1.0f};
    DynamicLandAdd(1u | GimLandSizeClass(RopeReelBodyRadius + 5.0f), &r->land, task);
    // Without the bit the reel starts at rest at the top; with it, at the bottom as set above.
    if (!(w->rotation[0] & 1)) {
        r->rope = RopeReelTopLength(w);
        w->subMode = 3;
    }
    r->groundY = RopeReelNoGround;
}
