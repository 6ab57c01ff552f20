// The treasure hunters' fists: a three-hit standing combo ending in an
// uppercut, a three-hit dash combo, and the spiral attack earned by circling
// the stick. Each frame also places the family's four attack spheres and sets
// the attack and guard levels of the body shape, which decide what touching
// enemies and objects does.
#include "src/figure/grumbols/GrumbolsInternal.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwVectorMath.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t PunchShapeOff = ColliShapeDisabled;
// Cleared on the body at the start of each GrumbolAttackShapes pass, then set again for action 78,
// or for 77 and 78 while invincible.
constexpr std::uint32_t PunchBodyMarker = 0x4000;

KwVector PunchPos(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }
bool PunchActionHeld(const CharacterWork* cw) { return GrumbolButtons(cw) && ActionHeld[cw->playerNumber]; }

int PunchSound(const CharacterWork* cw) {
    return cw->modelKind == Vorra0Kind ? 0x2019 : cw->characterId == 4 ? 0x200B : 0x200D;
}

// What the press window of a punch leaves for its switch point.
void PunchWindow(CharacterWork* cw, GrumbolsWork* gw, int next) {
    // punchNext holds 1 for "end here" or the number of the next action. A press stores the next
    // action, and letting the button go afterwards does not cancel it, because only a value other
    // than next is put back to 1.
    const bool pressed = GrumbolActionPressed(cw);
    if (pressed) gw->punchNext = static_cast<std::uint8_t>(next);
    else if (!PunchActionHeld(cw) && gw->punchNext != next) gw->punchNext = 1;
}

// Takes actions 71 to 76 only, since the action indexes Rows directly: action 75 gives Rows[4],
// motion row 113. Clearing punchNext makes each hit need its own press, and clearing actionTimer
// lets the limits of action 76 count from its start.
void PunchSwitchTo(TaskWork* work, GrumbolsWork* gw, int action) {
    static constexpr int Rows[6] = {109, 110, 111, 112, 113, 114};
    GrumbolGo(work, gw, action, Rows[action - 71]);
    gw->punchNext = 1;
    gw->actionTimer = 0;
}

// The uppercut and the third dash hit: their sounds and voices.
void PunchFinishSound(TaskWork* work, CharacterWork* cw, bool uppercut) {
    if (cw->modelKind == Vorra0Kind) {
        GrumbolSound(work, uppercut ? 0x201A : 0x2019);
    } else if (cw->characterId == 4) {
        GrumbolSound(work, 0x200C);
        GrumbolVoiceAt(work, cw->modelKind == GrumbolKind ? 0x3007 : cw->modelKind == UlvaiKind ? 0x3024 : 0);
    } else {
        GrumbolSound(work, 0x200E);
        if (cw->modelKind == ZirraKind) GrumbolVoiceAt(work, 0x3018);
    }
}

void PunchSpark(const TaskWork* work, const GrumbolsWork* gw) {
    // The upgrade bit depends on the character, and so do the points: character 4 sparkles at body
    // points 0 and 1, the others at 2 and 3. A slot left at -1 is skipped.
    const bool glove = gw->characterId == 4 ? (gw->upgradeBits & 0x1000) : (gw->upgradeBits & 0x8000000);
    if (!glove || TwoPlayerMode) return;
    const int mode = work->mode;
    int points[2] = {-1, -1};
    if (gw->characterId == 4) {
        if (mode == 71 || mode == 74 || mode == 75) points[0] = 0;
        else if (mode == 72) points[0] = 1;
        else if (mode == 73 || mode == 76) points[0] = 0, points[1] = 1;
    } else {
        if (mode == 71 || mode == 74) points[0] = 3;
        else if (mode == 72 || mode == 75) points[0] = 2;
        else if (mode == 73 || mode == 76) points[0] = 2, points[1] = 3;
    }
    for (int p : points)
        if (p >= 0) GloveSparkleCreate(&gw->bodyPoints[p], gw->playerNumber);
}

// The spiral's pose left behind every fourth frame.
void GrumbolSpiralAfterimage(TaskWork* work, GrumbolsWork* gw) {
    const MotionLinkRow* row = PlayerMotionRow(&gw->motion, gw->motion.currentRow);
    // The row number is checked before it indexes PlayerModelTable. The matrix push comes last in
    // the checks, so no early return leaves a pushed matrix behind.
    if (!row || row->modelNumber < 0 || row->modelNumber >= PlayerModelSlots) return;
    KwObject* model = PlayerModelTable[row->modelNumber].model;
    if (!model || !kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, work->position.x, work->position.y, work->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(-work->rotation[1]));
    CreatePlayerAfterimage(model, PlayerMotionOfRow(row), gw->modelTextures, gw->motion.frame, gw->playerNumber);
    kwPopMatrixStack();
}

// A move that meets something goes back to where the player stood a frame ago.
void PunchMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    PlayerApplyAccel(work, cw, velocity);
    // Without a history entry the position stays where the collision left it, but the movement is
    // stopped all the same. Gravity is not added here; the caller does that first.
    if (PlayerMoveCollide(work, velocity, cw) != PlayerContactNone) {
        KwVector back{};
        if (PlayerGetHistory(cw->playerNumber, 1, &back, nullptr)) work->position = {back.x, back.y, back.z};
        GrumbolStopMoving(cw, velocity);
    }
    PlayerUpdateLocalVelocity(work, velocity, cw);
}

// Unlike PunchMove this ignores the contact result, so a touch in the air does not put the player
// back to the previous frame's position.
void PunchAirMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerGravityAccel(work, velocity, cw);
    PlayerApplyAccel(work, cw, velocity);
    PlayerMoveCollide(work, velocity, cw);
    PlayerUpdateLocalVelocity(work, velocity, cw);
}

// The farthest a shape reaches from its own centre, whatever its rotation. A cylinder with a = 3
// and b = 4 gives 5, the distance to its rim.
float PunchExtent(const CollisionShape& s) {
    switch (s.form) {
    case ColliFormSphere: return s.a;
    case ColliFormCylinder:
    case ColliFormOrientedCylinder: return std::sqrt(s.a * s.a + s.b * s.b);
    case ColliFormCapsule: return s.a + s.b;
    default: return std::sqrt(s.a * s.a + s.b * s.b + s.c * s.c);
    }
}

// Attack goes in bits 0 and 1, guard in bits 2 and 3, and the upper four bits are kept. Attack 1
// with guard 3 gives a low half of 0x0D.
void PunchLevels(CollisionShape& body, int attack, int guard) {
    body.attack = static_cast<std::uint8_t>((body.attack & 0xF0) | (attack & 3) | ((guard & 3) << 2));
}

} // namespace

// ---- The stick gesture and the offers -------------------------------------------------------

bool GrumbolStickCircled(const std::uint8_t ring[64], int newest) {
    // Walks back in time from the newest sample. The ring stores the top byte of a 16-bit angle,
    // so the shift restores its scale, and the index wraps at 64.
    auto sample = [&](int k) { return static_cast<int>(ring[(newest - k) & 63]) << 8; };
    // The cast to 16 bits gives the short way round: from 0xFF00 to 0x0100 is +0x0200, not a large
    // negative step.
    auto delta = [](int to, int from) { return static_cast<int>(static_cast<std::int16_t>(to - from)); };
    const int now = sample(0);
    int direction = 0;
    for (int k = 1; k < 64; ++k) {
        const int previous = sample(k - 1);
        const int current = sample(k);
        const int step = delta(previous, current);
        // A stick held on one heading neither helps nor spoils the circle; it only uses up
        // samples.
        if (step == 0) continue;
        // A step of more than a quarter turn has no reliable direction and rejects the gesture.
        // The limit also keeps the between test below unambiguous, because its two distances then
        // add up to exactly this step.
        if (step > 16384 || step < -16384) return false;
        const int sign = step > 0 ? 1 : -1;
        if (direction == 0) direction = sign;
        else if (sign != direction) return false;
        // The newest sample between this one and the one after it: a full turn.
        const int ahead = delta(now, current) * direction;
        // With direction +1, a newest heading of 0x1000 lies between an older 0x0800 and a later
        // 0x1800: both distances are 0x0800, so the stick has come round past it. Both must be
        // above zero, so merely touching the heading is not enough.
        const int behind = delta(previous, now) * direction;
        if (k > 1 && ahead > 0 && behind > 0) return true;
    }
    return false;
}

bool GrumbolOfferPunches(TaskWork* work, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    Angle heading = 0;
    float magnitude = 0.0f;
    PlayerGetStickInput(work, cw, &heading, &magnitude);
    // Sampled before the action test below, so a circle begun during another action still counts
    // if this is called then. A centred stick is stored as 0, the same value as heading 0.
    gw->stickRing[gw->stickRingIndex & 63] = magnitude != 0.0f ? static_cast<std::uint8_t>((heading >> 8) & 0xFF) : 0;
    // A circle opens the spiral offer for 60 calls, during which the ring is still filled but not
    // tested again.
    if (gw->spiralOfferTimer == 0) {
        if (GrumbolStickCircled(gw->stickRing, gw->stickRingIndex & 63)) gw->spiralOfferTimer = 60;
    } else if (gw->spiralOfferTimer > 0) {
        --gw->spiralOfferTimer;
    }
    // Advanced only after the test, which needs the index of the sample just written.
    ++gw->stickRingIndex;
    const int mode = work->mode;
    if (mode != 0 && mode != 1 && mode != 12 && mode != 17 && mode != 64) return false;
    // The spiral offer wins over speed; otherwise running faster than jogSpeed offers the dash
    // combo and anything slower the standing one.
    PlayerPushIcon(cw, gw->spiralOfferTimer > 0 ? 77 : cw->localVelocity.x > cw->physics.jogSpeed ? 74 : 71);
    return true;
}

void GrumbolPunchStart(TaskWork* work, GrumbolsWork* gw, int icon) {
    CharacterWork* cw = gw;
    if (icon == 77) {
        GrumbolGo(work, cw, 77, 127);
        // Replaces the whole velocity, so the spiral rises without forward speed.
        // GrumbolPunchActions ends it once the vertical velocity turns negative.
        cw->localVelocity = {0.0f, 3.2f, 0.0f};
        if (cw->modelKind == Vorra0Kind) GrumbolSound(work, 0x201B);
        else GrumbolVoiceAt(work, GrumbolByKind(cw, 0x3008, 0x3019, 0x3025));
        VibRequest(cw->playerNumber, 0, 15, 5);
    } else {
        // The icon number is also the action number, and the two rows are those PunchSwitchTo's
        // table has for 71 and 74.
        GrumbolGo(work, cw, icon, icon == 74 ? 112 : 109);
        GrumbolSound(work, PunchSound(cw));
        VibRequest(cw->playerNumber, 0, 15, 6);
    }
    gw->actionTimer = 0;
    gw->punchNext = 1;
    // Actions 71 to 75 have no branch of their own in GrumbolAttackShapes, which reads this bit to
    // give the body attack level 1. GrumbolAttackEnd clears it.
    work->flags |= 0x0400;
}

void GrumbolAttackEnd(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    (void)velocity;
    // On the ground the speed picks the motion again; in the air the player goes to action 10 with
    // row 15, the same exit the spiral takes.
    if (GrumbolGrounded(work)) {
        work->mode = 1;
        PlayerRunMotionBySpeed(work, gw);
    } else {
        GrumbolGo(work, gw, 10, 15);
    }
    gw->actionTimer = 0;
    work->flags &= static_cast<std::uint16_t>(~0x0400u);
}

int GrumbolPunchCombo(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    const int mode = work->mode;
    // Returns 1 when the action changed and 0 when it goes on. Off the ground or holding an
    // object, the ground hits stop counting and reading presses; 73 and 76 are exempt because they
    // are moves through the air.
    if (mode != 73 && mode != 76 && (!GrumbolGrounded(work) || cw->heldObject)) return 0;
    ++gw->actionTimer;
    const std::uint16_t flags = cw->motion.motionFlags;
    switch (mode) {
    case 71:
    case 74: {
        // Read before the motion flag, so a press on the very last frame still continues the
        // combo.
        PunchWindow(cw, gw, mode + 1);
        if (!(flags & PlayerMotionEnded)) return 0;
        if (gw->punchNext == 1) {
            GrumbolAttackEnd(work, velocity, gw);
            return 1;
        }
        PunchSwitchTo(work, gw, mode + 1);
        GrumbolSound(work, PunchSound(cw));
        VibRequest(cw->playerNumber, 0, 15, 6);
        return 1;
    }
    case 72:
    case 75: {
        PunchWindow(cw, gw, mode + 1);
        // The second hit switches on PlayerMotionEndsNext, where the first waits for
        // PlayerMotionEnded.
        if (!(flags & PlayerMotionEndsNext)) return 0;
        if (gw->punchNext != mode + 1) {
            GrumbolAttackEnd(work, velocity, gw);
            return 1;
        }
        const bool uppercut = mode == 72;
        PunchSwitchTo(work, gw, mode + 1);
        if (uppercut) cw->localVelocity.y = 2.4f;
        PunchFinishSound(work, cw, uppercut);
        VibRequest(cw->playerNumber, 0, 15, uppercut ? 3 : 4);
        return 1;
    }
    case 73:
        // The uppercut lasts as long as it rises: it starts at 2.4 upward and ends when gravity
        // has brought that to zero or below.
        if (cw->localVelocity.y > 0.0f) return 0;
        GrumbolAttackEnd(work, velocity, gw);
        return 1;
    case 76:
        // The third dash hit goes on for at least nine counts. From 10 it ends as soon as the
        // button is up, and at 40 it ends even if the button is held.
        if (gw->actionTimer < 40 && (gw->actionTimer < 10 || PunchActionHeld(cw))) return 0;
        GrumbolAttackEnd(work, velocity, gw);
        return 1;
    default:
        return 0;
    }
}

// ---- The attack spheres -------------------------------------------------------------------

void GrumbolAttackShapes(TaskWork* work, GrumbolsWork* gw) {
    CollisionRecord* record = work->collision;
    // Shape 0 is the body and 1 to 4 are the attack spheres, so a record with fewer than five
    // shapes is left alone.
    if (!record || !record->shapes || record->shapeCount < 5) return;
    CollisionShape* s = record->shapes;
    // All four spheres go off first and the switch below turns on those of the current row, so
    // none stays active from an earlier move.
    for (int i = 1; i <= 4; ++i) s[i].flags |= PunchShapeOff;
    CollisionShape& body = s[0];
    body.flags &= ~PunchBodyMarker;
    const int mode = work->mode;
    // Order matters: invincibility overrides the level of every action. The flag test comes after
    // the named actions, so 76, 77 and 78 keep their own levels even with 0x0400 set.
    if (gw->powerFlags & PlayerPowerInvincible) {
        PunchLevels(body, 3, 3);
        if (mode == 77 || mode == 78) body.flags |= PunchBodyMarker;
    } else if (mode == 77) {
        PunchLevels(body, 1, 3);
    } else if (mode == 76) {
        PunchLevels(body, 1, 1);
    } else if (mode == 78) {
        PunchLevels(body, 2, 1);
        body.flags |= PunchBodyMarker;
    } else if (work->flags & 0x0500) {
        PunchLevels(body, 1, 1);
    } else {
        PunchLevels(body, 0, 0);
    }
    // Scales the fist spheres with the model: a base radius of 8 becomes 5.2 for UlvaiKind and
    // 12.8 for Vorra0Kind. The spiral's sphere is not scaled.
    const float size = gw->modelKind == UlvaiKind ? 0.65f : gw->modelKind == Vorra0Kind ? 1.6f : 1.0f;
    const KwVector centre = body.centre;
    auto along = [&](KwVector local) {
        CalcVectorLocalToWorld(work, &local);
        return local;
    };
    auto on = [&](int n, const KwVector& at, float radius) {
        s[n].flags &= ~PunchShapeOff;
        s[n].centre = at;
        s[n].a = radius;
    };
    const float half = gw->physics.height * 0.5f;
    auto fist = [&](int point, int zirraPoint, int direction) {
        // For ZirraKind the sphere sits away from the body point, moved along a direction stored
        // in another body point by half the model's height.
        if (gw->modelKind == ZirraKind)
            return VecAdd(gw->bodyPoints[zirraPoint], VecScale(gw->bodyPoints[direction], half));
        return gw->bodyPoints[point];
    };
    // Chosen by motion row, not by action. Row 105 also replaces the body levels picked above with
    // attack 0 and guard 3, and keeps the radius sphere 3 already has.
    switch (gw->motion.requestedRow) {
    case 105:
        PunchLevels(body, 0, 3);
        on(2, VecAdd(centre, along({2.0f, 0.0f, 0.0f})), 4.5f * size);
        on(3, VecAdd(centre, along({-4.75f, -0.75f, 0.0f})), s[3].a);
        break;
    case 109: case 111: case 112: case 114: on(1, fist(0, 3, 16), 8.0f * size); break;
    case 110: case 113: on(1, fist(1, 2, 15), 8.0f * size); break;
    case 127: on(4, VecAdd(PunchPos(work), along({0.0f, 15.0f, 0.0f})), 15.0f); break;
    default: break;
    }
    // The record reaches as far as its farthest shape.
    float largest = 0.0f;
    const KwVector at = PunchPos(work);
    for (int i = 0; i < record->shapeCount; ++i) {
        const CollisionShape& shape = s[i];
        // Spheres that are off do not widen the record, but the body counts even when it is
        // disabled.
        if (i > 0 && (shape.flags & PunchShapeOff)) continue;
        float reach = VecLength(shape.centre);
        // An absolute centre is a world position, so the player's position is taken off first;
        // other centres are already offsets. An absolute spiral sphere 15 away with radius 15
        // reaches 30, which gives a record radius of 30.3.
        if (shape.flags & ColliShapeAbsolute) {
            reach = VecLength(VecSub(shape.centre, at));
            if (reach < 0.025f) reach = 0.0f;
        }
        largest = std::max(largest, reach + PunchExtent(shape));
    }
    record->radius = 1.01f * largest;
}

// ---- The machine's entry points -----------------------------------------------------------

bool GrumbolPunchActions(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    const int mode = work->mode;
    if (mode < 71 || mode > 77) return false;
    // Forced actions and a rival's hit come before the combo, so they can interrupt any punch.
    if (GrumbolForced(work, velocity, gw) || GrumbolRivalHit(work, velocity, gw)) return true;
    if (mode == 77) {
        if (PlayerVelocityOf(velocity)->velocity.y < 0.0f) {
            GrumbolGo(work, gw, 10, 15, 0x0400);
            gw->actionTimer = 0;
        }
        return true;
    }
    // The uppercut and the third dash hit skip the ground check, which would otherwise break them
    // off in the air.
    if (GrumbolPunchCombo(work, velocity, gw) || mode == 73 || mode == 76) return true;
    if (PlayerGroundLostCheck(work, velocity, gw)) {
        gw->motion.requestedRow = 15;
        // Drops the attack bits together with the punch, so the body no longer gets attack level 1
        // from them.
        work->flags &= static_cast<std::uint16_t>(~0x0500u);
        gw->actionTimer = 0;
    }
    return true;
}

bool GrumbolPunchMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    switch (work->mode) {
    case 71: case 72: case 74: case 75: {
        PlayerTurnToTarget(cw, work, velocity, 6);
        PlayerGravityAccel(work, velocity, cw);
        const int row = cw->motion.requestedRow;
        // Written anew each frame, so a punch moves at a fixed forward speed: 3.125 for the first
        // two dash hits, 0.41667 for the second standing hit and 0.625 for the first.
        cw->localVelocity.x = row == 112 || row == 113 ? 3.125f : row == 110 ? 0.41667f : 0.625f;
        PunchMove(work, velocity, gw);
        break;
    }
    case 73:
        PlayerTurnToTarget(cw, work, velocity, 12);
        if (const Task* target = cw->turnTarget; target && target->work) {
            const float dx = target->work->position.x - work->position.x;
            const float dz = target->work->position.z - work->position.z;
            // The forward speed is the flat distance to the target, capped, so the uppercut does
            // not overshoot: a target 0.5 away gives 0.5, one 10 away gives 1.47059.
            cw->localVelocity.x = std::min(std::sqrt(dx * dx + dz * dz), 1.47059f);
        } else {
            PlayerAirControlAccel(work, velocity, cw);
        }
        PunchAirMove(work, velocity, cw);
        break;
    case 76:
        PlayerTurnToTarget(cw, work, velocity, 6);
        PunchAirMove(work, velocity, cw);
        break;
    case 77:
        PunchAirMove(work, velocity, cw);
        // GrumbolPunchStart zeroes the timer, so the poses appear at counts 4, 8, 12 and so on.
        if ((++gw->actionTimer & 3) == 0) GrumbolSpiralAfterimage(work, gw);
        break;
    default:
        return false;
    }
    PunchSpark(work, gw);
    return true;
}
