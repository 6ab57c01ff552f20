// Stage 13's iron bar: a player who touches it grabs it and swings around it;
// jump in the launch window throws the player on an arc to the placement's
// target under a camera of its own, jump outside it lets go.
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Runs a bar that a player swings from and may be thrown off. IronBarSetUp allocates the bar's
// state and solves the throw once from the placement. ObjectIronBarExec then moves it between
// idle, swinging and flying: a collision hit leads to BarGrab, BarHang places the swinging player,
// and BarFly carries the thrown one. ObjectIronBarDisplay draws the launch arc from the same
// angles that the window test uses. The flight camera is given no task, so BarFly leaves the
// flight point and its progress in this array, one entry per player, for IronBarFlightCamera to
// read by screen.
IronBarFlight IronBarFlights[2] = {};

namespace {

KwGcModel* LorneckBarArcModel() { return &LorneckBarArc().look.model; }
// Each bar keeps a pointer to its style until its destructor runs, so a style has to be static
// data.
const IronBarStyle LorneckBarStyle = {"o_lk_ironbar", 6, false, false, LorneckBarArcModel};
// Angles count 65536 units to a turn: 65536 / 2π for a radian here, and 65536 / 360 for a degree
// below.
constexpr float BarRadianUnits = 10430.38f;
constexpr float BarDegreeUnits = 182.04444f;
constexpr LightEntry BarLight = {{0.0f, 1.0f, 0.0f}, 1.0f, 0.9f, 1.0f, 0.5f, 0.5f};

// The negated test also catches NaN, so a failed calculation gives 0 instead of an undefined
// conversion to integer.
std::int32_t BarTrunc(double v) {
    if (!(v > -2.0e9 && v < 2.0e9)) return 0;
    return static_cast<std::int32_t>(v);
}

IronBarWork* BarWorkOf(Task* task) { return task ? static_cast<IronBarWork*>(task->userData.pointer) : nullptr; }

// The player the bar lets go of takes the release action.
void BarRelease(int player) {
    // An empty player slot is passed over, so the destructor can call this even after the player's
    // task work has gone.
    if (player < 0 || player > 1 || !PlayerTaskWorks[player]) return;
    PlayerForceAction(player, 15, 0);
}

std::uint32_t BarMotionFrames(const CharacterWork* cw) {
    return PlayerMotionFrames(PlayerMotionRow(&cw->motion, cw->motion.currentRow));
}

// Level -1 means that no camera is held, so calling this again does nothing. The exec relies on
// that and calls it on every frame outside a flight.
void BarHeldCameraRelease(IronBarWork* bar) {
    if (bar->cameraLevel >= 0) CameraReleaseMode(bar->player, bar->cameraLevel);
    bar->cameraLevel = -1;
}

// The grabbing player's place on the swing: (0, -10, 0) carried round the bar.
void BarHang(const TaskWork* w, const IronBarWork* bar, TaskWork* pw) {
    // The steps run from the bar's centre, along its axis to the grabbed spot, then round the
    // axis. At swing angle 0x8000 the last turn is 0 and the player hangs 10 units straight below;
    // at angle 0 the half turn puts them 10 above.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1] + 0x4000));
    kwTranslateMatrix(&m, 0.0f, 0.0f, bar->grabOffset);
    kwRotateMatrixZ(&m, static_cast<Angle>(0x8000 - bar->swingAngle));
    const KwVector hang = {0.0f, -10.0f, 0.0f};
    KwVector at;
    kwTransformPoint(&m, &at, &hang, 0);
    pw->rotation[0] = 0;
    pw->rotation[1] = 0x8000 - (w->rotation[1] + 0x4000);
    pw->rotation[2] = 0x8000 - bar->swingAngle;
    PlayerSetPosition(bar->player, at.x, at.y, at.z);
}

// The player hit that grabs the bar: any player's, or only the served
// player's where each player has a bar of its own.
const CollisionHit* BarHit(Task* task, const IronBarWork* bar) {
    if (!bar->style->perPlayer) return ColliFindPlayerHit(task);
    // With a bar for each player, the placement's timer names the one served: 1 for the second
    // player, anything else for the first.
    Task* served = PlayerTasks[task->work->timer == 1 ? 1 : 0];
    for (int n = 0; n < ColliHitSlots && served; ++n) {
        const CollisionHit* hit = ColliGetHit(task, n);
        if (!hit) break;
        if (hit->other == served) return hit;
    }
    return nullptr;
}

// Every touch sets the lockout to 20, but only a touch that finds it at 0 grabs. The exec counts
// it down on idle frames without a hit, so a player who has let go must stay clear for 20 frames
// before the bar takes hold again.
void BarGrab(Task* task, IronBarWork* bar, const CollisionHit* hit) {
    TaskWork* w = task->work;
    const int player = (hit->other && hit->other == PlayerTasks[1]) ? 1 : 0;
    TaskWork* pw = PlayerTaskWorks[player];
    if (w->id == 0 && pw) {
        bar->player = player;
        KwVector grab = {pw->position.x, pw->position.y, pw->position.z};
        // The grab point is the centre of a collision shape where the player has one, and the task
        // position otherwise.
        if (const CollisionRecord* rec = pw->collision) {
            const int n = player < rec->shapeCount ? player : 0;
            if (rec->shapeCount > 0) grab = rec->shapes[n].centre;
        }
        // The inverse of the bar's placement brings the grab point into the bar's own frame, where
        // x runs along the bar and y and z give the angle around it.
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, static_cast<Angle>(-w->rotation[1]));
        kwTranslateMatrix(&m, -w->position.x, -w->position.y, -w->position.z);
        KwVector local;
        kwTransformPoint(&m, &local, &grab, 0);
        bar->grabOffset = local.x;
        bar->swingAngle = BarTrunc(std::atan2(local.y, local.z) * BarRadianUnits);
        float v = 0.0f;
        if (VelocityWork* vw = PlayerVelocityWorks[player]) {
            const KwVector& pv = PlayerVelocityOf(vw)->velocity;
            v = std::sqrt(pv.x * pv.x + pv.y * pv.y + pv.z * pv.z);
        }
        // 62.8 is the circumference of the 10 unit swing circle, so travel per frame becomes
        // degrees per frame. A speed of 1 gives 5.73 + 3 = 8.73 degrees; from about 1.22 upward
        // the cap of 10 holds.
        bar->swingSpeed = std::min(v / 62.8f * 360.0f + 3.0f, 10.0f);
        w->mode = IronBarSwinging;
        bar->backward = IronBarStartsBackward(bar->swingAngle);
        // From here on the sign of the speed carries the direction, and the launch window and the
        // drawn arc both read it from there.
        if (bar->backward) bar->swingSpeed = -bar->swingSpeed;
        PlayerForceAction(player, 9, bar->backward ? 193 : 192);
        SeRequest(0x2004, nullptr, 0, 0);
        VibRequest(player, 15, 0, 4);
    }
    w->id = 20;
}

void BarFly(Task* task, IronBarWork* bar, TaskWork* pw, CharacterWork* cw) {
    TaskWork* w = task->work;
    // A refused camera leaves the level at -1, so the request is made again on the next flight
    // frame.
    if (bar->cameraLevel < 0) {
        const int above = CameraTopLevel(bar->player) + 1;
        // With the player's top level at 3, the first choice takes level 4 and the second takes
        // 15. With the top at 15, the first still gives 15 while the second gives 16, which the
        // next test turns down.
        bar->cameraLevel = bar->style->cameraJustAbove ? std::min(above, 15) : std::max(above, 15);
        // The camera stack has sixteen levels: with no room above the
        // player's own, the flight keeps the player's camera.
        if (bar->cameraLevel >= 16 || !CameraSetUserFunc(bar->player, bar->cameraLevel, IronBarFlightCamera))
            bar->cameraLevel = -1;
    }
    const float g = cw->physics.weight;
    const int n = bar->flightFrame;
    // Frames 0 to flightFrames are all flown before this ends the throw. The player leaves with
    // the launch velocity less the gravity of n frames, so the motion carries on from the arc.
    // Going idle here lets the exec drop the camera in the same frame.
    if (n > bar->flightFrames) {
        BarRelease(bar->player);
        PlayerSetVelocity(bar->player, bar->launch.x, bar->launch.y - g * static_cast<float>(n), bar->launch.z);
        cw->controlLockTimer = 2;
        w->mode = IronBarIdle;
        return;
    }
    // A flight of zero frames counts as complete, which avoids dividing by zero.
    const float f = bar->flightFrames > 0 ? static_cast<float>(n) / static_cast<float>(bar->flightFrames) : 1.0f;
    const float fn = static_cast<float>(n);
    KwVector grab = {bar->grabOffset, 0.0f, 0.0f};
    {
        KwMatrix r = kwIdentityMatrix();
        kwRotateMatrixY(&r, static_cast<Angle>(w->rotation[1]));
        KwVector turned;
        kwTransformPoint(&r, &turned, &grab, 0);
        grab = turned;
    }
    IronBarFlight& flight = IronBarFlights[bar->player];
    // The place is worked out afresh from the frame number, so rounding errors don't pile up along
    // the arc. The offset of the grabbed spot is weighted by the fraction: absent at the first
    // frame, whole at the last.
    flight.position = {w->position.x + bar->launch.x * fn + f * grab.x,
                       w->position.y + bar->launch.y * fn - 0.5f * g * fn * fn + f * grab.y,
                       w->position.z + bar->launch.z * fn + f * grab.z};
    flight.fraction = f;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, flight.position.x, flight.position.y, flight.position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(bar->launchHeading + 0x4000));
    if (w->subMode < 2) kwRotateMatrixZ(&m, static_cast<Angle>(0x8000 - bar->swingAngle));
    const KwVector hang = {0.0f, -5.0f, 0.0f};
    KwVector at;
    kwTransformPoint(&m, &at, &hang, 0);
    PlayerSetPosition(bar->player, at.x, at.y, at.z);
    pw->rotation[0] = 0;
    pw->rotation[1] = 0x8000 - (bar->launchHeading + 0x4000);
    pw->rotation[2] = w->subMode < 2 ? 0x8000 - bar->swingAngle : 0;
    if (w->subMode < 2) {
        const float cap = w->subMode == 0 ? 3.6f : 36.0f;
        // The spin moves 30 percent of the way to its goal each frame, and the middle third of the
        // flight allows a far higher goal than the first. A forward swing of 8 degrees entering
        // the first third becomes 8 + (3.6 - 8) * 0.3 = 6.68.
        const float s = std::min(std::fabs(bar->swingSpeed) + 0.8f, cap);
        bar->swingSpeed += (s - bar->swingSpeed) * 0.3f;
        const std::int32_t step = BarTrunc(bar->swingSpeed * BarDegreeUnits);
        bar->swingAngle += bar->backward ? -step : step;
        if (cw->motion.playState != 2) {
            const float frames = static_cast<float>(BarMotionFrames(cw));
            const float want = (frames - 1.0f) * static_cast<float>(bar->swingAngle & 0xFFFF) / 65535.0f;
            // The difference is taken the short way round the looping motion and limited to one
            // frame. In a 30 frame motion at frame 28 with 1 wanted, -27 becomes 3, so the motion
            // steps on to 29 instead of running back.
            float d = want - cw->motion.frame;
            if (d > frames * 0.5f) d -= frames;
            if (d < -frames * 0.5f) d += frames;
            cw->motion.frame += std::clamp(d, -1.0f, 1.0f);
            if (cw->motion.frame < 0.0f) cw->motion.frame += frames;
            if (cw->motion.frame >= frames) cw->motion.frame -= frames;
        }
    }
    // The phases change at each third of the flight, at frames 20 and 40 of 60. Testing the later
    // phase first, with an else, allows one change per frame, so each phase's action is requested
    // even in a very short flight.
    if (w->subMode == 1 && n >= 2 * (bar->flightFrames / 3)) {
        PlayerForceAction(bar->player, 9, 198);
        w->subMode = 2;
    } else if (w->subMode == 0 && n >= bar->flightFrames / 3) {
        w->subMode = 1;
        PlayerForceAction(bar->player, 9, bar->backward ? 196 : 197);
    }
    bar->flightFrame = n + 1;
}

} // namespace

// The first and third quarters of the turn start backward: 0x2000 does, 0x6000 doesn't. The mask
// makes negative angles usable as they are.
bool IronBarStartsBackward(std::int32_t swingAngle) {
    const std::uint32_t a = static_cast<std::uint32_t>(swingAngle) & 0xFFFFu;
    return a <= 0x4000u || (a >= 0x8000u && a <= 0xC000u);
}

// Each window spans about a third of a turn, tested with one unsigned compare that also handles
// the wrap past zero. Forward swings pass when the launch angle is 0x5557 to 0xAAAA ahead of the
// swing, backward ones when it is 1 to 0x5554 ahead.
bool IronBarInWindow(std::int32_t launchAngle, std::int32_t swingAngle, float speed) {
    const std::uint32_t d = static_cast<std::uint32_t>(launchAngle - swingAngle) & 0xFFFFu;
    if (speed >= 0.0f) return ((d + 0xAAA9u) & 0xFFFFu) <= 0x5553u;
    return ((d - 1u) & 0xFFFFu) <= 0x5553u;
}

bool IronBarLaunchSolve(const KwVector& bar, const KwVector& target, float g, IronBarWork* out) {
    // Without gravity the arc never comes down: no launch.
    if (!(std::fabs(g) > 1e-6f)) return false;
    const float dx = target.x - bar.x, dz = target.z - bar.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // The peak lies 20 units plus 0.3 of the horizontal distance above the higher end, and the
    // rise and fall times follow from free fall. For a level target 100 away and gravity 0.08, the
    // peak is 50 up, each half takes 35.4 frames, and the launch is about 1.41 across and 2.83 up
    // per frame.
    const float apex = std::max(bar.y, target.y) + d * 0.3f + 20.0f;
    float t1 = std::sqrt(std::fabs(2.0f * (apex - bar.y) / g));
    float t2 = std::sqrt(std::fabs(2.0f * (apex - target.y) / g));
    if (!(t1 >= 0.0f)) t1 = 0.0f;
    if (!(t2 >= 0.0f)) t2 = 0.0f;
    const float t = t1 + t2;
    if (!(t > 0.0f) || !std::isfinite(t)) return false;
    out->launch = {dx / t, t1 * g, dz / t};
    out->launchAngle = BarTrunc(std::atan2(out->launch.y, out->launch.x) * BarRadianUnits);
    // Each count is cut down separately, so rise and fall can add up to one less than the flight:
    // 35.6 twice gives 35 and 35, but 71 in all.
    out->riseFrames = BarTrunc(t1);
    out->fallFrames = BarTrunc(t2);
    out->flightFrames = BarTrunc(t);
    return true;
}

void IRONBAR(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    IronBarSetUp(task, &LorneckBarStyle);
}

// False means the memory was refused; the task then has none of the bar's callbacks.
bool IronBarSetUp(Task* task, const IronBarStyle* style) {
    TaskWork* w = task->work;
    auto* bar = static_cast<IronBarWork*>(MemCalloc(1, sizeof(IronBarWork), style->source, 281));
    if (!bar) return false;
    bar->style = style;
    task->userData.pointer = bar;
    task->exec = ObjectIronBarExec;
    task->display = ObjectIronBarDisplay;
    task->destructor = ObjectIronBarDestructor;
    w->mode = IronBarIdle;
    bar->shape = {0, ColliFormOrientedCylinder, 0x70, 0, 0x800000u, {0.0f, 0.0f, 0.0f},
                  3.0f + static_cast<float>(w->rotation[2] & 0xFF), static_cast<float>(w->rotation[0] & 0xFF) + 1.0f,
                  3.0f, 0, 0, 0, 0x4000};
    ColliInit(task, &bar->shape, 1, 4);
    ColliCalcRadius(task);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The placement's scale holds the target as a world position, not a size.
    const KwVector target = {w->scale.x, w->scale.y, w->scale.z};
    const CharacterWork* cw = PlayerCharacterWorks[0];
    // Gravity comes from the first player's work. Without one it is 0, the solve fails, and the
    // bar can be swung on but not launched from.
    bar->canLaunch = IronBarLaunchSolve(at, target, cw ? cw->physics.weight : 0.0f, bar);
    const std::int32_t h = BarTrunc(std::atan2(target.x - at.x, target.z - at.z) * BarRadianUnits);
    // The cast wraps the difference into half a turn either way. If the bar faces more than a
    // quarter turn from the target it is flipped: heading 0x7000 against yaw 0 turns the yaw to
    // 0x8000, leaving a difference of 0x1000.
    const std::int32_t off = static_cast<std::int16_t>(static_cast<std::uint16_t>(h - w->rotation[1]));
    if (off > 0x4000 || off < -0x4000) w->rotation[1] += 0x8000;
    bar->launchHeading = h;
    bar->swingAngle = 0;
    // The zeroed memory would read as camera level 0 being held, so the empty mark has to be
    // written.
    bar->cameraLevel = -1;
    bar->player = style->perPlayer && w->timer == 1 ? 1 : 0;
    return true;
}

// The range check applies only to an idle bar, so one holding a player isn't dropped halfway
// through a swing. A grab goes straight on into the swinging branch in the same frame.
void ObjectIronBarExec(Task* task) {
    IronBarWork* bar = BarWorkOf(task);
    TaskWork* w = task->work;
    if (!bar) return;
    LightTable[4] = BarLight;
    const IronBarStyle* style = bar->style;
    // The twin of player 2 has no placement and no range of its own.
    if (w->mode == IronBarIdle && !(style->perPlayer && w->timer == 1) && ObjectRangeCheckDefault(task)) return;
    if (style->freeOnClear && StageCleared) {
        TaskFree(task);
        return;
    }
    if (w->mode == IronBarIdle) {
        if (const CollisionHit* hit = BarHit(task, bar)) BarGrab(task, bar, hit);
        else if (w->id) --w->id;
    }
    TaskWork* pw = PlayerTaskWorks[bar->player];
    CharacterWork* cw = PlayerCharacterWorks[bar->player];
    // After these two tests, a bar that is still swinging or flying has both of the player's
    // works, which BarHang and BarFly use unchecked.
    if (w->mode != IronBarIdle && (!pw || !cw)) {
        w->mode = IronBarIdle;
    } else if (w->mode != IronBarIdle &&
               (StageCleared || pw->mode == 15 || (pw->flags & PlayerStatusNoControl))) {
        BarRelease(bar->player);
        w->mode = IronBarIdle;
        w->id = 20;
    }
    bool inWindow = false;
    if (w->mode == IronBarSwinging) {
        if (w->id) --w->id;
        // The player is placed with the angle before this frame's step, while the launch window is
        // tested with the angle after it.
        BarHang(w, bar, pw);
        float c = kwGetSine(static_cast<Angle>(bar->swingAngle));
        if (bar->backward) c = -c;
        // The factor runs from 1.0 to 1.4 with the sine, so the swing speeds up and slows within
        // each turn. At a speed of 10 and sine 0 the step is 12 degrees, or 2184 units.
        bar->swingAngle += BarTrunc((6.0f - c) * 0.2f * bar->swingSpeed * BarDegreeUnits);
        const float frames = static_cast<float>(BarMotionFrames(cw));
        cw->motion.frame = (frames - 1.0f) * static_cast<float>(bar->swingAngle & 0xFFFF) / 65535.0f;
        inWindow = bar->canLaunch && IronBarInWindow(bar->launchAngle, bar->swingAngle, bar->swingSpeed);
        // The lockout left by the grab holds back only this sound; a jump inside the window counts
        // from the first frame.
        if (inWindow && w->id == 0) SeRequestIfIdle(style->windowSe, w, 20);
        const PadState* pad = &PadStates[bar->player];
        if (pad && (pad->pressed & 0x4u)) {
            if (inWindow) {
                VibRequest(bar->player, 15, 0, 4);
                w->mode = IronBarFlying;
                bar->flightFrame = 0;
                PlayerForceAction(bar->player, 9, bar->backward ? 194 : 195);
                cw->motion.frame = 0.0f;
                w->subMode = 0;
            } else {
                BarRelease(bar->player);
                w->mode = IronBarIdle;
                w->id = 20;
            }
        }
    } else if (w->mode == IronBarFlying) {
        BarFly(task, bar, pw, cw);
    }
    // Landing, letting go and losing the player all end here, so none of those paths has to return
    // the camera itself.
    if (w->mode != IronBarFlying) BarHeldCameraRelease(bar);
    if (bar->player >= 0 && bar->player < 2) {
        // Light 4 is taken back only if it is still set, which leaves a light chosen elsewhere
        // alone.
        if (inWindow) LightPlayer[bar->player] = 4;
        else if (LightPlayer[bar->player] == 4) LightPlayer[bar->player] = 0;
    }
    ColliRegister(task);
}

void ObjectIronBarDisplay(Task* task) {
    const IronBarWork* bar = BarWorkOf(task);
    const TaskWork* w = task->work;
    if (!bar || w->mode != IronBarSwinging || !bar->canLaunch) return;
    if (!IronBarInWindow(bar->launchAngle, bar->swingAngle, bar->swingSpeed)) return;
    const std::int32_t d = static_cast<std::int16_t>(static_cast<std::uint16_t>(bar->launchAngle - bar->swingAngle));
    // Both directions are brought to one count from about 0 as the window opens to 0x5555 as it
    // closes, so the blend weight falls from 1 to 0 while the chance runs out.
    const std::int32_t v = bar->swingSpeed >= 0.0f
                               ? static_cast<std::int16_t>(static_cast<std::uint16_t>(-(d + 0x5555)))
                               : d;
    const float t = 1.0f - static_cast<float>(v) / 21845.0f;
    if (t < 0.0f) return;
    const std::uint32_t colour = ColorLerp(0x30804000u, 0x70FF0000u, std::min(t, 1.0f));
    EffFogSwitch(false);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] - 0x4000));
    // The yaw here is half a turn from the one in BarHang, so the offset along the bar changes
    // sign to reach the same spot.
    kwTranslateMatrix(m, 0.0f, 0.0f, -bar->grabOffset);
    kwRotateMatrixZ(m, static_cast<Angle>(bar->launchAngle - (bar->swingSpeed >= 0.0f ? 0x5555 : 0)));
    if (bar->style->arcDraw) bar->style->arcDraw(colour);
    else EpDrawModelColor(bar->style->arc(), colour);
    kwPopMatrixStack();
    EffFogSwitch(true);
}

// The player, camera and light are given back before the memory goes, since all three are found
// through it.
void ObjectIronBarDestructor(Task* task) {
    IronBarWork* bar = BarWorkOf(task);
    if (!bar) return;
    if (task->work->mode != IronBarIdle) BarRelease(bar->player);
    BarHeldCameraRelease(bar);
    if (bar->player >= 0 && bar->player < 2 && LightPlayer[bar->player] == 4) LightPlayer[bar->player] = 0;
    MemFree(bar, bar->style->source, 374);
    task->userData.pointer = nullptr;
}

void IronBarFlightCamera(CameraBlock*, CameraEntry*) {
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < 2 ? CameraCurrentScreen : 0;
    const IronBarFlight& f = IronBarFlights[screen];
    CameraWork& c = CameraWorking;
    float hx = c.pos.x - f.position.x, hz = c.pos.z - f.position.z;
    const float len = std::sqrt(hx * hx + hz * hz);
    // A camera further than 50 units away is pulled in along its present direction; a nearer one
    // keeps its distance.
    if (len > 50.0f) {
        hx *= 50.0f / len;
        hz *= 50.0f / len;
    }
    // The height climbs with the flight: 30 below the player's arc at the start, level halfway, 30
    // above at the end.
    c.pos = {f.position.x + hx, f.position.y - kwGetCosine(AngleFromDegrees(f.fraction * 180.0)) * 30.0f,
             f.position.z + hz};
    c.target = f.position;
    c.calc = 0;
    c.collide = 1;
    c.manualAllowed = 0;
}
