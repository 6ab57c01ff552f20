// The rocket launcher: a silo of land that raises a rocket; a player who
// grabs it hangs on while it turns to its target, is carried there at 9 units
// per frame and let go as it bursts. A new rocket rises afterwards; the
// launcher may wait for a switch.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwGcMotion.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

namespace {

// Runs a launcher task and the rocket tasks it creates as children. The launcher steps through
// ready, rising and aiming, while the rocket's own exec handles collision, flight and carrying the
// rider. They share state through the launcher's record and the rocket's work: scale holds the
// target position, subMode the rider's index and mode the stage of the ride. At launch the
// launcher drops its pointer and can raise another rocket while the first still flies. The ride
// count keeps the launcher from being range checked until its riders are let go.
const char LauncherSourceFile[] = "RocketLauncher";
constexpr float LauncherRadius = 14.2f;
constexpr float RocketSpeed = 9.0f;
constexpr std::uint8_t RocketNoRider = 0xFF;
enum : std::uint8_t { LauncherReady = 1, LauncherRising = 2, LauncherAiming = 3 };
enum : std::uint8_t { RocketOnLauncher = 0, RocketAiming = 1, RocketFlying = 2 };
constexpr std::uint8_t LauncherSteep = 4;

struct LauncherWork {
    GimLandNode land;
    std::uint32_t spare;
    // Runs from 0 to 7 and is used as the motion frame when the waiting rocket is drawn; a grab
    // needs the full 7.
    float lift;
    // Runs from 0 to 1 as the motion frame of the launcher model: it opens before the rocket rises
    // and closes again before launch.
    float door;
    // The rocket still on the launcher, or null. A rocket in flight is no longer recorded here,
    // though it remains a child task.
    Task* rocket;
    // Raised at the grab and lowered when the rider is let go, at the burst or in the rocket's
    // destructor.
    std::int32_t rides;
};

LandBoxModel LauncherLandBox;
bool LauncherLandBuilt = false;

// Shape 1 is switched on while nobody rides and off during a ride. Shape 0 stays on, but the low
// bits of its attack value change as the ride goes on. RocketExec relies on this order of the two.
const CollisionShape RocketShapes[2] = {
    {0, ColliFormCapsule, 0x77, 0xE6 & ~3, 0x800600, {4.5f, 9.4f, 0}, 2.4f, 6.0f, 0, 0, 0, 0, 0x4000},
    {0, ColliFormSphere, 0x77, 0, 0x800200, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0x4000},
};

struct HandRow {
    std::int32_t modelKind;
    float x, y;
};
const HandRow RocketHands[] = {{0, -4.3f, -4.9f}, {1, -4.3f, -4.9f}, {4, -5.6f, -6.0f}, {5, -3.5f, -5.6f},
                               {8, -4.0f, -5.4f}, {12, -4.0f, -6.0f}, {15, -4.1f, -5.3f}, {16, -6.0f, -6.0f}};

// Accepts a null task, so a rocket can pass its parent straight in and use the result as a test
// for a usable launcher.
LauncherWork* LauncherOf(Task* task) { return task ? StageRecordOf<LauncherWork>(task) : nullptr; }
bool LauncherIsSteep(const Task* launcher) { return launcher->work->subMode == LauncherSteep; }

KwVector LauncherTurn(Angle heading, const KwVector& local) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, heading);
    KwVector out;
    kwTransformPoint(&m, &out, &local, 1);
    return out;
}


// Both results come from the same nozzle frame: nozzle is a point, back a direction 2.7 long.
// LauncherAim uses back as the exhaust's velocity; RocketExec ignores it and builds its own from
// the way to the target.
void RocketExhaust(const Task* rocket, bool steep, const KwVector& nozzleLocal, KwVector* nozzle, KwVector* back) {
    const KwMatrix m = RocketNozzleFrame(rocket->work, steep);
    const KwVector down = {0.0f, -2.7f, 0.0f};
    kwTransformPoint(&m, nozzle, &nozzleLocal, 0);
    kwTransformPoint(&m, back, &down, 1);
}

// Turns the rocket to its target in place, then closes the door and launches. It works on the
// rocket's copy of the target, made at the grab, and puts the rocket back at its standing height
// on each step.
void LauncherAim(Task* task, LauncherWork* l) {
    TaskWork* w = task->work;
    Task* rocket = l->rocket;
    if (!rocket || !rocket->work) return;
    TaskWork* r = rocket->work;
    // A nonzero id lets RocketExec carry on during a freeze, unless the freeze bit of the rider's
    // own index is set.
    r->id = GameFreeze;
    const KwVector d = {r->scale.x - r->position.x, r->scale.y - r->position.y, r->scale.z - r->position.z};
    // The factor is 65536 / 2 pi, radians to angle units: a quarter turn, 1.5708, becomes 16384 or
    // 0x4000.
    const auto wantPitch = static_cast<std::int32_t>(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 10430.38f);
    const auto wantYaw = static_cast<std::int32_t>(-std::atan2(d.z, d.x) * 10430.38f);
    // The heading first; the pitch only once the heading is right.
    const std::int32_t e = GimAngleDelta(wantYaw, r->rotation[1]);
    // At most 0x100 per step, about 1.4 degrees, so a quarter turn takes 64 steps. GimAngleDelta
    // gives the remaining turn, and the clamp lets the last step land exactly on the wanted angle,
    // which the equality test below depends on.
    if (e != 0) r->rotation[1] += GimClamp(e, -0x100, 0x100);
    else r->rotation[2] += GimClamp(GimAngleDelta(wantPitch, r->rotation[2]), -0x100, 0x100);
    r->position.y = w->position.y + 8.0f;
    KwVector nozzle, v;
    RocketExhaust(rocket, LauncherIsSteep(task), {0.0f, 0.0f, 0.0f}, &nozzle, &v);
    v.x += (GimRandom() - 0.5f) * 0.8f;
    v.y += (GimRandom() - 0.5f) * 0.8f;
    v.z += (GimRandom() - 0.5f) * 0.8f;
    const float s = GimRandom() * 2.5f + 3.5f;
    ThrustPtclCreateFast(&nozzle, &v, s, w->position.y + 1.0f + s);
    ++w->timer;
    const bool onTarget = GimAngleDelta(wantYaw, r->rotation[1]) == 0 && GimAngleDelta(wantPitch, r->rotation[2]) == 0;
    // The door starts closing after at least eight aiming steps and with both angles exact. At
    // 0.05 per step an open door needs about 20 more steps.
    if (!onTarget || w->timer <= 7) return;
    l->door = std::fmax(0.0f, l->door - 0.05f);
    if (l->door > 0.0f) return;
    PlayerForceAction(r->subMode, 9, 77);
    w->mode = LauncherReady;
    w->timer = 0;
    r->mode = RocketFlying;
    // Giving up the pointer lets LauncherReadyStep create the next rocket, and makes this one draw
    // with its grips fully out. From here RocketExec moves it.
    l->rocket = nullptr;
}

// The grab: exactly one hit on the rocket this frame, by a player.
int RocketGrabber(Task* rocket) {
    if (ColliHitCount(rocket) != 1) return -1;
    const CollisionHit* hit = ColliGetHit(rocket, 0);
    return hit && hit->other ? PlayerIndexOfTask(hit->other) : -1;
}

// One stage per step, each returning until it is complete: the door opens in about 20 steps, the
// rocket climbs 0.15 a step to 8 above the launcher, then the lift reaches 7 in about 24. After
// that the rocket waits for a grab. During a freeze nothing moves, but a fully raised rocket can
// still be grabbed.
void LauncherRise(Task* task, LauncherWork* l, bool frozen) {
    TaskWork* w = task->work;
    Task* rocket = l->rocket;
    if (!rocket || !rocket->work) return;
    TaskWork* r = rocket->work;
    if (!frozen) {
        if (l->door < 1.0f) {
            l->door = std::fmin(1.0f, l->door + 0.05f);
            return;
        }
        const float stand = w->position.y + 8.0f;
        if (r->position.y < stand) {
            r->position.y = std::fmin(stand, r->position.y + 0.15f);
            return;
        }
        if (l->lift < 7.0f) {
            l->lift = std::fmin(7.0f, l->lift + 0.3f);
            return;
        }
    } else if (l->lift < 7.0f) {
        return;
    }
    const int p = RocketGrabber(rocket);
    if (p < 0) return;
    // The placement's scale is the target position. The rocket takes its own copy, which aiming
    // and flight both read.
    r->scale = w->scale;
    r->subMode = static_cast<std::uint8_t>(p);
    r->mode = RocketAiming;
    r->id = GameFreeze;
    PlayerForceAction(p, 9, 76);
    ++l->rides;
    w->mode = LauncherAiming;
    w->timer = 0;
    if (TaskWork* pw = PlayerTaskWorkAt(p)) {
        pw->rotation[0] = pw->rotation[2] = 0;
        pw->rotation[1] = r->rotation[1];
    }
    // Grabbed during a freeze, this becomes nonzero and lets the launcher go on aiming;
    // RocketLauncherExec clears it once the freeze ends.
    w->id = GameFreeze;
}

void LauncherReadyStep(Task* task, LauncherWork* l) {
    TaskWork* w = task->work;
    // With bit 0 of rotation[0] clear a new rocket comes at once. Otherwise the switch numbered by
    // rotation[2], 0 to 31, has to be on first.
    if (!l->rocket && (!(w->rotation[0] & 1) || (SwitchTable[w->rotation[2] & 0x1F] & SwitchOn))) {
        l->rocket = TaskCreateChild(TaskWithWork, RocketInit, task);
        SeRequest(0x1005, nullptr, 0, 0);
        w->mode = LauncherRising;
    }
    Task* rocket = l->rocket;
    if (!rocket || !rocket->work) return;
    TaskWork* r = rocket->work;
    const bool steep = LauncherIsSteep(task);
    KwVector at = {w->position.x, w->position.y - 1.5f, w->position.z};
    // For a steep target the rocket is set 10 units out along the heading and, below, given a
    // quarter turn.
    if (steep) at = EffAdd(at, LauncherTurn(static_cast<Angle>(w->rotation[1]), {10.0f, 0.0f, 0.0f}));
    r->subMode = RocketNoRider;
    r->position = {at.x, at.y, at.z};
    r->rotation[2] = steep ? 0x4000 : 0;
    r->rotation[1] = w->rotation[1];
    r->rotation[0] = 0;
    l->door = 0.0f;
    l->lift = 0.0f;
}

// Builds one matrix for both the rider's angles and hand position, so the two agree. It takes the
// heading and, in steep flight, a fixed quarter turn, but not the rocket's pitch in rotation[2];
// the rider does not tilt with the aim.
void RocketPlaceRider(Task* rocket, bool steep) {
    const TaskWork* r = rocket->work;
    const int p = r->subMode;
    if (p == RocketNoRider) return;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, r->position.x, r->position.y, r->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(r->rotation[1]));
    if (steep && r->mode == RocketFlying) kwRotateMatrixZ(&m, 0x4000);
    Angle ax = 0, ay = 0, az = 0;
    MatrixToAnglesZXY(&m, &ax, &ay, &az);
    if (TaskWork* pw = PlayerTaskWorkAt(p)) {
        pw->rotation[0] = ax;
        pw->rotation[1] = -ay;
        pw->rotation[2] = az;
    }
    KwVector hand = {-3.0f, -6.0f, 0.0f};
    // While aiming, all riders hang from one fixed point; in flight the point depends on the
    // character model.
    if (r->mode == RocketFlying) {
        int id = 0, kind = -1;
        PlayerIdentity(p, id, kind);
        hand = RocketHandOffset(kind);
    }
    KwVector at;
    kwTransformPoint(&m, &at, &hand, 0);
    PlayerSetPosition(p, at.x, at.y, at.z);
}

} // namespace

KwVector RocketHandOffset(std::int32_t modelKind) {
    for (const HandRow& row : RocketHands)
        if (row.modelKind == modelKind) return {row.x, row.y, 0.0f};
    // A model kind without a row puts the rider at the rocket's own position.
    return {0.0f, 0.0f, 0.0f};
}

Task* RocketLauncherRocket(Task* launcher) {
    const LauncherWork* l = LauncherOf(launcher);
    return l ? l->rocket : nullptr;
}

std::int32_t RocketLauncherRides(Task* launcher) {
    const LauncherWork* l = LauncherOf(launcher);
    return l ? l->rides : 0;
}

void ObjectRocketLauncher(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    LauncherWork* l = StageRecordMake<LauncherWork>(task, LauncherSourceFile);
    // Nothing has been installed yet at this point, so exec is unchanged when the record cannot be
    // made.
    if (!l) return;
    GimmickModelsBuild();
    task->display = RocketLauncherDisplay;
    task->exec = RocketLauncherExec;
    task->destructor = RocketLauncherDestruct;
    w->mode = LauncherReady;
    l->rocket = nullptr;
    const float dx = w->scale.x - w->position.x, dy = w->scale.y - w->position.y, dz = w->scale.z - w->position.z;
    // The placement's scale is read as a point in the world. The heading toward it replaces
    // whatever was in rotation[1], and the land and the model use it too.
    w->rotation[1] = static_cast<std::int32_t>(-std::atan2(dz, dx) * 10430.38f);
    const auto pitch = static_cast<std::int32_t>(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 10430.38f) & 0xFFFF;
    // 0x2000 is 45 degrees. The pitch was masked to 16 bits, so a target below the launcher also
    // exceeds it: -0x1000 becomes 0xF000.
    w->subMode = pitch > 0x2000 ? LauncherSteep : 0;
    // The box is shared by all launchers and built by the first; each adds its own placed land
    // node.
    if (!LauncherLandBuilt) {
        LauncherLandBox.BuildCentred(10.0f, -10.0f, 0.0f, 10.0f, LauncherRadius);
        LauncherLandBuilt = true;
    }
    l->land.Add(task, &LauncherLandBox, 0x101u | GimLandSizeClass(LauncherRadius + 5.0f),
                {w->position.x, w->position.y, w->position.z}, static_cast<Angle>(w->rotation[1]));
    w->rotation[0] &= 1;
    w->rotation[2] &= 0x1F;
    l->lift = l->door = 0.0f;
    l->rides = 0;
}

void RocketLauncherExec(Task* task) {
    TaskWork* w = task->work;
    LauncherWork* l = LauncherOf(task);
    if (!l) return;
    // With a ride under way the check is skipped, because despawning would free the rocket that
    // carries the rider.
    if (l->rides <= 0 && ObjectRangeCheckDefault(task)) return;
    const bool stopped = GameFreeze != 0;
    // Rising still runs during a freeze so that a raised rocket can be grabbed; the other modes
    // need a ride that was begun or kept going in the freeze.
    const bool runs = !stopped || w->mode == LauncherRising || w->id != 0;
    if (!stopped) w->id = 0;
    if (runs) {
        switch (w->mode) {
        case LauncherReady: LauncherReadyStep(task, l); break;
        case LauncherRising: LauncherRise(task, l, stopped); break;
        case LauncherAiming: LauncherAim(task, l); break;
        default: w->mode = LauncherReady; break;
        }
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, LauncherRadius + 32.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
}

void RocketLauncherDisplay(Task* task) {
    const TaskWork* w = task->work;
    const LauncherWork* l = LauncherOf(task);
    if (!w || !l) return;
    SetDrawControlFlags(0x2400);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    GimTexSet(GimTex::Launcher);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwAngles angles = {0, static_cast<Angle>(w->rotation[1]), 0};
    PointLightPick(&at, LauncherRadius);
    PointLightApply(&at, &angles);
    kwDrawGcMotion(GimTreeMotion(GimTree::Launcher), GimTreeRoot(GimTree::Launcher), l->door);
    PointLightEnd();
    ClearDrawControlFlags(0x2400);
    kwPopMatrixStack();
}

void RocketLauncherDestruct(Task* task) {
    if (LauncherWork* l = LauncherOf(task)) l->land.Remove(task);
    // The rockets go before the record, since RocketDestruct looks the launcher's record up to
    // lower the ride count and clear the pointer.
    TaskFreeChildren(task);
    StageRecordFree(task, LauncherSourceFile);
}

void RocketInit(Task* rocket) {
    Task* launcher = rocket->parent;
    if (!LauncherOf(launcher) || !rocket->work) return;
    const bool steep = LauncherIsSteep(launcher);
    ColliInit(rocket, RocketShapes, 2, 4);
    if (CollisionRecord* rec = rocket->work->collision) {
        rec->shapes[0].attack &= static_cast<std::uint8_t>(~3);
        // The steep rocket's body lies on the other side of its origin, so the capsule's centre is
        // mirrored from 9.4 to -9.4. RocketDisplay turns the model half round to match.
        if (steep) rec->shapes[0].centre.y = -9.4f;
    }
    rocket->exec = RocketExec;
    rocket->display = RocketDisplay;
    rocket->destructor = RocketDestruct;
    const TaskWork* lw = launcher->work;
    const KwVector local = steep ? KwVector{-5.0f, -13.0f, 0.0f} : KwVector{-5.0f, -10.0f, 0.0f};
    const KwVector at = EffAdd({lw->position.x, lw->position.y, lw->position.z},
                               LauncherTurn(static_cast<Angle>(lw->rotation[1]), local));
    TaskWork* r = rocket->work;
    r->position = {at.x, at.y, at.z};
    r->rotation[0] = 0;
    r->rotation[1] = lw->rotation[1];
    r->rotation[2] = steep ? 0x4000 : 0;
    r->subMode = RocketNoRider;
    r->mode = RocketOnLauncher;
    // Counts the unfrozen steps with a rider; both the vibration rhythm and the change of the
    // attack bits depend on it.
    rocket->userData.word = 0;
}

// Without a rider it just offers itself for grabbing. With one it moves if in flight, then places
// the rider and registers its collision, in that order, so both use the new position. A frozen
// rocket still registers but neither moves nor counts.
void RocketExec(Task* rocket) {
    Task* launcher = rocket->parent;
    if (!LauncherOf(launcher)) return;
    TaskWork* r = rocket->work;
    const bool steep = LauncherIsSteep(launcher);
    if (r->subMode == RocketNoRider) {
        ColliShapeEnable(rocket, 1);
        rocket->work->collision->shapes[0].attack &= static_cast<std::uint8_t>(~3);
        ColliRegister(rocket);
        return;
    }
    const bool frozen = (r->id == 0 && GameFreeze) || (GameFreeze & (1u << r->subMode));
    if (frozen) {
        ColliRegister(rocket);
        return;
    }
    if (!GameFreeze) r->id = 0;
    const std::intptr_t frames = ++rocket->userData.word;
    const KwVector d = {r->scale.x - r->position.x, r->scale.y - r->position.y, r->scale.z - r->position.z};
    if (r->mode == RocketFlying) {
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Closer than one step counts as arrived, so the rocket cannot overshoot. From 100 units
        // away, eleven steps leave 1 and the twelfth bursts. It also keeps the division below away
        // from zero.
        if (length < RocketSpeed || StageCleared) {
            r->position = r->scale;
            const KwVector at = {r->position.x, r->position.y, r->position.z}, still = {0.0f, 0.0f, 0.0f};
            BombPtclCreate(&at, &still, 15.0f);
            // Freed on its next run rather than here, since this function is still using the task.
            rocket->exec = TaskFree;
            PlayerForceAction(r->subMode, 15, 0);
            // Let go here: the destructor has no rider to release again.
            if (LauncherWork* l = LauncherOf(launcher)) --l->rides;
            r->subMode = RocketNoRider;
            return;
        }
        const KwVector step = EffScale(d, RocketSpeed / length);
        r->position.x += step.x;
        r->position.y += step.y;
        r->position.z += step.z;
        if (frames % 19 == 0) VibRequest(r->subMode, 1, 60, 1);
        KwVector nozzle, back;
        RocketExhaust(rocket, steep, {0.0f, -0.2f, 0.0f}, &nozzle, &back);
        KwVector v;
        v.x = d.x * (0.5f + 0.5f * GimRandom()) + (GimRandom() - 0.5f) * 0.25f;
        v.y = d.y * (0.5f + 0.5f * GimRandom()) + (GimRandom() - 0.5f) * 0.25f;
        v.z = d.z * (0.5f + 0.5f * GimRandom()) + (GimRandom() - 0.5f) * 0.25f;
        ThrustPtclCreate(&nozzle, &v, GimRandom() * 3.0f + 3.5f);
    }
    ColliShapeDisable(rocket, 1);
    if (frames > 10) {
        std::uint8_t& a = rocket->work->collision->shapes[0].attack;
        // From the eleventh counted step bit 1 is set and bit 0 cleared, turning 0xE4 into 0xE6.
        // Until then the capsule keeps both low bits clear, as it had them before the grab.
        a = static_cast<std::uint8_t>((a & ~1) | 2);
    }
    RocketPlaceRider(rocket, steep);
    SeRequestTimed(0x1019, launcher->work, 1, 0, 30);
    ColliRegister(rocket);
}

void RocketDisplay(Task* rocket) {
    Task* launcher = rocket->parent;
    const LauncherWork* l = LauncherOf(launcher);
    if (!l || !rocket->work) return;
    const TaskWork* r = rocket->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, r->position.x, r->position.y, r->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(r->rotation[1]));
    kwRotateMatrixZ(m, static_cast<Angle>(r->rotation[2]));
    kwRotateMatrixX(m, static_cast<Angle>(r->rotation[0]));
    GimTexSet(GimTex::Rocket);
    if (LauncherIsSteep(launcher)) kwRotateMatrixY(m, 0x8000);
    // The grips come out as the rocket is lifted; a rocket in flight has them out.
    kwDrawMotion(GimTreeMotion(GimTree::Rocket), GimTreeRoot(GimTree::Rocket), l->rocket == rocket ? l->lift : 7.0f);
    kwPopMatrixStack();
}

void RocketDestruct(Task* rocket) {
    LauncherWork* l = LauncherOf(rocket->parent);
    TaskWork* r = rocket->work;
    // Covers a rocket removed in mid-flight, for example with its launcher. After a normal burst
    // there is no rider left, so the ride is not counted down twice.
    if (r && r->mode == RocketFlying && r->subMode != RocketNoRider) {
        PlayerForceAction(r->subMode, 15, 0);
        if (l) --l->rides;
    }
    // The launcher may already hold the next rocket, and a finished flight must not clear that
    // pointer.
    if (l && l->rocket == rocket) l->rocket = nullptr;
}

// Follows the rocket's own rotations, then turns the axes to those of the nozzle. The final offset
// is measured in the turned axes, and its x changes sign for a steep rocket because that model is
// drawn half round.
KwMatrix RocketNozzleFrame(const TaskWork* w, bool steep) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixY(&m, 0x4000);
    kwRotateMatrixZ(&m, static_cast<Angle>(-0x4000));
    kwRotateMatrixX(&m, 0x4000);
    kwTranslateMatrix(&m, steep ? 8.1f : -8.1f, 5.0f, 0.0f);
    return m;
}
