// Morvask, the flying guard robot: its creation, its per-frame order (engine
// sounds, the mode's step, the lift, motion and move, the arena's z band and
// the floor at 8.5, the low-health alarm, the extra camera level of player
// 1's action 59, jets, gun base, damage and contact, collision), its own
// steering step, its nine jets, its drawing and its ground shade.
#include "src/BossWardmech/BossMorvask/MorvaskInternal.h"

#include "src/Camera/Camera.h"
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

#include <algorithm>
#include <cmath>

namespace {

// A full turn is 65536 angle units, so this is the number of units in one degree: 90 degrees times
// it gives 16384 (0x4000). Dividing by it turns an angle back into degrees.
constexpr float MorvaskDegrees = 182.0444f;

// The first four tubes have negative z and the last four positive z. The launch order in the mode
// code indexes by these positions.
constexpr KwVector MorvaskTubes[8] = {{8.0f, 12.0f, -11.0f}, {8.0f, 12.0f, -15.0f}, {12.0f, 12.0f, -11.0f},
                                    {12.0f, 12.0f, -15.0f}, {8.0f, 12.0f, 11.0f},  {8.0f, 12.0f, 15.0f},
                                    {12.0f, 12.0f, 11.0f},  {12.0f, 12.0f, 15.0f}};
static_assert(MorvaskJetCount <= WmechMaxNozzles);
constexpr KwVector MorvaskNozzles[MorvaskJetCount] = {
    {14.0f, -6.0f, -8.0f}, {16.0f, 0.0f, 0.0f},   {14.0f, -6.0f, 8.0f},  {0.0f, -7.0f, -14.0f}, {0.0f, -7.0f, 0.0f},
    {8.0f, -7.0f, -14.0f}, {0.0f, -7.0f, 14.0f},  {8.0f, -7.0f, 0.0f},   {8.0f, -7.0f, 14.0f}};
// The flame directions: the up axis turned about z, then x (degrees).
constexpr float MorvaskJetTurn[MorvaskJetCount][2] = {{0, -124}, {0, 180}, {0, -124}, {147, 0}, {0, -108},
                                                {147, 0},  {-147, 0}, {0, -108}, {-147, 0}};
// Each gun's node carries its base and its muzzle.
constexpr WmechGunNodePoint MorvaskGunPoints[4] = {{MorvaskNodeGunA, 0, false, {0.0f, 0.0f, 0.0f}},
                                                   {MorvaskNodeGunA, 0, true, {-10.0f, 0.0f, 0.0f}},
                                                   {MorvaskNodeGunB, 1, false, {0.0f, 0.0f, 0.0f}},
                                                   {MorvaskNodeGunB, 1, true, {-10.0f, 0.0f, 0.0f}}};
// The counts stand beside their arrays, so a change to the nozzles or the gun points must also be
// made here.
const WmechNodeMap MorvaskNodeMap = {MorvaskNode, MorvaskNodeBody,   MorvaskTubes,     MorvaskNozzles, MorvaskJetCount,
                                     {-1, -1},    {0.0f, 0.0f, 0.0f}, MorvaskGunPoints, 4};

constexpr WmechEngineSound MorvaskEngine = {10.0f, -20, -0x2000, 8192.0f, 0x3FFF, 127.0f, 2048.0f};
constexpr WmechWobbleAmp MorvaskDrawWobble = {0.5f, 0.75f, 0.4f};

// One pair per entry of MorvaskBodyShapes, in the same order. MorvaskRestoreShapes puts these
// levels back after a hurt.
constexpr WmechLevelPair MorvaskLevels[MorvaskShapeCount] = {{1, 3}, {1, 3}, {1, 3}, {0, 3}, {3, 3}, {3, 3}, {3, 3}};

// Runs after the mode step and the move. A hit on the pit counts only while MorvaskHurt is clear,
// and it ends the call. Otherwise plain contact with player 1 is tested.
void MorvaskDamage(Task* task, TaskWork* w, MorvaskWork* mw, BossWork* b) {
    if (mw->pit && ColliWasDamaged(mw->pit) && !(w->flags & MorvaskHurt)) {
        // Adding 0x8000 is half a turn, so a heading of 0x2000 throws the player toward 0xA000.
        WmechRobotKnockBack(-2.5f, 1.8f, w->rotation[1] + 0x8000);
        // Late in the hurt mode the flag is already clear again. A hit then still throws the
        // player back but costs no health.
        if (w->mode == MorvaskHurtMode) return;
        b->health -= 1.0f;
        WmechShapesHarmless(task);
        WmechPitHit(mw->pit);
        if (mw->cursor) TaskFree(mw->cursor);
        mw->cursor = nullptr;
        MorvaskFreeEnergyGun(task);
        // Read before the mode is overwritten, because the energy gun mode is the one that widened
        // the camera frame.
        const bool inGun = w->mode == MorvaskEnergyGun;
        // The modes run their setup at subMode 0, so it must be cleared together with the mode
        // change.
        w->subMode = 0;
        w->id = 0;
        w->timer = 0;
        if (b->health <= 0.0f) {
            w->flags &= static_cast<std::uint16_t>(~MorvaskHurt);
            // BossMorvaskExec skips the extra camera step during defeat, so an extra level still
            // pushed has to go now.
            MorvaskReleaseExtraCamera(task);
            if (inGun) WmechCamFrameNormal();
            w->mode = MorvaskDefeat;
        } else {
            if (inGun) WmechCamFrameNormal();
            w->mode = MorvaskHurtMode;
        }
        return;
    }
    // Here the player is thrown back against his own heading, not against the robot's. The work
    // pointers are compared so that only player 1 counts.
    Task* hit = ColliGetPlayerHitTask(task);
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (hit && p1 && hit->work == p1) WmechRobotKnockBack(-3.0f, 1.0f, p1->rotation[1] + 0x8000);
}

void MorvaskExtraCameraStep(Task* task, TaskWork* w) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    const bool action59 = p1 && p1->mode == 59;
    // The flag remembers the action between frames, so the level is pushed when action 59 begins,
    // not on each of its frames. If another step releases the level while the action lasts, the
    // next call pushes it again.
    if (action59 && !(w->flags & MorvaskExtraCamera)) {
        w->flags |= MorvaskExtraCamera;
        const int level = CameraTopLevel(0) + 1;
        if (level < 16) {
            CameraSetMode(0, level, 3);
            CameraSetAdjust(0, level, 8);
        }
    } else if (!action59 && (w->flags & MorvaskExtraCamera)) {
        MorvaskReleaseExtraCamera(task);
    }
}

void MorvaskFloorStep(Task* task, TaskWork* w, MoveWork* m) {
    // A robot that is already rising is left alone even below the floor, so the clamp can't cancel
    // a climb.
    if (w->position.y >= MorvaskFloor || m->velocity.y >= 0.0f) return;
    w->position.y = MorvaskFloor;
    m->velocity.y = 0.0f;
    // Dust, shake, sound and vibration belong to the first landing. During defeat the downward
    // acceleration keeps growing, so later calls still clamp the height but stop here.
    if (w->flags & MorvaskOnFoot) return;
    static constexpr float Factor[3] = {0.1f, 0.02f, 0.1f};
    WmechRobotDust(task, 16, 10.0f, 15.0f, Factor);
    const KwVector here = WmechRobotAt(w);
    WmechLandingShake(&here);
    SeRequestTimed(15, task, 1, 0, 120);
    SeSetVolume(task, 15, 120);
    w->flags |= MorvaskOnFoot;
    VibRequest(0, 2, 45, 4);
}

void MorvaskColliUpdate(Task* task, TaskWork* w, MorvaskWork* mw) {
    const KwVector* anchors[MorvaskShapeCount];
    for (const KwVector*& a : anchors) a = &mw->bodyLocal;
    // Once the defeated robot has landed, the offset passed for its shapes moves 25 along z.
    const bool struck = w->mode == MorvaskDefeat && (w->flags & MorvaskOnFoot);
    WmechRobotColliUpdate(task, MorvaskBodyShapes, anchors, MorvaskShapeCount, {0.0f, 0.0f, struck ? 25.0f : 0.0f}, true);
}

} // namespace

// The order matters. Index 3, the cylinder, is the number the mode steps pass to ColliShapeEnable
// and ColliShapeDisable, defeat enlarges shape 0, and MorvaskLevels runs parallel to this table.
const CollisionShape MorvaskBodyShapes[MorvaskShapeCount] = {
    {0, ColliFormSphere, 0x71, 0xAD, 0x600, {0.0f, 2.0f, -2.0f}, 16.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x71, 0xAD, 0x600, {13.0f, 17.0f, -8.0f}, 11.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x71, 0xAD, 0x600, {-13.0f, 17.0f, -8.0f}, 11.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x71, 0xAC, 0x2618, {0.0f, -40.0f, -8.0f}, 12.0f, 25.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x71, 0xAF, 0x600, {0.0f, -5.0f, -8.0f}, 15.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x71, 0xAF, 0x600, {12.0f, 2.0f, -10.0f}, 11.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x71, 0xAF, 0x600, {-12.0f, 2.0f, -10.0f}, 11.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

// Gives null when the task has no BossWork, which is why most callers test the result before using
// it.
MorvaskWork* MorvaskWorkOf(Task* task) {
    BossWork* b = BossWorkOf(task);
    return b ? static_cast<MorvaskWork*>(b->extra) : nullptr;
}

// Ends the hurt state. With MorvaskHurt cleared, MorvaskDamage accepts pit hits again.
void MorvaskRestoreShapes(Task* task) {
    WmechShapesSetLevels(task, MorvaskLevels);
    task->work->flags &= static_cast<std::uint16_t>(~MorvaskHurt);
    if (MorvaskWork* mw = MorvaskWorkOf(task)) WmechPitReset(mw->pit);
}

// The flag makes repeated calls harmless to the other camera levels: a second call returns before
// it can release one.
void MorvaskReleaseExtraCamera(Task* task) {
    TaskWork* w = task->work;
    if (!(w->flags & MorvaskExtraCamera)) return;
    w->flags &= static_cast<std::uint16_t>(~MorvaskExtraCamera);
    CameraReleaseMode(0, CameraTopLevel(0));
}

// Each flame direction is the up vector turned by the robot's attitude and then by the jet's own
// two angles. The matrix has no translation, so the result is a pure direction. For a level robot,
// jet 1 with {0, 180} points straight down.
void MorvaskJets(Task* task) {
    MorvaskWork* mw = MorvaskWorkOf(task);
    const TaskWork* w = task->work;
    for (int i = 0; i < MorvaskJetCount; ++i) {
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, w->rotation[1]);
        kwRotateMatrixZ(&m, w->rotation[2]);
        kwRotateMatrixX(&m, w->rotation[0]);
        kwRotateMatrixZ(&m, static_cast<Angle>(MorvaskJetTurn[i][0] * MorvaskDegrees));
        kwRotateMatrixX(&m, static_cast<Angle>(MorvaskJetTurn[i][1] * MorvaskDegrees));
        const KwVector up = {0.0f, 1.0f, 0.0f};
        KwVector d;
        kwTransformPoint(&m, &d, &up, 1);
        WmechJetCreate(task, &mw->nozzles[i], i < 3 ? 0 : 1, &d);
    }
}

// Heading, roll and pitch each have a rate in degrees per step that is pushed toward a goal and
// damped, then converted to angle units. The rates live in the steer state, so the motion carries
// over between calls.
void BossMorvaskSteer(Task* task, float gain) {
    TaskWork* w = task->work;
    MoveWork* m = WmechRobotMove(task);
    WmechSteerState* s = WmechSteerStateOf(m);
    // The factor turns radians into angle units. With x as the first argument, a target straight
    // along +z gives 0 and one along +x gives 0x4000.
    const Angle wanted = static_cast<Angle>(std::atan2(m->target.x - w->position.x, m->target.z - w->position.z) * 10430.38f);
    const std::int32_t d = 2 * WmechRobotSigned16(wanted - w->rotation[1]);
    // The error is doubled before the sine, so full turn is reached at 45 degrees. An error of
    // 4096 units gives d = 8192 and a turn of about 0.71, while 8192 units gives 16384 and the
    // full 1.0.
    const float turn = d >= 16384 ? 1.0f : d <= -16384 ? -1.0f : kwGetSine(d);
    // Damping limits the rate to gain / 0.06 at full turn: a gain of 0.075 settles at 1.25 degrees
    // per step.
    s->headingRate = s->headingRate + turn * gain - 0.06f * s->headingRate;
    w->rotation[1] += static_cast<std::int32_t>(s->headingRate * MorvaskDegrees);
    const float roll = static_cast<float>(WmechRobotSigned16(w->rotation[2])) / MorvaskDegrees;
    // The robot banks into its turns. At a heading rate of 1.25 the roll is drawn toward -20
    // degrees, and it returns to level when the turn ends.
    s->rollRate = s->rollRate + (-16.0f * s->headingRate - roll) * 0.003f - 0.04f * s->rollRate;
    w->rotation[2] += static_cast<std::int32_t>(s->rollRate * MorvaskDegrees);
    const float q = m->velocity.x * m->velocity.x + m->velocity.z * m->velocity.z;
    const float pitch = static_cast<float>(WmechRobotSigned16(w->rotation[0])) / MorvaskDegrees;
    // Pitch follows the change in squared speed, not the speed itself, so steady flight levels
    // out. Going from speed 2.0 to 2.1 raises the square by 0.41 and draws the pitch toward about
    // 29 degrees.
    s->pitchRate = s->pitchRate + (70.0f * (q - s->lastSpeedSq) - pitch) * 0.004f - 0.03f * s->pitchRate;
    s->lastSpeedSq = q;
    w->rotation[0] += static_cast<std::int32_t>(s->pitchRate * MorvaskDegrees);
}

// ---- Creation -----------------------------------------------------------------------------------

void CreateBossMorvask(const KwVector* position) {
    if (!position) return;
    static const WmechRobotTraits Traits = {"Morvask", "BossMorvaskExec", BossMorvaskExec, BossMorvaskDestruct,
                                        BossMorvaskDisp, BossMorvaskShadeDisp, sizeof(MorvaskWork),
                                        MorvaskMotionTable(), MorvaskMotionRows, 0, 5.0f, -0.03f,
                                        MorvaskBodyShapes, MorvaskShapeCount};
    // It starts in the air.
    Task* task = WmechRobotCreate(Traits, {position->x, position->y + 50.0f, position->z});
    MorvaskWork* mw = task ? MorvaskWorkOf(task) : nullptr;
    if (!mw) return;
    TaskWork* w = task->work;
    // The points get a valid start here, before the guns and the pit are created.
    mw->refPoint = WmechRobotAt(w);
    mw->gunPoint = w->position;
    mw->gunAngles[1] = w->rotation[1];
    // The node is found by adding i to MorvaskNodeGunA, so gun B must stay directly after gun A in
    // the enum.
    for (int i = 0; i < 2; ++i) mw->gun[i] = WmechGunCreate(MorvaskNode(MorvaskNodeGunA + i), &mw->gunBase[i]);
    static constexpr std::int32_t Limits[2][9] = {{0, 0x100, 0x100, 0, 0x1400, 0x1800, 0, -0x1400, -0xC00},
                                                   {0, 0x100, 0x100, 0, 0x1400, 0x3000, 0, -0x1400, -0xC00}};
    WmechGunSetLimits(mw->gun[0], Limits[0]);
    WmechGunSetLimits(mw->gun[1], Limits[1]);
    // The point and angles are given by address from the work. BossMorvaskExec hands the same
    // fields to WmechRobotGunBase.
    const WmechPitDesc pit = {2, &mw->gunPoint, mw->gunAngles, 200.0f};
    mw->pit = WmechPitCreate(task, &pit);
    TopViewTexCreate(&mw->shade, 256);
}

// ---- Per frame ------------------------------------------------------------------------------------

void BossMorvaskExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    BossWork* b = BossWorkOf(task);
    MorvaskWork* mw = MorvaskWorkOf(task);
    if (!w || !b || !mw) return;
    // During a mini event the robot only floats in place: no mode step, damage or collision update
    // runs.
    if (MiniEventRunning) {
        WmechRobotWobble(task, 0x420, 0x500, 0x600);
        WmechRobotHover(task, 0.03f);
        UpdateMotionCtrl(b->motion);
        MoveWorkStep(task);
        MorvaskJets(task);
        WmechRobotGunBase(task, mw->refPoint, 7.0f, mw->gunAngles, &mw->gunPoint);
        return;
    }
    // MorvaskDamage sets the defeat mode late in a frame, so the engine sounds and the hover
    // change from the next frame on.
    const bool defeat = w->mode == MorvaskDefeat;
    WmechRobotEngineSounds(task, MorvaskEngine, !(w->flags & MorvaskOnFoot) && !defeat, &mw->lastDistance);
    MorvaskModeStep(task);
    // The mode step can end the task, and its work must not be used after that.
    if (TaskIsDying(task)) return;
    // MorvaskDefeatStep does its own wobble and hover.
    if (!defeat) {
        WmechRobotWobble(task, 0x420, 0x500, 0x600);
        WmechRobotHover(task, 0.03f);
    }
    UpdateMotionCtrl(b->motion);
    MoveWorkStep(task);
    // The z band and the floor are applied after the move, so the jets, guns, damage and collision
    // below work with the corrected position.
    w->position.z = std::clamp(w->position.z, -125.0f, 125.0f);
    MorvaskFloorStep(task, w, b->move);
    if (w->mode != MorvaskDefeat) {
        // The exact comparison relies on health going down in steps of 1.0, as MorvaskDamage does.
        if (b->health == 1.0f) SeRequestOwnedBank19(task, 105);
        MorvaskExtraCameraStep(task, w);
        MorvaskJets(task);
        WmechRobotGunBase(task, mw->refPoint, 7.0f, mw->gunAngles, &mw->gunPoint);
        MorvaskDamage(task, w, mw, b);
        // While hurt, id counts 0 to 7 and starts over. The drawing uses it as its flash counter.
        if (w->flags & MorvaskHurt) w->id = static_cast<std::uint8_t>(w->id >= 7 ? 0 : w->id + 1);
    }
    MorvaskColliUpdate(task, w, mw);
}

// ---- Drawing --------------------------------------------------------------------------------------

void BossMorvaskDisp(Task* task) {
    TaskWork* w = task->work;
    MorvaskWork* mw = MorvaskWorkOf(task);
    // The ground blob comes before the draw test, so it is drawn even when WmechRobotDrawBegin
    // refuses the body.
    if (w && mw) WmechRobotGroundBlob(w, 24.0f);
    if (!w || !mw || !WmechRobotDrawBegin(task, mw, &MorvaskNodeMap, true, MorvaskDrawWobble)) return;
    const bool hurt = (w->flags & MorvaskHurt) != 0;
    static constexpr float Flash[3] = {1.0f, 0.0f, 0.0f};
    WmechRobotDrawBody(task, MorvaskTree(), hurt, w->id, Flash, -1);
    // With id running from 0 to 7, this applies in five of every eight hurt frames.
    if (hurt && w->id <= 4) LightSelect(0);
    WmechRobotDrawEnd();
}

void BossMorvaskShadeDisp(Task* task) {
    MorvaskWork* mw = MorvaskWorkOf(task);
    if (task->work && mw) WmechRobotShade(task, &mw->shade, MorvaskTree(), !(task->work->flags & MorvaskOnFoot), 100.0f);
}

void BossMorvaskDestruct(Task* task) {
    // The parts are released first because the Morvask work is reached through the BossWork that
    // is freed last.
    if (MorvaskWork* mw = MorvaskWorkOf(task)) WmechRobotReleaseParts(&mw->shade, mw->gun, 2);
    SeStopByOwner(task);
    // The address one byte past the task serves as a second sound owner, so both have to be
    // stopped.
    SeStopByOwner(reinterpret_cast<const char*>(task) + 1);
    VoiceStopAll();
    BossWorkFree(task);
}
