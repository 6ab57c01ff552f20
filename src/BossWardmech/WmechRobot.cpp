// The guard robots' shared body steps (see WmechRobot.h): every robot flies,
// draws and shades itself through these, with its own numbers.
#include "src/BossWardmech/WmechRobot.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwViewport.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGcMotion.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/sound/Sound.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float DegreeUnits = 182.0444f;

// The ground blob: three nested discs of faint black, so the middle, under
// all three, is darkest and the rim fades out.
constexpr int BlobSides = 24;
// The rings are fractions of a unit radius. The outermost has to stay 1.0, because
// WmechRobotGroundBlob scales the discs by the wanted blob radius.
constexpr float BlobRings[3] = {1.0f, 0.72f, 0.45f};
constexpr std::uint32_t BlobColour = 0x00000048u; // RGBA

// The first call builds all three discs, and later calls only hand out pointers to them. They are
// static, so the pointers stay valid and callers must not free them. Strip indices are bytes, so
// BlobSides cannot go above 256.
GcColourModel* BlobDisc(int ring) {
    static GcColourModel discs[3];
    static bool built = false;
    if (!built) {
        built = true;
        for (int k = 0; k < 3; ++k) {
            GcColourModel& d = discs[k];
            for (int i = 0; i < BlobSides; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / BlobSides;
                d.positions.insert(d.positions.end(), {BlobRings[k] * std::cos(a), 0.0f, BlobRings[k] * std::sin(a)});
            }
            d.colours = {BlobColour};
            // A convex ring as one strip: 0, 1, n-1, 2, n-2, ...; and the
            // same turned over, so either side faces up.
            std::vector<std::uint8_t> strip = {0};
            // With 24 sides this gives 0, 1, 23, 2, 22, ... 11, 13, 12. The two ends meet at 12,
            // which the test below keeps from being pushed twice.
            for (int lo = 1, hi = BlobSides - 1; lo <= hi; ++lo, --hi) {
                strip.push_back(static_cast<std::uint8_t>(lo));
                if (hi != lo) strip.push_back(static_cast<std::uint8_t>(hi));
            }
            // A repeated first vertex shifts every triangle's parity, which
            // turns it over.
            std::vector<std::uint8_t> back = {strip[0]};
            back.insert(back.end(), strip.begin(), strip.end());
            d.Finish(true, BlobRings[k], {strip, back});
        }
    }
    return &discs[ring];
}
} // namespace

// The node hook receives only a node, so everything else it needs is passed through this one
// global. WmechRobotDrawBegin fills it and WmechRobotDrawEnd clears the pointers, so only one
// robot can be between those two calls at a time.
WmechRobotDrawState WmechRobotDrawing;

// ---- Small helpers ---------------------------------------------------------------------------------

float WmechRobotRand() { return static_cast<float>(GameRand()) / 32768.0f; }

// Wraps an angle to -0x8000..0x7FFF, so sums and differences that ran past a full turn compare
// properly: 0xC000 becomes -0x4000 and 0x10000 becomes 0.
std::int32_t WmechRobotSigned16(std::int32_t a) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(a & 0xFFFF)); }

// Turns the same way as the headings in WmechRobotThrust: a quarter turn, 0x4000, takes +z to +x
// and +x to -z. Height is left alone.
KwVector WmechRobotTurnY(const KwVector& v, Angle a) {
    const float s = kwGetSine(a), c = kwGetCosine(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Each blast is varied so that repeated ones do not sound alike: with a draw from 0 to 1, pitch
// runs from -1536 to 3072, volume from 60 to 120 and pan from -32 to 32.
void WmechRobotExplosionSound() {
    SeRequest(1, nullptr, 1, 0);
    SeSetPitch(nullptr, 1, static_cast<int>(4608.0f * WmechRobotRand() - 1536.0f));
    SeSetVolume(nullptr, 1, static_cast<int>(60.0f + 60.0f * WmechRobotRand()));
    SeSetPan(nullptr, 1, static_cast<int>(64.0f * WmechRobotRand() - 32.0f));
}

void WmechRobotHurtSound() {
    SeRequest(0, nullptr, 1, 0);
    SeSetVolume(nullptr, 0, 120);
}

void WmechRobotPuff(const KwVector& at, float vy) {
    const KwVector v = {0.0f, vy, 0.0f};
    BombPtclCreate(&at, &v, 5.0f);
}

void WmechRobotSmallRumble() { VibRequest(0, 1, 25, 1); }

// Looks at x only. A robot exactly at x = 0 is treated as being on the negative side, and one with
// no x velocity is never moving toward the centre.
bool WmechRobotVelocityTowardCentre(const TaskWork* w, const MoveWork* m) {
    return (w->position.x > 0.0f && m->velocity.x < 0.0f) || (w->position.x <= 0.0f && m->velocity.x > 0.0f);
}

// Height is ignored. Without a player the answer is a huge distance, so tests for a near player
// fail without a check of their own.
float WmechRobotHorizontalDistanceToPlayer(Task* task) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1) return 1e9f;
    const float dx = p1->position.x - task->work->position.x, dz = p1->position.z - task->work->position.z;
    return std::sqrt(dx * dx + dz * dz);
}

void WmechRobotKnockBack(float x, float y, Angle heading) {
    const KwVector knock = {x, y, 0.0f};
    const Angle angles[3] = {0, heading, 0};
    PlayerKnockBack(0, &knock, angles, 60);
}

// ---- Modes and rows --------------------------------------------------------------------------------

Task* WmechRobotCreate(const WmechRobotTraits& traits, const KwVector& at) {
    // Until the destructor is set further down, a failure has to free the task here by hand; the
    // first thing found missing is the one reported.
    Task* task = TaskCreateWithWork(2, traits.execName, traits.exec, TaskWithWork);
    const char* missing = !task ? "no task" : !task->work ? "the main work" : nullptr;
    BossWork* b = missing ? nullptr : BossWorkAlloc(task, 1);
    if (!missing && !b) missing = "the boss record";
    if (missing) {
        RuntimeDiagnostic("%s: %s cannot be had; no boss in this arena.\n", traits.who, missing);
        if (task) TaskFree(task);
        return nullptr;
    }
    // From here the destructor frees whatever the record holds.
    task->destructor = traits.destructor;
    if (!BossWorkAllocExtra(b, traits.workSize)) {
        RuntimeDiagnostic("%s: its own work cannot be had; no boss in this arena.\n", traits.who);
        // The task is not freed on the spot this time. Its exec becomes TaskFree, so it goes away
        // when it is next run, and the robot's own exec never runs without its work memory.
        task->exec = TaskFree;
        return nullptr;
    }
    // The controller must have its motion table before SetMotionCtrlRow below can pick a row from
    // it.
    InitMotionCtrl(b->motion, traits.motions, traits.motionRows);
    TaskWork* w = task->work;
    w->position = {at.x, at.y, at.z};
    // A quarter turn to the negative side: by the sine and cosine in WmechRobotThrust, this
    // heading points along -x.
    w->rotation[1] = -0x4000;
    w->mode = 1;
    w->subMode = 0;
    w->objectClass = 6;
    w->id = 0;
    w->timer = 0;
    b->health = traits.health;
    SetMotionCtrlRow(b->motion, traits.firstRow);
    // bytes[3] remembers the row last asked for. WmechRobotRow keeps it up to date and
    // WmechRobotRowEnded compares it with the row really playing, so a row set by other means must
    // update it too.
    b->bytes[3] = static_cast<std::uint8_t>(traits.firstRow);
    b->move->gravity = traits.gravity;
    // The record starts with its ColliRecTarget bit cleared; the other flags stay as ColliInit
    // left them.
    if (ColliInit(task, traits.shapes, traits.shapeCount, 3) && w->collision)
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    // The player's control is switched off for the intro, and WmechRobotIntroEnd switches it on
    // again. A path that skips that call has to restore it itself.
    PlayerControl[0] = 0;
    // The display callbacks go in last, so neither failure path above leaves a half-built robot
    // with something to draw.
    task->display = traits.display;
    task->displayShade = traits.displayShade;
    return task;
}

// Each gun is reset before its record is freed, and its slot is then cleared so that the caller's
// array holds no stale pointers.
void WmechRobotReleaseParts(TopViewTexture* shade, WmechGunRecord** guns, int count) {
    TopViewTexRelease(shade);
    for (int i = 0; i < count; ++i) {
        WmechGunReset(guns[i]);
        WmechGunFree(guns[i]);
        guns[i] = nullptr;
    }
}

// Takes the pointer by reference so that the caller's own copy becomes null. A null task is
// accepted, which makes a second call harmless.
void WmechRobotFree(Task*& task) {
    if (task) TaskFree(task);
    task = nullptr;
}

// Hands the stage over from the intro to the fight. The intro's camera mode and adjustment are
// dropped before the boss point is pushed, control returns to the player, and the companion task
// is freed. An adjust of 0 means no new adjustment.
void WmechRobotIntroEnd(Task* task, std::uint8_t followPlayer, std::int32_t adjust) {
    BossWork* b = BossWorkOf(task);
    if (!b) return;
    CameraReleaseMode(0, CameraTopLevel(0));
    CameraSetAdjust(0, CameraTopLevel(0), 0);
    if (adjust) CameraSetAdjust(0, CameraTopLevel(0), adjust);
    // The record takes the address of b->lookPoint rather than a position.
    BossPointRecord point = {&b->lookPoint, 30.0f, 15.0f, 10, followPlayer, 0, 0.5f, 10.0f, 0, 15.0f, 30.0f, 0.5f, 0};
    CameraPushBossPoint(0, point);
    PlayerControl[0] = 1;
    WmechRobotFree(b->companion);
    BossHintMessenger(3, 0, task);
}

// The sub-mode always restarts at 0. With clearTimers false, the id and a running timer carry over
// into the new mode, so a count can span the change.
void WmechRobotSetMode(Task* task, std::uint8_t mode, bool clearTimers) {
    TaskWork* w = task->work;
    w->mode = mode;
    w->subMode = 0;
    if (clearTimers) {
        w->id = 0;
        w->timer = 0;
    }
}

// Only requests the change; the controller may still report the old row for a while. Without a
// motion controller, bytes[3] is left unchanged.
void WmechRobotRow(Task* task, int row) {
    BossWork* b = BossWorkOf(task);
    if (!b || !b->motion) return;
    RequestMotionCtrlChange(b->motion, row);
    b->bytes[3] = static_cast<std::uint8_t>(row);
}

int WmechRobotCurrentRow(Task* task) {
    BossWork* b = BossWorkOf(task);
    return b && b->motion ? b->motion->currentRow : -1;
}

// The row comparison matters just after WmechRobotRow: while the controller still shows the old
// row, its end must not be taken for the end of the new one.
bool WmechRobotRowEnded(Task* task) {
    BossWork* b = BossWorkOf(task);
    return b && b->motion && b->motion->currentRow == b->bytes[3] && MotionCtrlTestFlag8(b->motion);
}

// Steps sound only in row 7, the walking row that WmechRobotWalkStep asks for. Each window is one
// frame wide, 14 up to 15 and 29 up to 30, so a motion advancing one frame per call hits each once
// a cycle.
void WmechRobotFootsteps(Task* task) {
    BossWork* b = BossWorkOf(task);
    if (!b || WmechRobotCurrentRow(task) != 7) return;
    const float f = b->motion->frame;
    if (f >= 14.0f && f < 15.0f) SeRequestTimed(8, task, 1, 0, 40);
    // The address one byte further on serves only as a different owner, so the second foot's
    // request is not made under the same owner as the first.
    if (f >= 29.0f && f < 30.0f) SeRequestTimed(8, reinterpret_cast<char*>(task) + 1, 1, 0, 40);
}

// Builds the table at run time because the motion pointers come from a lookup function. The
// caller's rows array must have room for count entries.
void WmechRobotRows(MotionTableRow* rows, const WmechRowSpec* specs, int count, KwMotion* (*motion)(int)) {
    for (int i = 0; i < count; ++i) {
        const WmechRowSpec& r = specs[i];
        rows[i] = {motion(r.motion), r.mode, 0, -1, r.blend, r.start, r.end, r.speed};
    }
}

// ---- Flight ----------------------------------------------------------------------------------------

MoveWork* WmechRobotMove(Task* task) {
    // Null when the task has no boss record. Many of the steps below use the result unchecked, so
    // they are meant for tasks made by WmechRobotCreate.
    BossWork* b = BossWorkOf(task);
    return b ? b->move : nullptr;
}

// Heading 0 pushes along +z and 0x4000 along +x; a negative k pushes backwards. The damping
// multiplies the horizontal velocity at every call, so the effect depends on calling this once a
// frame.
void WmechRobotThrust(Task* task, float k, float damping) {
    MoveWork* m = WmechRobotMove(task);
    const Angle h = task->work->rotation[1];
    m->acceleration.x += kwGetSine(h) * k;
    m->acceleration.z += kwGetCosine(h) * k;
    m->velocity.x *= damping;
    m->velocity.z *= damping;
}

void WmechRobotHover(Task* task, float lift) { WmechRobotMove(task)->acceleration.y += lift; }

// Steers the height toward 10. The error is clamped to 3 either way, so the pull never exceeds
// 0.06 a call: at height 20 the error counts as 3, not 10. Damping the velocity keeps the robot
// from swinging about the mark.
bool WmechRobotAltitudeHold(Task* task) {
    MoveWork* m = WmechRobotMove(task);
    TaskWork* w = task->work;
    const float e = std::clamp(w->position.y - 10.0f, -3.0f, 3.0f);
    m->acceleration.y -= 0.02f * e;
    m->velocity.y *= 0.8f;
    // Both the error and the speed must be small, otherwise a robot merely passing through height
    // 10 would count as settled. The snap then removes what is left, so the height stops drifting.
    if (std::fabs(e) < 0.05f && std::fabs(m->velocity.y) < 0.05f) {
        w->position.y = 10.0f;
        m->velocity.y = 0.0f;
        m->acceleration.y = 0.0f;
        return true;
    }
    return false;
}

// These are phases, not offsets: the sine of entry 0 sways the pitch, of entry 1 the height and of
// entry 2 the roll, as WmechRobotPlace reads them.
void WmechRobotWobble(Task* task, std::int32_t a, std::int32_t b, std::int32_t c) {
    WmechSteerState* s = WmechSteerStateOf(WmechRobotMove(task));
    s->wobble[0] += a;
    s->wobble[1] += b;
    s->wobble[2] += c;
}

// Halves the horizontal speed at each call and cuts off the tail: 0.06 goes to 0.03, 0.015 and
// 0.0075, then 0.00375 is below the limit and becomes 0. Vertical speed is untouched.
void WmechRobotBrake(Task* task) {
    MoveWork* m = WmechRobotMove(task);
    for (float* v : {&m->velocity.x, &m->velocity.z}) {
        *v *= 0.5f;
        if (std::fabs(*v) < 0.005f) *v = 0.0f;
    }
}

void WmechRobotJets(Task* task, const KwVector nozzles[3], float scale) {
    const TaskWork* w = task->work;
    // Tilts from straight up, about the body's X axis. 0x8000 is half a turn, straight down on a
    // level robot; -0x582D is about -124 degrees, so those two jets also point downwards but
    // slanted.
    static constexpr Angle Extra[3] = {-0x582D, 0x8000, -0x582D};
    for (int i = 0; i < 3; ++i) {
        KwMatrix m = kwIdentityMatrix();
        // Y, then Z, then X is the same order as in WmechRobotPlace, so the jets follow the drawn
        // body. Another order would part them whenever the robot both rolls and pitches.
        kwRotateMatrixY(&m, w->rotation[1]);
        kwRotateMatrixZ(&m, w->rotation[2]);
        kwRotateMatrixX(&m, w->rotation[0]);
        kwRotateMatrixX(&m, Extra[i]);
        const KwVector up = {0.0f, 1.0f, 0.0f};
        KwVector d;
        kwTransformPoint(&m, &d, &up, 1);
        // A negative scale means none: the direction keeps length 1.
        if (scale >= 0.0f) d = {d.x * scale, d.y * scale, d.z * scale};
        WmechJetCreate(task, &nozzles[i], 2, &d);
    }
}

void WmechRobotDust(Task* task, int count, float radius, float size, const float factor[3]) {
    // The count is narrowed to a byte, so it must be 255 or less.
    const WmechDustRingRecord r = {static_cast<std::uint8_t>(count), radius, size, {factor[0], factor[1], factor[2]}};
    const KwVector at = WmechRobotAt(task->work);
    WmechDustRing(&r, &at);
}

void WmechRobotSmokeRing3(Task* task, const KwVector& at) {
    static constexpr KwVector Points[3] = {{-15.0f, 10.0f, -10.0f}, {15.0f, 10.0f, -10.0f}, {0.0f, 5.0f, 10.0f}};
    const TaskWork* w = task->work;
    // The 3 has to match the length of Points, which is passed as a bare pointer.
    const WmechSmokeRingRecord r = {3, {w->rotation[0], w->rotation[1], w->rotation[2]}, at};
    WmechSmokeRing(&r, Points);
}

void WmechRobotSmokeRing5(Task* task) {
    static constexpr KwVector Points[5] = {
        {-15.0f, 30.0f, -10.0f}, {15.0f, 30.0f, -10.0f}, {0.0f, 10.0f, 10.0f}, {-10.0f, 5.0f, 5.0f}, {10.0f, 5.0f, 5.0f}};
    const TaskWork* w = task->work;
    const WmechSmokeRingRecord r = {5, {w->rotation[0], w->rotation[1], w->rotation[2]}, WmechRobotAt(w)};
    WmechSmokeRing(&r, Points);
}

// The camera looks at a point this far above the robot's position, so it has to be refreshed as
// the robot moves.
void WmechRobotLookPoint(Task* task, float height) {
    BossWork* b = BossWorkOf(task);
    if (!b) return;
    const KwVector offset = {0.0f, height, 0.0f};
    const KwVector at = WmechRobotAt(task->work);
    BossSetCameraPoint(&offset, b, &at);
}

namespace {
// Levels pitch and roll and turns to the heading, by 0x100 or about 1.4 degrees a call. From a
// tilt of 0x1000 that takes 16 calls.
void LevelToward(TaskWork* w, std::int32_t heading) {
    w->rotation[0] = StepAngleToward(0, 0x100, w->rotation[0]);
    w->rotation[2] = StepAngleToward(0, 0x100, w->rotation[2]);
    w->rotation[1] = StepAngleToward(heading, 0x100, w->rotation[1]);
}
} // namespace

// The caller sets w->timer first, and the step reports true when it has run out; a timer already
// at 0 gives true on the first call. The wobble phases are wound back to 0 meanwhile, so the sway
// dies away instead of stopping short.
bool WmechRobotDescendStep(Task* task, std::int32_t heading) {
    TaskWork* w = task->work;
    MoveWork* m = WmechRobotMove(task);
    m->acceleration.y -= 0.0015f;
    for (std::int32_t& a : WmechSteerStateOf(m)->wobble) a = StepAngleToward(0, 0x80, a);
    LevelToward(w, heading);
    if (w->timer > 0) --w->timer;
    return w->timer == 0;
}

// Ends a descent. While the fall is faster than 0.1 it only brakes and returns false; after that
// it drops the vertical acceleration and waits until the body is level and on its heading.
bool WmechRobotSettleStep(Task* task, std::int32_t heading) {
    TaskWork* w = task->work;
    MoveWork* m = WmechRobotMove(task);
    LevelToward(w, heading);
    if (m->velocity.y < -0.1f) {
        m->acceleration.y += 0.005f;
        return false;
    }
    m->acceleration.y = 0.0f;
    // The wrapped comparison lets equal directions match even when stored differently: a rotation
    // of 0xC000 and a heading of -0x4000 differ by 0x10000, which wraps to 0.
    return WmechRobotSigned16(w->rotation[0]) == 0 && WmechRobotSigned16(w->rotation[2]) == 0 &&
           WmechRobotSigned16(w->rotation[1] - heading) == 0;
}

// Frees only missiles still in mode 0. Others keep running on their own, and one whose exec is
// already TaskFree is left to go by itself. The slots are cleared in every case.
void WmechRobotFreeRacked(Task** slots, int count) {
    for (int i = count - 1; i >= 0; --i) {
        Task*& m = slots[i];
        if (m && m->work && m->work->mode == 0 && m->exec != TaskFree) TaskFree(m);
        m = nullptr;
    }
}

// ---- Weapons ---------------------------------------------------------------------------------------

Task* WmechRobotAimedCursor(Task* task, const KwVector* muzzle) {
    // Static, so its address stays valid after the return. All callers share it, and each call
    // overwrites the muzzle.
    static WmechCursorParams params = {40.0f, 32, {0, 0x1400, 0x1800}, {0, -0x1400, -0xC00}, nullptr};
    params.muzzle = muzzle;
    Task* cursor = WmechCursorCreate(&params, task);
    MoveWork* m = WmechRobotMove(task);
    // Without a move record the cursor is still returned, but it has no gun control and its mode
    // is not set here.
    if (!cursor || !m) return cursor;
    // The gun control is given addresses for the muzzle, the cursor's position and the robot's
    // velocity, not values.
    const WmechGunCtrlRecord gun = {2, muzzle, &cursor->work->position, &m->velocity};
    WmechGunCtrlCreate(cursor, &gun);
    cursor->work->mode = 1;
    cursor->work->subMode = 0;
    return cursor;
}

// The gun copies the cursor's angles with 0x1000, or 22.5 degrees, added to the third. Each is
// then held within the gun's own limits, where lower must not exceed upper.
void WmechRobotAimWithCursor(WmechGunRecord* gun, const Task* cursor) {
    if (!gun || !cursor || !cursor->work) return;
    std::int32_t angles[3] = {cursor->work->rotation[0], cursor->work->rotation[1], cursor->work->rotation[2] + 0x1000};
    for (int i = 0; i < 3; ++i) angles[i] = std::clamp(angles[i], gun->lower[i], gun->upper[i]);
    WmechGunAim(gun, angles);
}

void WmechRobotLaunchNext(Task* task, Task** slots, float speed) {
    BossWork* b = BossWorkOf(task);
    const TaskWork* p1 = PlayerTaskWorks[0];
    // A random spread of up to 2048 units, or 11.25 degrees, to either side, so a salvo fans out.
    const std::int32_t r = static_cast<std::int32_t>(2048.0f - 4096.0f * WmechRobotRand());
    const std::int32_t a = WmechRobotSigned16(task->work->rotation[1] - MoveAngleToPlayer(task, 0)) + r;
    // bytes[1] counts the missiles left. It is lowered first and then used as the index, so with 8
    // left slot 7 goes first and slot 0 last.
    if (b->bytes[1] > 0) --b->bytes[1];
    Task*& slot = slots[b->bytes[1]];
    if (slot && p1) WmechMissileLaunch(slot, p1->position.x, p1->position.y, p1->position.z, a, speed);
    // A launched missile no longer belongs to the rack, so WmechRobotFreeRacked must not find it
    // here.
    slot = nullptr;
}

// Sets the steering target on the player, with z held within zClamp of the middle: at zClamp 50 a
// player at z = 80 gives 50. Only the distance in x decides whether the pass has arrived.
bool WmechRobotPassIn(Task* task, float zClamp, float near) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    MoveWork* m = WmechRobotMove(task);
    if (!p1 || !m) return false;
    m->target.x = p1->position.x;
    m->target.z = std::clamp(p1->position.z, -zClamp, zClamp);
    return std::fabs(p1->position.x - task->work->position.x) < near;
}

bool WmechRobotPassOut(Task* task, Task*& cursor, WmechGunRecord* gun, bool aimed, float headFor, float turnAt) {
    const TaskWork* w = task->work;
    const TaskWork* p1 = PlayerTaskWorks[0];
    MoveWork* m = WmechRobotMove(task);
    const bool toNegative = m->velocity.x <= 0.0f;
    m->target.x = toNegative ? -headFor : headFor;
    if (aimed && cursor && p1) {
        // Opposite in sign to the flight once the robot has passed the player. Flying to -x at x =
        // 10 with the player at 30 gives 20, so the cursor is put back in mode 0.
        const float behind = p1->position.x - w->position.x;
        if ((toNegative && behind > 0.0f) || (!toNegative && behind < 0.0f)) {
            cursor->work->mode = 0;
            cursor->work->subMode = 0;
        }
    }
    if (!(toNegative && w->position.x < -turnAt) && !(!toNegative && w->position.x > turnAt)) return false;
    // The cursor is freed and the caller's pointer cleared before true is returned, so the next
    // pass must create a new one.
    if (cursor) TaskFree(cursor);
    cursor = nullptr;
    WmechGunReset(gun);
    return true;
}

// Fires in groups of four. Starting with 8, the launches leave 7, 6 and 5 with short gaps, then 4,
// which takes the long gap and sub-mode 3. True comes only when the last gap is over and none are
// left.
bool WmechRobotSalvoFire(Task* task, Task** slots, float speed, int shortGap, int longGap) {
    TaskWork* w = task->work;
    BossWork* b = BossWorkOf(task);
    if (w->timer > 0) --w->timer;
    if (w->timer != 0) return false;
    if (w->subMode == 2) {
        WmechRobotLaunchNext(task, slots, speed);
        const bool group = b->bytes[1] % 4 == 0;
        w->timer = static_cast<std::uint16_t>(group ? longGap : shortGap);
        if (group) w->subMode = 3;
        return false;
    }
    if (b->bytes[1] > 0) {
        // Sub-mode 1 belongs to the caller, which has to bring it back to 2 before the next group
        // is fired.
        w->subMode = 1;
        return false;
    }
    return true;
}

// Sub-modes: 0 sets the time, 1 waits for the player to move off the facing, 2 walks and turns, 3
// finishes the stride, 4 rests. It stays in 4 returning true, so the caller must then change the
// mode.
bool WmechRobotWalkStep(Task* task) {
    TaskWork* w = task->work;
    BossWork* b = BossWorkOf(task);
    switch (w->subMode) {
    case 0:
        w->timer = 120;
        w->subMode = 1;
        break;
    case 1: {
        // The quarter turn matches the 0x4000 by which the model is drawn turned from its heading.
        // Within 0x100, about 1.4 degrees, the robot counts as facing the player and stands still;
        // the 120 count does not run meanwhile.
        const std::int32_t off = WmechRobotSigned16(MoveAngleToPlayer(task, 0) + 0x4000);
        if (off < -0x100 || off > 0x100) {
            WmechRobotRow(task, 7);
            w->subMode = 2;
        }
        break;
    }
    case 2:
        WmechRobotFootsteps(task);
        MoveTurnToPlayer(task, 0, 0x80);
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) w->subMode = 3;
        break;
    case 3:
        WmechRobotFootsteps(task);
        // Row 6 waits for the end flag so that the walk is not cut off in mid-stride.
        if (b->motion->flags & kMotionCtrlEnd) {
            w->timer = 40;
            WmechRobotRow(task, 6);
            w->subMode = 4;
        }
        break;
    case 4:
        if (w->timer > 0) --w->timer;
        return w->timer == 0;
    }
    return false;
}

// The caller enters at sub-mode 1 with the timer set and the number of shots in bytes[1]. With 2
// shots it aims and fires, leaves 1, reloads and aims for 300 calls, fires again, then closes for
// closeFrames calls and returns true.
bool WmechRobotEnergyGunStep(Task* task, const WmechEnergyGun& gun) {
    TaskWork* w = task->work;
    BossWork* b = BossWorkOf(task);
    switch (w->subMode) {
    case 1: {
        MoveWork* m = b->move;
        // Both the body and the turret follow the target while the timer runs, so a target that
        // moves is still tracked when the shot goes off.
        m->target.x = gun.target->work->position.x;
        m->target.z = gun.target->work->position.z;
        MoveTurnToTarget(task, 0x200);
        const KwVector aim = WmechRobotAt(gun.target->work);
        WmechGunAimAt(gun.turret, &aim, task, 150.0f);
        if (gun.levelOut) {
            w->rotation[0] = StepAngleToward(0, 0x80, w->rotation[0]);
            w->rotation[2] = StepAngleToward(0, 0x80, w->rotation[2]);
        }
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) w->subMode = 2;
        break;
    }
    case 2:
        WmechEgunFire(gun.gun, &WmechTargetWorkOf(gun.target)->inFlight, &gun.target->work->position);
        w->subMode = 3;
        break;
    case 3:
        if (b->bytes[1] > 0) --b->bytes[1];
        if (b->bytes[1] > 0) {
            WmechEgunReload(gun.gun);
            w->timer = 300;
            w->subMode = 1;
        } else {
            w->timer = gun.closeFrames;
            w->subMode = 4;
        }
        break;
    case 4:
        // Called throughout the closing time, not just once, so the turret and the target can go
        // through their closing step by step.
        WmechGunStep(gun.turret);
        WmechTargetClose(gun.target);
        if (w->timer > 0) --w->timer;
        return w->timer == 0;
    }
    return false;
}

// ---- Defeats ---------------------------------------------------------------------------------------

void WmechRobotWreckPuff(const TaskVector& gunPoint, const KwVector& r, const KwVector limbs[2]) {
    const auto u = WmechRobotRand;
    KwVector at;
    switch (static_cast<int>(5.0f * u())) {
    case 0: at = {gunPoint.x + 5.0f - 10.0f * u(), gunPoint.y + 5.0f - 15.0f * u(), gunPoint.z + 15.0f - u()}; break;
    case 1: at = {r.x + 15.0f - 10.0f * u(), r.y + 15.0f - 10.0f * u(), r.z - 5.0f - 10.0f * u()}; break;
    case 2: at = {r.x - 5.0f - 10.0f * u(), r.y + 15.0f - 10.0f * u(), r.z - 5.0f - 10.0f * u()}; break;
    case 3: at = {limbs[0].x + 3.0f - 1.5f * u(), limbs[0].y + 10.0f * u(), limbs[0].z}; break;
    default: at = {limbs[1].x + 3.0f - 1.5f * u(), limbs[1].y + 10.0f * u(), limbs[1].z}; break;
    }
    WmechRobotPuff(at, 0.5f);
}

void WmechRobotCollapsePuff(Task* task, const KwVector& ref, const KwVector limbs[2]) {
    const auto u = WmechRobotRand;
    const KwVector* anchor = &ref;
    KwVector offset;
    switch (static_cast<int>(5.0f * u())) {
    case 0: offset = {5.0f * u() - 20.0f, 6.0f - 10.0f * u(), 4.0f - 2.0f * u()}; break;
    case 1: offset = {-5.0f - 10.0f * u(), 15.0f - 10.0f * u(), 15.0f - 10.0f * u()}; break;
    case 2: offset = {-5.0f - 10.0f * u(), 15.0f - 10.0f * u(), -5.0f - 10.0f * u()}; break;
    case 3: anchor = &limbs[0]; offset = {3.0f - 1.5f * u(), 10.0f * u(), 5.0f + 5.0f * u()}; break;
    default: anchor = &limbs[1]; offset = {3.0f - 1.5f * u(), 5.0f * u(), 5.0f + 5.0f * u()}; break;
    }
    // The offsets are written in the model's own axes, so they get the heading plus the model's
    // quarter turn before being added to the anchor.
    const KwVector turned = WmechRobotTurnY(offset, task->work->rotation[1] + 0x4000);
    WmechRobotPuff({anchor->x + turned.x, anchor->y + turned.y, anchor->z + turned.z}, 0.5f);
    WmechRobotSmokeRing3(task, ref);
}

// Runs while w->timer counts down. The pull downwards starts once it is below 210, the sway lasts
// until 30, and the remaining calls let the phases settle. At 0 the stage is cleared; a further
// call would clear it again, so the caller must leave this step on true.
bool WmechRobotCrashSink(Task* task, std::uint16_t stepMark, std::uint16_t onFoot, float refHeight,
                         std::int32_t noseStep) {
    TaskWork* w = task->work;
    MoveWork* m = WmechRobotMove(task);
    WmechSteerState* s = WmechSteerStateOf(m);
    // The mark records that the pitch has been level once. After that the levelling stops, so it
    // does not work against the nose tipping to -0x1000, or -22.5 degrees, near the ground.
    if (!(w->flags & stepMark)) {
        w->rotation[0] = StepAngleToward(0, 0x100, w->rotation[0]);
        if (WmechRobotSigned16(w->rotation[0]) == 0) w->flags |= stepMark;
    }
    w->rotation[2] = StepAngleToward(0, 0x100, w->rotation[2]);
    if (w->timer < 210) m->acceleration.y -= 0.0125f;
    if (refHeight < 20.0f) w->rotation[0] = StepAngleToward(-0x1000, noseStep, w->rotation[0]);
    if (w->timer >= 30) WmechRobotWobble(task, 0x420, 0x500, 0x600);
    else
        for (std::int32_t& a : s->wobble) a = StepAngleToward(0, 0x80, a);
    // Timed by the game's frame count rather than the timer, so the first blast can come anywhere
    // within 35 frames.
    if (GameFrameCount % 35 == 0) {
        WmechRobotExplosionSound();
        if (!(w->flags & onFoot)) WmechRobotSmallRumble();
    }
    if (w->timer > 0) --w->timer;
    if (w->timer != 0) return false;
    StageClear(0);
    PlayerControl[0] = 0;
    return true;
}

// ---- Engine sounds and gun base -------------------------------------------------------------------

void WmechRobotEngineSounds(Task* task, const WmechEngineSound& sound, bool flying, float* lastDistance) {
    // Two sounds follow the flight: number 4 depends on the full speed, number 6 on horizontal
    // speed and on how fast the robot nears the player. The caller keeps lastDistance between
    // calls, where 0 means there is no earlier distance.
    const TaskWork* w = task->work;
    const MoveWork* move = WmechRobotMove(task);
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!flying || !move || !p1) {
        *lastDistance = 0.0f;
        return;
    }
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    const KwVector& v = move->velocity;
    const float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float dx = p1->position.x - w->position.x, dy = p1->position.y - w->position.y,
                dz = p1->position.z - w->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const int volume4 =
        std::max(sound.volume4Floor, static_cast<int>(static_cast<std::int16_t>(15.0f - sound.volume4Factor * s)));
    SeRequestAtTimed(4, at, task, 1, volume4, 5);
    SeSetPitch(task, 4, std::min(sound.pitch4Max, sound.pitch4Base + static_cast<int>(sound.pitch4Factor * s)));
    const float h = std::sqrt(v.x * v.x + v.z * v.z);
    // Louder with horizontal speed: with an offset of 40, a speed of 2 gives 80, and 3 gives 140,
    // which is cut to 120. At -100 or below the sound is not requested at all.
    int volume6 = static_cast<std::int16_t>(60.0f * h - sound.volume6Offset);
    if (volume6 > 120) volume6 = 120;
    if (volume6 > -100) {
        SeRequestAtTimed(6, at, task, 1, volume6, 5);
        // Closing in gives a positive difference and, with a positive factor, a higher pitch, like
        // a Doppler shift. On the first flying call there is nothing to compare with, and using 0
        // would make the pitch jump.
        if (*lastDistance != 0.0f)
            SeSetPitch(task, 6, std::clamp(static_cast<int>((*lastDistance - d) * sound.pitch6Factor), -8192, 8192));
        SeAutoPan(task, 6);
    }
    *lastDistance = d;
}

void WmechRobotGunBase(Task* task, const KwVector& refPoint, float raise, std::int32_t angles[3], TaskVector* point) {
    const TaskWork* w = task->work;
    const WmechSteerState* s = WmechSteerStateOf(WmechRobotMove(task));
    const float w0 = s ? kwGetSine(s->wobble[0]) : 0.0f, w2 = s ? kwGetSine(s->wobble[2]) : 0.0f;
    angles[0] = w->rotation[0] + static_cast<std::int32_t>(w0 * 0.8f * DegreeUnits);
    angles[1] = w->rotation[1];
    angles[2] = w->rotation[2] + static_cast<std::int32_t>(w2 * 1.5f * DegreeUnits);
    *point = {refPoint.x, refPoint.y + raise, refPoint.z};
}

// ---- Collision and drawing ------------------------------------------------------------------------

void WmechRobotColliUpdate(Task* task, const CollisionShape* shapes, const KwVector* const* anchors, int count,
                           const KwVector& extra, bool wobble) {
    TaskWork* w = task->work;
    CollisionRecord* c = w->collision;
    if (!c) return;
    // Stops at the shorter of the two counts. Anchor, offset and extra are simply added, so the
    // offset is not turned by the heading here.
    for (int i = 0; i < count && i < c->shapeCount; ++i) {
        const KwVector& anchor = *anchors[i];
        const KwVector& offset = shapes[i].centre;
        c->shapes[i].centre = {anchor.x + offset.x + extra.x, anchor.y + offset.y + extra.y, anchor.z + offset.z + extra.z};
    }
    const WmechSteerState* s = WmechSteerStateOf(WmechRobotMove(task));
    if (!wobble || !s) {
        ColliRegister(task);
        return;
    }
    // The sway is put into the body only for the registration and then taken out exactly. If it
    // stayed, it would add up from frame to frame and upset the steering and height control.
    const std::int32_t pitch = w->rotation[0], roll = w->rotation[2];
    const float y = w->position.y;
    w->rotation[0] += static_cast<std::int32_t>(kwGetSine(s->wobble[0]) * 0.8f * DegreeUnits);
    w->rotation[2] += static_cast<std::int32_t>(kwGetSine(s->wobble[2]) * 1.5f * DegreeUnits);
    w->position.y += kwGetSine(s->wobble[1]) * 0.9f;
    ColliRegister(task);
    w->rotation[0] = pitch;
    w->rotation[2] = roll;
    w->position.y = y;
}

// Sets up the matrix for both the visible body and its shade picture, so the two agree. Roll and
// pitch turn about a point 35 above the robot's position: the matrix moves up, turns, and moves
// down again.
void WmechRobotPlace(const TaskWork* w, const WmechSteerState* s, bool flying, const WmechWobbleAmp& amp) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    if (flying && s) {
        // The lift is added on the way up but not taken off on the way down, so it remains as the
        // bobbing of the whole body.
        kwTranslateMatrix(m, 0.0f, 35.0f + amp.lift * kwGetSine(s->wobble[1]), 0.0f);
        kwRotateMatrixZOrCurrent(w->rotation[2] + static_cast<Angle>(amp.roll * DegreeUnits * kwGetSine(s->wobble[2])), nullptr);
        kwRotateMatrixXOrCurrent(w->rotation[0] + static_cast<Angle>(amp.pitch * DegreeUnits * kwGetSine(s->wobble[0])), nullptr);
    } else {
        kwTranslateMatrix(m, 0.0f, 35.0f, 0.0f);
        kwRotateMatrixZOrCurrent(w->rotation[2], nullptr);
        kwRotateMatrixXOrCurrent(w->rotation[0], nullptr);
    }
    kwTranslateMatrix(m, 0.0f, -35.0f, 0.0f);
}

// Cancels the robot's own placement, leaving the point relative to the robot wherever it stands.
// It works only while a node is current and after WmechRobotDrawBegin has stored the inverse.
KwVector WmechRobotOwnPoint(KwVector local) {
    KwVector out;
    KwMatrix m;
    kwMultiplyMatrix(&WmechRobotDrawing.ownInverse, &m, kwGetCurrentMatrix());
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

// The last four tubes are the first four with z reversed, one group on either side of the body.
const KwVector WmechWalkerTubes[8] = {{11.0f, 13.8f, -10.5f}, {11.0f, 13.8f, -15.5f}, {11.0f, 18.8f, -10.5f},
                                      {11.0f, 18.8f, -15.5f}, {11.0f, 13.8f, 10.5f},  {11.0f, 13.8f, 15.5f},
                                      {11.0f, 18.8f, 10.5f},  {11.0f, 18.8f, 15.5f}};
const KwVector WmechWalkerNozzles[3] = {{10.4f, -8.4f, 0.0f}, {3.8f, -11.5f, 0.0f}, {14.0f, -3.0f, 0.0f}};

// Called for each node while the model is walked, when the current matrix is that node's. It saves
// where the body, limbs and guns are, so aiming, puffs and collision can use the posed model.
// Outside a begin and end pair it does nothing.
void WmechRobotNodePoints(KwObject* node) {
    WmechBodyPoints* p = WmechRobotDrawing.points;
    const WmechNodeMap* map = WmechRobotDrawing.map;
    if (!p || !map || !node) return;
    const BodyPointFrame& world = WmechRobotDrawing.world;
    if (node == map->node(map->body)) {
        for (int i = 0; i < 8; ++i) p->tubes[i] = world.Point(map->tubes[i]);
        for (int i = 0; i < map->nozzleCount && i < WmechMaxNozzles; ++i) p->nozzles[i] = world.Point(map->nozzles[i]);
        p->refPoint = world.Point();
        p->bodyLocal = WmechRobotOwnPoint({0.0f, 0.0f, 0.0f});
        return;
    }
    for (int i = 0; i < 2; ++i) {
        // A negative index marks a limb this robot does not have.
        if (map->limbs[i] < 0 || node != map->node(map->limbs[i])) continue;
        p->limbWorld[i] = world.Point(map->limbPoint);
        p->limbLocal[i] = WmechRobotOwnPoint(map->limbPoint);
        return;
    }
    // There is no early return here, because several entries can name the same node, such as a
    // gun's base and its muzzle. A slot must be 0 or 1.
    for (int i = 0; i < map->gunCount; ++i) {
        const WmechGunNodePoint& g = map->guns[i];
        if (node != map->node(g.node) || g.slot < 0 || g.slot > 1) continue;
        (g.muzzle ? p->muzzle : p->gunBase)[g.slot] = world.Point(g.local);
    }
}

// On false nothing was pushed, so WmechRobotDrawEnd must not be called. On true it must be, or the
// matrix stack stays one level too deep.
bool WmechRobotDrawBegin(Task* task, WmechBodyPoints* points, const WmechNodeMap* map, bool flying,
                         const WmechWobbleAmp& amp) {
    if (!kwPushMatrixStack()) return false;
    WmechRobotDrawing.world.Begin();
    WmechRobotDrawing.points = points;
    WmechRobotDrawing.map = map;
    WmechRobotPlace(task->work, WmechSteerStateOf(WmechRobotMove(task)), flying, amp);
    // Taken after the placement but before the quarter turn, so points from WmechRobotOwnPoint are
    // in the robot's heading axes and include that turn.
    kwInvertMatrix(kwGetCurrentMatrix(), &WmechRobotDrawing.ownInverse);
    kwRotateMatrixYOrCurrent(0x4000, nullptr);
    return true;
}

void WmechRobotDrawEnd() {
    WmechRobotDrawing.points = nullptr;
    WmechRobotDrawing.map = nullptr;
    kwPopMatrixStack();
}

// The root's flags are changed only for this call. The hook is global to the renderer, so it is
// removed straight after the draw, or other models would call it too.
void WmechRobotDrawModel(Task* task, KwObject* root, void (*hook)(KwObject*)) {
    BossWork* b = BossWorkOf(task);
    if (!b || !b->motion || !root) return;
    const std::uint32_t flags = root->flags;
    root->flags = flags | (hook ? 8u : 0x10u);
    kwSetGcNodeHook(hook);
    DrawMotionCtrlGc(b->motion, root);
    kwSetGcNodeHook(nullptr);
    root->flags = flags;
}

// The model goes through twice: first with the hook, to record the node points, then without it.
// The flash settings cover both passes.
void WmechRobotDrawBody(Task* task, KwObject* root, bool hurt, std::uint8_t counter, const float colour[3],
                        int calmLight) {
    const std::uint32_t control = WmechRobotFlashBegin(hurt, counter, colour, calmLight);
    WmechRobotDrawModel(task, root, WmechRobotNodePoints);
    WmechRobotDrawModel(task, root, nullptr);
    WmechRobotFlashEnd(hurt, control);
}

// Returns the old control flags, which the caller must hand to WmechRobotFlashEnd. When hurt, only
// counter values 0 to 4 light the flash; above that no light is chosen here. A negative calmLight
// leaves the current light as it is.
std::uint32_t WmechRobotFlashBegin(bool hurt, std::uint8_t counter, const float colour[3], int calmLight) {
    const std::uint32_t control = kwDrawControlFlags;
    if (!hurt) {
        if (calmLight >= 0) LightSelect(calmLight);
    } else if (counter <= 4) {
        // The flash: the body lit by the red light with a colour added.
        SetConstantMaterialColor(0.0f, colour[0], colour[1], colour[2]);
        kwDrawControlFlags |= 0x800u | kKwDrawAddColour;
        LightSelect(4);
    }
    kwDrawControlFlags |= 0x2400u;
    return control;
}

// Needs the same hurt value as the begin call, since the added colour is cleared only then and
// would otherwise tint later models.
void WmechRobotFlashEnd(bool hurt, std::uint32_t control) {
    kwDrawControlFlags = control;
    if (hurt) SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// On or under the ground the full radius is used. Radius 10 at height 100 gives 7.5, and any
// height from 200 up gives 5.
float WmechRobotBlobRadius(float radius, float height) {
    if (!(height > 0.0f)) return radius;
    // Higher up, the blob narrows to half its size at 200.
    return radius * (1.0f - 0.5f * std::min(height / 200.0f, 1.0f));
}

void WmechRobotGroundBlob(const TaskWork* w, float radius) {
    if (!w || !(radius > 0.0f)) return;
    // The search starts 5 above the robot's position, so ground level with its feet or slightly
    // above is still found.
    const float ground = LandGroundHeight(w->position.x, w->position.y + 5.0f, w->position.z, nullptr);
    if (ground <= LandNoGround) return;
    const float r = WmechRobotBlobRadius(radius, w->position.y - ground);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Raised by 0.3 so that the flat discs do not fight with the ground surface for depth.
    kwTranslateMatrix(m, w->position.x, ground + 0.3f, w->position.z);
    kwScaleCurrentMatrix(r, 1.0f, r);
    for (int k = 0; k < 3; ++k) kwDrawGcModel(&BlobDisc(k)->model);
    kwPopMatrixStack();
}

void WmechRobotShade(Task* task, TopViewTexture* shade, KwObject* root, bool flying, float range) {
    TaskWork* w = task->work;
    if (!w || !shade || !shade->target) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // From 1700 above, a frustum of +-1 at 50: the picture spans 34 either way.
    kwSetViewport(0, 0, 256.0f, 256.0f, 0.0f, 1.0f);
    // The picture is 256 by 256, so the scissor has to match the viewport or part of the shade
    // would be cut off.
    kwSetScissorRect(0, 0, 256.0f, 256.0f);
    kwPushMatrixStack();
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    const KwVector eye = {at.x, at.y + 1700.0f, at.z};
    // The view goes straight down, so the usual +y cannot serve as the up direction; +z is used
    // instead.
    const KwVector up = {0.0f, 0.0f, 1.0f};
    kwSetLookAtMatrix(&at, &eye, &up);
    KwMatrix44 projection;
    kwMakeFrustumMatrix(&projection, 1.0f, -1.0f, -1.0f, 1.0f, 50.0f, 10000.0f);
    kwUploadProjectionMatrix(&projection);
    KwMatrix toTexture;
    kwMakeScreenFrustumMatrix(&toTexture, -1.0f, 1.0f, -1.0f, 1.0f, 50.0f, 0.5f, 0.5f, 0.5f, 0.5f);
    // Must be done while the current matrix is still the bare view. It maps a world point to
    // texture coordinates: 34 to the side at 1700 below gives 50 * 34 / 1700 = 1, then 1 * 0.5 +
    // 0.5 = 1, the picture's edge.
    kwMultiplyMatrix(&toTexture, &shade->projection, kwGetCurrentMatrix());
    kwBeginRenderToTexture(shade->target);
    if (kwPushMatrixStack()) {
        // The same placement and quarter turn as in WmechRobotDrawBegin, so the shade has the
        // body's pose. The draw below uses no hook, so the recorded node points are not
        // overwritten from this view.
        WmechRobotPlace(w, WmechSteerStateOf(WmechRobotMove(task)), flying, WmechFlightWobble);
        kwRotateMatrixYOrCurrent(0x4000, nullptr);
        WmechRobotDrawModel(task, root, nullptr);
        kwPopMatrixStack();
    }
    kwEndRenderToTexture();
    kwPopMatrixStack();
    // Comes after the picture is finished, and passes the projection worked out above so that the
    // shade falls where the robot was seen from overhead.
    PointLightAdd(&at, 4, range, &shade->light, 0, &shade->projection);
}
