// Stage 10's missile (FQMISSILE): a voice starts a fifteen-second countdown
// when a player comes near; a player who grabs a handle in time rides the
// missile up through the clouds and lets go toward the landing deck, a player
// who does not is lost when it leaves alone. The launch site breaks apart at
// lift-off, the sea ripples below, the sky darkens above the cloud layer and
// the stage's second track starts when the flight ends. The same file holds
// the breakable panel (BOAB).
#include "src/stg10_Fenquay/Stage10.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FragmentByHeight.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/WaveSum.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* MissileSource = "o_fq_missile";
// Counted at 60 frames to the second, this is the fifteen seconds that FqCountdownAt shows.
constexpr int CountdownFrames = 900;
// Besides timing the second voice, this frame ends the opening phase of both countdown and flight:
// the launch camera, the heavy smoke and the strong shaking stop here, and the dark sky, clouds
// and ride camera follow it. Changing it moves all of these.
constexpr int SecondVoiceAt = 240;
// The launch smoke while the missile still sits on its pad: a little see-through.
constexpr std::uint32_t FqExhaustTint = 0xA0FFFFFFu;
// The first of the three cloud pictures in the stage's object list.
constexpr int FqCloudPicture = 3;
constexpr float LandingHeight = 2230.0f;
constexpr std::uint32_t SkyColour = 0xFF00265Eu;
constexpr float MsRadianUnits = 10430.38f;
constexpr KwVector DebrisPoint = {4532.44f, 0.0f, -10062.8f};
constexpr KwVector LaunchCameraBase = {4644.73f, -117.02f, -10132.08f};
constexpr KwVector LaunchLookOffset = {4532.44f - 4644.73f, -224.776f + 117.02f, -10062.8f + 10132.08f};

// Shape 0 is the hull and shapes 1 and 2 are the handles. The order matters: GrabTest turns a
// shape index into a handle number by subtracting one, and HoldPoint adds it back. Handle 1 is the
// higher, at 616.75 against 321.
const CollisionShape MissileShapes[3] = {
    {0, ColliFormCapsule, 0x77, 0, 0, {0.0f, 460.0f, 0.0f}, 75.0f, 385.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0, {0.0f, 321.0f, -88.25f}, 10.0f, 0.0f, 0.0f, 0x4000, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0, {88.25f, 616.75f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

constexpr WaveRow ShakeFlightX[4] = {{11261, 0.4f}, {2048, 0.19f}, {408, 0.3f}, {105, 0.2f}};
constexpr WaveRow ShakeFlightY[4] = {{11261, 0.3f}, {3728, 0.19f}, {485, 0.3f}, {137, 0.2f}};
constexpr WaveRow ShakeFlightZ[4] = {{4674, 0.31f}, {3728, 0.3f}, {306, 0.3f}, {121, 0.1f}};
// The waiting rows repeat the flight rows with the first value halved and the second unchanged.
constexpr WaveRow ShakeWaitX[4] = {{5630, 0.4f}, {1024, 0.19f}, {204, 0.3f}, {52, 0.2f}};
constexpr WaveRow ShakeWaitY[4] = {{5630, 0.3f}, {1864, 0.19f}, {242, 0.3f}, {68, 0.2f}};
constexpr WaveRow ShakeWaitZ[4] = {{2337, 0.31f}, {1864, 0.3f}, {153, 0.3f}, {60, 0.1f}};

// Between lowest and highest the camera offset slides from a to b. With relative set, its y is
// added to the rider's height; otherwise it is a world height.
struct RideBand {
    std::uint32_t relative;
    float lowest, highest;
    KwVector a, b;
};
// Neighbouring bands must meet at their shared height or the camera jumps. At 2000 the first band
// ends at world height 2050, and the second starts 50 above the rider, which is the same place.
constexpr RideBand RiseBands[4] = {
    {0, -1200.0f, 2000.0f, {30, 2050, 50}, {20, 2050, 35}},
    {1, 2000.0f, 2450.0f, {20, 50, 35}, {10, 15, 15}},
    {1, 2450.0f, 3000.0f, {10, 15, 15}, {30, -25, 4}},
    {1, 3000.0f, 3300.0f, {30, -25, 4}, {30, -300, 10}},
};
// This carries on from the last rising band: 300 below a rider at 3300 is world height 3000, where
// the camera then stays while it drifts outward.
constexpr RideBand FreeBands[1] = {{0, 3300.0f, 6000.0f, {30, 3000, 10}, {60, 3000, 25}}};

// The yaw the ride camera keeps once the missile is gone.
std::int32_t RideCameraYaw = 0;

float MsRand01() { return static_cast<float>(GameRand()) / 32768.0f; }

Angle HandleFacing(int handle) { return handle == 1 ? 0 : 0x4000; }

// The camera entry's counter and stored point.
struct FqCameraState {
    std::int32_t counter;
    KwVector point;
};

// Takes the grabbed handle's centre from the collision table through the missile's position and
// yaw, so the hold point follows the missile as it rises and turns.
KwVector HoldPoint(const TaskWork* w) {
    const CollisionShape& s = MissileShapes[(w->subMode == 1 ? 1 : 0) + 1];
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    KwVector out{};
    kwTransformPoint(&m, &out, &s.centre, 0);
    return out;
}

// Sets the rider's place outright, so it has to run after Rise in the same frame or the rider
// would trail the missile by one step.
void PlaceRider(const TaskWork* w) {
    const int rider = w->id;
    TaskWork* pw = PlayerTaskWorkAt(rider);
    if (!pw) return;
    const KwVector at = HoldPoint(w);
    // The player's origin hangs ten units below the handle.
    PlayerSetPosition(rider, at.x, at.y - 10.0f, at.z);
    pw->rotation[0] = 0;
    pw->rotation[1] = 0x8000 - HandleFacing(w->subMode) - w->rotation[1];
    pw->rotation[2] = 0;
}

// Reads the last contact in the missile's collision record. The rider and handle are stored on
// success alone, so a failed test leaves the player who set off the countdown in w->id.
bool GrabTest(Task* task) {
    TaskWork* w = task->work;
    const CollisionRecord* rec = w->collision;
    // A shape index of zero is the hull, and touching that is not a grab.
    if (!rec || !(rec->flags & ColliRecTouched) || rec->lastMyShape <= 0 || !rec->lastOther) return false;
    const int player = PlayerIndexOfTask(rec->lastOther->owner);
    if (player < 0) return false;
    w->id = static_cast<std::uint8_t>(player);
    w->subMode = static_cast<std::uint8_t>(std::min(rec->lastMyShape - 1, 1));
    return true;
}

// Lift-off restarts both clock and speed; the flight effects measure their times from this zero.
void ModeReset(TaskWork* w, FqMissileWork* m) {
    w->timer = 0;
    m->riseSpeed = 0.0f;
}

// The position moves by the old speed before the speed grows, so the first frame stands still. The
// cap of 5 is reached after 250 frames, some 620 units up.
void Rise(TaskWork* w, FqMissileWork* m) {
    w->position.y += m->riseSpeed;
    m->riseSpeed = std::min(m->riseSpeed + 0.02f, 5.0f);
}

// Does nothing once three ripples are running. A new one lands within 500 units of the origin on x
// and z, and lives 160 frames or a little longer.
void MaybeRippleAdd(float amplitude, int stepBase, int stepRange) {
    if (FenquayRippleCount >= 3) return;
    SeaWave* r = FenquayRippleAdd();
    if (!r) return;
    r->x = (MsRand01() - 0.5f) * 1000.0f;
    r->z = (MsRand01() - 0.5f) * 1000.0f;
    r->amplitude = amplitude;
    r->angleStep = stepBase + static_cast<int>(MsRand01() * static_cast<float>(stepRange));
    r->life = 160 + static_cast<int>(MsRand01() * 60.0f);
}

void FlightSounds(const TaskWork* w, Task* task) {
    SeRequestTimed(11, task, 0, 0, 10);
    // In the opening phase a five per cent chance per frame adds one of the sounds 7, 8 or 9,
    // about a dozen in all.
    if (w->timer < SecondVoiceAt && MsRand01() < 0.05f)
        SeRequest(7 + static_cast<int>(MsRand01() * 100.0f) % 3, task, 0, 0);
}

// A level of -1 means no camera is held, so calling this again has no effect.
void CameraRelease(FqMissileWork* m, int rider) {
    if (m->cameraLevel >= 0) CameraReleaseMode(rider, m->cameraLevel);
    m->cameraLevel = -1;
}

// Called every frame while a camera is wanted. A held level returns at once without looking at the
// function, so changing from one camera to another needs CameraRelease in between. A failed claim
// leaves the level at -1 and is tried again on the next frame.
bool CameraClaim(FqMissileWork* m, int rider, CameraFunc function, const KwVector& point) {
    if (m->cameraLevel >= 0) return true;
    // The new entry goes one above the highest level in use, and levels run from 0 to 15.
    const int level = CameraTopLevel(rider) + 1;
    if (level < 0 || level >= 16) return false;
    CameraEntry* e = CameraSetUserFunc(rider, level, function);
    if (!e) return false;
    auto* s = CameraWorkView<FqCameraState>(e);
    s->counter = 0;
    s->point = point;
    CameraSetAdjust(rider, level, 0);
    m->cameraLevel = level;
    return true;
}

// Sends the rider off toward the landing point at 1.8 units per frame sideways while keeping the
// missile's upward speed. At a rise speed of 5 the launch length is about 5.31.
void LetGo(TaskWork* w, FqMissileWork* m) {
    const int rider = w->id;
    const TaskWork* pw = PlayerTaskWorkAt(rider);
    if (pw) {
        KwVector aim = {FqLandingPoint.x - pw->position.x, 0.0f, FqLandingPoint.z - pw->position.z};
        const float len = std::sqrt(aim.x * aim.x + aim.z * aim.z);
        if (len > 0.0f) aim = {aim.x / len * 1.8f, 0.0f, aim.z / len * 1.8f};
        // Set after the horizontal part has been scaled, so the climb does not eat into the 1.8.
        aim.y = m->riseSpeed;
        PlayerForceAction(rider, 15, 0);
        // Along the aim's direction at the aim's length: the rider leaves at
        // the aim itself.
        const float length = std::sqrt(aim.x * aim.x + aim.y * aim.y + aim.z * aim.z);
        const KwVector unit = length > 0.0f ? KwVector{aim.x / length, aim.y / length, aim.z / length} : aim;
        PlayerLaunchFacing(rider, &unit, length);
    }
    CameraRelease(m, rider);
    // The timer runs on from the rise, so whatever waits for SecondVoiceAt stays switched on, and
    // releasing the camera above lets the free-flight camera be claimed later in this same frame.
    w->mode = FqFreeRise;
}

// Each pass makes one smoke particle on a ring of radius 20 and one dust puff on a wider ring of
// 60. The opening phase makes three passes per frame, later flight one.
void Exhaust(const TaskWork* w, const FqMissileWork* m) {
    const int times = w->timer < SecondVoiceAt ? 3 : 1;
    for (int i = 0; i < times; ++i) {
        Angle a = static_cast<Angle>(MsRand01() * 65536.0f);
        KwVector at = {w->position.x + kwGetSine(a) * 20.0f, w->position.y + 50.0f, w->position.z + kwGetCosine(a) * 20.0f};
        // The vertical part lies between -75 and -25 plus at most 3 from the rise speed, so the
        // smoke goes downward even at full speed.
        KwVector v = {kwGetSine(a) * 5.0f + (MsRand01() - 0.5f) * 10.0f,
                      m->riseSpeed * 0.6f + (MsRand01() - 0.5f) * 50.0f - 50.0f,
                      kwGetCosine(a) * 5.0f + (MsRand01() - 0.5f) * 10.0f};
        // The level passed along is 40 above the starting height but not below -138: a start at
        // -300 gives -138.
        const float floor = std::max(m->startHeight + 40.0f, -138.0f);
        const float size = 65.0f + MsRand01() * 60.0f;
        if (w->timer < SecondVoiceAt) {
            if (Particle* p = ThrustPtclCreateEx(&at, &v, size, floor)) p->colour = FqExhaustTint;
        } else ThrustPtclCreateFast(&at, &v, size, floor);
        a = static_cast<Angle>(MsRand01() * 65536.0f);
        at = {w->position.x + kwGetSine(a) * 60.0f, w->position.y + 30.0f, w->position.z + kwGetCosine(a) * 60.0f};
        v.y *= 0.7f;
        DustPtclPuff(&at, &v, 65.0f + MsRand01() * 60.0f);
    }
}

// Throws the pieces from the missile toward the debris point at 3.2 units sideways with a slight
// lift. If the two coincide on the ground plane there is no direction, and the lift alone remains.
void GantryBreak(const TaskWork* w) {
    int count = 0;
    const EfCrash3DPart* parts = FenquayGantryParts(&count);
    KwVector v = {DebrisPoint.x - w->position.x, 0.0f, DebrisPoint.z - w->position.z};
    const float len = std::sqrt(v.x * v.x + v.z * v.z);
    if (len > 0.0f) v = {v.x / len * 3.2f, 0.35f, v.z / len * 3.2f};
    else v = {0.0f, 0.35f, 0.0f};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The part count comes from the stage data and is held to 45 at most.
    EfCrash3DObjectByHeight(static_cast<Angle>(w->rotation[1]), &at, parts, std::min(count, 45), 0.0f, 1.3f, -330.0f,
                            &v, w->mode == FqLeaving ? 0x9800u : 0x9810u, 45.0f);
}

void ShakeAndVibration(Task* task, TaskWork* w) {
    // The stored player number is checked against the block count before it is used as an index.
    CameraBlock* cam = w->id < CameraBlockCount ? &CameraBlocks[w->id] : nullptr;
    if (w->mode == FqRising || w->mode == FqLeaving) {
        // For the first 240 frames of flight the waves are read at double time and triple
        // strength, so frame 100 samples them at 200; after that both drop to normal.
        const std::uint32_t t = w->timer < SecondVoiceAt ? 2u * w->timer : w->timer;
        const float k = w->timer < SecondVoiceAt ? 3.0f : 1.0f;
        if (cam)
            cam->shakeOffset = {CalcWaveSum(t, ShakeFlightX) * k, CalcWaveSum(t, ShakeFlightY) * k,
                                CalcWaveSum(t, ShakeFlightZ) * k};
        const TaskWork* p0 = PlayerTaskWorks[0];
        const CameraView* view = CameraViews[0];
        if (ClockFrameCount % 25 == 0 && p0 && view) {
            const float dx = p0->position.x - view->pos.x, dy = p0->position.y - view->pos.y,
                        dz = p0->position.z - view->pos.z;
            // Nearness fades from full within 80 units of the camera to none at 580. At 280 units
            // t1 is 0.4, which gives a strength of 3.
            const float t1 = std::clamp((std::sqrt(dx * dx + dy * dy + dz * dz) - 80.0f) / 500.0f, 0.0f, 1.0f);
            // Strengths of 1 or less are dropped, so the pad stays still from 480 units outward,
            // and also when the player is 100 or more above the camera.
            if ((1.0f - t1) * 5.0f > 1.0f && p0->position.y < view->pos.y + 100.0f)
                VibRequest(0, 1, 15 + static_cast<int>(MsRand01() * 5.0f), static_cast<int>((1.0f - t1) * 5.0f));
        }
    } else if (w->mode == FqCountdown || w->mode == FqGrabbed) {
        if (cam)
            cam->shakeOffset = {CalcWaveSum(w->timer, ShakeWaitX), CalcWaveSum(w->timer, ShakeWaitY),
                                CalcWaveSum(w->timer, ShakeWaitZ)};
        SeRequestTimed(10, task, 0, 0, 10);
        if (ClockFrameCount % 18 == 0) VibRequest(0, 1, 20 + static_cast<int>(MsRand01() * 5.0f), 1);
    }
}

// Turns the missile by up to 18 units a frame, about a tenth of a degree, taking the shorter way.
// The wrap to 16 bits picks that way; subtracting the handle's facing makes the goal depend on
// which handle is held.
void TurnTowardLanding(TaskWork* w) {
    const float a = std::atan2(FqLandingPoint.z - w->position.z, FqLandingPoint.x - w->position.x) * MsRadianUnits;
    const std::int32_t want = static_cast<std::int32_t>(a) - HandleFacing(w->subMode);
    const auto d = static_cast<std::int16_t>(static_cast<std::uint16_t>(want - w->rotation[1]));
    w->rotation[1] += std::clamp<std::int32_t>(d, -18, 18);
}

// The dark sky above the clouds: one quad over the whole screen (640 x 480
// widened to the window's aspect), behind everything.
void FqSkyBackdropDraw() {
    const float aspect = huddraw::ScreenWidth() / std::max(huddraw::ScreenHeight(), 1.0f);
    // Coordinates are 480 high whatever the window size. A 16:9 window needs a width of about 853,
    // and one narrower than 4:3 still gets 640.
    const float w = std::max(640.0f, 480.0f * aspect);
    const float corners[8] = {0.0f, 0.0f, w, 0.0f, 0.0f, 480.0f, w, 480.0f};
    const std::uint32_t colours[4] = {SkyColour, SkyColour, SkyColour, SkyColour};
    const Quad2DRecord quad = {corners, colours, nullptr};
    // At depth -10000: behind everything the scene holds.
    Quad2DDraw(&quad, -10000.0f, 0);
}

// The flame scrolls down its picture with the stage's frame counter and is
// added onto what lies behind it, unlit.
void FlameDraw() {
    KwModel* flame = FenquayFlame();
    ModelUvAnimate(FenquayFlameUv(), flame, ClockFrameCount);
    // The glow state has to be handed back after the draw, or what is drawn next would inherit the
    // added, unlit look.
    const KwGlowSaved saved = kwGlowStateEnter(0x8B00u);
    SetConstantMaterialColor(1.0f, 1.0f, 1.0f, 1.0f);
    kwDrawChunkModel(flame);
    kwGlowStateLeave(saved);
}

// Runs when FqEnding has its timer at zero: from the exec on the mode's first frame, or from the
// destructor if the missile goes before that frame. The old track is stopped before the new name
// is set and played.
void EndingMusic() {
    BgmStop();
    BgmSetVolume(0);
    BgmSetName(FenquayMusic2);
    BgmPlay();
}

} // namespace

FqMissileWork* FqMissileWorkOf(const Task* task) {
    return task ? static_cast<FqMissileWork*>(task->userData.pointer) : nullptr;
}

// The higher handle earns 1500 at any time. The lower one pays less the longer the countdown has
// run: a grab at frame 600 earns 400, and from frame 780 on nothing.
int FqGrabScore(int handle, int timer) {
    if (handle == 1) return 1500;
    if (timer < 540) return 800;
    if (timer < 660) return 400;
    if (timer < 780) return 200;
    return 0;
}

// Splits the remaining frames into seconds and hundredths. After 250 frames 650 remain: 10 seconds
// and 50 frames, which is 83 hundredths. The clamp keeps late or negative times within 0 to 15
// seconds.
FqTimeLeft FqCountdownAt(int elapsed) {
    const int remaining = std::clamp(CountdownFrames - elapsed, 0, CountdownFrames);
    const int seconds = remaining / 60;
    return {seconds, static_cast<int>(static_cast<float>(remaining - seconds * 60) * 1.6666666f)};
}

float FqCountdownX(float aspect) { return aspect < 1.6f ? 219.0f : 300.0f; }

void ObjectFqMissile(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* m = static_cast<FqMissileWork*>(MemCalloc(1, sizeof(FqMissileWork), MissileSource, 1));
    if (!m) return;
    task->userData.pointer = m;
    task->display = ObjectFqMissileDisp;
    task->displayLate = ObjectFqMissileDispLate;
    task->exec = ObjectFqMissileExec;
    task->destructor = ObjectFqMissileDestruct;
    ColliInit(task, MissileShapes, 3, 4);
    // The first missile becomes the shared one from which the ride camera takes its yaw; a second
    // leaves it alone.
    if (!FenquayMissile) FenquayMissile = task;
    m->startHeight = task->work->position.y;
    // Zero would be a valid camera level and voice channel, so "none" has to be written as -1.
    m->cameraLevel = -1;
    m->voiceChannel = -1;
}

void ObjectFqMissileExec(Task* task) {
    TaskWork* w = task->work;
    FqMissileWork* m = FqMissileWorkOf(task);
    if (!m) return;
    // Range is checked while waiting and at no other time, so a countdown or flight is not cut off
    // because the players or the missile have moved far away.
    if (w->mode == FqWaiting && ObjectRangeCheckDefault(task)) return;
    if (StageCleared) return;
    // Taken before the mode moves the missile, so the cloud and camera calls below get this
    // frame's starting position.
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    switch (w->mode) {
    case FqWaiting:
        // The result is a player number plus one, with zero for nobody, hence the subtraction when
        // it is stored.
        if (const int near = PlayerInSphere(&at, w->scale.x + 100.0f)) {
            w->mode = FqCountdown;
            w->timer = 0;
            w->id = static_cast<std::uint8_t>(near - 1);
            m->voiceChannel = VoiceRequest(1, 1920);
        }
        break;
    case FqCountdown:
        // The grab is tested before the clock advances, so a grab on the last countdown frame
        // still counts.
        if (GrabTest(task)) {
            m->riseSpeed = 0.0f;
            TechniqueScoreShow(static_cast<std::int16_t>(FqGrabScore(w->subMode, w->timer)));
            // A carried object is let go and the player put through action 15 before the hanging
            // action begins.
            if (TaskWork* pw = PlayerTaskWorkAt(w->id); pw && (pw->flags & PlayerStatusHolding)) {
                PlayerReleaseHeldObject(w->id, pw);
                PlayerForceAction(w->id, 15, 0);
            }
            PlayerForceAction(w->id, 9, 190);
            w->mode = FqGrabbed;
            // The timer goes on in FqGrabbed and restarts at lift-off, so the display needs its
            // own copy of the time at the grab.
            m->grabTime = w->timer;
            m->frames = 0;
            if (m->voiceChannel >= 0) VoiceStop(m->voiceChannel);
            m->voiceChannel = VoiceRequest(0, 1922);
            break;
        }
        if (w->timer == SecondVoiceAt) {
            if (m->voiceChannel >= 0) VoiceStop(m->voiceChannel);
            m->voiceChannel = VoiceRequest(0, 1921);
        }
        ++w->timer;
        // The change comes when the timer reaches 901, one frame after the display has come down
        // to zero.
        if (w->timer > CountdownFrames) {
            if (m->voiceChannel >= 0) VoiceStop(m->voiceChannel);
            m->voiceChannel = VoiceRequest(0, 1922);
            w->mode = FqLeaving;
            ModeReset(w, m);
        }
        break;
    case FqGrabbed:
        ++w->timer;
        if (w->timer % 30 == 0 && MsRand01() < 0.1f) MaybeRippleAdd(150.0f, 640, 768);
        PlaceRider(w);
        // The frame count starts at the grab and is raised near the end of this function, so
        // lift-off follows about half a second later. It is not reset there, and the blinking in
        // the late display goes by it as well.
        if (m->frames > 30) {
            BgmFadeOut();
            w->mode = FqRising;
            PlayerForceAction(w->id, 15, 0);
            PlayerForceAction(w->id, 9, 190);
            ModeReset(w, m);
        }
        break;
    case FqRising: {
        Rise(w, m);
        PlaceRider(w);
        FlightSounds(w, task);
        const TaskWork* pw = PlayerTaskWorkAt(w->id);
        // Without a player to measure, the missile's own height decides.
        const float y = pw ? pw->position.y : w->position.y;
        const bool pressed = w->id < PadRecordCount && (PadStates[w->id].pressed & 4u);
        // Above 2800 a press of the button lets go; at 3330 the release is forced. Either way the
        // height is the rider's, not that of the missile's base.
        if (y > LandingHeight + 1100.0f || (y > 2800.0f && pressed)) LetGo(w, m);
        else ++w->timer;
        break;
    }
    case FqLeaving:
        Rise(w, m);
        // This exit returns early and so skips the shared steps at the bottom, which is why it
        // registers the collision itself.
        if (w->timer > 600) {
            w->mode = FqEnding;
            w->timer = 0;
            ColliRegister(task);
            return;
        }
        FlightSounds(w, task);
        // Two seconds after leaving alone, the missile costs the nearest player a life, unless
        // that player is already dead.
        if (w->timer == 120) {
            // Nobody is lost twice: a player already in the missed sequence
            // (a child of the fall-death watcher) is left alone.
            const bool missing = KillZoneWatcherTask && KillZoneWatcherTask->child;
            if (!missing) {
                const int nearest = PlayerNearest(&at);
                const CharacterWork* cw = nearest >= 0 && nearest < 2 ? PlayerCharacterWorks[nearest] : nullptr;
                if (PlayerTaskWorkAt(nearest) && !(cw && (cw->powerFlags & PlayerPowerDead))) PlayerKill(nearest);
            }
        }
        ++w->timer;
        break;
    case FqFreeRise: {
        Rise(w, m);
        const KwVector hold = HoldPoint(w);
        // The sound sits halfway between the missile's base and its handle.
        const float mid[3] = {w->position.x, (w->position.y + hold.y) * 0.5f, w->position.z};
        SeRequestAtTimed(11, mid, task, 1, 35, 10);
        // The flight ends once the rider's old hanging spot has passed 4230.
        if (hold.y - 10.0f > LandingHeight + 2000.0f) {
            w->mode = FqEnding;
            w->timer = 0;
            ColliRegister(task);
            return;
        }
        ++w->timer;
        break;
    }
    case FqEnding:
        // The timer is zero for one frame of this mode, which keeps the music change from being
        // repeated. The task then stays for about half a second before it hands itself over for
        // removal.
        if (w->timer == 0) EndingMusic();
        ++w->timer;
        if (w->timer > 30) task->exec = TaskMarkFree;
        break;
    default:
        break;
    }
    ShakeAndVibration(task, w);
    // Counts the frames since the grab through both hanging modes, unlike the timer, which
    // lift-off resets.
    if (w->mode == FqGrabbed || w->mode == FqRising) ++m->frames;
    const bool flying = w->mode == FqRising || w->mode == FqLeaving || w->mode == FqFreeRise;
    if (flying) Exhaust(w, m);
    // By frame 38 the missile has climbed about 14 units, so the site comes apart just after
    // lift-off.
    if (flying && w->timer == 38) GantryBreak(w);
    if ((w->mode == FqRising || w->mode == FqFreeRise) && w->timer > SecondVoiceAt) {
        // CloudDestruct clears this handle, so a cloud layer that has gone away is built again on
        // the next frame.
        if (!m->cloud) CloudCreate(&at, &m->cloud);
        // The clear colour matches SkyColour, so the backdrop quad and the cleared screen do not
        // differ.
        kwSetClearColor(0x00, 0x26, 0x5E);
        // LetGo has released the rising camera by the time the mode is FqFreeRise, which is what
        // allows the other function to be taken here.
        CameraClaim(m, w->id, w->mode == FqFreeRise ? FqRideCameraFree : FqRideCameraRise, at);
        TurnTowardLanding(w);
    }
    // Lift-off resets the timer, so this view covers the start of the countdown and then the start
    // of the flight as well. The exact test on the next line hands the camera back in both cases.
    if (w->timer < SecondVoiceAt && w->mode != FqWaiting) CameraClaim(m, w->id, FqLaunchCamera, at);
    if (w->timer == SecondVoiceAt) CameraRelease(m, w->id);
    // Ripples are tried on every fiftieth tick of the frame clock: seldom at first, then on each
    // of those ticks after frame 255.
    if (flying && (w->timer > 255 || MsRand01() < 0.1f) && ClockFrameCount % 50 == 0) MaybeRippleAdd(800.0f, 512, 512);
    // While it carries a rider, and after the rider has let go, the missile is not entered for
    // collision.
    if (w->mode != FqRising && w->mode != FqFreeRise) ColliRegister(task);
}

void ObjectFqMissileDisp(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* mat = kwGetCurrentMatrix();
    kwTranslateMatrix(mat, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(mat, static_cast<Angle>(w->rotation[1]));
    // The timer test holds back the flame on the frame in which the mode has changed but the
    // missile has not yet moved.
    const bool flying = (w->mode == FqRising || w->mode == FqLeaving || w->mode == FqFreeRise) && w->timer > 0;
    if (flying && w->timer > SecondVoiceAt) FqSkyBackdropDraw();
    kwSetTextureList(FenquayObjTexList());
    EpDrawModel(FenquayModel(FqMissileBody));
    if (flying) FlameDraw();
    kwPopMatrixStack();
}

void ObjectFqMissileDispLate(Task* task) {
    const TaskWork* w = task->work;
    const FqMissileWork* m = FqMissileWorkOf(task);
    if (!m) return;
    if (w->mode == FqLeaving) {
        // White covers the screen over four seconds when the missile leaves alone: at frame 120
        // the alpha is 127, and from 240 on it stays at 255.
        const std::uint32_t alpha =
            static_cast<std::uint32_t>(std::clamp(static_cast<float>(w->timer) / 240.0f * 255.0f, 0.0f, 255.0f));
        const std::uint32_t colour = alpha << 24 | 0xFFFFFFu;
        ScreenFillColor(&colour);
    }
    // After lift-off the frozen time blinks, 15 frames on and 15 off, until 180 frames after the
    // grab.
    const bool blink = w->mode == FqRising && m->frames < 180 && m->frames % 30 < 15;
    if (w->mode != FqCountdown && w->mode != FqGrabbed && !blink) return;
    const FqTimeLeft c = FqCountdownAt(w->mode == FqCountdown ? w->timer : static_cast<int>(m->grabTime));
    const float x = FqCountdownX(huddraw::ScreenWidth() / std::max(huddraw::ScreenHeight(), 1.0f));
    // Fog is switched off for the digits and turned on again only if it was on before.
    const bool fogWasOn = kwFogSettings().enable > 0;
    if (fogWasOn) {
        kwFogSettings().enable = 0;
        kwRefreshFog();
    }
    // Seconds, separator and hundredths are placed 32 units apart from a start that depends on the
    // window's aspect.
    DispNumber(NumberDesc{0x49, 0, 99, static_cast<std::uint32_t>(c.seconds), x, 50.0f, 0.7f, 0xFFFF1010u});
    DispNumber(NumberDesc{0x21, 0, 0, 0, x + 32.0f, 50.0f, 0.7f, 0xFFFF1010u});
    DispNumber(NumberDesc{0x49, 0, 99, static_cast<std::uint32_t>(c.hundredths), x + 64.0f, 50.0f, 0.7f, 0xFFFF1010u});
    if (fogWasOn) {
        kwFogSettings().enable = 1;
        kwRefreshFog();
    }
}

void ObjectFqMissileDestruct(Task* task) {
    TaskWork* w = task->work;
    FqMissileWork* m = FqMissileWorkOf(task);
    if (m) {
        // The camera level has to be given back while the work block that records it still exists.
        CameraRelease(m, w->id);
        if (w->mode >= FqCountdown && w->mode <= FqFreeRise) {
            kwSetClearColor(0, 0, 0);
            if (w->id < CameraBlockCount) {
                CameraBlocks[w->id].shakeOffset = {0.0f, 0.0f, 0.0f};
                CameraBlocks[w->id].shakeMode = 0;
            }
        }
        // A player still hanging on must be taken out of the hold, since the missile will no
        // longer set the position.
        if ((w->mode == FqGrabbed || w->mode == FqRising) && PlayerTaskWorkAt(w->id)) PlayerForceAction(w->id, 15, 0);
        // CloudDestruct writes null through the address of m->cloud, so the cloud must be freed
        // before the block that holds that field.
        if (m->cloud) TaskFree(m->cloud);
        m->cloud = nullptr;
        // A flight cut short brings the first track back; once the flight
        // has ended the second track stays, also for a missile removed on
        // the ending's first frame (which starts it if it has not yet).
        if (!PlayerTaskWorks[1]) {
            // These modes come after the music was faded out at lift-off, so the first track has
            // to be faded in and started again. In the last branch setting the name is enough.
            if (w->mode == FqRising || w->mode == FqFreeRise) {
                BgmFadeIn(0);
                BgmSetName(FenquayMusic1);
                BgmPlay();
            } else if (w->mode == FqEnding) {
                if (w->timer == 0) EndingMusic();
            } else {
                BgmSetName(FenquayMusic1);
            }
        }
        MemFree(m, MissileSource, 1);
    }
    task->userData.pointer = nullptr;
    // Another missile may be the shared one, so the pointer is cleared only by its owner.
    if (FenquayMissile == task) FenquayMissile = nullptr;
    FenquayRippleCount = 0;
}

// ---- Cameras ----------------------------------------------------------------------------------

void FqLaunchCamera(CameraBlock*, CameraEntry* entry) {
    auto* s = CameraWorkView<FqCameraState>(entry);
    const float t = static_cast<float>(s->counter);
    CameraWork& c = CameraWorking;
    c.target = {LaunchCameraBase.x, LaunchCameraBase.y + 0.15f * t, LaunchCameraBase.z};
    const Angle a = static_cast<Angle>((s->counter - 120) * 32);
    const float sn = kwGetSine(a), cs = kwGetCosine(a);
    const KwVector o = LaunchLookOffset;
    c.pos = {LaunchCameraBase.x + o.x * cs + o.z * sn, LaunchCameraBase.y + o.y, LaunchCameraBase.z - o.x * sn + o.z * cs};
    ++s->counter;
    c.calc = 0;
    c.collide = 1;
    c.manualAllowed = 0;
}

namespace {

// Finds the band holding the rider's height, blends its two offsets, turns the result by the ride
// yaw and looks back at the rider. At a height of 2225 the second band is half done, giving an
// offset of (15, 32.5, 25).
void RideCamera(const RideBand* bands, int rows) {
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < 2 ? CameraCurrentScreen : 0;
    const TaskWork* pw = PlayerTaskWorks[screen];
    if (!pw) return;
    KwVector p = {pw->position.x, pw->position.y, pw->position.z};
    // The centre of the player's first collision shape is preferred to the position, which serves
    // when there is no shape.
    if (pw->collision && pw->collision->shapeCount > 0) ColliShapeWorldPos(pw, 0, &p);
    p.y += 5.0f;
    // A height outside the table falls back to the first band's starting offset. On a shared edge
    // the earlier band wins, and both give the same place there.
    int band = 0;
    float f = 0.0f;
    for (int i = 0; i < rows; ++i)
        if (p.y >= bands[i].lowest && p.y <= bands[i].highest) {
            band = i;
            f = (p.y - bands[i].lowest) / (bands[i].highest - bands[i].lowest);
            break;
        }
    // The yaw is refreshed while the shared missile exists and otherwise keeps its last value, so
    // the view does not snap round when the missile is removed.
    if (const TaskWork* mw = FenquayMissile ? FenquayMissile->work : nullptr)
        RideCameraYaw = HandleFacing(mw->subMode) + mw->rotation[1];
    const RideBand& b = bands[band];
    const KwVector off = {b.a.x * (1.0f - f) + b.b.x * f, b.a.y * (1.0f - f) + b.b.y * f,
                          b.a.z * (1.0f - f) + b.b.z * f};
    KwMatrix m = kwIdentityMatrix();
    // A relative band starts from the rider's height and an absolute one from zero, so its
    // offset's y becomes the world height.
    kwTranslateMatrix(&m, p.x, b.relative ? p.y : 0.0f, p.z);
    kwRotateMatrixY(&m, static_cast<Angle>(RideCameraYaw));
    CameraWork& c = CameraWorking;
    kwTransformPoint(&m, &c.pos, &off, 0);
    c.target = p;
    c.calc = 0;
    c.collide = 1;
    c.manualAllowed = 0;
}

} // namespace

void FqRideCameraRise(CameraBlock*, CameraEntry*) { RideCamera(RiseBands, 4); }
void FqRideCameraFree(CameraBlock*, CameraEntry*) { RideCamera(FreeBands, 1); }

// ---- Cloud layer ------------------------------------------------------------------------------

namespace {

// Puffs and sheets store positions relative to the cloud task, which follows the camera's height.
struct CloudPuff {
    KwVector at;
    std::uint32_t colour;
    float sizeA, sizeB, visibility;
};
struct CloudSheet {
    KwVector at;
    std::int32_t yaw, yawSpeed;
    std::uint32_t colour;
    std::int16_t u, v;
};
// Owner is the address of the creator's pointer to this task, or null; the destructor uses it to
// clear that pointer.
struct CloudWork {
    CloudPuff* puffs;
    std::int32_t puffCount;
    CloudSheet* sheets;
    std::int32_t sheetCount;
    Task** owner;
};
constexpr int PuffCount = 80, SheetCount = 16;
// Half the layer's height, and also the widest distance of a puff from its axis.
constexpr float CloudRadius = 2500.0f;

CloudWork* CloudOf(const Task* task) { return static_cast<CloudWork*>(task->userData.pointer); }

// Picks a spot on a disc and a height either within 5 units of the top or anywhere in the layer.
// The distance is drawn evenly, so puffs crowd toward the centre. Visibility stays zero until
// CloudExec works it out.
void CloudPuffInit(CloudPuff& p, float radius, bool top) {
    const Angle a = static_cast<Angle>(MsRand01() * 65536.0f);
    const float d = MsRand01() * radius;
    p.at = {kwGetSine(a) * d, top ? radius - MsRand01() * 5.0f : (MsRand01() - 0.5f) * 2.0f * radius, kwGetCosine(a) * d};
    p.colour = ColorLerp(0x10FFB0FFu, 0x20D0FFB0u, MsRand01());
    p.sizeA = 100.0f + MsRand01() * 200.0f;
    p.sizeB = 60.0f + MsRand01() * 130.0f;
    p.visibility = 0.0f;
}

float CloudHeight() {
    const CameraView* view = CameraViews[0];
    const float y = view ? view->pos.y : 0.0f;
    // The layer stays at 2180 while the camera is below that and follows it from there on: a
    // camera at 1000 gives 2180, one at 3000 gives 3000.
    return y - CloudRadius < -320.0f ? 2180.0f : y;
}

// A puff's alpha from its visibility (0 to 1).
std::uint32_t CloudPuffAlpha(float visibility) {
    return static_cast<std::uint32_t>(std::clamp(visibility, 0.0f, 1.0f) * 255.0f);
}

// Full strength up to 2300 from the centre, half at 2400 and none from 2500, which is where pieces
// wrap round, so their jumps cannot be seen.
float Fade(float y) { return std::clamp(1.0f - (std::fabs(y) - 2300.0f) / 200.0f, 0.0f, 1.0f); }

void CloudExec(Task* task) {
    CloudWork* c = CloudOf(task);
    if (!c || !PlayerTaskWorks[0]) {
        TaskMarkFree(task);
        return;
    }
    TaskWork* w = task->work;
    const float height = CloudHeight();
    // The layer moves with the camera, so its movement is taken off each piece below. The pieces
    // then hold their world height apart from their own fall of 10 or 40 a frame, and the rider
    // seems to climb past them.
    const float change = height - w->position.y;
    w->position.y = height;
    if (w->mode != 0) return;
    w->timer = static_cast<std::uint16_t>(std::min(w->timer + 3, 255));
    for (int i = 0; i < c->sheetCount; ++i) {
        CloudSheet& s = c->sheets[i];
        s.at.y -= change + 10.0f;
        if (s.at.y < -CloudRadius) s.at.y += 2.0f * CloudRadius;
        if (s.at.y > CloudRadius) s.at.y -= 2.0f * CloudRadius;
        const float vis = Fade(s.at.y);
        s.colour = vis <= 0.0f ? 0x00FFFFFFu : (static_cast<std::uint32_t>(vis * 255.0f) << 24 | 0xFFFFFFu);
        s.yaw += s.yawSpeed;
    }
    for (int i = 0; i < c->puffCount; ++i) {
        CloudPuff& p = c->puffs[i];
        p.at.y -= change + 40.0f;
        if (p.at.y < -CloudRadius || p.at.y > CloudRadius) {
            // The side of the exit has to be noted before CloudPuffInit replaces the position. A
            // puff lost below comes back near the top; one lost above is made at the top and
            // mirrored to the bottom.
            const bool top = p.at.y < -CloudRadius;
            // The slightly smaller radius puts the new height between 2475 and 2500, spread out
            // and still inside the limits.
            CloudPuffInit(p, CloudRadius - MsRand01() * 20.0f, true);
            if (!top) p.at.y = -p.at.y;
        }
        p.visibility = Fade(p.at.y);
    }
}

// The puffs as camera-facing sprites, added onto what lies behind them, each
// with one of the three cloud pictures and turning slowly in the screen's plane.
void CloudPuffsDraw(const CloudWork& c, const KwVector& layer) {
    KwFogSettings& fog = kwFogSettings();
    const std::uint8_t fogWas = fog.enable;
    fog.enable = 0;
    kwRefreshFog();
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    // With 80 puffs the factor is -1.95 units a frame, multiplied by the puff's index. Puff 0 does
    // not turn, and puff 79 turns by about 154 units, under one degree.
    const float turn = (4.0f / static_cast<float>(c.puffCount) - 2.0f) * static_cast<float>(ClockFrameCount);
    for (int i = 0; i < c.puffCount; ++i) {
        const CloudPuff& p = c.puffs[i];
        const std::uint32_t alpha = CloudPuffAlpha(p.visibility);
        // Nearly invisible puffs are not worth a draw; the sheets use the same threshold.
        if (alpha < 6u) continue;
        const KwVector at = {layer.x + p.at.x, layer.y + p.at.y, layer.z + p.at.z};
        const auto roll = static_cast<Angle>(static_cast<std::int32_t>(turn * static_cast<float>(i)));
        // The fade replaces the alpha byte of the stored colour, so that colour contributes its
        // red, green and blue alone.
        SpriteDrawTex(FqCloudPicture + i % 3, &at, roll, p.sizeA, p.sizeB, alpha << 24 | (p.colour & 0x00FFFFFFu), 0, 0.0f);
    }
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    fog.enable = fogWas;
    kwRefreshFog();
}

void CloudDisp(Task* task) {
    CloudWork* c = CloudOf(task);
    const TaskWork* w = task->work;
    if (!c || w->mode != 0) return;
    kwSetTextureList(FenquayObjTexList());
    for (int i = 0; i < c->sheetCount; ++i) {
        const CloudSheet& s = c->sheets[i];
        if ((s.colour >> 24) < 6) continue;
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, w->position.x + s.at.x, w->position.y + s.at.y, w->position.z + s.at.z);
        kwRotateMatrixY(m, static_cast<Angle>(s.yaw));
        EpDrawModelColor(FenquayModel(FqCloudSheet), s.colour);
        kwPopMatrixStack();
    }
    CloudPuffsDraw(*c, {w->position.x, w->position.y, w->position.z});
}

void CloudDestruct(Task* task) {
    if (CloudWork* c = CloudOf(task)) {
        // The creator's pointer is cleared only if it still names this task, since it may have
        // been given another by then.
        if (c->owner && *c->owner == task) *c->owner = nullptr;
        MemFree(c->sheets, MissileSource, 11);
        MemFree(c->puffs, MissileSource, 12);
        MemFree(c, MissileSource, 10);
    }
    task->userData.pointer = nullptr;
}

} // namespace

Task* CloudCreate(const KwVector* at, Task** handle) {
    if (!PlayerTaskWorks[0] || !at) return nullptr;
    auto* c = static_cast<CloudWork*>(MemCalloc(1, sizeof(CloudWork), MissileSource, 10));
    if (!c) return nullptr;
    c->sheets = static_cast<CloudSheet*>(MemCalloc(SheetCount, sizeof(CloudSheet), MissileSource, 11));
    c->puffs = static_cast<CloudPuff*>(MemCalloc(PuffCount, sizeof(CloudPuff), MissileSource, 12));
    // The task is made only when both arrays were obtained, so one test below covers each way of
    // failing.
    Task* task = (c->sheets && c->puffs) ? TaskCreateWithWork(1, "CloudExec", CloudExec, TaskWithWork) : nullptr;
    if (!task || !task->work) {
        // The destructor and user data are not set yet, so freeing the task here leaves the three
        // blocks to the calls that follow, and none is released twice.
        if (task) TaskFree(task);
        MemFree(c->sheets, MissileSource, 11);
        MemFree(c->puffs, MissileSource, 12);
        MemFree(c, MissileSource, 10);
        return nullptr;
    }
    task->userData.pointer = c;
    task->displayLate = CloudDisp;
    task->destructor = CloudDestruct;
    // Starting at the height CloudExec will work out keeps the first movement small, so the pieces
    // are not thrown across the layer.
    task->work->position = {at->x, CloudHeight(), at->z};
    c->puffCount = PuffCount;
    c->sheetCount = SheetCount;
    c->owner = handle;
    for (int i = 0; i < PuffCount; ++i) CloudPuffInit(c->puffs[i], CloudRadius, false);
    for (int i = 0; i < SheetCount; ++i) {
        CloudSheet& s = c->sheets[i];
        // The spacing is 5000 / 17, which sets the 16 sheets evenly from about -2206 to 2206 and
        // clear of both edges.
        s.at = {0.0f, static_cast<float>(i + 1) * 294.11765f - CloudRadius, 0.0f};
        // There are 182.044 units in a degree, so each sheet is turned by up to 5 degrees either
        // way.
        s.yaw = static_cast<std::int32_t>((MsRand01() - 0.5f) * 10.0f * 182.044f);
        s.yawSpeed = static_cast<std::int32_t>((MsRand01() - 0.5f) * 2.0f);
        s.colour = 0;
        s.u = static_cast<std::int16_t>((MsRand01() - 0.5f) * 512.0f);
        s.v = static_cast<std::int16_t>((MsRand01() - 0.5f) * 512.0f);
    }
    if (handle) *handle = task;
    return task;
}

// ---- Breakable panel --------------------------------------------------------------------------

namespace {

const CollisionShape PanelWhole[1] = {
    {0, ColliFormBox, 0x00, 0xE0, 0, {0.0f, 0.0f, 0.0f}, 25.0f, 5.0f, 45.0f, 0, 0, 0, 0}};
// The broken panel's box is larger than the whole one's and has a different third value;
// ObjectBoab chooses between them from the saved state.
const CollisionShape PanelBroken[1] = {
    {0, ColliFormBox, 0x77, 0xE0, 0, {0.0f, 0.0f, 0.0f}, 55.0f, 10.0f, 75.0f, 0, 0, 0, 0}};

void BoabExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->mode == 0) {
        if (w->collision && (w->collision->flags & ColliRecTouched)) {
            int count = 0;
            const EfCrash3DPart* parts = FenquayPanelParts(&count);
            VelocityWork* pv = PlayerVelocityWorks[0];
            // The pieces take on the first player's vertical speed, a little more downward, so
            // they fall along with whoever broke through.
            const KwVector v = {0.0f, (pv ? PlayerVelocityOf(pv)->velocity.y : 0.0f) - 0.1f, 0.0f};
            const KwVector at = {w->position.x, w->position.y, w->position.z};
            EfCrash3DObjectByHeight(static_cast<Angle>(w->rotation[1]), &at, parts, std::min(count, 7), 1.0f, 1.0f,
                                    -1000.0f, &v, 0x8010u, 30.0f);
            // The mode is set before the task goes, because BoabDestruct copies it into the set
            // status and a later ObjectBoab reads it there to come back broken.
            w->mode = 1;
            SeRequest(5, task, 0, 0);
            VibRequest(0, 0, 25, 6);
            task->exec = TaskMarkFree;
            return;
        }
        ColliRegister(task);
        return;
    }
    // A panel that was already broken takes part in collision only while the first player is below
    // it.
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 && p0->position.y < w->position.y) ColliRegister(task);
}

void BoabDisp(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode != 0) return;
    kwSetTextureList(FenquayObjTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    EpDrawModel(FenquayModel(FqPanel));
    kwPopMatrixStack();
}

void BoabDestruct(Task* task) {
    // A panel without a set entry has nowhere to keep its state, so it starts whole each time it
    // is created.
    if (task->setStatus && task->work) task->setStatus->state = task->work->mode;
}

} // namespace

void ObjectBoab(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = BoabDisp;
    task->exec = BoabExec;
    task->destructor = BoabDestruct;
    w->mode = task->setStatus ? task->setStatus->state : 0;
    ColliInit(task, w->mode == 1 ? PanelBroken : PanelWhole, 1, 4);
}
