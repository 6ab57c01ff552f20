// Scorchel, the first guard robot: its creation, its per-frame order (engine
// sounds, the mode's step, motion and move, floor, low-health alarm, gun
// base, damage and contact, collision), its drawing with the node points the
// next update reads, and the ground shade rendered from high above it.
#include "src/BossWardmech/BossScorchel/ScorchelInternal.h"

#include "src/Kwutil/KwGcMotion.h"
#include "src/boss/Wmech.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/BodyPoints.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/sound/Sound.h"

namespace {

// Body shapes: anchor 0 body, 1 limb A, 2 limb B.
constexpr int ScorchelAnchor[ScorchelShapeCount] = {0, 0, 1, 2, 1, 2, 0, 0, 0};

// The rotary gun's base and muzzle, and the energy gun's muzzle.
constexpr WmechGunNodePoint ScorchelGunPoints[3] = {{ScorchelNodeRotaryGun, 0, false, {0.0f, 0.0f, 0.0f}},
                                                    {ScorchelNodeMuzzle, 0, true, {-7.0f, 0.0f, 0.0f}},
                                                    {ScorchelNodeEnergyGun, 1, true, {-9.0f, 0.0f, 0.0f}}};
const WmechNodeMap ScorchelNodeMap = {ScorchelNode,     ScorchelNodeBody,
                                      WmechWalkerTubes, WmechWalkerNozzles,
                                      3,                {ScorchelNodeLimbA, ScorchelNodeLimbB},
                                      {0.0f, -10.0f, 0.0f}, ScorchelGunPoints,
                                      3};

constexpr WmechEngineSound ScorchelEngine = {20.0f, -40, -4096, 1536.0f, 4096, 127.0f, 2048.0f};

// One pair for each entry of ScorchelBodyShapes, in the same order. ScorchelRestoreShapes applies
// them after a hit has made the shapes harmless; shapes 7 and 8 differ from the rest.
constexpr WmechLevelPair ScorchelLevels[ScorchelShapeCount] = {{1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3},
                                                             {1, 3}, {1, 3}, {0, 3}, {3, 3}};

// Flight is judged by the flag alone, not by height. The flag is set in the intro, late in the
// rack landing and when a crash touches down; the take-off clears it once row 1 has ended.
bool ScorchelFlying(const TaskWork* w) { return !(w->flags & ScorchelOnFoot); }

// A counted hit needs a damaged pit and a clear ScorchelHurt flag. It is handled first and
// returns, so body contact with the player is looked at only in frames without such a hit.
void ScorchelDamage(Task* task, TaskWork* w, ScorchelWork* sw, BossWork* b) {
    if (sw->pit && ColliWasDamaged(sw->pit) && !(w->flags & ScorchelHurt)) {
        if (ScorchelFlying(w)) WmechRobotKnockBack(-5.5f, 3.0f, w->rotation[1] + 0x8000);
        else WmechRobotKnockBack(-2.5f, 1.8f, w->rotation[1] + 0x8000);
        // A hit taken in this mode still knocks back, but costs no health and does not start the
        // mode again.
        if (w->mode == ScorchelHurtOnFoot) return;
        b->health -= 1.0f;
        WmechShapesHarmless(task);
        WmechPitHit(sw->pit);
        // The mode is written directly here, so its sub-mode has to go back to 0 by hand or the
        // new mode's step would skip its setup. The zeroed id restarts the flash count.
        w->subMode = 0;
        w->id = 0;
        w->timer = 0;
        if (b->health > 0.0f) {
            if (!ScorchelFlying(w)) {
                w->mode = ScorchelHurtOnFoot;
            } else {
                // The energy gun mode widens the camera frame and ScorchelLeaveGun is not run on
                // this path, so the normal frame is brought back here. The defeat branch does the
                // same.
                if (w->mode == ScorchelEnergyGun) WmechCamFrameNormal();
                w->mode = ScorchelHurtInAir;
            }
        } else {
            w->flags &= static_cast<std::uint16_t>(~ScorchelHurt);
            if (w->mode == ScorchelEnergyGun) WmechCamFrameNormal();
            // Height, not the on-foot flag, chooses the defeat: at y = 12 the robot crashes, at y
            // = 3 it is wrecked where it stands.
            w->mode = w->position.y >= 5.0f ? ScorchelCrash : ScorchelWreck;
        }
        return;
    }
    Task* hit = ColliGetPlayerHitTask(task);
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (hit && p1 && hit->work == p1 && !(p1->flags & 0x0100) && !(w->flags & ScorchelHurt))
        WmechRobotKnockBack(-1.0f, 1.0f, p1->rotation[1] + 0x8000);
}

// Picks the local point each shape hangs on: anchor 0 is the body, anchors 1 and 2 are
// limbLocal[0] and limbLocal[1]. Shape 3, for example, has anchor 2 and so follows limbLocal[1].
void ScorchelColliUpdate(Task* task, TaskWork* w, ScorchelWork* sw) {
    const KwVector* anchors[ScorchelShapeCount];
    for (int i = 0; i < ScorchelShapeCount; ++i)
        anchors[i] = ScorchelAnchor[i] == 0 ? &sw->bodyLocal : &sw->limbLocal[ScorchelAnchor[i] - 1];
    const bool sunk = w->mode == ScorchelCrash && (w->flags & ScorchelOnFoot);
    const KwVector extra = {0.0f, 0.0f, sunk ? 20.0f : 0.0f};
    WmechRobotColliUpdate(task, ScorchelBodyShapes, anchors, ScorchelShapeCount, extra, ScorchelFlying(w));
}

} // namespace

// The order matters: ScorchelAnchor and ScorchelLevels run parallel to this table, the mode steps
// switch shapes 7 and 8 by number, and both defeats resize shape 0. Moving a row means changing
// all of these.
const CollisionShape ScorchelBodyShapes[ScorchelShapeCount] = {
    {0, ColliFormSphere, 0x71, 0x8D, 0x600, {0.0f, 0.0f, -2.0f}, 14.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x71, 0xAD, 0x600, {0.0f, 17.0f, -8.0f}, 20.0f, 8.0f, 8.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x71, 0xAD, 0x600, {-2.0f, 9.0f, -10.0f}, 9.0f, 18.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x71, 0xAD, 0x600, {2.0f, 9.0f, -10.0f}, 9.0f, 18.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x71, 0xAD, 0x600, {-3.0f, -9.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x71, 0xAD, 0x600, {3.0f, -9.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x71, 0xAD, 0x600, {0.0f, -15.0f, -8.0f}, 17.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x71, 0xAC, 0x2618, {0.0f, -40.0f, -8.0f}, 12.0f, 25.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x71, 0xAF, 0x600, {0.0f, -5.0f, -8.0f}, 15.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

ScorchelWork* ScorchelWorkOf(Task* task) {
    BossWork* b = BossWorkOf(task);
    return b ? static_cast<ScorchelWork*>(b->extra) : nullptr;
}

// Ends the hurt state: the shapes get their levels back, the cleared flag lets ScorchelDamage
// count hits again, and the pit is reset after the hit it took.
void ScorchelRestoreShapes(Task* task) {
    WmechShapesSetLevels(task, ScorchelLevels);
    task->work->flags &= static_cast<std::uint16_t>(~ScorchelHurt);
    if (ScorchelWork* sw = ScorchelWorkOf(task)) WmechPitReset(sw->pit);
}

// ---- Creation -----------------------------------------------------------------------------------

void CreateBossScorchel(const KwVector* position) {
    if (!position) return;
    static const WmechRobotTraits Traits = {"Scorchel", "BossScorchelExec", BossScorchelExec, BossScorchelDestruct,
                                        BossScorchelDisp, BossScorchelShadeDisp, sizeof(ScorchelWork),
                                        ScorchelMotionTable(), ScorchelMotionRows, 6, 4.0f, -0.05f,
                                        ScorchelBodyShapes, ScorchelShapeCount};
    Task* task = WmechRobotCreate(Traits, *position);
    ScorchelWork* sw = task ? ScorchelWorkOf(task) : nullptr;
    if (!sw) return;
    TaskWork* w = task->work;
    // Seeds the points and the gun heading, so the first updates do not work from unset values
    // before the per-frame steps and the drawing refresh them.
    sw->refPoint = *position;
    sw->gunPoint = w->position;
    sw->gunAngles[1] = w->rotation[1];
    // Index 0 is the rotary gun and index 1 the energy gun, here and in the mode steps. Both are
    // released in BossScorchelDestruct.
    sw->gun[0] = WmechGunCreate(ScorchelNode(ScorchelNodeRotaryGun), &sw->gunBase[0]);
    sw->gun[1] = WmechGunCreate(ScorchelNode(ScorchelNodeEnergyGun), &sw->muzzle[1]);
    static constexpr std::int32_t Limits[2][9] = {{0, 32, 32, 0, 0x1400, 0x1800, 0, -0x1400, -0xC00},
                                                   {0, 0x100, 0x100, 0, 0x1400, 0x3000, 0, -0x1400, -0xC00}};
    WmechGunSetLimits(sw->gun[0], Limits[0]);
    WmechGunSetLimits(sw->gun[1], Limits[1]);
    const WmechPitDesc pit = {1, &sw->gunPoint, sw->gunAngles, 200.0f};
    sw->pit = WmechPitCreate(task, &pit);
    TopViewTexCreate(&sw->shade, 256);
}

// ---- Per frame ------------------------------------------------------------------------------------

void BossScorchelExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    BossWork* b = BossWorkOf(task);
    ScorchelWork* sw = ScorchelWorkOf(task);
    if (!w || !b || !sw) return;
    // During a mini event only the motion runs on: no mode step, movement, damage or collision
    // update.
    if (MiniEventRunning) {
        UpdateMotionCtrl(b->motion);
        return;
    }
    WmechRobotEngineSounds(task, ScorchelEngine, ScorchelFlying(w) && w->mode != ScorchelCrash, &sw->lastDistance);
    ScorchelModeStep(task);
    // The mode step can end the task, so nothing below may touch its work after that.
    if (TaskIsDying(task)) return;
    // The motion runs after the mode step, so a row chosen in this frame also starts in this
    // frame.
    UpdateMotionCtrl(b->motion);
    if (!ResultRunning) MoveWorkStep(task);
    // Stops a fall through the floor, but leaves a rising robot alone. The crash is left out
    // because its step keeps its own floor, measured at refPoint.
    if (w->mode != ScorchelCrash && w->position.y < 0.0f && b->move->velocity.y < 0.0f) {
        w->position.y = 0.0f;
        b->move->velocity.y = 0.0f;
    }
    // The defeats have freed the pit and need neither alarm nor damage. The exact comparison with
    // 1 works as long as health is a whole number, since each hit takes off exactly 1.
    if (w->mode != ScorchelWreck && w->mode != ScorchelCrash) {
        // The low-health alarm.
        if (b->health == 1.0f) SeRequestOwnedBank19(task, 105);
        WmechRobotGunBase(task, sw->refPoint, 5.0f, sw->gunAngles, &sw->gunPoint);
        ScorchelDamage(task, w, sw, b);
        // Counts 0 to 9 and round again while hurt; the drawing passes the count on for the flash.
        if (w->flags & ScorchelHurt) w->id = static_cast<std::uint8_t>(w->id >= 9 ? 0 : w->id + 1);
    }
    ScorchelColliUpdate(task, w, sw);
}

// ---- Drawing --------------------------------------------------------------------------------------

void BossScorchelDisp(Task* task) {
    TaskWork* w = task->work;
    ScorchelWork* sw = ScorchelWorkOf(task);
    if (w && sw) WmechRobotGroundBlob(w, 24.0f);
    // A refused begin leaves before WmechRobotDrawEnd, so begin and end stay paired. The ground
    // blob is drawn before this test and does not depend on it.
    if (!w || !sw || !WmechRobotDrawBegin(task, sw, &ScorchelNodeMap, ScorchelFlying(w), WmechFlightWobble)) return;
    const int character = PlayerCharacter[0];
    const float r = character == 0 || character == 1 ? 0.1f : 1.0f;
    const float flash[3] = {r, 0.0f, 0.0f};
    WmechRobotDrawBody(task, ScorchelTree(), (w->flags & ScorchelHurt) != 0, w->id, flash, 8);
    WmechRobotDrawEnd();
}

void BossScorchelShadeDisp(Task* task) {
    ScorchelWork* sw = ScorchelWorkOf(task);
    if (task->work && sw) WmechRobotShade(task, &sw->shade, ScorchelTree(), ScorchelFlying(task->work), 100.0f);
}

void BossScorchelDestruct(Task* task) {
    // The shade and guns live in the extra work reached through BossWork, so they must be released
    // before BossWorkFree.
    if (ScorchelWork* sw = ScorchelWorkOf(task)) WmechRobotReleaseParts(&sw->shade, sw->gun, 2);
    BossWorkFree(task);
    VoiceStopAll();
}
