// The ZUVEK robot.
#include "src/Enemy/zuvek/Zuvek.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/Capt/EnemyCapt.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Drives a placed robot from set-up to removal. ZuvekExec sets it up on the first call, then runs
// one mode step per call, which moves the robot and requests motion entries; the damage check, jet
// flames, motion step and collision registration follow in that order. The steps share the
// TaskWork flags, timer and shot count, the velocity in EnemyWork and the gun height in ZuvekData.
// One static model serves all robots, so ZuvekDisplay sets its nodes again before each draw.
Task* ZuvekTexKeeper = nullptr;

namespace {

KwTexName ZuvekTexNames[2] = {{"zuvek_body", 0, nullptr}, {"zuvek_parts", 0, nullptr}};
KwTexList ZuvekTexList = {ZuvekTexNames, 2};

// Each row: attribute code 0, flag bytes 0x07 and 0x21.
const CollisionShape ZuvekShapes[4] = {
    {0, ColliFormCylinder, 0x07, 0x21, 0x400u, {-15.0f, 30.0f, 0.0f}, 15.0f, 4.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x07, 0x21, 0x8400u, {0.0f, 15.0f, 0.0f}, 6.0f, 8.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x07, 0x21, 0x400u, {-6.0f, 12.0f, 13.0f}, 9.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x07, 0x21, 0x400u, {-6.0f, 12.0f, -13.0f}, 9.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

// The model: a body with three weapon nodes (bullet gun, laser gun, capture
// gun) and a rotor; one piece list per weapon fit. The model faces +z (the
// display turns it a quarter more than the heading).
struct ZuvekModels {
    EnemyChunkModel body, guns[3], rotor, parts[3];
    KwObject root{}, gunNodes[3]{}, rotorNode{};
    KwModel* pieces[4][5] = {};
    KwMotion motions[4]{};
    EnemyMotionEntry table[9]{};
};

ZuvekModels& ZuvekModel() {
    // Built on the first call and then reused. The nodes, piece lists and table hold pointers into
    // this object, so it must stay at one address and not be copied.
    static ZuvekModels m;
    if (m.body.model.vertexList) return m;
    EnemyBoxModelBuild(m.body, {10.0f, 10.0f, 12.0f}, {0.0f, 15.0f, -4.0f});
    for (int i = 0; i < 3; ++i) {
        EnemyBoxModelBuild(m.guns[i], {1.5f, 1.5f, 6.0f + i}, {0.0f, 0.0f, 6.0f});
        EnemyBoxModelBuild(m.parts[i], {3.0f + i, 2.0f, 2.0f});
    }
    EnemyBoxModelBuild(m.rotor, {2.0f, 0.5f, 15.0f});
    m.root.model = &m.body.model;
    m.root.scale = {1.0f, 1.0f, 1.0f};
    m.root.child = &m.gunNodes[0];
    for (int i = 0; i < 3; ++i) {
        KwObject& n = m.gunNodes[i];
        n.model = &m.guns[i].model;
        n.scale = {1.0f, 1.0f, 1.0f};
        n.position = {0.0f, 13.0f, 8.0f};
        // Links the nodes as siblings under the root: gun 0, gun 1, gun 2, then the rotor.
        n.sibling = i < 2 ? &m.gunNodes[i + 1] : &m.rotorNode;
    }
    m.rotorNode.model = &m.rotor.model;
    m.rotorNode.scale = {1.0f, 1.0f, 1.0f};
    m.rotorNode.position = {0.0f, 30.0f, -15.0f};
    // Pieces: the body parts, and the fit's own gun.
    for (int fit = 0; fit < 4; ++fit) {
        int n = 0;
        for (int i = 0; i < 3; ++i) m.pieces[fit][n++] = &m.parts[i].model;
        // Fit 0 has no gun, so its list ends after three parts; the other fits use four entries
        // and the null fills the fifth slot. Laser, fit 2, takes guns[1].
        if (fit > 0) m.pieces[fit][n++] = &m.guns[fit - 1].model;
        m.pieces[fit][n] = nullptr;
    }
    const std::uint32_t frames[4] = {2, 4, 3, 2};  // motions A, B, C, D
    for (int i = 0; i < 4; ++i) m.motions[i] = EnemyStillMotion(frames[i]);
    KwMotion* const a = &m.motions[0];
    KwMotion* const b = &m.motions[1];
    KwMotion* const c = &m.motions[2];
    KwMotion* const d = &m.motions[3];
    const EnemyMotionEntry rows[9] = {
        {a, EnemyMotionLoop, 0, 0.0625f, 0.12f},     // idle
        {b, EnemyMotionWrapOnly, 1, 0.0625f, 0.15f},
        {b, EnemyMotionOnceNext, 0, 1.0f, 0.2f},
        {a, EnemyMotionLoop, 3, 0.125f, 0.12f},      // turning
        {a, EnemyMotionOnceNext, 0, 1.0f, 0.15f},    // fire
        {a, EnemyMotionWrapOnly, 5, 1.0f, 0.05f},    // laser charge
        {c, EnemyMotionOnceNext, 7, 0.25f, 0.1f},    // jet dash start
        {d, EnemyMotionLoop, 7, 1.0f, 0.12f},        // jet dash
        {c, EnemyMotionBackNext, 0, 0.25f, 0.1f},    // jet dash end
    };
    std::copy(rows, rows + 9, m.table);
    return m;
}

// These values index the rows of the motion table above, so a row that moves needs its number
// changed here too.
enum : std::int8_t {
    ZuvekIdle = 0,
    ZuvekTurning = 3,
    ZuvekFire = 4,
    ZuvekCharge = 5,
    ZuvekDashStart = 6,
    ZuvekDashing = 7,
    ZuvekDashEnd = 8,
};

// Turns a body-local point into a world point. In local coordinates +x is forward, which is why
// the muzzles have a positive x and the jet nozzles a negative one.
KwVector ZuvekPoint(const TaskWork* w, KwVector local) {
    KwVector out;
    OrpelBodyPoint(w, &local, &out);
    return out;
}

// The nearest player 0 or 1 that is present, else -1.
int ZuvekTarget(const TaskWork* w) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const int p = EnemyNearestLivePlayer(&at);
    return p == 0 || p == 1 ? p : -1;
}

bool ZuvekPlayerCaptured(const TaskWork* w) {
    // Having no target counts as not captured, so a capture robot then stays in hover, or goes
    // back to it from walking.
    const TaskWork* pw = PlayerTaskWorkAt(ZuvekTarget(w));
    return pw && pw->mode == EnemyCaptPlayerAction;
}

void ZuvekBand(const TaskWork* w, const EnemyWork* e, float* low, float* high) {
    // A negative scale.y puts the band below home: home 10 with scale.y -20 gives low -10 and high
    // 10. Hence the min and max.
    const float top = e->home[1] + w->scale.y;
    *low = std::min(e->home[1], top);
    *high = std::max(e->home[1], top);
}

// The vertical speed toward a height difference dy; `fine` uses the small steps near it.
void ZuvekClimb(EnemyWork* e, float dy, bool near, bool fine) {
    // When the player is near and dy is exactly 0 no case below matches, so the target stays the
    // current speed and nothing changes. A dy of 10 aims for 0.5, a dy of 25 for 2.
    float target = e->velocity[1], step = 0.05f;
    if (!near) {
        target = 0.0f;
    } else if (dy < -5.0f) {
        target = -2.0f;
    } else if (dy < 0.0f) {
        target = -0.5f;
        step = fine ? 0.02f : 0.05f;
    } else if (dy > 18.0f) {
        target = 2.0f;
    } else if (dy > 0.0f) {
        target = 0.5f;
        step = fine ? 0.02f : 0.05f;
    }
    e->velocity[1] = StepFloatToward(e->velocity[1], target, step);
}

float ZuvekPlayerDy(const TaskWork* w) {
    // Without a target the result is 0, which ZuvekClimb takes as keeping the present speed.
    const TaskWork* pw = PlayerTaskWorkAt(ZuvekTarget(w));
    return pw ? pw->position.y - w->position.y : 0.0f;
}

void ZuvekDustRing(const TaskWork* w) {
    const KwVector at = ZuvekPoint(w, {-15.0f, 0.0f, 0.0f});
    DustPtclCircle(&at, 19.0f, 2.5f, 2);
}

void ZuvekGunHeight(const TaskWork* w, EnemyWork* e) {
    const TaskWork* pw = PlayerTaskWorkAt(ZuvekTarget(w));
    if (!pw || GameFreeze) return;
    ZuvekData* d = ZuvekDataOf(e);
    const KwVector muzzle = ZuvekPoint(w, {11.4f, d->gun + 13.0f, 0.0f});
    const float dy = pw->position.y - muzzle.y;
    // The muzzle sits at gun + 13, so the wanted gun height is the present one plus the gap. With
    // gun 4 and the player 2 above the muzzle the goal is 6, approached by 0.2 a call. A gap under
    // 1 leaves the gun still, and the clamp keeps it within 0 to 9.
    if (std::fabs(dy) >= 1.0f) d->gun = StepFloatToward(d->gun, std::clamp(dy + d->gun, 0.0f, 9.0f), 0.2f);
}

// The shot velocity from the muzzle at the nearest player; false (hold fire) without one.
bool ZuvekAim(const TaskWork* w, EnemyWork* e, const KwVector& muzzle, float out[3]) {
    // Only the pitch comes from the player's position. The horizontal direction is the robot's own
    // heading, so a shot goes straight ahead until ZuvekTurn has brought the body round.
    const TaskWork* pw = PlayerTaskWorkAt(ZuvekTarget(w));
    if (!pw) return false;
    KwVector target;
    ColliShapeWorldPos(pw, 0, &target);
    const float dx = target.x - muzzle.x, dy = target.y - muzzle.y, dz = target.z - muzzle.z;
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    Angle pitch = 0;
    // The clamp keeps rounding from pushing the ratio outside the domain of asin, and a distance
    // of 0 leaves the pitch level.
    if (dist > 0.0f) pitch = static_cast<Angle>(std::asin(std::clamp(dy / dist, -1.0f, 1.0f)) * kKwAnglePerRadian);
    // Limits the pitch to 67.5 degrees up or down, as 0x10000 is a full turn. Cosine and sine then
    // split the speed, so its total stays shotSpeed at any pitch.
    pitch = std::clamp<Angle>(pitch, -0x3000, 0x3000);
    const float speed = ZuvekDataOf(e)->shotSpeed;
    const KwVector local = {speed * kwGetCosine(pitch), speed * kwGetSine(pitch), 0.0f};
    KwVector v;
    OrpelBodyDirection(w, &local, &v);
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    return true;
}

bool ZuvekInFireWindow(const EnemyWork* e) {
    // A shot is let off on each call for which this holds, so widening the window or slowing the
    // fire entry gives more shots per entry.
    return e->motion.current == ZuvekFire && e->motion.mode == EnemyMotionOnceNext && e->motion.frame >= 0.9f &&
           e->motion.frame < 1.05f;
}

void ZuvekFireBullet(Task* task, EnemyWork* e, KwVector local) {
    const KwVector muzzle = ZuvekPoint(task->work, local);
    float v[3];
    // Without a target no bullet appears, but ZuvekBulletVolley still counts the shot.
    if (!ZuvekAim(task->work, e, muzzle, v)) return;
    const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
    EnemyBulletCreate(task, static_cast<std::uint8_t>(e->kindByte0), at, v);
}

// After a shot: the burst is done once the count reaches its length.
void ZuvekCountShot(TaskWork* w, EnemyWork* e, int shots) {
    // The id field counts the shots of the burst. With a length of 3 the first two shots leave the
    // timer past its limit, so firing resumes once the motion is idle again; the third clears both
    // and sets a wait of 120. A length of 0 ends after one shot.
    w->id = static_cast<std::uint8_t>(w->id + shots);
    if (w->id >= static_cast<std::uint8_t>(e->kindByte1)) {
        w->id = 0;
        w->timer = 0;
        e->kindWord = 120;
    }
}

bool ZuvekIdleEntry(const EnemyWork* e) {
    // Attack requests wait for these two entries, so a running fire or charge entry is not cut
    // short by a new one.
    return e->motion.current == ZuvekIdle || e->motion.current == ZuvekTurning;
}

// Turns; answers whether the heading moved by less than `units`.
bool ZuvekTurn(TaskWork* w, EnemyWork* e, int units) {
    const Angle before = w->rotation[1];
    EnemyTurnHomeOrPlayer(w, e);
    // The 16-bit difference handles the wrap: from 0xFFF0 to 0x10 counts as 32 units, not as
    // almost a full turn.
    const int moved = std::abs(static_cast<std::int16_t>(static_cast<std::uint16_t>(w->rotation[1] - before)));
    return moved < units;
}

void ZuvekSense(TaskWork* w, EnemyWork* e) {
    const float dx = w->position.x - e->home[0], dz = w->position.z - e->home[2];
    // The same radius serves the clamp in ZuvekWalkStep and nearRangeSq in ZuvekSetUp, so change
    // them together. A scale.z of 20 gives 100, compared squared to save a root.
    const float territory = w->scale.z + 80.0f;
    if (dx * dx + dz * dz > territory * territory)
        w->flags |= ZuvekOutside;
    else
        w->flags &= static_cast<std::uint16_t>(~ZuvekOutside);
    if (EnemyPlayerInRangeOfHome(e))
        w->flags |= ZuvekPlayerNear;
    else
        w->flags &= static_cast<std::uint16_t>(~ZuvekPlayerNear);
}

void ZuvekBulletVolley(Task* task, EnemyWork* e, KwVector muzzle) {
    TaskWork* w = task->work;
    if (!(w->flags & ZuvekPlayerNear)) {
        // Losing the player drops a half-finished burst, so the full wait runs again when one
        // returns.
        w->timer = 0;
        w->id = 0;
        return;
    }
    if (w->timer > static_cast<std::uint16_t>(e->kindWord) && ZuvekIdleEntry(e)) e->motion.request = ZuvekFire;
    if (ZuvekInFireWindow(e)) {
        ZuvekFireBullet(task, e, muzzle);
        ZuvekCountShot(w, e, 1);
    }
}

void ZuvekHoverStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const std::uint8_t variant = w->subMode;
    const std::uint8_t fit = ZuvekFit(variant);
    ZuvekSense(w, e);
    // This request comes first because the weapon code further down writes the same field: a fire
    // or charge request in the same call must win over idle or turning.
    if (!GameFreeze && ZuvekIdleEntry(e)) e->motion.request = ZuvekTurn(w, e, 32) ? ZuvekIdle : ZuvekTurning;
    if (!GameFreeze) {
        float low, high;
        ZuvekBand(w, e, &low, &high);
        // Moves with the speed of the previous call; ZuvekClimb then sets the speed for the next
        // one. The clamp holds the robot inside its band whatever the speed.
        w->position.y = std::clamp(w->position.y + e->velocity[1], low, high);
        ZuvekClimb(e, ZuvekPlayerDy(w), (w->flags & ZuvekPlayerNear) != 0, true);
        if ((w->flags & ZuvekDust) && w->position.y <= low) ZuvekDustRing(w);
    }
    ZuvekGunHeight(w, e);
    if (!GameFreeze) ++w->timer;
    // A capture robot hovers until its nearest player is captured, then walks. ZuvekWalkStep makes
    // the opposite switch, and both restart the timer.
    if (fit == ZuvekCapture && ZuvekPlayerCaptured(w)) {
        w->mode = ZuvekWalk;
        w->timer = 0;
        return;
    }
    if (fit == ZuvekBullets || fit == ZuvekCapture) {
        // The flag is used up here, so one catch restarts the wait once, with 120 as the new
        // limit.
        if (w->flags & EnemyCaptCaughtFlag) {
            w->flags &= static_cast<std::uint16_t>(~EnemyCaptCaughtFlag);
            w->timer = 0;
            e->kindWord = 120;
        }
        if (fit == ZuvekBullets) {
            ZuvekBulletVolley(task, e, {13.4f, ZuvekDataOf(e)->gun + 14.0f, 0.0f});
        } else if (!(w->flags & ZuvekPlayerNear)) {
            w->timer = 0;
            w->id = 0;
        } else {
            if (w->timer > static_cast<std::uint16_t>(e->kindWord) && ZuvekIdleEntry(e))
                e->motion.request = ZuvekFire;
            if (ZuvekInFireWindow(e)) {
                const KwVector muzzle = ZuvekPoint(w, {11.4f, ZuvekDataOf(e)->gun + 13.0f, 0.0f});
                float v[3];
                if (ZuvekAim(w, e, muzzle, v)) {
                    const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
                    EnemyCapturingBulletCreate(task, at, v);
                }
                // Adds the whole burst length at once, with at least 1, so a single capturing shot
                // ends the burst and starts the wait.
                ZuvekCountShot(w, e, std::max<int>(1, static_cast<std::uint8_t>(e->kindByte1)));
            }
        }
        return;
    }
    if (fit != ZuvekLaser) return;
    // The laser cycle runs over several calls. Once the timer passes kindWord, an idle robot
    // creates the laser and requests the charge entry; with that entry running, a later call
    // requests fire and clears the timer. A raised charge flag is handled before either and sends
    // the laser a fresh aim.
    const KwVector muzzle = ZuvekPoint(w, {14.4f, ZuvekDataOf(e)->gun + 14.0f, 0.0f});
    const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
    if (!(w->flags & ZuvekPlayerNear)) {
        w->timer = 0;
        w->flags &= static_cast<std::uint16_t>(~EnemyLaserChargeFlag);
    } else if (w->flags & EnemyLaserChargeFlag) {
        w->flags &= static_cast<std::uint16_t>(~EnemyLaserChargeFlag);
        float v[3];
        if (ZuvekAim(w, e, muzzle, v)) EnemyLaserAim(task, at, v);
    } else if (w->timer > static_cast<std::uint16_t>(e->kindWord)) {
        if (ZuvekIdleEntry(e)) {
            float v[3];
            if (ZuvekAim(w, e, muzzle, v)) {
                e->motion.request = ZuvekCharge;
                EnemyLaserCreate(task, at, static_cast<float>(static_cast<std::uint8_t>(e->kindByte1)), v);
            }
        } else if (e->motion.current == ZuvekCharge) {
            e->motion.request = ZuvekFire;
            w->timer = 0;
        }
    }
}

void ZuvekWalkStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const std::uint8_t fit = ZuvekFit(w->subMode);
    ZuvekSense(w, e);
    const bool near = (w->flags & ZuvekPlayerNear) != 0;
    if (!GameFreeze) {
        // A turn of 0x81 units or more in one call takes a tenth off a forward speed above 0.4, so
        // the robot slows for bends.
        if (!ZuvekTurn(w, e, 0x81) && e->velocity[0] > 0.4f) e->velocity[0] *= 0.9f;
        float acc = 0.1f;
        // Outside the territory it always drives forward. Inside without a player it brakes. After
        // a bump has set the speed to -2, the small 0.02 applies up to -0.4, about 80 calls,
        // before the normal 0.1 returns.
        if (!(w->flags & ZuvekOutside)) acc = !near ? -0.1f : (e->velocity[0] < -0.4f ? 0.02f : 0.1f);
        RobotSetAcceleration(e, 0, acc);
        float& fwd = e->velocity[0];
        if (ColliFindPlayerHit(task)) {
            fwd = -2.0f;
        } else if (acc <= 0.0f && std::fabs(fwd) <= std::fabs(acc)) {
            // Braking ends at a standstill: a speed of 0.05 with -0.1 becomes 0 instead of turning
            // into reverse.
            fwd = 0.0f;
        } else {
            fwd = std::clamp(fwd + acc, -2.0f, 2.0f);
        }
        const float c = kwGetCosine(w->rotation[1]), s = kwGetSine(w->rotation[1]);
        const float side = e->velocity[2];
        // Heading 0 drives along +x and heading 0x4000 along -z; side is the speed at right angles
        // to that.
        w->position.x += c * fwd + s * side;
        w->position.z += c * side - s * fwd;
        float low, high;
        ZuvekBand(w, e, &low, &high);
        w->position.y = std::clamp(w->position.y + e->velocity[1], low, high);
    }
    // The land probe and the ceiling, floor and wall tests come after the move, so they work on
    // the new position.
    EnemyLandProbe(w, e);
    EnemyHitCeiling(e, w);
    EnemyHitFloor(e, w);
    EnemyHitWall(e, w);
    if (!GameFreeze) {
        ZuvekClimb(e, ZuvekPlayerDy(w), near, false);
        EnemyClampToHomeXZ(w, e, w->scale.z + 80.0f);
        if ((e->flags & EW_ON_FLOOR) && (w->flags & ZuvekDust)) ZuvekDustRing(w);
    }
    ZuvekGunHeight(w, e);
    if (!GameFreeze) ++w->timer;
    const std::int8_t entry = e->motion.current;
    const bool dashing = entry == ZuvekDashStart || entry == ZuvekDashing;
    const bool captured = fit == ZuvekCapture && ZuvekPlayerCaptured(w);
    if (fit == ZuvekUnarmed || captured) {
        // The dashing test keeps the start entry from being requested again while a dash is under
        // way.
        if (near && !dashing) e->motion.request = ZuvekDashStart;
        if (!near && dashing) e->motion.request = ZuvekDashEnd;
    }
    if (fit == ZuvekCapture && !captured) {
        w->mode = ZuvekHover;
        w->timer = 0;
        // The dash has to be ended here: its entry loops, and ZuvekHoverStep makes no request that
        // would leave it.
        if (dashing) e->motion.request = ZuvekDashEnd;
    }
    if (fit == ZuvekBullets) ZuvekBulletVolley(task, e, {11.4f, 13.0f, 0.0f});
}

void ZuvekPopUpStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // The flag is set but not cleared in this mode, so once triggered the robot finishes its rise
    // even if the player leaves.
    if (EnemyPlayerInRangeOfHome(e)) w->flags |= ZuvekPlayerNear;
    EnemyTurnHomeOrPlayer(w, e);
    if ((w->flags & ZuvekPlayerNear) && !GameFreeze) {
        const float top = e->home[1] + w->scale.y;
        float low, high;
        ZuvekBand(w, e, &low, &high);
        // Has to run before the arrival test. A robot starting below the top with speed 0 would
        // otherwise meet the position <= top case and jump there at once.
        ZuvekClimb(e, top - w->position.y, true, true);
        w->position.y = std::clamp(w->position.y + e->velocity[1], low, high);
        if (std::fabs(w->position.y - top) < 0.01f || (e->velocity[1] > 0.0f ? w->position.y >= top : w->position.y <= top)) {
            w->position.y = top;
            const std::uint8_t v = w->subMode;
            // Variants 5 and 7 go on walking, and 6, 8 and 9 hover, matching what ZuvekSetUp picks
            // for 0 to 4.
            w->mode = (v == 5 || v == 7) ? ZuvekWalk : ZuvekHover;
        }
    }
    if (!GameFreeze) ++w->timer;
}

void ZuvekSetUp(Task* task) {
    TaskWork* w = task->work;
    // The placement packs its options into spare words. Rotation X holds the variant in its low
    // four bits, then the dust bit 0x10 and fit-dependent bits; rotation Z holds the burst length
    // or the laser wait. Scale gives the shot speed in x, the band height in y and the range
    // beyond 80 in z.
    const std::uint8_t variant = ZuvekVariant(w->rotation[0]);
    w->subMode = variant;
    if (w->rotation[0] & 0x10) w->flags |= ZuvekDust;
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return;
    ColliInit(task, ZuvekShapes, 4, 3);
    ZuvekModels& m = ZuvekModel();
    const std::uint8_t fit = ZuvekFit(variant);
    if (fit == ZuvekBullets) {
        e->kindByte1 = static_cast<std::int8_t>(w->rotation[2] & 0xFF);
        e->kindWord = 60;
        e->kindByte0 = static_cast<std::int8_t>((w->rotation[0] & 0x20) ? 0 : 1);
        EnemyBulletTexLoad();
    } else if (fit == ZuvekLaser) {
        e->kindByte1 = static_cast<std::int8_t>((w->rotation[0] >> 8) & 0xFF);
        // The wait is stored signed but compared as unsigned, so a placement value of 40000 still
        // means 40000.
        e->kindWord = static_cast<std::int16_t>(w->rotation[2] & 0xFFFF);
        EnemyLaserTexLoad();
    } else if (fit == ZuvekCapture) {
        e->kindWord = 180;
        EnemyCapturingBulletTexLoad();
    }
    // Must follow the option reads above. Left in place, those bits would act as a tilt of the
    // body.
    w->rotation[0] = w->rotation[2] = 0;
    const std::uint8_t base = variant % 5;
    // Variants 5 to 9 start in pop-up. Of the rest, 0 and 2 walk while 1, 3 and 4 hover, so bullet
    // variant 1 hovers and bullet variant 2 walks.
    w->mode = variant >= 5 ? ZuvekPopUp : (base == 0 || base == 2) ? ZuvekWalk : ZuvekHover;
    ZuvekData* d = ZuvekDataOf(e);
    d->shotSpeed = w->scale.x;
    d->gun = 0.0f;
    e->velocity[0] = 2.0f;
    const float range = w->scale.z + 80.0f;
    e->nearRangeSq = range * range;
    e->turnStep = 768;
    e->floorBounce = 0.0f;
    e->floorFriction = 0.9999f;
    e->probeBottom = -7.0f;
    e->wallRadius = 25.0f;
    e->flags |= EW_EXPLODE | EW_DROP_DRIVE;
    EnemyMotionSetup(&e->motion, m.table, 9, &m.root, 0);
    e->motion.request = 0;
    task->display = ZuvekDisplay;
    task->destructor = OrpelDestructor;
    EnemyJetTexLoad();
    SeLoopOnTask(task, 0x4010, 8);
    EnemyTexKeep(&ZuvekTexKeeper, &ZuvekTexList, "E_ZUVEKTEX");
}

bool ZuvekDefeatCheck(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) return false;
    // Only marks the defeat. The task lives until the next ZuvekExec call that gets past the range
    // check, which sees this mode and deletes it for good.
    w->mode = ZuvekDefeated;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    ZuvekModels& m = ZuvekModel();
    EnemyBreakApart(w, m.pieces[ZuvekFit(w->subMode)], &ZuvekTexList);
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? ZuvekPoints * 2 : ZuvekPoints);
    EnemyDefeat(w, e);
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.09f, 0.09f, 0.09f};
        const KwVector offset = {20.0f, -22.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, &m.root, &ZuvekTexList, &scale, &offset);
    }
    return true;
}

} // namespace

std::uint8_t ZuvekVariant(std::int32_t rotationX) {
    const auto v = static_cast<std::uint8_t>(rotationX & 0xF);
    return v >= 10 ? 0 : v;
}

std::uint8_t ZuvekFit(std::uint8_t variant) {
    static constexpr std::uint8_t fits[5] = {ZuvekUnarmed, ZuvekBullets, ZuvekBullets, ZuvekLaser, ZuvekCapture};
    // Variants five apart share a fit: 2 and 7 both give bullets.
    return fits[variant % 5];
}

void ZuvekExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode != ZuvekInit && ObjectRangeCheckDefault(task)) return;
    if (w->mode == ZuvekInit) {
        ZuvekSetUp(task);
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    if (!e || w->mode >= ZuvekDefeated) {
        w->mode = ZuvekRemove;
        ObjectDeletePermanent(task);
        return;
    }
    switch (w->mode) {
    case ZuvekHover:
        ZuvekHoverStep(task, e);
        break;
    case ZuvekWalk:
        ZuvekWalkStep(task, e);
        break;
    default:
        ZuvekPopUpStep(task, e);
        break;
    }
    ZuvekDefeatCheck(task, e);
    // Tested after the damage check, so a robot defeated in this call lights no flames.
    if (w->mode == ZuvekWalk && e->motion.current == ZuvekDashing) {
        static constexpr KwVector nozzles[2] = {{-16.6f, 13.2f, 13.5f}, {-16.6f, 13.2f, -13.5f}};
        const KwVector back = {-0.7f, 0.0f, 0.0f};
        KwVector drift;
        OrpelBodyDirection(w, &back, &drift);
        const float v[3] = {drift.x, drift.y, drift.z};
        for (const KwVector& n : nozzles) {
            const KwVector at = ZuvekPoint(w, n);
            const float p[3] = {at.x, at.y, at.z};
            EnemyJetCreate(task, p, 0, v);
        }
    }
    if (!GameFreeze) {
        EnemyStorePosition(e, w);
        // Runs after the mode step, so requests made in this call are already in place.
        EnemyMotionStep(&e->motion);
        ++e->uvU;
        // This is the rotor angle: 0x1000 a call makes a full turn in 16 calls. The 16-bit wrap is
        // harmless because ZuvekDisplay reads the value back as unsigned.
        e->uvV = static_cast<std::int16_t>(e->uvV + 0x1000);
    }
    // A robot defeated in this call is left out, so it takes no further part in collisions.
    if (w->mode != ZuvekDefeated) ColliRegister(task);
}

void ZuvekDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (CameraOutOfView(&at, 40.0f)) return;
    ZuvekModels& m = ZuvekModel();
    const std::uint8_t fit = ZuvekFit(w->subMode);
    const float gun = ZuvekDataOf(const_cast<EnemyWork*>(e))->gun;
    for (int i = 0; i < 3; ++i) {
        // The nodes are shared, so both the hidden flag and the height must be written for each
        // robot; otherwise it would show the gun of the one drawn before it.
        KwObject& n = m.gunNodes[i];
        if (fit == i + 1) {
            // Only the fitted gun shows, at the muzzle's height.
            n.flags &= ~kKwObjectHidden;
            n.position.y = gun + 13.0f;
        } else {
            n.flags |= kKwObjectHidden;
        }
    }
    m.rotorNode.angles[1] = static_cast<std::uint16_t>(e->uvV);
    LightSelect(8);
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, at.x, at.y, at.z);
        // The heading counts from +x but the model faces +z, and the extra quarter turn lines the
        // two up.
        kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        EnemyMotionDraw(&e->motion);
        kwPopMatrixStack();
    }
    EnemyDrawShade(e, w);
    // Puts the object light back for whatever is drawn next, also when the matrix push failed.
    LightSelect(LightObject);
}
