// The step every family runs before its action machine (contact with objects
// and the ground along gravity, the forced stand, the revive) and the damage
// check (invulnerability, hurt, explosion blow, barriers, rings, health, death).
#include "src/player/PlayerCommonInternal.h"

#include "src/OBJECT/Object.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed by CollisionUpAxis, each row holding the x and z angles that stand the player against
// gravity on that axis. Row 3 is upright, row 2 is upside down by a half turn about z, and the
// other four lie a quarter turn over. Yaw has no column because aligning leaves it alone.
constexpr Angle DamageAxisTilt[6][2] = {
    {0, 0x4000}, {0, 0xC000}, {0, 0x8000}, {0, 0}, {0xC000, 0}, {0x4000, 0},
};

// Tilt is kept twice, in the task's rotation and in the velocity work's angles, and both copies
// must change together. The heading at index 1 is left as it is.
void DamageSetTilt(TaskWork* work, VelocityWork* velocity, Angle x, Angle z) {
    work->rotation[0] = x;
    work->rotation[2] = z;
    PlayerVelocityOf(velocity)->angles[0] = x;
    PlayerVelocityOf(velocity)->angles[2] = z;
}

// Not moving against gravity: the velocity along the gravity axis has not
// turned upward beyond a small tolerance.
bool DamageNotRising(const VelocityWork* velocity) {
    const KwVector& v = PlayerVelocityOf(const_cast<VelocityWork*>(velocity))->velocity;
    const int axis = CollisionUpAxis;
    const float along = axis < 2 ? v.x : axis < 4 ? v.y : v.z;
    // Even axes have gravity pull towards the positive side, odd ones towards the negative. On
    // axis 3 a y velocity of 0 or -2 passes, while 0.5 counts as rising and fails.
    return (axis % 2 == 0) ? along >= -0.00001f : along <= 0.00001f;
}

// A hit record without a partner task counts as no hit, so callers get true only when something is
// really on the other side.
bool DamageHasHitWithTask(Task* task, int code) {
    const CollisionHit* hit = ColliFindHitByCode(task, code);
    return hit && hit->other;
}

// The world up of the player (local (0, 1, 0)).
KwVector DamageUp(const TaskWork* work) {
    KwVector up = {0.0f, 1.0f, 0.0f};
    CalcVectorLocalToWorld(work, &up);
    return up;
}

// Lets the player walk round a cylinder: close to its axis the player lines up with the gravity
// axis, further out with the current gravity angles. Paths that return early leave the tilt and
// the PlayerStatusGroundFollow bit as the previous step left them.
void DamageCylinderRule(Task* task, TaskWork* work, VelocityWork* velocity, Task* object) {
    const TaskWork* ow = object->work;
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, ow->rotation[1]);
    kwRotateMatrixZ(&m, ow->rotation[2]);
    const KwVector yAxis = {0.0f, 1.0f, 0.0f};
    KwVector axis;
    kwTransformVector(&yAxis, &axis, &m);
    const KwVector at = PlayerPosition(work);
    const KwVector base = {ow->position.x, ow->position.y, ow->position.z};
    const KwVector toPlayer = VecSub(at, base);
    // Projects the player onto the object's turned y axis, which is treated as an endless line.
    // The floor under the divisor keeps a degenerate axis from dividing by zero.
    const float along = VecDot(toPlayer, axis) / std::max(VecLengthSq(axis), 1e-12f);
    const KwVector nearest = VecAdd(base, VecScale(axis, along));
    const float d = VecLength(VecSub(nearest, at));
    (void)task;
    // Within 5 units of the axis the direction towards it is too unsteady to stand by, and at
    // distance 0 it doesn't exist, so the table tilt is used instead.
    if (d < 5.0f) {
        if ((work->flags & 0x0020) && DamageNotRising(velocity)) {
            const int axisIndex = std::clamp(CollisionUpAxis, 0, 5);
            DamageSetTilt(work, velocity, DamageAxisTilt[axisIndex][0], DamageAxisTilt[axisIndex][1]);
            work->flags |= PlayerStatusGroundFollow;
        }
        return;
    }
    // Unit vector from the player in towards the axis; d is at least 5 by now, so the division is
    // well defined.
    const KwVector n = VecScale(VecSub(nearest, at), 1.0f / d);
    // Gravity has to point within 60 degrees of the inward direction, since cos 60 is 0.5.
    // Otherwise the player isn't being pulled onto this surface.
    if (VecDot(Gravity.direction, n) <= 0.5f) return;
    work->flags |= PlayerStatusGroundFollow;
    // The old up has to be taken before the tilt changes, because DamageUp reads the rotation that
    // the next call overwrites.
    const KwVector oldUp = DamageUp(work);
    DamageSetTilt(work, velocity, Gravity.angleX, Gravity.angleZ);
    KwVector forward = {1.0f, 0.0f, 0.0f};
    CalcVectorLocalToWorld(work, &forward);
    // If the new tilt leaves the player's forward direction pointing against the old up, the yaw
    // is turned by half a circle, again in both copies.
    if (VecDot(forward, oldUp) < 0.0f) {
        work->rotation[1] += 0x8000;
        PlayerVelocityOf(velocity)->angles[1] += 0x8000;
    }
}

// The ordinary contact rule when no cylinder is touched. It decides whether the player follows an
// object's surface and which object is remembered in touchedObject.
void DamageStandingRule(Task* task, TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    // Touching an enemy rules out standing only when no object is touched as well, so an enemy
    // beside a platform doesn't knock the player off it.
    const bool enemyAlone = ColliFindEnemyHit(task) && !ColliGetObjectHitTask(task);
    const bool eligible = !StageCleared && (work->flags & 0x0020) && DamageNotRising(velocity) && !enemyAlone &&
                          !DamageHasHitWithTask(task, 11);
    if (!eligible) {
        // Both the follow bit and the remembered object go together, so that a player who has left
        // an object doesn't keep a stale pointer to it.
        work->flags &= static_cast<std::uint16_t>(~PlayerStatusGroundFollow);
        cw->touchedObject = nullptr;
        return;
    }
    const CollisionHit* stand = ColliFindStandHit(task);
    cw->touchedObject = stand ? stand->other : nullptr;
    const CollisionRecord* mine = work->collision;
    const CollisionRecord* theirs =
        cw->touchedObject && cw->touchedObject->work ? cw->touchedObject->work->collision : nullptr;
    const bool bothMarked = mine && mine->shapes && theirs && theirs->shapes &&
                            (mine->shapes[0].flags & ColliShapeSolidMarker) &&
                            (theirs->shapes[0].flags & ColliShapeSolidMarker);
    // When the first shapes of both sides carry the solid marker, touchedObject is still updated,
    // but the tilt and the follow bit stay untouched.
    if (bothMarked) return;
    PlayerAlignToGravityAxis(work, velocity);
    work->flags |= PlayerStatusGroundFollow;
}

// Settles a player whom no object holds onto the ground below. It must run after the contact
// rules, as it gives way to the follow bit they set.
void DamageGroundSnap(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    const GroundProbe& ground = PlayerGround(cw);
    if (work->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) return;
    if (work->mode == 53 || work->mode == 18) return;
    if ((cw->characterId == 4 || cw->characterId == 5) && work->mode == 69) return;
    if (cw->playerNumber >= 0 && cw->playerNumber < 2 && !PlayerControl[cw->playerNumber]) return;
    // The probe height is compared along world y, so snapping is limited to gravity pointing
    // almost exactly straight down.
    if (!(Gravity.direction.y < -0.99999f)) return;
    // The weight serves as reach: with ground at 10 and a weight of 2, a player at 12 or lower
    // snaps and one at 12.5 stays in the air.
    if (work->position.y - cw->physics.weight > ground.heightBelow) return;
    if (ground.flagsBelow & 0x102102u) return;
    const KwVector up = DamageUp(work);
    const KwVector gUp = VecScale(Gravity.direction, -1.0f);
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, ground.angleZ);
    kwRotateMatrixX(&m, ground.angleX);
    const KwVector yAxis = {0.0f, 1.0f, 0.0f};
    KwVector groundUp;
    kwTransformVector(&yAxis, &groundUp, &m);
    constexpr float cos45 = 0.70710678f;
    // Both the gravity up and the ground's normal must lie within 45 degrees of the player's own
    // up, so a tipped player or a steep slope doesn't snap.
    if (VecDot(gUp, up) < cos45 || VecDot(groundUp, up) < cos45) return;
    // During a mini event the height is left alone, yet the contact flags, tilt and ground bit are
    // still set below.
    if (!MiniEventRunning) work->position.y = ground.heightBelow;
    cw->contactFlags = ground.flagsBelow;
    Angle tiltX = ground.angleX;
    Angle tiltZ = ground.angleZ;
    // The 16-bit cast wraps the difference to the short way round the circle, so angles on either
    // side of zero compare as close.
    const int dx = std::abs(static_cast<std::int16_t>(tiltX - work->rotation[0]));
    const int dz = std::abs(static_cast<std::int16_t>(tiltZ - work->rotation[2]));
    // If just one axis is more than a quarter turn off, that axis is turned by half a circle. From
    // rotation 0 to ground angle 0x6000, the tilt becomes 0xE000, only 0x2000 away.
    if (dx > 0x4000 && dz < 0x4000) tiltX += 0x8000;
    else if (dx < 0x4000 && dz > 0x4000) tiltZ += 0x8000;
    DamageSetTilt(work, velocity, tiltX, tiltZ);
    work->flags |= PlayerStatusGround;
}

void DamageForcedStand(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    // A keep mask: each status bit outside 0x10C3 is dropped, among them 0x0020, 0x0100, 0x0400
    // and 0x2000, which other steps here test or clear.
    work->flags &= 0x10C3;
    cw->powerFlags &= static_cast<std::uint16_t>(
        ~(PlayerPowerBarrier | PlayerPowerBarrier2 | PlayerPowerDead | PlayerPowerInvincible));
    cw->groundObject = nullptr;
    PlayerMotionState& m = cw->motion;
    // State 2 is left at once by going back to the current row's own play mode, or to 3 if there
    // is no row. The blend is freed and the frame reset so nothing of it carries over.
    if (m.playState == 2) {
        const MotionLinkRow* row = PlayerMotionRow(&m, m.currentRow);
        m.playState = row ? row->playMode : 3;
        PlayerMotionFreeBlend(&m);
        PlayerMotionResetFrame(&m);
    }
    m.motionFlags |= PlayerMotionNoBlend;
    // A victory pose in mode 54 survives the forced stand; any other mode is replaced by mode 0
    // and its stand motion.
    if (!(work->mode == 54 && PlayerInVictoryPose(work, cw))) {
        work->mode = 0;
        cw->idleCounter = 0;
        PlayerStandMotion(work, velocity, cw);
    }
    PlayerMotionUpdate(&m);
}

// ---- Voice tables ----------------------------------------------------------------------------

struct DamageVoiceRow {
    std::int8_t modelKind;
    std::int8_t stage;  // -1: any stage
    std::int16_t voice;
};

// The first matching row wins, and -1 means there is no line. PlayerVoice and PlayerBattleVoice
// both ignore negative numbers, so results can be passed straight on.
int DamageLookup(const DamageVoiceRow* rows, std::size_t count, int modelKind, int stage) {
    for (std::size_t i = 0; i < count; ++i) {
        if (rows[i].modelKind == modelKind && (rows[i].stage < 0 || rows[i].stage == stage)) return rows[i].voice;
    }
    return -1;
}
template <std::size_t N>
int DamageLookup(const DamageVoiceRow (&rows)[N], int modelKind, int stage) {
    return DamageLookup(rows, N, modelKind, stage);
}

// Walker lines outside battles: low health (at 3) and half health (at 6).
constexpr DamageVoiceRow DamageWalkerLow[] = {{13, -1, 2691}, {14, -1, 2702}, {6, -1, 1663}, {7, -1, 1662}};
constexpr DamageVoiceRow DamageWalkerHalf[] = {{13, -1, 2690}, {14, -1, 2701}, {6, -1, 1661}, {7, -1, 1660}};
// Walker battle lines (health passes below 5).
constexpr DamageVoiceRow DamageWalkerBattle[] = {{6, 20, 2264}, {7, 20, 2072}, {6, 29, 2272}, {7, 29, 2081}};
// The last health point of the battle stages.
constexpr DamageVoiceRow DamageLastPoint[] = {{0, 19, 2239}, {1, 19, 2215}, {4, 33, 2110},
                                              {5, 33, 2197}, {0, 42, 2249}, {1, 42, 2226}};
// Battle death lines.
constexpr DamageVoiceRow DamageBattleDeath[] = {{0, 19, 2242}, {0, 42, 2252}, {1, 19, 2218}, {1, 42, 2227},
                                                {4, -1, 2111}, {5, -1, 2198}, {6, 20, 2265}, {6, 29, 2273},
                                                {7, 20, 2073}, {7, 29, 2082}};
// Death voices.
constexpr DamageVoiceRow DamageDeath[] = {{0, -1, 1567}, {9, -1, 1567}, {1, -1, 1564}, {10, -1, 1564},
                                          {2, -1, 1677}, {6, -1, 1677}, {3, -1, 1676}, {7, -1, 1676},
                                          {4, -1, 1300}, {5, -1, 1301}, {8, -1, 2667}, {15, -1, 2717}};

} // namespace

// The hurt sound effect by model kind (-1: none).
int PlayerHurtSound(int modelKind) {
    switch (modelKind) {
    case 0: case 9: return 0x300B;
    case 1: case 10: case 14: return 0x301D;
    case 2: case 6: return 0x3005;
    case 3: case 7: return 0x300F;
    case 4: return 0x300A;
    case 5: return 0x301B;
    case 8: return 0x3026;
    case 13: return 0x3017;
    case 15: return 0x3027;
    default: return -1;
    }
}

// The battle hurt line by model kind, stage and the health left (-1: none).
int PlayerBattleHurtVoice(int modelKind, int stage, float health) {
    switch (modelKind) {
    case 0:
        if (stage == 19) return health > 2.0f ? 2237 : 2238;
        if (stage == 42) return health > 2.0f ? 2237 : 2248;
        return -1;
    case 1:
        if (stage == 19) return health > 2.0f ? 2213 : 2214;
        if (stage == 42) return health > 2.0f ? 2213 : 2225;
        return -1;
    case 4: return health >= 3.0f ? 2108 : 2109;
    case 5: return health >= 3.0f ? 2195 : 2196;
    case 6:
        if (stage == 20) return health > 6.0f ? 2260 : 2261;
        if (stage == 29) return health > 6.0f ? 2260 : 2271;
        return -1;
    case 7: return health > 6.0f ? 2068 : 2069;
    default: return -1;
    }
}

void PlayerAlignToGravityAxis(TaskWork* work, VelocityWork* velocity) {
    // The clamp keeps an axis outside 0 to 5 from reading beyond the table.
    const int axis = std::clamp(CollisionUpAxis, 0, 5);
    DamageSetTilt(work, velocity, DamageAxisTilt[axis][0], DamageAxisTilt[axis][1]);
}

void PlayerVoice(int priority, int voice) {
    if (voice < 0 || static_cast<std::int16_t>(StageNumber) == 31) return;
    VoiceRequest(priority, voice);
}

void PlayerBattleVoice(int voice) {
    // Leaving before the loop matters: with no line to say, voices already playing aren't cut off.
    if (voice < 0) return;
    if (MusicWork) {
        for (int c = 0; c < 2; ++c) {
            if (MusicWork->voices[c].priority > 2) VoiceStop(c);
        }
    }
    PlayerVoice(3, voice);
}

// Order matters here: contact rules first, then the ground snap that depends on their result, then
// the forced stand, which wipes status bits both may have set. The revive comes last.
void PlayerCommonActions(Task* task, TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!task || !work || !velocity || !cw) return;
    cw->actionQueueCount = 0;
    cw->holdTarget = nullptr;
    if (StageCleared) {
        work->flags &= static_cast<std::uint16_t>(~PlayerStatusGroundFollow);
        cw->touchedObject = nullptr;
    } else {
        const CollisionHit* cylinder =
            !MiniEventRunning && work->mode != 54 ? ColliFindHitByCode(task, 17) : nullptr;
        if (cylinder && cylinder->other && cylinder->other->work) DamageCylinderRule(task, work, velocity, cylinder->other);
        else DamageStandingRule(task, work, velocity, cw);
    }
    DamageGroundSnap(work, velocity, cw);
    if (work->subMode == PlayerForceStand) DamageForcedStand(work, velocity, cw);
    const bool twoPlayers = TwoPlayerMode != 0;
    // The revive needs a matching parameter as well as the mode and request, 85 with two players
    // and 54 otherwise. The same number then becomes the requested motion row.
    if ((work->mode == 57 || work->mode == 55) && work->subMode == PlayerForceRevive &&
        cw->forcedActionParam == (twoPlayers ? 85u : 54u)) {
        work->mode = 18;
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        PlayerVelocityOf(velocity)->velocity = {0.0f, 0.0f, 0.0f};
        cw->motion.requestedRow = static_cast<std::uint16_t>(cw->forcedActionParam);
        work->flags &= static_cast<std::uint16_t>(~(0x0100u | 0x0400u | 0x2000u));
        work->timer = 0;
    }
}

// Picks a base damage from the mode, ground contact or hit codes, scales it by both players' model
// kinds, then takes it from the health.
void WalkerDamageAmount(TaskWork* work, CharacterWork* cw) {
    const int other = cw->playerNumber == 0 ? 1 : 0;
    const CharacterWork* otherCw = PlayerCharacterWorks[other];
    const int otherKind = otherCw ? otherCw->modelKind : -1;
    float damage = 3.0f;
    if (TwoPlayerMode == 1) {
        damage = 0.0f;
    } else if (cw->contactFlags & 0x0400u) {
        damage = 3.0f;
    } else {
        // The enemies' own walker-damage values come with the enemy records;
        // until then the hitting shape's code decides.
        Task* task = PlayerTasks[cw->playerNumber];
        // The codes are tested from heaviest to lightest, so touching several shapes costs only
        // the strongest one. With none of them the base stays at 3.
        if (DamageHasHitWithTask(task, 8)) damage = otherKind == 14 ? 5.88f : 4.9f;
        else if (DamageHasHitWithTask(task, 10) || DamageHasHitWithTask(task, 9)) damage = otherKind == 14 ? 3.6f : 3.0f;
        else if (DamageHasHitWithTask(task, 7)) damage = 1.0f;
    }
    // The two factors multiply: kind 14 hit by code 8 beside a partner of kind 13 loses 4.9 x 0.7
    // x 0.8 = 2.744, which also picks the heavier sound.
    if (cw->modelKind == 14) damage *= 0.7f;
    if (otherKind == 13) damage *= 0.8f;
    SeRequest(damage > 2.0f ? 0x2015 : 0x2014, work, 0, 0);
    PlayerAddHealth(cw->playerNumber, -damage);
    if (cw->health <= 0.0f) PlayerKill(cw->playerNumber);
}

// The stars and powder of an explosion's blow: four rounds of crash stars and
// 48 powder points when no player caused it; a walker player of character 7
// gives two rounds of stars only, any other player the powder only. The
// powder starts at the body point the effects centre on, still.
namespace {
void DamageBlowEffects(const CharacterWork* cw, const Task* from) {
    // Stays -1 when the blast's task is none of the players' tasks.
    int attacker = -1;
    for (int p = 0; p < PlayerArraySize; ++p)
        if (PlayerTasks[p] && PlayerTasks[p] == from) attacker = p;
    const CharacterWork* other = attacker >= 0 ? PlayerCharacterWorks[attacker] : nullptr;
    const int stars = attacker < 0 ? 4 : (other && other->characterId == 7) ? 2 : 0;
    for (int i = 0; i < stars; ++i) CrashStarCreate(cw->playerNumber);
    // With no attacker the four stars don't end the effect, and the powder follows them.
    if (attacker >= 0 && stars) return;
    const bool walker = cw->characterId == 6 || cw->characterId == 7;
    const KwVector still = {0.0f, 0.0f, 0.0f};
    PowderCreate(48, &cw->bodyPoints[walker ? 4 : 6], &still, cw->playerNumber);
}
} // namespace

// Returns 1 when a hit was taken, even if a barrier absorbed it, and 0 when it was ignored.
// Knockback comes first, then barrier, rings, health and finally death, so a barrier saves rings
// and health but not the player's footing.
int PlayerCheckDamage(TaskWork* work, CharacterWork* cw) {
    if (!work || StageCleared || work->objectClass == 2 || (work->mode >= 55 && work->mode <= 57)) return 0;
    Task* task = cw ? PlayerTasks[cw->playerNumber] : nullptr;
    const int stage = static_cast<std::int16_t>(StageNumber);
    if ((work->flags & PlayerStatusHurt) && task) {
        if (cw->characterId == 6 || cw->characterId == 7) {
            const CollisionHit* enemy = ColliFindEnemyHit(task);
            if (!(enemy && enemy->other) && !ColliGetPlayerHitTask(task)) {
                // The search walks on from a shared cursor, so it is reset first. The last such
                // hit decides: if it belongs to a child of the player's own task, the hurt is
                // dropped.
                ColliHitCursorReset();
                const CollisionHit* last = nullptr;
                while (const CollisionHit* hit = ColliFindKind1Hit(task)) last = hit;
                if (last && last->other && last->other->parent == task)
                    work->flags &= static_cast<std::uint16_t>(~PlayerStatusHurt);
            }
        }
        if (stage == 42 && (ColliGetObjectHitTask(task) || ColliGetEnemyHitTask(task)))
            work->flags &= static_cast<std::uint16_t>(~PlayerStatusHurt);
    }
    if (!(work->flags & PlayerStatusHurt)) {
        if (!cw) return 0;
        const CollisionRecord* rec = work->collision;
        // Without a hurt status, contact flag 0x0400 can still injure, unless the first shape has
        // both bits of 0x0C in its solid mask.
        const bool protectedShape = rec && rec->shapes && rec->shapeCount &&
                                    (rec->shapes[0].solidMask & 0x0C) == 0x0C;
        if (protectedShape || !(cw->contactFlags & 0x0400u)) return 0;
    }
    // Set before the two early returns below, so a hit that is shrugged off restarts the timer
    // too.
    work->timer = 120;
    VibRequestByTime(stage == 66 ? 0 : cw->playerNumber, 7, 59, 24);
    if (cw->upgradeBits & 0x8000u) {
        cw->localVelocity.x *= 0.5f;
        return 0;
    }
    if (cw->powerFlags & PlayerPowerDead) return 0;
    if (work->mode != 56) {
        work->mode = 15;
        const bool rowFits = cw->modelKind != 14 || (DamageHasHitWithTask(task, 8) && DamageHasHitWithTask(task, 10) &&
                                                     DamageHasHitWithTask(task, 9));
        if (rowFits) cw->motion.requestedRow = 21;
        work->flags &= static_cast<std::uint16_t>(~PlayerStatusHurt);
        cw->localVelocity.y = cw->physics.jumpSpeed;
        cw->localVelocity.x = -cw->physics.jogSpeed;
    }
    work->flags &= static_cast<std::uint16_t>(~(0x0100u | 0x0400u | 0x2000u));
    const CollisionHit* blast = task ? ColliFindHitByCode(task, 7) : nullptr;
    if (blast && blast->other && blast->other->work) {
        DamageBlowEffects(cw, blast->other);
        const TaskWork* from = blast->other->work;
        KwVector n = VecSub(PlayerPosition(work), {from->position.x, from->position.y, from->position.z});
        const float length = VecLength(n);
        // A player exactly at the blast's centre gets a zero vector rather than a division by
        // zero, and so no push.
        n = length > 0.0f ? VecScale(n, 1.0f / length) : KwVector{0.0f, 0.0f, 0.0f};
        // The player faces the blast while flying away from it. At offset (6, 8, 0) the direction
        // is (0.6, 0.8, 0), giving velocity (4.8, 6.4, 0) and a facing of (-0.6, 0, 0).
        PlayerSetAnglesByVector(cw->playerNumber, -n.x, 0.0f, -n.z);
        PlayerSetVelocity(cw->playerNumber, 8.0f * n.x, 8.0f * n.y, 8.0f * n.z);
        cw->controlLockTimer = 60;
        // Replaces the ordinary hurt mode 15 and its motion row set above.
        work->mode = 67;
        cw->motion.requestedRow = 24;
    }
    if (cw->powerFlags & (PlayerPowerBarrier | PlayerPowerBarrier2)) {
        // One hit uses up both kinds of barrier at once.
        cw->powerFlags &= static_cast<std::uint16_t>(~(PlayerPowerBarrier | PlayerPowerBarrier2));
        return 1;
    }
    // Each stage that can hurt a player fills the ring slot; without it
    // nobody takes the rings, and the player lives on.
    if (StageHooks.scatterRings) StageHooks.scatterRings(cw->playerNumber);
    for (std::uint8_t& stock : SpecialAttackLevel[cw->playerNumber & 1]) stock = 0;
    int voice = -1;
    // Health before the hit, so the lines below are spoken only when a threshold is crossed, not
    // on each hit beneath it.
    const float h0 = cw->health;
    if (cw->characterId == 6 || cw->characterId == 7) {
        WalkerDamageAmount(work, cw);
        if (work->objectClass != 3 && cw->health > 0.0f) {
            // The lower threshold is tested first: a drop from 7 to 2.5 crosses both and speaks
            // the low health line.
            if (h0 > 3.0f && cw->health <= 3.0f) voice = DamageLookup(DamageWalkerLow, cw->modelKind, stage);
            else if (h0 > 6.0f && cw->health <= 6.0f) voice = DamageLookup(DamageWalkerHalf, cw->modelKind, stage);
            PlayerVoice(2, voice);
        } else if (work->objectClass == 3 && (stage == 20 || stage == 29) && h0 >= 5.0f && cw->health < 5.0f) {
            voice = DamageLookup(DamageWalkerBattle, cw->modelKind, stage);
            PlayerBattleVoice(voice);
        }
    } else if (work->objectClass == 3) {
        // Class-3 players other than the walkers lose one point per hit, whatever struck them, and
        // stop at zero.
        cw->health = StepFloatToward(cw->health, 0.0f, 1.0f);
        if (cw->health <= 0.0f) {
            PlayerKill(cw->playerNumber);
        } else if (h0 > 1.0f && cw->health <= 1.0f) {
            voice = DamageLookup(DamageLastPoint, cw->modelKind, stage);
            PlayerBattleVoice(voice);
        }
    }
    const CharacterWork* first = PlayerCharacterWorks[0];
    // Read only after the ring hook and the health changes, so a death requested during them is
    // seen in this same call.
    const bool killPending = (work->flags & PlayerStatusForced) && work->subMode == PlayerForceDeath;
    const bool battleDeath = work->objectClass == 3 && cw->health <= 0.0f &&
                             !(first && (first->powerFlags & PlayerPowerDead));
    if (!killPending && !battleDeath) {
        // A threshold line already spoken takes the place of the ordinary hurt sound.
        if (voice >= 0) return 1;
        if (work->objectClass != 3) {
            const int se = PlayerHurtSound(cw->modelKind);
            if (se >= 0) SeRequest(se, work, 0, 0);
        } else {
            PlayerBattleVoice(PlayerBattleHurtVoice(cw->modelKind, stage, cw->health));
        }
        return 1;
    }
    PlayerDropHeldObject(work, cw);
    if (voice < 0) {
        if (work->objectClass == 3) PlayerBattleVoice(DamageLookup(DamageBattleDeath, cw->modelKind, stage));
        else PlayerVoice(2, DamageLookup(DamageDeath, cw->modelKind, stage));
    }
    // A class-3 player with health left goes no further, even when a death request is pending.
    if (work->objectClass == 3 && cw->health > 0.0f) return 1;
    work->mode = 57;
    cw->motion.requestedRow = 59;
    work->flags &= static_cast<std::uint16_t>(~(0x0100u | 0x0400u | 0x2000u));
    return 1;
}
