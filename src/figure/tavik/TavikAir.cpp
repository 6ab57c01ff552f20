// The speed family's air attacks and target searches: the homing attack and
// its straight dash, the light dash along rings, the target dash, the ground
// jump (with the trick-ramp launch) and the two bounce starts.
#include "src/figure/tavik/TavikInternal.h"

#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"
#include "src/adx/Bgm.h"
#include "src/set/SetStatus.h"

#include <algorithm>
#include <cmath>

namespace {

// In this stage the homing attack and the target dash both behave as if there were nothing to aim
// at.
constexpr int TavikGardenStage = 90;
// In this stage homing ignores the facing limit for listed targets, turns onto its target at once,
// and may start towards one that lies up to 20 units higher.
constexpr int TavikHomingFreeStage = 64;

// Headings use 65536 steps per turn. With gravity pointing up the heading is mirrored, so x=1, z=0
// gives 0x8000 instead of 0. Code that turns such a heading back into a world direction must
// mirror it again, as TavikHomingSteer does.
Angle TavikAimAngle(float x, float z) {
    const Angle a = static_cast<Angle>(std::atan2(z, x) * kAnglePerRadian);
    return Gravity.direction.y > 0.0f ? 0x8000 - a : a;
}

bool TavikZero(const KwVector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The 16-bit cast wraps the difference to the short way round: 0x0100 against 0xFF00 gives 0x200,
// not 0xFE00. The result lies between 0 and 0x8000.
int TavikAngleOff(Angle a, Angle b) { return std::abs(static_cast<int>(static_cast<std::int16_t>(a - b))); }

// The aim point of a target: the centre of its first shape (relative unless
// the shape is absolute).
bool TavikAimPoint(const TaskWork* target, KwVector* out) {
    const CollisionRecord* record = target->collision;
    // On failure the output is left untouched, so callers can preload it with the target's
    // position as a fallback.
    if (!record || record->shapeCount == 0 || !record->shapes) return false;
    const CollisionShape& s = record->shapes[0];
    *out = (s.flags & ColliShapeAbsolute) ? s.centre : VecAdd(TavikPos(target), s.centre);
    return true;
}

// The player's own first shape centre (kept in world terms by the body placement).
KwVector TavikOwnCentre(const TaskWork* work) {
    if (work->collision && work->collision->shapeCount > 0) return work->collision->shapes[0].centre;
    return TavikPos(work);
}

// The list ends at the first entry whose work pointer is null, and the search loops rely on that
// terminator.
const ColliTarget* TavikAttackList(const CharacterWork* cw) { return ColliTargetGeneral[TavikListIndex(cw)]; }

float TavikHomingSpeed(const CharacterWork* cw) { return (cw->upgradeBits & 0x8000) ? 8.0f : 5.0f; }

// Writes the same velocity in both world and local form, so later code may read either one and
// find them in agreement.
void TavikSetWorldVelocity(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, const KwVector& v) {
    PlayerVelocityOf(velocity)->velocity = v;
    KwVector local = v;
    CalcVectorWorldToLocal(work, &local);
    cw->localVelocity = local;
}

bool TavikNoHomingTargets(const CharacterWork* cw) {
    return TavikStage() == TavikGardenStage ||
           (!TavikAttackList(cw)[0].work && PlayerFindOther(cw->playerNumber) < 0);
}

// The model kind is tested last and overrides the sound picked by character id.
void TavikJumpSound(const TaskWork* work, const CharacterWork* cw) {
    int id = cw->characterId == 0 ? 0x2001 : 0x2000;
    if (cw->modelKind == TavikKindPink) id = 0x2014;
    else if (cw->modelKind == TavikKindMetal) id = 0x2017;
    TavikSound(work, id);
}

} // namespace

void TavikHomingStart(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    TavikWork* tw = TavikOf(cw);
    if (!(cw->upgradeBits & 0x8000)) {
        if (Task* effect = EffTaskCreate(nullptr)) {
            TaskWorkView<EffectTaskWork>(effect->auxWork)->player = static_cast<std::uint8_t>(cw->playerNumber);
            BallBurstInit(effect);
        }
    }
    // homingState is -1 until the first steering call, 0 while a target is being chased, and
    // positive once the attack flies free, when it counts up per call.
    tw->homingState = -1;
    tw->actionTimer = 0;
    TavikSound(work, cw->modelKind == TavikKindMetal ? 0x201C : 0x2007);
    // With nothing to chase, the attack skips steering and goes straight ahead at full homing
    // speed, 8 or 5 depending on the upgrade bit.
    if (TavikNoHomingTargets(cw)) {
        cw->localVelocity.x = TavikHomingSpeed(cw);
        tw->homingState = 1;
        return;
    }
    // Steering once right away settles the state. If it did not end in a chase, forward speed is
    // forced to 5 for the straight dash.
    TavikHomingSteer(work, velocity, cw);
    if (tw->homingState != 0) cw->localVelocity.x = 5.0f;
}

void TavikHomingSteer(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    TavikWork* tw = TavikOf(cw);
    // A positive state is final for this attack: targets are not searched again, and forward speed
    // loses 2% per call before acceleration, 5.0 becoming 4.9 and then about 4.8.
    if (tw->homingState > 0 || TavikNoHomingTargets(cw)) {
        ++tw->homingState;
        cw->localVelocity.x *= 0.98f;
        PlayerRunAccel(work, velocity, cw);
        PlayerApplyAccel(work, cw, velocity);
        return;
    }
    const KwVector own = TavikPos(work);
    const Angle heading = work->rotation[1];
    const bool anyAngle = (cw->upgradeBits & 0x8000) || TavikStage() == TavikHomingFreeStage;
    const TaskWork* candidate = nullptr;
    KwVector aim{};
    // Squared range, so 100 units. The other player and the listed targets compete for this one
    // value; the nearest wins and a tie keeps the earlier candidate.
    float d = 10000.0f;
    const int other = PlayerFindOther(cw->playerNumber);
    if (const TaskWork* ow = PlayerTaskWorkAt(other)) {
        const KwVector v = VecSub(TavikPos(ow), own);
        const float dd = VecLengthSq(v);
        // 0x5000 is 112.5 degrees to either side of the facing. The other player must pass this
        // test even when listed targets are accepted at any angle.
        if (dd < 10000.0f && TavikAngleOff(TavikAimAngle(v.x, v.z), heading) <= 0x5000) {
            candidate = ow;
            aim = TavikPos(ow);
            TavikAimPoint(ow, &aim);
            d = dd;
        }
    }
    for (const ColliTarget* t = TavikAttackList(cw); t->work; ++t) {
        KwVector point{};
        if (t->work->objectClass == 10 || !TavikAimPoint(t->work, &point)) continue;
        const KwVector v = VecSub(point, own);
        if (!anyAngle && TavikAngleOff(TavikAimAngle(v.x, v.z), heading) > 0x5000) continue;
        if (t->distSq < d) {
            d = t->distSq;
            candidate = t->work;
            aim = point;
        }
    }
    // Finding nobody switches to free flight, so the next call takes the early branch above.
    if (!candidate) {
        tw->homingState = 1;
        PlayerRunAccel(work, velocity, cw);
        PlayerApplyAccel(work, cw, velocity);
        return;
    }
    KwVector v = VecSub(aim, own);
    const Angle a = TavikAimAngle(v.x, v.z);
    // The turn per call is limited to 11.25 degrees, or 22.5 with the upgrade. A target passed
    // closely could be circled under that limit, so once the timer exceeds 120 the facing snaps
    // straight to it.
    if (tw->actionTimer > 120 || TavikStage() == TavikHomingFreeStage)
        work->rotation[1] = a;
    else
        work->rotation[1] = StepAngleToward(a, (cw->upgradeBits & 0x8000) ? 0x1000 : 0x800, work->rotation[1]);
    // A negative product means the target lies against gravity, that is, above the player. On the
    // first call such a target gives a level dash and state 1 instead of a climb. With gravity y
    // at -1 and v.y at 3 the product is -3, so v.y is zeroed.
    if (v.y * Gravity.direction.y < 0.0f && tw->homingState < 0 &&
        (TavikStage() != TavikHomingFreeStage || v.y >= 20.0f)) {
        v.y = 0.0f;
        tw->homingState = 1;
    }
    v = VecUnit(v);
    // The horizontal direction comes from the limited facing, while the vertical part comes from
    // the aim itself. A unit y of -0.6 leaves 0.8 for the horizontal, which keeps the direction at
    // length 1; the max guards the root against rounding.
    const Angle h = Gravity.direction.y > 0.0f ? 0x8000 - work->rotation[1] : work->rotation[1];
    const float across = std::sqrt(std::max(0.0f, 1.0f - v.y * v.y));
    const double rad = h * kTwoPi / 65536.0;
    const KwVector dir = {across * static_cast<float>(std::cos(rad)), v.y, across * static_cast<float>(std::sin(rad))};
    float s = TavikHomingSpeed(cw);
    // A long chase slows down by a varying amount: a random value of 16384 gives a factor of 0.75,
    // so 5.0 drops to 3.75.
    if (tw->actionTimer > 180) s *= 0.7f + 0.1f * GameRand() / 32768.0f;
    TavikSetWorldVelocity(work, velocity, cw, VecScale(dir, s));
    // Only the starting state becomes a chase; the state 1 set for a target above must survive.
    if (tw->homingState < 0) tw->homingState = 0;
}

// Picks the listed ring with the smallest stored distance among those within maxDistance and
// within 67.5 degrees of the player's forward direction. Returns null if none qualifies.
const ColliTarget* TavikLightDashFind(CharacterWork* cw, TaskWork* work, float maxDistance) {
    const ColliTarget* list = ColliTargetRing[TavikListIndex(cw)];
    if (!list[0].work) return nullptr;
    KwVector forward = {1.0f, 0.0f, 0.0f};
    CalcVectorLocalToWorld(work, &forward);
    forward = VecUnit(forward);
    const KwVector own = TavikOwnCentre(work);
    const ColliTarget* best = nullptr;
    for (const ColliTarget* t = list; t->work; ++t) {
        const CollisionRecord* record = t->work->collision;
        // Skipping rings without shapes lets TavikLightDashSteer read the first shape of a
        // returned ring unchecked.
        if (!record || record->shapeCount == 0 || !record->shapes) continue;
        KwVector v = VecSub(VecAdd(TavikPos(t->work), record->shapes[0].centre), own);
        if (VecLength(v) > maxDistance) continue;
        const KwVector unit = VecUnit(v);
        if (GetAngleBetweenVectors(&unit, &forward, nullptr) > 0x3000) continue;
        if (!best || t->distSq < best->distSq) best = t;
    }
    return best;
}

void TavikLightDashSteer(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    TavikWork* tw = TavikOf(cw);
    const ColliTarget* ring = TavikLightDashFind(cw, work, 32.0f);
    if (!ring) {
        // A dash that has taken at most one ring and sees none within 64 units is ended: speed is
        // capped at 2 and the timer cleared. A speed of 8 is scaled by 0.25. Otherwise the dash
        // coasts on with its timer untouched.
        if (tw->lightDashRings <= 1 && !TavikLightDashFind(cw, work, 64.0f)) {
            const float l = VecLength(cw->localVelocity);
            if (l > 2.0f) cw->localVelocity = VecScale(cw->localVelocity, 2.0f / l);
            tw->dashTimer = 0;
        }
        PlayerAirDragAccel(work, velocity, cw);
        PlayerApplyAccel(work, cw, velocity);
        return;
    }
    // While a ring is in reach the timer is held at 5 or more.
    if (tw->dashTimer < 5) tw->dashTimer = 5;
    KwVector v = VecSub(VecAdd(TavikPos(ring->work), ring->work->collision->shapes[0].centre), TavikOwnCentre(work));
    work->rotation[1] = StepAngleToward(TavikAimAngle(v.x, v.z), 0x1800, work->rotation[1]);
    PlayerVelocityOf(velocity)->angles[1] = work->rotation[1];
    // Speed equals the distance to the ring, kept between 2 and 16: a squared distance of 25 gives
    // 5.
    const float s = std::clamp(std::sqrt(std::max(0.0f, ring->distSq)), 2.0f, 16.0f);
    // Within one unit the offset is too short to give a useful direction, so the current
    // velocity's direction is kept.
    if (VecLength(v) <= 1.0f) v = PlayerVelocityOf(velocity)->velocity;
    TavikSetWorldVelocity(work, velocity, cw, VecScale(VecUnit(v), s));
}

// Chooses the target for TavikTargetDashSteer. In mode 60 it also resets actionTimer, even when it
// then returns null. An empty attack list ends the search before the other player is considered.
TaskWork* TavikTargetFind(CharacterWork* cw, TaskWork* work) {
    if (work->mode == 60) TavikOf(cw)->actionTimer = 0;
    const ColliTarget* list = TavikAttackList(cw);
    if (!list[0].work || TavikStage() == TavikGardenStage) return nullptr;
    TaskWork* candidate = nullptr;
    // This limit, 400 units squared, applies to listed targets. If the other player exists, their
    // distance replaces it whatever its size, and a listed target must then be closer than they
    // are.
    float d = 160000.0f;
    if (TaskWork* other = PlayerTaskWorkAt(PlayerFindOther(cw->playerNumber))) {
        candidate = other;
        d = VecLengthSq(VecSub(TavikPos(other), TavikPos(work)));
    }
    for (const ColliTarget* t = list; t->work; ++t) {
        const CollisionRecord* record = t->work->collision;
        if (!record || record->shapeCount == 0 || (record->kind != 2 && record->kind != 3)) continue;
        if (t->distSq < d) {
            d = t->distSq;
            candidate = t->work;
        }
    }
    return candidate;
}

// Returns 1 while there is a target and 0 when there is none, in which case forward speed drops by
// 10% per call.
int TavikTargetDashSteer(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    TavikWork* tw = TavikOf(cw);
    TaskWork* target = TavikTargetFind(cw, work);
    if (!target) {
        cw->localVelocity.x *= 0.9f;
        PlayerRunAccel(work, velocity, cw);
        PlayerApplyAccel(work, cw, velocity);
        return 0;
    }
    // For the first charge frames the existing local velocity is just carried into world space,
    // with no pull towards the target yet.
    if (tw->chargeFrames < 2) {
        KwVector v = cw->localVelocity;
        CalcVectorLocalToWorld(work, &v);
        PlayerVelocityOf(velocity)->velocity = v;
        return 1;
    }
    KwVector aim = TavikPos(target);
    TavikAimPoint(target, &aim);
    KwVector t = VecUnit(VecSub(aim, TavikPos(work)));
    // Standing exactly on the aim point gives no direction, so the dash goes against gravity
    // instead.
    if (TavikZero(t)) t = VecScale(Gravity.direction, -1.0f);
    KwVector c = VecUnit(PlayerVelocityOf(velocity)->velocity);
    if (TavikZero(c)) c = t;
    // The new direction blends target (a) and current course (b), and the weights sum to 10. A low
    // byte of 0 gives 2 and 8, and 255 gives 3 and 7; a stick strength of 1 would shift the latter
    // to 5 and 5.
    float a = (tw->chargeFrames & 0xFF) / 255.0f + 2.0f;
    float b = 10.0f - a;
    float strength = 0.0f;
    if (PlayerGetStickInput(work, cw, nullptr, &strength)) {
        b -= 2.0f * strength;
        a += 2.0f * strength;
    }
    KwVector n = VecUnit(VecAdd(VecScale(t, a), VecScale(c, b)));
    // Opposite directions with equal weights cancel out; the current course is then kept, so the
    // speed stays at 10.
    if (TavikZero(n)) n = c;
    TavikSetWorldVelocity(work, velocity, cw, VecScale(n, 10.0f));
    return 1;
}

// Returns 1 if a jump began. A held object is dealt with first, then the ramp launch, then the
// ordinary jump.
int TavikJumpCheck(TaskWork* work, CharacterWork* cw) {
    if ((work->flags & PlayerStatusNoControl) || !TavikJumpPressed(cw)) return 0;
    TavikWork* tw = TavikOf(cw);
    // A result of 0x200 lets the player jump while still holding the object. Any other result
    // drops it and carries on to the jumps below.
    if (work->flags & PlayerStatusHolding) {
        if (PlayerCheckHoldable(work, cw) == 0x200) {
            TavikSetAction(work, 29);
            cw->localVelocity.y = cw->physics.jumpSpeed;
            TavikRow(cw, 45);
            work->flags &= ~0x2;
            cw->jumpHoldCounter = 0;
            TavikJumpSound(work, cw);
            TavikVoiceAt(work, TavikByKind(cw, 0x3000, 0x3012, 0x3021, 0));
            return 1;
        }
        PlayerDropHeldObject(work, cw);
    }
    const Task* ground = cw->groundObject;
    const TaskWork* gw = ground ? ground->work : nullptr;
    if (!(work->flags & TavikBall) && cw->localVelocity.x > cw->physics.runSpeed && gw && gw->objectClass == 24) {
        TavikSetAction(work, 75);
        const float speed = cw->localVelocity.x;
        const float rush = cw->physics.rushSpeed;
        // Taking rushSpeed as 3.0, a speed of 2.5 is band 0 with a forward launch of 2.4, a speed
        // of 4.0 is band 1 with 1.0, and a speed of 6.0 is band 2 with none. The band also picks
        // the voice.
        const int band = speed < rush ? 0 : speed < rush + 2.4f ? 1 : 2;
        const float z = band == 0 ? 2.4f : band == 1 ? speed - rush : 0.0f;
        static constexpr int LeadVoices[3] = {0x609, 0x607, 0x605};
        static constexpr int RivalVoices[3] = {0x608, 0x606, 0x604};
        const int voice = TavikByKind(cw, LeadVoices[band], RivalVoices[band], 0xA72, 0);
        if (voice) VoiceRequest(2, voice);
        // The ramp's rotation, applied in Z, Y, X order, carries the launch into world space. The
        // same matrix turns the forward and up axes, from which the player's angles are recovered
        // so that the body lines up with the ramp.
        KwMatrix r = kwIdentityMatrix();
        if (gw->rotation[2]) kwRotateMatrixZOrCurrent(gw->rotation[2], &r);
        if (gw->rotation[1]) kwRotateMatrixYOrCurrent(gw->rotation[1], &r);
        if (gw->rotation[0]) kwRotateMatrixXOrCurrent(gw->rotation[0], &r);
        const KwVector launch = {0.0f, 0.7f, z}, ahead = {0.0f, 0.0f, 1.0f}, up = {0.0f, 1.0f, 0.0f};
        KwVector l{}, f{}, u{};
        kwTransformVector(&launch, &l, &r);
        kwTransformVector(&ahead, &f, &r);
        kwTransformVector(&up, &u, &r);
        PlayerSetRotation(cw->playerNumber, static_cast<Angle>(std::asin(std::clamp(u.z, -1.0f, 1.0f)) * kAnglePerRadian),
                          static_cast<Angle>(std::atan2(f.x, f.z) * kAnglePerRadian),
                          static_cast<Angle>(-std::asin(std::clamp(u.x, -1.0f, 1.0f)) * kAnglePerRadian));
        if (Task* self = PlayerTaskAt(cw->playerNumber); self && self->velocityWork)
            PlayerVelocityOf(self->velocityWork)->push = l;
        cw->motion.nextRow = 15;
        TavikRow(cw, 117);
        tw->rampJumpKind = ground->setStatus && ground->setStatus->state ? -1 : 2;
        work->flags &= ~0x2502;
        TavikJumpSound(work, cw);
        cw->jumpHoldCounter = 0;
        return 1;
    }
    TavikSetAction(work, 6);
    cw->localVelocity.y = cw->physics.jumpSpeed;
    // For ground objects outside classes 27 to 33, three floats from their extra storage, starting
    // at index 4, become the player's push as the jump begins.
    if (ground && gw && (gw->objectClass < 27 || gw->objectClass > 33) && ground->extraWork) {
        const auto* words = reinterpret_cast<const float*>(ground->extraWork->storage);
        if (Task* self = PlayerTaskAt(cw->playerNumber); self && self->velocityWork)
            PlayerVelocityOf(self->velocityWork)->push = {words[4], words[5], words[6]};
    }
    TavikRow(cw, 65);
    work->flags = static_cast<std::uint16_t>(((work->flags & ~0x2100) | TavikAttack) & ~0x2);
    tw->homingBounces = 0;
    cw->jumpHoldCounter = 0;
    TavikJumpSound(work, cw);
    return 1;
}

namespace {
// Shared by both bounce entries. Without the upgrade bit or an action press it returns 0 and
// changes nothing; otherwise it sets the ball and attack flags and replaces the vertical speed
// with the given negative value.
int TavikBounce(TaskWork* work, CharacterWork* cw, float downward) {
    if (!(cw->upgradeBits & 0x10) || !TavikActionPressed(cw)) return 0;
    TavikRow(cw, 30);
    TavikSetAction(work, 69);
    work->flags |= TavikBall | TavikAttack;
    cw->localVelocity.y = downward;
    TavikSound(work, 0x200A);
    return 1;
}
} // namespace

int TavikBounceStart(TaskWork* work, CharacterWork* cw) {
    if (!TavikBounce(work, cw, -5.0f)) return 0;
    // The timer is reset only once the bounce has really begun.
    TavikOf(cw)->actionTimer = 0;
    return 1;
}

// A repeat bounce drives down faster, at 7 instead of 5, and leaves actionTimer running.
int TavikBounceAgain(TaskWork* work, CharacterWork* cw) { return TavikBounce(work, cw, -7.0f); }
