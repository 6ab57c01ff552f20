// Stick input and the helpers for objects that can be picked up, pushed,
// pulled or climbed: the stick's direction in the world (with gravity, the
// scrambling of a confused player and the steering on bars), the direction
// classes the action machines switch on, the jump-hold counter, the search for
// the object in front of the player and the turns toward targets.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

namespace {

// Direction classes of the classifiers.
enum : int { DirOpposite = 1, DirAcross = 2, DirNear = 3, DirSame = 4 };

// The same limit is tested first, so each caller sets how wide "same" is while the other bounds
// stay fixed. With a limit of 0x1C00, a distance of 0x1C00 gives 4, 0x3000 gives 3, 0x5000 gives 2
// and 0x7000 gives 1. The classes start at 1 because the callers return 0 for no answer.
int PlayerDirectionClass(Angle a, Angle b, int sameLimit) {
    const int d = GetAngleDistance(a, b);
    if (d <= sameLimit) return DirSame;
    if (d > 0x6000) return DirOpposite;
    if (d > 0x3400) return DirAcross;
    return DirNear;
}

// Null stands for a missing character record or a player number outside the table, so the callers
// test the result before they look up hits with it.
Task* PlayerTaskOf(const CharacterWork* cw) {
    return cw && cw->playerNumber >= 0 && cw->playerNumber < PlayerArraySize ? PlayerTasks[cw->playerNumber] : nullptr;
}

// Rotations do not commute, so the two orders are not interchangeable: bars are turned by their Y
// and Z angles, the player by its Z and X angles.
KwVector PlayerTurned(KwVector v, Angle first, Angle second, bool yThenZ) {
    KwMatrix m = kwIdentityMatrix();
    if (yThenZ) {
        kwRotateMatrixY(&m, first);
        kwRotateMatrixZ(&m, second);
    } else {
        kwRotateMatrixZ(&m, first);
        kwRotateMatrixX(&m, second);
    }
    KwVector out;
    kwTransformVector(&v, &out, &m);
    return out;
}

// The object the player's bar steering follows (a hit of attribute code 17), or null.
Task* PlayerBarObject(const CharacterWork* cw) {
    // In these two stages no bar is ever reported, so PlayerGetStickInput treats the stick there
    // as it does off a bar.
    const int stage = static_cast<std::int16_t>(StageNumber);
    if (stage == 44 || stage == 50) return nullptr;
    Task* self = PlayerTaskOf(cw);
    CollisionHit* hit = self ? ColliFindHitByCode(self, 17) : nullptr;
    return hit && hit->other && hit->other->work ? hit->other : nullptr;
}

// The collision record of a task's TaskWork, or null.
CollisionRecord* PlayerRecordOf(const TaskWork* work) { return work ? work->collision : nullptr; }

KwVector PlayerPositionOf(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }

// The direction from the hold target to the player, or the player's collision
// push; false with neither.
bool PlayerObjectDirection(TaskWork* work, CharacterWork* cw, KwVector* out) {
    // The result points from the object to the player and is not scaled to unit length. The
    // callers feed it to PlayerGravityPlaneAngle, where the length does not matter. A hold target
    // wins over the collision push.
    if (cw->holdTarget && cw->holdTarget->work) {
        const KwVector p = PlayerPositionOf(work);
        const KwVector t = PlayerPositionOf(cw->holdTarget->work);
        *out = {p.x - t.x, p.y - t.y, p.z - t.z};
        return true;
    }
    CollisionRecord* rec = PlayerRecordOf(work);
    if (rec && (rec->flags & ColliRecSideContact)) {
        *out = rec->pushVector;
        return true;
    }
    return false;
}

// A zero normal means no wall. The classifiers must ask this first, because the angle of a zero
// vector comes out as an ordinary heading and would give a false class.
bool PlayerWallNormalSet(const CharacterWork* cw) {
    const KwVector& n = cw->wallNormal;
    return n.x * n.x + n.y * n.y + n.z * n.z > 0.0f;
}

// The distance PlayerAlignToHoldable adds to the player's own shape size. The negative default
// marks a class that has none, and that method gives up on it before moving the player.
float PlayerGrabDistance(int objectClass) {
    switch (objectClass) {
    case 10:
    case 14: return 2.22f;
    case 11: return 2.55f;
    case 12: return 12.5f;
    case 13: return 2.25f;
    default: return -1.0f;
    }
}

// The found object's last-hit entries: the player's record with contact flags
// 0x10 and 0x4, and not hurt.
Task* PlayerTouchedObjectFind(TaskWork* work, bool climb) {
    CollisionRecord* rec = PlayerRecordOf(work);
    // Both flags must be set together; one of them alone is not enough.
    if (!rec || (rec->flags & (ColliRecMoved | ColliRecSideContact)) != (ColliRecMoved | ColliRecSideContact)) return nullptr;
    if (work->flags & PlayerStatusHurt) return nullptr;
    Task* found = nullptr;
    for (const CollisionHit& hit : rec->hits) {
        // An entry with shape -1 ends the list. Other shape numbers are still checked against the
        // other record's shape count below, before they index its shapes.
        if (hit.otherShape == -1) break;
        Task* other = hit.other;
        CollisionRecord* orec = other && other->work ? other->work->collision : nullptr;
        if (!orec || !(orec->flags & ColliRecSideContact)) continue;
        if (hit.otherShape < 0 || hit.otherShape >= orec->shapeCount || !orec->shapes) continue;
        const std::uint32_t flags = orec->shapes[hit.otherShape].flags;
        // The search does not stop at a match, so with several matching hits the last one in the
        // list is returned. Climbing wants shape bit 0x1 set, pushing wants bit 0x2000 clear, and
        // a shape can satisfy both.
        if (climb ? (flags & 0x1u) != 0 : (flags & 0x2000u) == 0) found = other;
    }
    return found;
}

} // namespace

// Takes the sine side first, like the standard function, and gives a signed angle: (1, 0) is a
// quarter turn and (-1, 0) is minus a quarter turn. Callers that want 0 to 0xFFFF mask the result.
Angle PlayerAtan2(float y, float x) {
    return static_cast<Angle>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * kKwAnglePerRadian);
}

// Turns a direction into a heading on the plane across gravity. With gravity downward both parts
// are negated, so a vector from an object to the player becomes the heading from the player to the
// object: (1, 0, 0) gives half a turn, toward -x. With gravity upward x keeps its sign, which
// mirrors the result.
Angle PlayerGravityPlaneAngle(const KwVector& v) {
    const KwVector& g = Gravity.direction;
    if (g.y < 0.0f) return PlayerAtan2(-v.z, -v.x);
    if (g.y > 0.0f) return PlayerAtan2(-v.z, v.x);
    // Gravity is exactly sideways here, so x and z no longer span the plane in every case; the
    // gravity angles choose which two components do.
    const Angle a = Gravity.angleX;
    const Angle b = Gravity.angleZ;
    float p, q;
    if (a == 0) {
        p = -v.z;
        q = -v.y;
    } else if (b == 0) {
        p = v.y;
        q = -v.x;
    } else {
        p = -v.z;
        q = v.x;
    }
    // A distance above a quarter turn from 0x4000 means the angle lies in the other half of the
    // circle, and the sign flips. An angle of 0xC000 is 0x8000 away and flips; 0 is exactly 0x4000
    // away and does not.
    if (GetAngleDistance(0x4000, a) > 0x4000) p = -p;
    if (GetAngleDistance(0x4000, b) > 0x4000) q = -q;
    return PlayerAtan2(p, q);
}

// A stick at rest counts as no control too, not just a locked player. The player number is checked
// before it indexes the stick table, and PlayerGetStickInput relies on that check and on the null
// checks here.
bool PlayerHasNoControl(const TaskWork* work, const CharacterWork* cw) {
    if (!work || !cw) return true;
    if (work->flags & PlayerStatusNoControl) return true;
    const int p = cw->playerNumber;
    if (p < 0 || p >= PadRecordCount || StickStrength[p] == 0.0f) return true;
    // The lock timer does not block a player on a path.
    return cw->controlLockTimer != 0 && !(work->flags & PlayerStatusPath);
}

// Writes its outputs only when it returns 1, so callers preset the angle to what they want without
// input, often the current heading. Confusion is applied first, then either the bar rule or the
// mirror for upward gravity, never both.
int PlayerGetStickInput(TaskWork* work, CharacterWork* cw, Angle* angleOut, float* magnitudeOut) {
    if (PlayerHasNoControl(work, cw)) return 0;
    const int p = cw->playerNumber;
    if (angleOut) {
        Angle angle = static_cast<Angle>(StickAngle[p]);
        // Two of the four maps rotate the stick and two mirror it. A stick at 0x1000 becomes
        // 0x5000, 0x7000, 0x9000 and 0x3000 in turn, and the cycle repeats after 32 frames.
        if (cw->confusionTimer > 0) {
            // A confused player's stick maps four ways, changing every 8 frames.
            switch (GameFrameCount & 0x18u) {
            case 0x00: angle = angle + 0x4000; break;
            case 0x08: angle = 0x8000 - angle; break;
            case 0x10: angle = angle + 0x8000; break;
            default: angle = 0x4000 - angle; break;
            }
        }
        if (Task* bar = PlayerBarObject(cw)) {
            // On a bar the stick steers along it, whichever way the bar is turned.
            const TaskWork* b = bar->work;
            // The bar's long axis in the world. It is flipped to point upward next, so that the
            // choice of forward does not depend on which end of the bar was placed on top.
            KwVector u = PlayerTurned({0.0f, 1.0f, 0.0f}, b->rotation[1], b->rotation[2], true);
            if (u.y < 0.0f) u = {-u.x, -u.y, -u.z};
            // The player's tilt is applied without its heading, so the angle measured from this
            // side axis is a heading in itself and not a turn relative to the current one.
            const KwVector s = PlayerTurned({1.0f, 0.0f, 0.0f}, work->rotation[2], work->rotation[0], false);
            const KwVector w = PlayerTurned({0.0f, 1.0f, 0.0f}, work->rotation[2], work->rotation[0], false);
            const Angle a = GetAngleBetweenVectors(&u, &s, &w);
            bool forward;
            if (u.y > 0.99f) {
                // The pad record's fourth axis value: the stick's y.
                forward = PadStates[p].stickY < 0;
            } else {
                // The bar leans enough to have a horizontal part, so the stick direction is laid
                // flat in the world and the sign of its dot product with the bar picks the end. On
                // a nearly upright bar that product would be close to zero whatever the stick
                // does.
                KwMatrix m = kwIdentityMatrix();
                kwRotateMatrixY(&m, angle);
                const KwVector x = {1.0f, 0.0f, 0.0f};
                KwVector d;
                kwTransformVector(&x, &d, &m);
                forward = u.x * d.x + u.y * d.y + u.z * d.z >= 0.0f;
            }
            angle = forward ? a : a + 0x8000;
        } else if (Gravity.direction.y > 0.1f) {
            // Mirrors the heading for upward gravity: 0 and 0x8000 change places while 0x4000
            // stays as it is.
            angle = 0x8000 - angle;
        }
        *angleOut = angle;
    }
    if (magnitudeOut) *magnitudeOut = StickStrength[p];
    return 1;
}

// Reversed means within 0x2000 of straight back from the heading. On a bar the answer is always 0,
// since the stick angle there is one of the bar's two directions.
int PlayerStickReversed(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw || (work->flags & (PlayerStatusNoControl | PlayerStatusPath))) return 0;
    Angle stick = 0;
    if (!PlayerGetStickInput(work, cw, &stick, nullptr)) return 0;
    if (PlayerBarObject(cw)) return 0;
    return GetAngleDistance(stick, work->rotation[1]) > 0x6000 ? 1 : 0;
}

int PlayerJumpHeld(CharacterWork* cw) {
    if (!cw || cw->playerNumber < 0 || cw->playerNumber > 1 || !JumpHeld[cw->playerNumber]) return 0;
    // The counter goes up on each call with jump held, past the limit as well, and is not reset
    // here. With a limit of 3 the calls answer 1, 1, 1 and then 0.
    const int before = cw->jumpHoldCounter++;
    return before < cw->physics.jumpHoldFrames ? 1 : 0;
}

// Returns the hold kind as a bit, or 0 for what this character cannot hold. Classes 10 and 12
// share 0x200, so a caller that needs to tell them apart must look at the class itself.
int PlayerHoldKind(TaskWork* object, CharacterWork* cw, TaskWork* player) {
    if (!object || !cw) return 0;
    const int id = cw->characterId;
    if (!((id >= 0 && id <= 5) || id == 8)) return 0;
    switch (object->objectClass) {
    case 10:
    case 12: return 0x200;
    case 13: return 0x800;
    case 14: return 0x1000;
    case 11: {
        Task* self = PlayerTaskOf(cw);
        const CollisionHit* code15 = self ? ColliFindHitByCode(self, 15) : nullptr;
        const CollisionHit* code14 = self ? ColliFindHitByCode(self, 14) : nullptr;
        const bool holding = player && (player->flags & PlayerStatusHolding);
        // Class 11 is refused when the player has a code 14 hit but no code 15 hit with an object,
        // unless the player is already holding. A null player counts as not holding.
        if (!(code15 && code15->other) && code14 && !holding) return 0;
        return 0x400;
    }
    default: return 0;
    }
}

// Picks the nearest hit object, ignoring height, within 0x3000 to either side of facing. The
// facing angle runs from +z toward +x, unlike headings; at equal distance the earlier hit stays.
Task* PlayerFindObjectAhead(Task* playerTask, Angle facing) {
    CollisionRecord* rec = playerTask && playerTask->work ? playerTask->work->collision : nullptr;
    if (!rec) return nullptr;
    const KwVector p = PlayerPositionOf(playerTask->work);
    Task* best = nullptr;
    float bestDistance = 1000000.0f;
    for (const CollisionHit& hit : rec->hits) {
        Task* other = hit.other;
        // An entry without a task ends the list, while a task without work is merely skipped.
        if (!other) break;
        if (!other->work) continue;
        const CollisionRecord* orec = other->work->collision;
        if (orec && orec->shapeCount > 0 && orec->shapes && orec->shapes[0].code == 18) continue;
        const float dx = other->work->position.x - p.x;
        const float dz = other->work->position.z - p.z;
        const Angle a = PlayerAtan2(dx, dz);
        const float distance = std::sqrt(dx * dx + dz * dz);
        if (GetAngleDistance(a, facing) <= 0x3000 && distance < bestDistance) {
            bestDistance = distance;
            best = other;
        }
    }
    return best;
}

int PlayerFindHoldable(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw) return 0;
    // A target already chosen is judged again rather than searched for, so a stale one blocks a
    // new search until something else clears it.
    if (cw->holdTarget) return PlayerHoldKind(cw->holdTarget->work, cw, work);
    // Converts a heading, which runs from +x toward +z, to the search's convention. Heading 0
    // gives 0x4000, and an object straight along +x measures 0x4000 as well.
    Task* object = PlayerFindObjectAhead(PlayerTaskOf(cw), 0x4000 - work->rotation[1]);
    if (!object || !object->work) return 0;
    if (!(object->work->flags & 0x40) || (object->work->flags & 0x8000)) return 0;
    const int kind = PlayerHoldKind(object->work, cw, work);
    // The target is stored only for a kind the character can hold, so a failed search leaves it
    // null.
    if (kind) cw->holdTarget = object;
    return kind;
}

namespace {

bool PlayerMayPickUp(TaskWork* work) {
    CollisionRecord* rec = PlayerRecordOf(work);
    return rec && (rec->flags & (ColliRecTouched | ColliRecSideContact)) == (ColliRecTouched | ColliRecSideContact) &&
           !(work->flags & PlayerStatusHurt);
}

// The held object when it is alive and has its records, else null.
Task* PlayerLiveHeldObject(CharacterWork* cw) {
    // Each record tested here is one a held object is expected to have; the dying test comes
    // before its records are read.
    Task* held = cw->heldObject;
    if (!held || TaskIsDying(held) || !held->velocityWork || !held->work || !held->work->collision) return nullptr;
    return held;
}

} // namespace

int PlayerCheckHoldable(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw) return 0;
    if (!(work->flags & PlayerStatusHolding)) return PlayerMayPickUp(work) ? PlayerFindHoldable(work, cw) : 0;
    // Fills an empty target from the held object so the direction helpers have something to work
    // on. The kind returned still comes from the held object, not from the target.
    if (!cw->holdTarget) cw->holdTarget = cw->heldObject;
    Task* held = PlayerLiveHeldObject(cw);
    return held ? PlayerHoldKind(held->work, cw, work) : 0;
}

int PlayerHoldClass10(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw) return 0;
    Task* object = nullptr;
    if (work->flags & PlayerStatusHolding) {
        if (!cw->holdTarget) cw->holdTarget = cw->heldObject;
        object = PlayerLiveHeldObject(cw);
    } else if (PlayerMayPickUp(work) && PlayerFindHoldable(work, cw)) {
        object = cw->holdTarget;
    }
    // The class is tested again because class 12 also gives kind 0x200.
    return object && object->work && object->work->objectClass == 10 ? 0x200 : 0;
}

int PlayerPullableAhead(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw) return 0;
    // The search may set the hold target as a side effect, and unlike PlayerCheckHoldable it runs
    // without asking for contact first.
    if (!cw->holdTarget) PlayerFindHoldable(work, cw);
    return cw->holdTarget && cw->holdTarget->work && cw->holdTarget->work->objectClass == 13 ? 1 : 0;
}

// Gives the unit vector from the target to the player, height included. It may choose a target on
// the way, and on 0 the output is untouched.
int PlayerHoldTargetDir(CharacterWork* cw, TaskWork* work, KwVector* out) {
    if (!work || !cw || !out) return 0;
    if (!cw->holdTarget) PlayerFindHoldable(work, cw);
    if (!cw->holdTarget || !cw->holdTarget->work) return 0;
    const KwVector p = PlayerPositionOf(work);
    const KwVector t = PlayerPositionOf(cw->holdTarget->work);
    KwVector d = {p.x - t.x, p.y - t.y, p.z - t.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Player and target at the same point have no direction, and dividing by this length would
    // fail.
    if (length == 0.0f) return 0;
    *out = {d.x / length, d.y / length, d.z / length};
    return 1;
}

void PlayerPullObject(CharacterWork* cw) {
    if (!cw) return;
    TaskWork* work = cw->playerNumber >= 0 && cw->playerNumber < PlayerArraySize ? PlayerTaskWorks[cw->playerNumber] : nullptr;
    KwVector d;
    // This also catches a null work, and its success guarantees a hold target with work, which the
    // lines below use without checking.
    if (!PlayerHoldTargetDir(cw, work, &d)) return;
    Task* target = cw->holdTarget;
    if (!target->velocityWork) return;
    // The pull swells and fades over the motion: strongest half way.
    const float frames = static_cast<float>(PlayerMotionFrames(PlayerMotionRow(&cw->motion, cw->motion.currentRow)));
    const float half = frames / 2.0f;
    const float f = cw->motion.frame;
    // Rises from 0 to 1 and falls back: with 20 frames, frame 5 gives 0.5, frame 10 gives 1 and
    // frame 15 gives 0.5. A motion without frames gives 0 instead of a division by zero.
    const float t = half > 0.0f ? (f <= half ? f / half : (frames - f) / half) : 0.0f;
    TaskWorkView<ObjectPhysicsView>(target->velocityWork)->acceleration = {-d.x * t, 0.0f, -d.z * t};
}

int PlayerAlignToHoldable(VelocityWork* velocity, TaskWork* work, CharacterWork* cw) {
    if (!velocity || !work || !cw) return 0;
    KwVector d;
    if (!PlayerHoldTargetDir(cw, work, &d)) return 0;
    // The direction runs from the object to the player, so it is negated to face the object. The
    // real heading turns by larger steps than the wanted one.
    const Angle toward = PlayerAtan2(-d.z, -d.x);
    PlayerVelocityView* v = PlayerVelocityOf(velocity);
    v->angles[1] = StepAngleToward(toward, 0x800, v->angles[1]);
    work->rotation[1] = StepAngleToward(toward, 0xC00, work->rotation[1]);

    TaskWork* target = cw->holdTarget->work;
    const float grab = PlayerGrabDistance(target->objectClass);
    CollisionRecord* rec = PlayerRecordOf(work);
    // The turn above has already been made when this returns 0; only the move is given up.
    if (!target->collision || grab < 0.0f || !rec || rec->shapeCount == 0 || !rec->shapes) return 0;
    KwVector centre;
    ColliShapeWorldPos(work, 0, &centre);
    KwVector v2 = {target->position.x - centre.x, 0.0f, target->position.z - centre.z};
    // The horizontal distance the player should stand at. A player already closer than this is not
    // pushed back, and the aligned mark is not set, though the result is still 1.
    const float g = rec->shapes[0].a + grab;
    const float length = std::sqrt(v2.x * v2.x + v2.z * v2.z);
    if (g <= length) {
        // Within one unit the player is put exactly at the distance; farther out it walks up to
        // one unit per call. With a distance of 5 and a gap of 8 on level ground it goes to 7,
        // then 6, then 5. Stage 90 places it at once.
        if (static_cast<std::int16_t>(StageNumber) == 90 || std::fabs(length - g) < 1.0f) {
            work->position.x = target->position.x - g * v2.x / length;
            work->position.z = target->position.z - g * v2.z / length;
        } else {
            work->position.x -= d.x;
            work->position.z -= d.z;
        }
        PlayerHoldAligned = 1;
    }
    return 1;
}

Task* PlayerPushedObjectFind(TaskWork* work) { return PlayerTouchedObjectFind(work, false); }
Task* PlayerClimbObjectFind(TaskWork* work) { return PlayerTouchedObjectFind(work, true); }

// Compares the heading with the direction of the object. With gravity downward, class 4 means the
// player faces the object and class 1 that it has its back to it.
int PlayerHoldableDirection(TaskWork* work, CharacterWork* cw) {
    KwVector d;
    if (!work || !cw || !PlayerObjectDirection(work, cw, &d)) return 0;
    return PlayerDirectionClass(PlayerGravityPlaneAngle(d), work->rotation[1], 0x1C00);
}

int PlayerStickTowardObject(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw || (work->flags & PlayerStatusNoControl)) return 0;
    Angle stick = 0;
    KwVector d;
    if (!PlayerGetStickInput(work, cw, &stick, nullptr) || !PlayerObjectDirection(work, cw, &d)) return 0;
    // The same limit is tighter here than for the heading, so a stick 0x1800 off counts as near
    // and not as same.
    return PlayerDirectionClass(PlayerGravityPlaneAngle(d), stick, 0x1400);
}

int PlayerStickTowardWall(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw || !PlayerWallNormalSet(cw)) return 0;
    Angle stick = 0;
    if (!PlayerGetStickInput(work, cw, &stick, nullptr)) return 0;
    // The plane angle negates the normal when gravity points down, so class 4 is a stick pushed
    // against the normal, into the wall.
    return PlayerDirectionClass(PlayerGravityPlaneAngle(cw->wallNormal), stick, 0x1C00);
}

// Needs no stick input, so it still answers when the player has no control.
int PlayerHeadingTowardWall(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw || !PlayerWallNormalSet(cw)) return 0;
    return PlayerDirectionClass(PlayerGravityPlaneAngle(cw->wallNormal), work->rotation[1], 0x1C00);
}

int PlayerStickVsHeading(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw || (work->flags & PlayerStatusNoControl)) return 0;
    Angle stick = 0;
    if (!PlayerGetStickInput(work, cw, &stick, nullptr)) return 0;
    return PlayerDirectionClass(work->rotation[1], stick, 0x1400);
}

void PlayerTurnToTarget(CharacterWork* cw, TaskWork* work, VelocityWork* velocity, std::uint32_t flags) {
    if (!cw || !work || !velocity) return;
    const ColliTarget* list = ColliTargetGeneral[cw->playerNumber == 0 ? 0 : 1];
    // An empty list falls back to ordinary steering in stage 90 alone; elsewhere no best target is
    // found and nothing changes.
    if (!list[0].work && static_cast<std::int16_t>(StageNumber) == 90) {
        if (flags & 0x4) PlayerSteerAtSpeed(work, velocity, cw);
        else PlayerRunControl(work, velocity, cw);
        return;
    }
    const ColliTarget* best = nullptr;
    for (const ColliTarget* t = list; t->work; ++t) {
        const CollisionRecord* rec = t->work->collision;
        // Targets of class 10 and records of other kinds are passed over, so a list that is not
        // empty can still give no target.
        if (!rec || (rec->kind != 2 && rec->kind != 3) || t->work->objectClass == 10) continue;
        if (!best || t->distSq < best->distSq) best = t;
    }
    if (!best) return;
    Task* target = best->work->collision->owner;
    PlayerVelocityView* v = PlayerVelocityOf(velocity);
    // A target with a second work record is followed when it is marked as
    // one (its first flag byte's bit 0x80), or always without flag 0x2.
    const bool follow = target && target->velocityWork &&
                        ((reinterpret_cast<const std::uint8_t*>(target->velocityWork)[0] & 0x80) || !(flags & 0x2));
    if (follow) {
        KwVector from, to;
        ColliShapeWorldPos(work, 0, &from);
        ColliShapeWorldPos(best->work, 0, &to);
        // The mask brings a negative angle into range: -0x4000 becomes 0xC000.
        Angle a = static_cast<Angle>(PlayerAtan2(to.z - from.z, to.x - from.x) & 0xFFFF);
        if (Gravity.direction.y > 0.1f) a = 0x8000 - a;
        // With flag 0x8 a target too far off the heading is ignored, and this must come before the
        // writes so that the wanted heading is left alone.
        if ((flags & 0x8) && GetAngleDistance(a, work->rotation[1]) > 0x2C00) return;
        v->angles[1] = a;
        // A step of 0x8000 reaches the target angle at once, since no two headings are more than
        // half a turn apart. Flag 0x10 wins over flag 0x1.
        const Angle step = (flags & 0x10) ? 0x8000 : (flags & 0x1) ? 0x1000 : 0x400;
        work->rotation[1] = StepAngleToward(a, step, work->rotation[1]);
        cw->turnTarget = target;
        return;
    }
    if (work->flags & PlayerStatusNoControl) return;
    // For a target that is not followed, the stick steers. Starting from the heading means that
    // without input the player goes straight on.
    Angle stick = work->rotation[1];
    PlayerGetStickInput(work, cw, &stick, nullptr);
    v->angles[1] = stick;
    PlayerTurnHeadingAtSpeed(stick, work, cw);
}

void PlayerTurnToHitObject(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    Task* self = PlayerTaskOf(cw);
    CollisionHit* hit = self ? ColliFindHitByCode(self, 1) : nullptr;
    // Without a usable code 1 hit the player runs under normal control, so the caller need not
    // handle that case.
    if (!hit || !hit->other || !hit->other->work) {
        PlayerRunControl(work, velocity, cw);
        return;
    }
    KwVector centre;
    // Aims at the shape that was hit, which can lie away from the object's own position.
    ColliShapeWorldPos(hit->other->work, hit->otherShape, &centre);
    const Angle a = static_cast<Angle>(PlayerAtan2(centre.z - work->position.z, centre.x - work->position.x) & 0xFFFF);
    PlayerVelocityOf(velocity)->angles[1] = a;
    // Turns by at most 0x1000 per call, so half a turn takes eight calls, while the wanted heading
    // is set in full at once.
    work->rotation[1] = StepAngleToward(a, 0x1000, work->rotation[1]);
    cw->turnTarget = hit->other;
}
