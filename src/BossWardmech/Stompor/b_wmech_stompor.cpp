// Stompor, the second guard robot: its creation, its per-frame order (engine
// sounds, the mode's step, motion and move, floor, gun base, damage and
// contact, collision), its drawing with the node points the next update
// reads, and the ground shade rendered from high above it.
#include "src/BossWardmech/Stompor/StomporInternal.h"
#include "src/BossWardmech/WmechRobot.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwViewport.h"
#include "src/Kwutil/KwGcMotion.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/Wmech.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/BodyPoints.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/Sound.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Body shapes: anchor 0 body, 1 limb A, 2 limb B.
constexpr int ShapeAnchor[StomporShapeCount] = {0, 0, 1, 2, 1, 2, 0, 0, 0, 0, 0};

// The gun base and its muzzle.
constexpr WmechGunNodePoint GunPoints[2] = {{StomporNodeGunBase, 0, false, {0.0f, 0.0f, 0.0f}},
                                            {StomporNodeMuzzle, 0, true, {-7.0f, 0.0f, 0.0f}}};
// Ties the tree to the points in StomporWork: three nozzles, the two limbs and two gun entries.
// The closing 2 must stay equal to the length of GunPoints. Both entries use index 0, the base
// filling gunBase[0] and the muzzle muzzle[0].
const WmechNodeMap StomporNodeMap = {StomporNode,      StomporNodeBody,
                                     WmechWalkerTubes, WmechWalkerNozzles,
                                     3,                {StomporNodeLimbA, StomporNodeLimbB},
                                     {0.0f, -10.0f, 0.0f}, GunPoints,
                                     2};

constexpr WmechEngineSound EngineSound = {10.0f, -40, -4096, 1536.0f, 4096, 20.0f, 2560.0f};

// Handles at most one exchange a frame. A counted hit on the pit returns early, so the player is
// not also shoved for body contact. BossStomporExec stops calling this once the mode is
// StomporWreck or StomporCrash.
void StomporDamage(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    // No hit counts in the intro, before the first rise above y = 5 or while hurt.
    const bool open = w->mode != StomporIntro && !(w->flags & (StomporHurt | StomporNoDamageYet));
    if (sw->pit && ColliWasDamaged(sw->pit) && open) {
        const KwVector knock = {-2.5f, 1.8f, 0.0f};
        // 0x8000 is half a turn, so a boss heading of 0x2000 pushes along 0xA000.
        const Angle angles[3] = {0, w->rotation[1] + 0x8000, 0};
        PlayerKnockBack(0, &knock, angles, 60);
        b->health -= 1.0f;
        WmechShapesHarmless(task);
        WmechPitHit(sw->pit);
        // The next mode has to start from its first step with a fresh timer, and id restarts the
        // hurt flash. The mode step has already run this frame, so the mode chosen below first
        // acts in the next one.
        w->subMode = 0;
        w->id = 0;
        w->timer = 0;
        if (b->health > 0.0f) {
            w->mode = (w->flags & StomporOnFoot) ? StomporHurtOnFoot : StomporHurtInAir;
        } else {
            w->flags &= static_cast<std::uint16_t>(~StomporHurt);
            // Height decides here, not StomporOnFoot: a last hit at y = 4.9 gives the wreck even
            // if the boss is off its feet, at 5.0 the crash.
            w->mode = w->position.y >= 5.0f ? StomporCrash : StomporWreck;
        }
        return;
    }
    // Contact costs the boss no health. The shove is turned by the player's own heading, unlike
    // the pit's, which uses the boss's.
    Task* hit = ColliGetPlayerHitTask(task);
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (hit && p1 && hit->work == p1 && (p1->flags & 0x0100) && !(w->flags & StomporHurt)) {
        const KwVector knock = {-1.0f, 1.0f, 0.0f};
        const Angle angles[3] = {0, p1->rotation[1] + 0x8000, 0};
        PlayerKnockBack(0, &knock, angles, 60);
    }
}

// The anchors are the local points left by the last drawing, so the shapes follow the pose last
// drawn.
void StomporCollisionUpdate(Task* task, TaskWork* w, StomporWork* sw) {
    // Late in the crash, with the body point at 13.5 or lower, an extra offset of 20 in z is
    // passed for the shapes.
    const bool sunk = w->mode == StomporCrash && sw->refPoint.y <= 13.5f;
    const KwVector* anchors[StomporShapeCount];
    // Anchor 0 is the body and anchor n is limbLocal[n - 1]: shape 3 has anchor 2 and so takes
    // limbLocal[1].
    for (int i = 0; i < StomporShapeCount; ++i)
        anchors[i] = ShapeAnchor[i] == 0 ? &sw->bodyLocal : &sw->limbLocal[ShapeAnchor[i] - 1];
    const KwVector extra = {0.0f, 0.0f, sunk ? 20.0f : 0.0f};
    WmechRobotColliUpdate(task, StomporBodyShapes, anchors, StomporShapeCount, extra, !(w->flags & StomporOnFoot));
}

} // namespace

// ---- The body's table ----------------------------------------------------------------------------

const CollisionShape StomporBodyShapes[StomporShapeCount] = {
    {0, ColliFormSphere, 0xF1, 0x8D, 0x600, {0.0f, 0.0f, -3.5f}, 14.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0xF1, 0xAD, 0x600, {0.0f, 17.0f, -6.8f}, 22.0f, 8.0f, 8.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0xF1, 0xAD, 0x600, {-2.0f, 9.0f, -10.0f}, 9.0f, 18.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0xF1, 0xAD, 0x600, {2.0f, 9.0f, -10.0f}, 9.0f, 18.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0xF1, 0xAD, 0x600, {-3.0f, -9.0f, 0.0f}, 9.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0xF1, 0xAD, 0x600, {3.0f, -9.0f, 0.0f}, 9.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0xF1, 0xAD, 0x600, {0.0f, -15.0f, -8.0f}, 17.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0xF1, 0xAC, 0x2618, {0.0f, -40.0f, -8.0f}, 12.0f, 25.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0xF1, 0x8F, 0x600, {0.0f, -5.0f, -8.0f}, 15.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormOrientedCylinder, 0xF1, 0xAD, 0x600, {-12.0f, 2.0f, -2.0f}, 5.5f, 13.0f, 0.0f, 0, 0, 0, 0x4000},
    {0, ColliFormOrientedCylinder, 0xF1, 0xAD, 0x600, {12.0f, 2.0f, -2.0f}, 5.5f, 15.0f, 0.0f, 0, 0, 0, 0x4000},
};

// Same order as StomporBodyShapes, so reorder both together. Shape 7, the low cylinder, has attack
// 0, and shape 8 the highest attack, 3.
const WmechLevelPair StomporShapeLevels[StomporShapeCount] = {{1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3},
                                                               {1, 3}, {0, 3}, {3, 3}, {1, 3}, {1, 3}};

// The cast holds only for a task created with the Stompor traits, which size the extra work as a
// StomporWork. Null when there is no boss work, so callers test it.
StomporWork* StomporWorkOf(Task* task) {
    BossWork* b = BossWorkOf(task);
    return b ? static_cast<StomporWork*>(b->extra) : nullptr;
}


// ---- Creation -----------------------------------------------------------------------------------

void CreateBossStompor(const KwVector* position) {
    if (!position) return;
    // Static, so the motion table is fetched on the first creation only and the traits outlive
    // this call.
    static const WmechRobotTraits Traits = {"Stompor", "BossStomporExec", BossStomporExec, BossStomporDestruct,
                                        BossStomporDisp, BossStomporShadeDisp, sizeof(StomporWork),
                                        StomporMotionTable(), StomporMotionRows, 6, 4.0f, -0.05f,
                                        StomporBodyShapes, StomporShapeCount};
    Task* task = WmechRobotCreate(Traits, *position);
    StomporWork* sw = task ? StomporWorkOf(task) : nullptr;
    if (!sw) return;
    TaskWork* w = task->work;
    w->flags = StomporOnFoot;
    // The gun is handed an address inside the boss's work, so that work has to outlive it.
    sw->gun = WmechGunCreate(StomporNode(StomporNodeGunBase), &sw->gunBase[0]);
    static constexpr std::int32_t GunLimits[9] = {0, 32, 32, 0, 0x1400, 0x1800, 0, -0x1400, -0xC00};
    WmechGunSetLimits(sw->gun, GunLimits);
    // Nothing has been drawn yet, so the points and heading the first update reads are seeded
    // here, before the pit is given their addresses.
    sw->refPoint = *position;
    sw->gunPoint = w->position;
    sw->gunAngles[1] = w->rotation[1];
    const WmechPitDesc pit = {0, &sw->gunPoint, sw->gunAngles, 120.0f};
    sw->pit = WmechPitCreate(task, &pit);
    TopViewTexCreate(&sw->shade, 256);
}

// ---- Per frame ------------------------------------------------------------------------------------

void BossStomporExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    BossWork* b = BossWorkOf(task);
    StomporWork* sw = StomporWorkOf(task);
    if (!w || !b || !sw) return;
    // During a mini event only the animation advances; mode, movement, damage and collision wait.
    if (MiniEventRunning) {
        UpdateMotionCtrl(b->motion);
        return;
    }
    WmechRobotEngineSounds(task, EngineSound, !(w->flags & StomporOnFoot) && w->mode != StomporCrash, &sw->lastDistance);
    StomporModeStep(task);
    // The mode step can end the task, after which its work must not be touched.
    if (TaskIsDying(task)) return;
    UpdateMotionCtrl(b->motion);
    // The player lost: the boss stands where it is.
    if (StageEndRequest != EndMiss) MoveWorkStep(task);
    // Only a falling boss is stopped: y = -0.3 with velocity -1.2 becomes 0 and 0, while one
    // already rising from below keeps both. The crash is exempt and may sink through the floor.
    if (w->mode != StomporCrash && w->position.y < 0.0f && b->move->velocity.y < 0.0f) {
        w->position.y = 0.0f;
        b->move->velocity.y = 0.0f;
    }
    // The gun point is refreshed from the reference point before damage is tested.
    if (w->mode != StomporWreck && w->mode != StomporCrash) {
        WmechRobotGunBase(task, sw->refPoint, 6.5f, sw->gunAngles, &sw->gunPoint);
        StomporDamage(task, w, sw, b);
        // Counts 0 to 9 and wraps, a ten-frame cycle that the drawing reads for the flash.
        if (w->flags & StomporHurt) w->id = static_cast<std::uint8_t>(w->id >= 9 ? 0 : w->id + 1);
    }
    // Runs in every mode, and after the damage step so that a mode changed there already counts.
    StomporCollisionUpdate(task, w, sw);
}

// ---- Drawing --------------------------------------------------------------------------------------

void BossStomporDisp(Task* task) {
    TaskWork* w = task->work;
    StomporWork* sw = StomporWorkOf(task);
    if (w && sw) WmechRobotGroundBlob(w, StomporBlobRadius);
    // A refused begin leaves without WmechRobotDrawEnd, which pairs only with a successful one.
    // The ground blob is drawn before this either way.
    if (!w || !sw || !WmechRobotDrawBegin(task, sw, &StomporNodeMap, !(w->flags & StomporOnFoot), WmechFlightWobble))
        return;
    static constexpr float Flash[3] = {0.5f, 0.35f, 0.35f};
    WmechRobotDrawBody(task, StomporTree(), (w->flags & StomporHurt) != 0, w->id, Flash, 8);
    WmechRobotDrawEnd();
}

void BossStomporShadeDisp(Task* task) {
    StomporWork* sw = StomporWorkOf(task);
    if (task->work && sw) WmechRobotShade(task, &sw->shade, StomporTree(), !(task->work->flags & StomporOnFoot), 30.0f);
}

// The work is freed last, because the shade and gun are reached through it.
void BossStomporDestruct(Task* task) {
    if (StomporWork* sw = StomporWorkOf(task)) WmechRobotReleaseParts(&sw->shade, &sw->gun, 1);
    VoiceStopAll();
    BossWorkFree(task);
}
