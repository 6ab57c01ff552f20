// The Vorra's set-up, its watching, wind-up, water, head-turret and puddle
// modes, its eye beams and its damage test.
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/vorra/VorraInternal.h"

#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/Enemy/qev/Qev.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Runs the water creature as a per-frame state machine. VorraExec sets it up from packed placement
// values on its first call, then hands the frame to the step function of the current mode, which
// looks for near players, checks damage and requests motion entries. The motion is advanced after
// the step, so it acts on this frame's request, while the motion events a step reads come from the
// frame before. The steps share the VorraPlayerNear flag, the timer and kindWord, which for most
// kinds is the wait between attacks. A hit sets VorraHit, and the next call deletes the object.
Task* VorraTexKeeper = nullptr;

namespace {

constexpr const char* VorraSource = "e_vorra";
// The key of the hum every Vorra shares.
const char VorraHumKey = 0;

// Template for the arm rows. It sits at the origin, and set-up switches the arm shapes off, so
// they wait there until the arm code places them.
const CollisionShape VorraArmShapeRow = {0, ColliFormCapsule, 0x70, 0x2A, 0x580630u, {0.0f, 0.0f, 0.0f}, 3.0f, 0.0f,
                                         0.0f, 0, 0, 0, 0};

// The four collision tables: head and body, then the sixteen arm capsules.
struct VorraShapeTables {
    // Two body rows and 2 arms of 8 segments make 18; the arms start at rows 2 and 10, as in
    // VorraArmShape.
    CollisionShape t[4][18];
    VorraShapeTables() {
        // Table B is table A given a half turn, (-5, 30) to (5, -30), while D flips only Y. C is
        // the water body, with a smaller head and a sphere in place of the cylinder.
        const KwVector heads[4] = {{-5.0f, 30.0f, 0.0f}, {5.0f, -30.0f, 0.0f}, {-2.0f, 25.0f, 0.0f}, {-5.0f, -30.0f, 0.0f}};
        const KwVector bodies[4] = {{-10.0f, 14.0f, 0.0f}, {10.0f, -14.0f, 0.0f}, {-5.0f, 13.0f, 0.0f}, {-10.0f, -14.0f, 0.0f}};
        for (int k = 0; k < 4; ++k) {
            const bool water = k == 2;
            t[k][0] = {0, ColliFormSphere, 0x77, 0x21, 0x080400u, heads[k], water ? 5.0f : 7.0f, 0.0f, 0.0f, 0, 0, 0, 0};
            t[k][1] = water ? CollisionShape{0, ColliFormSphere, 0x77, 0x2D, 0x580400u, bodies[k], 13.0f, 0.0f, 0.0f, 0, 0, 0, 0}
                            : CollisionShape{0, ColliFormCylinder, 0x77, 0x29, 0x580400u, bodies[k], 6.0f, 14.0f, 0.0f, 0, 0, 0, 0};
            for (int i = 2; i < 18; ++i) t[k][i] = VorraArmShapeRow;
        }
    }
};
const VorraShapeTables VorraShapes;

enum : int { VorraTableA = 0, VorraTableB = 1, VorraTableC = 2, VorraTableD = 3 };

// The lookup needs a kind from 0 to 9, which VorraKind ensures. Kind 4 takes the first 2 rows of
// table B; kind 7 takes all 18 of table D, with its arm shapes switched off at first.
void VorraCollision(Task* task, std::uint8_t kind) {
    static constexpr std::uint8_t tables[10] = {VorraTableA, VorraTableA, VorraTableB, VorraTableA, VorraTableB,
                                                VorraTableC, VorraTableC, VorraTableD, VorraTableA, VorraTableC};
    const bool armed = VorraHasArms(kind);
    ColliInit(task, VorraShapes.t[tables[kind]], armed ? 18 : 2, 3);
    if (armed) {
        ColliSetRadius(task, 400.0f);
        VorraArmsShapesOff(task);
    }
}

// The body drawn in the watching modes, by kind; the armed body that lends its arm roots.
int VorraIdleBody(std::uint8_t kind) {
    if (kind == 5 || kind == 6 || kind == 9) return VorraBodyWater;
    return VorraBodyStanding;
}
int VorraArmedBody(std::uint8_t kind) { return kind == 5 ? VorraBodyWaterArms : VorraBodyStandingArms; }

// Unpacks the placement. Scale X is the kind, scale Y the beam speed and, for kinds 6 and 9, also
// the height above home; scale Z widens the near range, and rotation X and Z carry numbers rather
// than angles. Those must be read before the rotations are cleared further down. The display is
// set near the end, so an early return leaves it unset.
void VorraSetUpTask(Task* task) {
    TaskWork* w = task->work;
    auto* v = static_cast<VorraWork*>(MemCalloc(1, sizeof(VorraWork), VorraSource, 971));
    if (!v) return;
    task->auxWork = reinterpret_cast<AuxWork*>(v);
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return;
    const std::uint8_t kind = VorraKind(w->scale.x);
    w->subMode = kind;
    VorraData* d = VorraDataOf(e);
    VorraCollision(task, kind);
    const auto rx = static_cast<std::uint16_t>(w->rotation[0]);
    if (kind != 6 && kind != 9) e->kindWord = static_cast<std::int16_t>(w->rotation[2]);
    // Rotation X packs two bytes. For 0x4020 the high one gives 64 / 256 = 0.25 head turns a
    // frame, and the low one gives the 32 that is later passed on with each beam.
    if (kind >= 1 && kind <= 4) d->headRate = static_cast<float>(rx >> 8) / 256.0f;
    if (kind == 5) d->bobPhase = rx & 0xFF00;
    if (kind == 6 || kind == 9) VorraBlobSetUp(w, e, v);
    e->kindByte1 = static_cast<std::int8_t>(rx & 0xFF);
    d->beamSpeed = w->scale.y;
    // Body and first mode.
    int body = VorraIdleBody(kind);
    std::int8_t entry = VorraStand;
    w->mode = VorraWatch;
    if (kind == 5) {
        entry = VorraWaterIdle;
        w->mode = VorraInWater;
    } else if (kind == 6 || kind == 9) {
        if (ObjectSetState(task) == 0) {
            entry = VorraWaterIdle;
            w->mode = VorraInWater;
        } else {
            // It has burst before: it comes back spent.
            body = VorraBodySpent;
            entry = VorraSpent;
            w->mode = VorraBurst;
            e->kindWord = 0;
        }
    } else if (kind == 8) {
        entry = VorraPuddleIdle;
        w->mode = VorraPuddle;
    }
    e->kindByte0 = static_cast<std::int8_t>(body);
    for (int a = 0; a < 2; ++a) v->arms[a].root = VorraHasArms(kind) ? VorraArmRoot(VorraArmedBody(kind), a) : nullptr;
    // Rotation X and Z held packed values and would tilt the body if left in place. Rotation Y
    // stays as the heading.
    w->rotation[0] = w->rotation[2] = 0;
    if (kind == 1 || kind == 3 || kind == 6 || kind == 9) EnemySetCentreFromParam(w, e);
    if (kind == 2 || kind == 4) EnemySetCentreFromParamBack(w, e);
    // 0x71C7 is 160 degrees to either side, which leaves a wedge of 40 degrees behind the body.
    e->viewHalfAngle = 0x71C7;
    e->sightRangeSq = 3600.0f;
    e->turnStep = 0x200;
    // Scale Z adds to a base of 60: 40 gives a radius of 100, stored squared as 10000.
    const float near = w->scale.z + 60.0f;
    e->nearRangeSq = near * near;
    e->home[0] = w->position.x;
    e->home[1] = w->position.y;
    e->home[2] = w->position.z;
    // Home was stored before this lift, so it keeps the lower level from which VorraBob and
    // VorraNearTest measure. The other kinds clear scale Y because VorraBob adds it to the height,
    // and their beam speed has already been saved.
    if (kind == 6 || kind == 9)
        w->position.y += std::trunc(w->scale.y);
    else
        w->scale.y = 0.0f;
    EnemyMotionSetup(&e->motion, VorraMotionTable(), VorraEntryCount, VorraBody(body), entry);
    EnemyMotionStep(&e->motion);
    e->shadeSize = 6.0f;
    e->shadeAspect = 1.0f;
    // Gives both eyes a usable point until drawing the body records the real ones.
    const KwVector eye = {0.0f, 30.0f, 0.0f};
    OrpelBodyPoint(w, &eye, &v->eyes[0]);
    v->eyes[1] = v->eyes[0];
    e->flags |= EW_EXPLODE | EW_DROP_DRIVE;
    EnemyLaserTexLoad();
    if (VorraHasArms(kind)) VorraArmsReset(w, v);
    if (kind == 6 || kind == 9) ExplosionTexLoad();
    if (kind == 8) w->objectClass = VorraPuddleClass;
    task->display = VorraDisplay;
    task->destructor = EnemyDestructor;
    EnemyTexKeep(&VorraTexKeeper, VorraTexList(), "E_VORRATEX");
}

// Whether the record was hit this frame by a record of another list kind than the players'.
bool VorraHitByOther(Task* task) {
    const CollisionRecord* rec = task->work ? task->work->collision : nullptr;
    if (!rec) return false;
    for (const CollisionHit& h : rec->hits) {
        if (h.otherShape < 0) break;
        if (h.other && ColliGetKind(h.other) != 0) return true;
    }
    return false;
}

// Picks one heading in order of priority: home while VorraReturning is set, a wander target while
// no player is near, else the nearest living player. Callers refresh VorraPlayerNear through
// VorraNearTest first.
void VorraSteer(Task* task, EnemyWork* e, VorraWork* v) {
    TaskWork* w = task->work;
    if (GameFreeze) return;
    if (w->flags & VorraReturning) {
        EnemyTurnToHome(e, w);
    } else if (!(w->flags & VorraPlayerNear)) {
        // The count runs down past 0: a random 0.5 gives 60 + 90 = 150, so the body turns toward
        // its target for 151 frames before picking another. A hit by something other than a player
        // picks a new target at once.
        const std::int16_t was = v->wanderCount--;
        if (was >= 0 && !VorraHitByOther(task)) {
            w->rotation[1] = StepAngleToward(e->targetAngle, e->turnStep, w->rotation[1]);
        } else {
            QevNewWanderTarget(w, e);
            v->wanderCount = static_cast<std::int16_t>(60 + static_cast<int>(EnemyRandomUnit() * 3.0f * 60.0f));
        }
    } else {
        const int p = VorraTargetPlayer(w);
        if (p >= 0) EnemyTurnToPlayer(e, w, p);
    }
}

// With no target the distance is huge, so the attack choice falls to the far entries.
float VorraNearestDistanceSq(const TaskWork* w) {
    const int p = VorraTargetPlayer(w);
    return p < 0 ? 1.0e12f : EnemyPlayerDistanceSq(p, w);
}

void VorraWatchStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const std::uint8_t kind = VorraKindOf(w);
    const bool near = VorraNearTest(w, e);
    if (!GameFreeze) ++w->timer;
    if (near) {
        if (kind == 0 || kind == 7 || kind == 8) {
            w->mode = VorraWindUp;
            // The timer starts full, so the wait is skipped for the first attack: with kindWord 90
            // the first unfrozen wind-up frame counts to 91 and passes the limit.
            w->timer = static_cast<std::uint16_t>(e->kindWord);
        } else if (kind >= 1 && kind <= 4) {
            w->mode = VorraHeadTurret;
            e->motion.request = VorraTurretHead;
            w->timer = static_cast<std::uint16_t>(e->kindWord);
        }
    } else if (kind == 8) {
        w->mode = VorraPuddle;
        e->motion.request = VorraRiseFromPuddle;
    }
    // Comes after the mode choice, so that VorraHit from a defeat overwrites it.
    VorraDamage(task, e);
    VorraHum(task);
}

void VorraWindUpStep(Task* task, EnemyWork* e, VorraWork* v) {
    TaskWork* w = task->work;
    // The result is unused here, but the call sets the flag that VorraSteer reads next.
    VorraNearTest(w, e);
    VorraSteer(task, e, v);
    if (VorraDamage(task, e)) {
        VorraArmsShapesOff(task);
        return;
    }
    if (!GameFreeze) ++w->timer;
    if (VorraKindOf(w) == 8 && e->holder && w->timer > 20) {
        w->mode = VorraPuddle;
        e->motion.request = VorraRiseFromPuddle;
        return;
    }
    if (w->timer > static_cast<std::uint16_t>(e->kindWord)) {
        w->mode = VorraArmAttack;
        w->timer = 0;
        VorraArmsReset(w, v);
        std::int8_t entry = VorraAttackFar;
        // Within 100 units it uses a beam entry, the low one if either of the target's two lowest
        // flag bits is set. Farther off, or with no target, the far attack stays.
        if (VorraNearestDistanceSq(w) < 100.0f * 100.0f) {
            const TaskWork* pw = PlayerTaskWorkAt(VorraTargetPlayer(w));
            entry = (pw && (pw->flags & 0x3)) ? VorraAttackBeamLow : VorraAttackBeamHigh;
        }
        e->motion.request = entry;
    }
}

void VorraInWaterStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const bool near = VorraNearTest(w, e);
    VorraBob(w, e);
    if (!GameFreeze) ++w->timer;
    if (near) {
        if (VorraKindOf(w) == 5) {
            w->mode = VorraRisen;
            // Starts the timer full, so the first attack after rising needs no wait.
            w->timer = static_cast<std::uint16_t>(e->kindWord);
        } else {
            VorraBurstStart(task, e);
        }
    }
    VorraDamage(task, e);
    if (w->mode != VorraBurst) VorraHum(task);
}

void VorraRisenStep(Task* task, EnemyWork* e, VorraWork* v) {
    TaskWork* w = task->work;
    VorraNearTest(w, e);
    VorraSteer(task, e, v);
    VorraBob(w, e);
    if (VorraDamage(task, e)) {
        VorraArmsShapesOff(task);
        return;
    }
    if (!GameFreeze) ++w->timer;
    if (w->timer > static_cast<std::uint16_t>(e->kindWord)) {
        w->timer = 0;
        w->mode = VorraWaterAttack;
        VorraArmsReset(w, v);
        e->motion.request = VorraNearestDistanceSq(w) < 100.0f * 100.0f ? VorraWaterAttackBeam : VorraWaterAttackFar;
    }
    VorraHum(task);
}

void VorraTurretStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const bool near = VorraNearTest(w, e);
    if (!VorraDamage(task, e) && !GameFreeze) {
        VorraData* d = VorraDataOf(e);
        // The head turns by stepping the motion frame, with 16 frames to a turn: a headRate of
        // 0.25 adds 4, and 14 + 4 = 18 wraps to 2. The rate stays below 1, so one subtraction is
        // enough.
        float f = e->motion.frame + d->headRate * 16.0f;
        bool wrapped = false;
        if (f >= 16.0f) {
            f -= 16.0f;
            wrapped = true;
        } else if (f < 0.0f) {
            f += 16.0f;
            wrapped = true;
        }
        e->motion.frame = f;
        if (w->timer > static_cast<std::uint16_t>(e->kindWord)) {
            // The charge grows by 0.5 a frame and passes 9.0 at 9.5, on the 19th frame. With
            // kindWord 90, beams come 91 + 19 = 110 frames apart.
            d->charge = d->charge == 0.0f ? 0.5f : d->charge + 0.5f;
            if (d->charge > 9.0f) {
                VorraEyeBeams(task, e);
                w->timer = 0;
                d->charge = 0.0f;
            }
        } else {
            ++w->timer;
            // Goes back to watching only as the head completes a turn, so the standing pose takes
            // over near the front, and not while a beam is charging.
            if (!near && wrapped) {
                w->mode = VorraWatch;
                w->timer = 0;
                e->motion.request = VorraStand;
            }
        }
    }
    VorraHum(task);
}

void VorraPuddleStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const bool near = EnemyPlayerInRangeOfHome(e) != 0;
    if (near)
        w->flags |= VorraPlayerNear;
    else
        w->flags &= static_cast<std::uint16_t>(~VorraPlayerNear);
    if (!GameFreeze) ++w->timer;
    EnemyMotion& m = e->motion;
    // A puddle that is not held rises at once for a near player. A held one waits until the timer
    // passes 180, and that timer restarts whenever no player is near.
    if (near && (!e->holder || w->timer > 180)) {
        if (m.current == VorraPuddleRising) {
            if (m.events & EnemyMotionEventEnd) {
                w->mode = VorraWindUp;
                m.request = VorraStand;
                w->timer = static_cast<std::uint16_t>(e->kindWord);
            }
        } else {
            m.request = VorraPuddleRising;
        }
    } else {
        // Lets a rise under way finish before the melt, and does not ask again for a melt that is
        // already running.
        const bool rising = m.current == VorraRiseFromPuddle && !(m.events & EnemyMotionEventEnd);
        if (m.current != VorraMelting && m.current != VorraPuddleIdle && !rising) m.request = VorraMelting;
        if (!near) w->timer = 0;
    }
    // The head sinks with the melt and lies low in the puddle.
    CollisionRecord* rec = w->collision;
    if (rec && rec->shapeCount > 0) {
        CollisionShape& head = rec->shapes[0];
        const float f = m.frame;
        if (m.request == VorraMelting || m.request == VorraPuddleRising || m.request == VorraPuddleIdle) {
            const bool low = m.request == VorraPuddleIdle || f >= 1.0f;
            // The idle height is what the melt formula gives at frame 12: 30 - 1.3 * 12 = 14.4.
            head.centre.y = m.request == VorraPuddleIdle ? 14.4f : 30.0f - 1.3f * f;
            head.flags &= ~(ColliShapeNoReportSelf | ColliShapeNoReportOther);
            if (low) head.flags |= ColliShapeNoReportSelf;
            w->objectClass = VorraPuddleClass;
        } else {
            head.centre.y = 30.0f;
            head.flags &= ~(ColliShapeNoReportSelf | ColliShapeNoReportOther);
            w->objectClass = 0;
        }
    }
    // Must follow the objectClass update above, because VorraDamage uses that class to tell a
    // puddle from a standing body.
    VorraDamage(task, e);
    VorraHum(task);
}

// Knocks back a player that touched the body of a risen or puddle Vorra.
void VorraBodyShock(Task* task) {
    TaskWork* w = task->work;
    if (VorraKindOf(w) != 5 && w->mode != VorraPuddle) return;
    VorraShockPlayer(task, true);
}

} // namespace

// Searches for a player touching shape 1, the body, after resetting the cursor so that the search
// begins at the first hit. The path-flying Vorra calls it too, with loud false to leave out the
// sound and vibration.
void VorraShockPlayer(Task* task, bool loud) {
    const TaskWork* w = task->work;
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindPlayerHitOnShape(task, 1);
    const int p = hit ? PlayerIndexOfTask(hit->other) : -1;
    const TaskWork* pw = PlayerTaskWorkAt(p);
    if (!pw) return;
    // The heading below runs from the player to the Vorra, so -2.5 along X throws the player away
    // from it, and 1 lifts.
    const KwVector push = {-2.5f, 1.0f, 0.0f};
    const Angle angles[3] = {0, EnemyHeading(w->position.x - pw->position.x, w->position.z - pw->position.z), 0};
    PlayerKnockBack(p, &push, angles, 0);
    if (!loud) return;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0x4017, at, nullptr, 0, 127);
    VibRequest(p, 0, 7, 3);
}

// The negated test also sends NaN to 0. Fractions are cut, so 4.9 gives 4, and the result can
// index the ten-entry table in VorraCollision.
std::uint8_t VorraKind(float scaleX) {
    if (!(scaleX >= 0.0f) || scaleX >= 10.0f) return 0;
    return static_cast<std::uint8_t>(scaleX);
}

bool VorraHasArms(std::uint8_t kind) { return kind == 0 || kind == 5 || kind == 7 || kind == 8; }

int VorraTargetPlayer(const TaskWork* w) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const int p = EnemyNearestLivePlayer(&at);
    return p == 0 || p == 1 ? p : -1;
}

// Stores its answer in VorraPlayerNear as well as returning it. The kinds with arms measure from
// home; the others measure from the centre chosen at set-up and keep their last answer while the
// game is frozen.
bool VorraNearTest(TaskWork* w, EnemyWork* e) {
    const std::uint8_t kind = VorraKindOf(w);
    bool near;
    if (kind == 0 || kind == 7 || kind == 8 || kind == 5) {
        near = EnemyPlayerInRangeOfHome(e) != 0;
    } else if (GameFreeze) {
        return (w->flags & VorraPlayerNear) != 0;
    } else {
        near = true;
        if (kind == 6 || kind == 9) {
            float m = 10000000.0f;
            for (int p = 0; p < 2; ++p)
                if (const TaskWork* pw = PlayerTaskWorkAt(p)) m = std::min(m, std::fabs(w->position.y - pw->position.y));
            // Kinds 6 and 9 also need a player within twice their own height above home: at 20
            // above, a gap of 40 still passes. With no player m stays at ten million and fails.
            if (m > 2.0f * std::fabs(w->position.y - e->home[1])) near = false;
        }
        near = near && EnemyPlayerInRangeOfCentre(e) != 0;
    }
    if (near)
        w->flags |= VorraPlayerNear;
    else
        w->flags &= static_cast<std::uint16_t>(~VorraPlayerNear);
    return near;
}

// The height is computed afresh from home, so the bobbing cannot drift. At 384 angle units a
// frame, one wave takes about 171 frames and swings 3 units either way.
void VorraBob(TaskWork* w, EnemyWork* e) {
    const Angle phase = static_cast<Angle>(GameFrameCount * 384u) + VorraDataOf(e)->bobPhase;
    w->position.y = e->home[1] + std::trunc(w->scale.y) + 3.0f * kwGetSine(phase);
}

void VorraHum(Task* task) {
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(0x4024, at, &VorraHumKey, 1, 60, 4);
}

// True means defeat: the mode is VorraHit, and a caller about to attack must stop. False covers an
// undamaged frame, on which a touching player may be knocked back, and a held puddle that
// withstood the hit.
bool VorraDamage(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) {
        VorraBodyShock(task);
        return false;
    }
    const std::uint8_t kind = VorraKindOf(w);
    if (!GameFreeze) {
        if (e->flags & EW_CAUGHT) {
            const int body = kind == 8 ? VorraBodyPuddle : (kind == 5 || kind == 6 || kind == 9) ? VorraBodyWater
                                                                                                  : VorraBodyStanding;
            const KwVector scale = {0.09f, 0.09f, 0.09f};
            const KwVector offset = {0.0f, -18.0f, 0.0f};
            EnemyBallCreate(e->attackerPlayer, VorraBody(body), VorraTexList(), &scale, &offset);
        } else if (w->objectClass == VorraPuddleClass && e->holder && !ColliWasDamaged(task)) {
            // A held puddle shrugs off what is weaker than its defence.
            w->flags &= static_cast<std::uint16_t>(~0x4);
            e->flags &= static_cast<std::uint16_t>(~EW_DAMAGED);
            return false;
        }
    }
    w->mode = VorraHit;
    VorraBreak(task, e);
    return true;
}

// Shared with the path-flying Vorra, so it must keep to the common work and leave VorraWork alone.
// The head shape is disabled because VorraExec still registers the collision record in the frame
// of the hit.
void VorraBreak(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    e->home[0] = w->position.x;
    e->home[1] = w->position.y;
    e->home[2] = w->position.z;
    static KwModel* const noPieces[1] = {nullptr};
    EnemyBreakApart(w, noPieces, VorraTexList());
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? VorraPoints * 2 : VorraPoints);
    EnemyDefeat(w, e);
}

// Fires from the recorded eye points. Each eye picks the player nearest to itself and measures
// toward that player's shape 0, but the mode limits how far the beam may follow.
void VorraEyeBeams(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    VorraWork* v = VorraWorkOf(task);
    if (!w || !v) return;
    const std::uint8_t kind = VorraKindOf(w);
    const VorraData* d = VorraDataOf(e);
    for (const KwVector& eye : v->eyes) {
        // Nobody to aim at: hold fire.
        const int p = EnemyNearestLivePlayer(&eye);
        const TaskWork* pw = PlayerTaskWorkAt(p);
        if (!pw) return;
        KwVector target;
        ColliShapeWorldPos(pw, 0, &target);
        const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
        const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The clamp keeps rounding from pushing the ratio outside the range of asin, and a zero
        // distance aims level.
        const Angle rise =
            dist > 0.0f ? static_cast<Angle>(std::asin(std::clamp(dy / dist, -1.0f, 1.0f)) * kKwAnglePerRadian) : 0;
        Angle heading, pitch;
        if (w->mode == VorraHeadTurret) {
            // 4096 units times 16 frames is a full turn, so the beam follows the head as it turns:
            // frame 4 is a quarter turn. The target affects only the pitch, for kinds 1 and 2,
            // within 45 degrees.
            const Angle turn = static_cast<Angle>(e->motion.frame * 4096.0f);
            heading = (kind == 1 || kind == 3) ? w->rotation[1] + turn : w->rotation[1] + 0x8000 - turn;
            pitch = (kind == 1 || kind == 2) ? std::clamp<Angle>(rise, -0x2000, 0x2000) : 0;
        } else {
            const int gap = GetAngleDifference(EnemyHeading(dx, dz), w->rotation[1]);
            // The beam leaves the body's facing by at most 0x800, or 11.25 degrees: a target
            // 0x1800 to the side still gets 0x800.
            heading = w->rotation[1] + std::clamp(gap, -0x800, 0x800);
            // The inequality flips the choice for kind 7. Low beams pitch between -90 and -22.5
            // degrees and the others between 0 and 67.5, so a target level with the eye still
            // draws a low beam downward.
            const bool low = (e->motion.current == VorraAttackBeamLow) != (kind == 7);
            pitch = low ? std::clamp<Angle>(rise, -0x4000, -0x1000) : std::clamp<Angle>(rise, 0, 0x3000);
        }
        // A copy, so the beam can have its own heading without turning the body.
        TaskWork facing = *w;
        facing.rotation[1] = heading;
        // Splits the speed by pitch and keeps its length: at pitch 0 all of it lies along X.
        const KwVector local = {d->beamSpeed * kwGetCosine(pitch), d->beamSpeed * kwGetSine(pitch), 0.0f};
        KwVector vel;
        OrpelBodyDirection(&facing, &local, &vel);
        const float at[3] = {eye.x, eye.y, eye.z};
        const float velocity[3] = {vel.x, vel.y, vel.z};
        EnemyLaserCreateCharged(task, at, static_cast<float>(e->kindByte1), velocity);
    }
}

void VorraExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode == VorraSetUp) {
        VorraSetUpTask(task);
        return;
    }
    // Set-up runs ahead of this check, so a new object is initialised whatever its distance.
    if (ObjectRangeCheckDefault(task)) return;
    EnemyWork* e = EnemyWorkOf(task);
    VorraWork* v = VorraWorkOf(task);
    // Missing work records take the same exit as a hit, since the steps below use both without
    // testing them.
    if (!e || !v || w->mode >= VorraHit) {
        // Hit on the last frame: gone for good.
        w->mode = VorraGone;
        ObjectDeletePermanent(task);
        return;
    }
    switch (w->mode) {
    case VorraWatch: VorraWatchStep(task, e); break;
    case VorraWindUp: VorraWindUpStep(task, e, v); break;
    case VorraArmAttack:
    case VorraWaterAttack: VorraArmAttackStep(task, e, v); break;
    case VorraInWater: VorraInWaterStep(task, e); break;
    case VorraRisen: VorraRisenStep(task, e, v); break;
    case VorraHeadTurret: VorraTurretStep(task, e); break;
    case VorraBurst: VorraBurstStep(task, e); break;
    case VorraPuddle: VorraPuddleStep(task, e); break;
    default: break;
    }
    // While the game is frozen the pose and shimmer hold still, yet the shapes are registered
    // below. The shimmer runs from 0 to 12, a cycle of 13 frames.
    if (!GameFreeze) {
        EnemyStorePosition(e, w);
        EnemyMotionStep(&e->motion);
        v->shimmer = static_cast<std::uint8_t>(v->shimmer >= 12 ? 0 : v->shimmer + 1);
    }
    ColliRegister(task);
}
