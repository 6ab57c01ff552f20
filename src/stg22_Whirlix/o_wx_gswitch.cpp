// GSWITCH2, the lever switch that turns gravity; SWDRNGC, the ring of
// collision that sets it from its angles; ARROW, a sign whose arrow scrolls.
#include "src/stg22_Whirlix/Stage22.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg27_Driftel/PlacementInt.h"

#include <algorithm>

namespace {

// Centre (-5, 12.5, 0) with half sizes 5, 12.5 and 9 spans x -10 to 0, y 0 to 25 and z -9 to 9,
// the same box as SwitchLand builds; change them together.
const CollisionShape SwitchShape = {0, ColliFormAlignedBox, 0x77, 0, 0, {-5.0f, 12.5f, 0.0f}, 5.0f, 12.5f, 9.0f, 0, 0, 0, 0};
const CollisionShape RingShape = {0, ColliFormSphere, 0x70, 0, 0, {0.0f, 15.0f, 0.0f}, 23.0f, 0, 0, 0, 0, 0, 0};

constexpr KwVector SwitchDirections[4] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// Both tables share the numbering of GRingIndexOf: 0 and 1 are +x and -x, 2 and 3 are +y and -y, 4
// and 5 are +z and -z.
constexpr KwVector IndexDirections[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr KwVector IndexOpposites[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
constexpr Angle ArrowAngles[4] = {0x8000, 0, 0xC000, 0x4000};
constexpr int SwitchFrames = 40;

// The switch's base as solid land: the box the display draws as the base.
struct SwitchLand {
    LandBoxModel box;
    SwitchLand() { box.Build(-10.0f, 0.0f, -9.0f, 0.0f, 25.0f, 9.0f); }
};
const SwitchLand& SwitchLandModel() {
    static const SwitchLand land;
    return land;
}

// A switch's record: its own land node (turned and placed as the switch) and
// the updates since it was last pressed.
struct GSwitchWork {
    KwObject land;
    std::int32_t idle;
};
GSwitchWork* GSwitchOf(Task* task) { return static_cast<GSwitchWork*>(task->userData.pointer); }

void GSwitchDestruct(Task* task) {
    GSwitchWork* g = GSwitchOf(task);
    if (!g) return;
    // The land node lives inside the record, so it must leave the land list before the memory is
    // freed.
    DynamicLandRemove(task, &g->land);
    MemFree(g, "o_wx_gswitch", 1);
    task->userData.pointer = nullptr;
}

// The order Z, Y, X matches GSwitchDisplay; changing one alone would part the gravity direction
// and standing point from the drawn switch.
KwMatrix SwitchRotation(const std::int32_t r[3]) {
    KwMatrix m = kwIdentityMatrix();
    if (r[2]) kwRotateMatrixZ(&m, static_cast<Angle>(r[2]));
    if (r[1]) kwRotateMatrixY(&m, static_cast<Angle>(r[1]));
    if (r[0]) kwRotateMatrixX(&m, static_cast<Angle>(r[0]));
    return m;
}

float Dot(const KwVector& a, const KwVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The spot where the player stands to pull the lever: 4 units out from the wall along the switch's
// turned x axis.
KwVector SwitchPoint(const TaskWork* w) {
    const KwMatrix m = SwitchRotation(w->rotation);
    const KwVector four = {4.0f, 0.0f, 0.0f};
    KwVector d;
    kwTransformPoint(&m, &d, &four, 1);
    return {w->position.x + d.x, w->position.y + d.y, w->position.z + d.z};
}

void GSwitchExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const std::int32_t k = PlacementTrunc(w->scale.x);
    // Recomputed on each update from the current gravity, so the arrow follows changes made
    // elsewhere, and the target used when the pull ends is that update's, not the one from the
    // press.
    const GSwitchAim aim = GSwitchAimOf(w->rotation, k, Gravity.direction);
    w->subMode = aim.pose;
    const KwVector p = SwitchPoint(w);
    std::int32_t& idle = GSwitchIdle(task);
    TaskWork* p1 = PlayerTaskWorks[0];
    if (PlayerInSphere(&p, 11.0f)) {
        if (p1 && p1->mode == 0x53) {
            // A press needs more than 30 updates since idle was last zeroed. Staying in mode 0x53
            // keeps idle at 0, so one long action can't start a second pull.
            if (idle > 30 && w->timer == 0) {
                SeRequest(1, task, 0, 0);
                w->timer = SwitchFrames;
            }
            idle = 0;
        } else {
            // Between 8 and 11 units the icon is cleared; beyond 11 it is left alone, so other
            // objects can set it.
            if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->actionIcon = PlayerInSphere(&p, 8.0f) ? 0x53 : 0;
            idle = std::min(idle + 1, 200);
        }
    } else {
        idle = std::min(idle + 1, 200);
    }
    if (w->timer) {
        if (p1) {
            const auto ay = static_cast<std::int32_t>(w->rotation[1]);
            // The 16-bit cast wraps the difference to the shorter way round, and a third of it is
            // applied on each update. With the switch at yaw 0 and the player at 0x7000, e is
            // 0x1000 and the first step is 1365.
            const auto e = static_cast<std::int16_t>(0x8000 - p1->rotation[1] - ay);
            p1->rotation[1] = static_cast<std::int16_t>(p1->rotation[1] + static_cast<std::int32_t>(e * 0.3333333432674408));
            if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = static_cast<Angle>(p1->rotation[1]);
            p1->rotation[0] = w->rotation[0];
            p1->rotation[2] = w->rotation[2];
            PlayerSetPosition(0, p.x, p.y, p.z);
        }
        // The count starts at 40 and drops in the pressing update too, so gravity turns on the
        // 40th update of the pull, after the player has been placed for the last time.
        if (--w->timer == 0) {
            PlayerForceAction(0, 15, 0);
            WhirlixGravitySet(aim.target);
        }
        SeRequestAtTimed(27, &w->position.x, task, 0, 0, 30);
    } else {
        SeRequestAtTimed(0, &w->position.x, task, 0, 0, 5);
    }
    // The land takes part in collision only while a player is near it.
    const KwVector o = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&o, SwitchLandModel().box.model.radius + 32.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
    if (w->collision) ColliRegister(task);
}

void GSwitchDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    const GSwitchWork* g = GSwitchOf(task);
    const std::int32_t idle = g ? g->idle : 0;
    // During a pull t stays clamped at 1 until the timer falls below 23, then the lever swings
    // towards -45 degrees; afterwards it returns over 20 idle updates. At timer 20, t is 0.9 and
    // the angle -4.5 degrees. The factor 182.04 is 65536 / 360.
    float t = w->timer ? static_cast<float>(w->timer) / 40.0f * 1.8f : static_cast<float>(idle) / 40.0f * 2.0f;
    t = std::min(t, 1.0f);
    const auto lever = static_cast<std::int32_t>((1.0f - t) * -45.0f * 182.04444885253906f);
    EpDrawModel(WhirlixModel(WxSwitchBase));
    kwPushMatrixStack();
    kwRotateMatrixX(kwGetCurrentMatrix(), ArrowAngles[w->subMode & 3]);
    // The offset moves 16 every 18 frames and wraps at 512, so the scroll repeats after 576
    // frames.
    EpDrawModelUV(WhirlixModel(WxSwitchArrow), 0, static_cast<std::int16_t>(((ClockFrameCount / 18) * 16) & 0x1FF));
    kwPopMatrixStack();
    kwPushMatrixStack();
    if (lever) kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(lever));
    EpDrawModel(WhirlixModel(WxSwitchLever));
    kwPopMatrixStack();
    kwPopMatrixStack();
}

void GRingExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindPlayerHit(task);
    // id is a cooldown: after a hit it runs from 30 down to 0, even while contact lasts, and a new
    // hit counts only once it reaches 0.
    if (hit && w->id == 0) {
        GravitySetAngles(static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[2]));
        w->id = 30;
        // Read after GravitySetAngles, so that the axis is taken from the gravity in force after
        // the hit.
        CollisionUpAxis = GRingIndexOf(Gravity.direction);
    } else if (w->id) {
        --w->id;
    }
    // Adds 450 on the hit and 15 less on each later update, a decaying spin that totals 6975 per
    // hit; the sum wraps at 16 bits.
    w->timer = static_cast<std::uint16_t>(w->timer + 15 * w->id);
    if (w->collision) ColliRegister(task);
}

void ArrowDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(WhirlixModel(WxArrowSign));
    EpDrawModelUV(WhirlixModel(WxArrowArrow), 0, static_cast<std::int16_t>(((ClockFrameCount / 18) * 16) & 0x1FF));
    kwPopMatrixStack();
}

} // namespace

// If gravity already points along the turned direction d, the target is its reverse and the pose
// is k; otherwise the target is d itself and the pose is the other of its pair (0 with 1, 2 with
// 3). Unrotated with k = 0 and gravity (0, -1, 0), the dot product is -1, giving pose 1 and target
// +y; once gravity is +y, pose 0 and target -y.
GSwitchAim GSwitchAimOf(const std::int32_t rotation[3], std::int32_t k, const KwVector& g) {
    const KwMatrix r = SwitchRotation(rotation);
    KwVector d;
    kwTransformPoint(&r, &d, &SwitchDirections[k & 3], 1);
    const std::int32_t i = GravityIndexOf(d);
    GSwitchAim aim{};
    if (Dot(d, g) > 0.9f) {
        aim.pose = static_cast<std::uint8_t>(k & 3);
        aim.target = IndexOpposites[i];
    } else {
        aim.pose = static_cast<std::uint8_t>((~k & 1) | (k & 2));
        aim.target = IndexDirections[i];
    }
    return aim;
}

// Needs the record to exist; GSwitchExec can rely on it because it is installed only after the
// allocation succeeds.
std::int32_t& GSwitchIdle(Task* task) { return GSwitchOf(task)->idle; }

// A unit vector can pass at most one test, so their order doesn't matter. Index 0 means +x but is
// also the fallback for slanted gravity, such as (0.7, 0.7, 0).
std::int32_t GRingIndexOf(const KwVector& g) {
    std::int32_t i = 0;
    if (g.x < -0.9f) i = 1;
    if (g.y > 0.9f) i = 2;
    if (g.y < -0.9f) i = 3;
    if (g.z > 0.9f) i = 4;
    if (g.z < -0.9f) i = 5;
    return i;
}

void ObjectWxGSwitch(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* g = static_cast<GSwitchWork*>(MemCalloc(1, sizeof(GSwitchWork), "o_wx_gswitch", 1));
    if (!g) return;
    task->userData.pointer = g;
    task->exec = GSwitchExec;
    task->display = GSwitchDisplay;
    task->destructor = GSwitchDestruct;
    ColliInit(task, &SwitchShape, 1, 4);
    const TaskWork* w = task->work;
    const SwitchLand& model = SwitchLandModel();
    // The node is copied because the box is shared by all switches while each needs its own
    // placement. It is placed only here, so code that moves a switch must move this node too.
    g->land = model.box.node;
    g->land.flags &= ~3u;
    g->land.position = {w->position.x, w->position.y, w->position.z};
    g->land.angles[0] = w->rotation[0];
    g->land.angles[1] = w->rotation[1];
    g->land.angles[2] = w->rotation[2];
    g->land.scale = {1.0f, 1.0f, 1.0f};
    DynamicLandAdd(1u | LandSizeClass(model.box.model.radius + 5.0f, LandSizeWide), &g->land, task);
}

void ObjectWxGRing(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = GRingExec;
    task->display = nullptr;
    ColliInit(task, &RingShape, 1, 4);
}

void ObjectWxArrow(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = ArrowDisplay;
}
