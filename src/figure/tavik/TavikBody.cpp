// The speed family's body shapes and held objects: the shapes kept at the
// body centre, picking up, lifting, throwing and the placement of the held
// object between the hands.
#include "src/figure/tavik/TavikInternal.h"

#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"

#include <cmath>

namespace {

// The range check comes before the shift, so the mask is tested for players 0 to 7 only: player 2
// tests bit 4.
bool TavikPosedHere(const TaskWork* work, const CharacterWork* cw) {
    return work->mode == 54 && cw->playerNumber >= 0 && cw->playerNumber < 8 &&
           (VictoryPoseMask & (1u << cw->playerNumber));
}

// Both voice callbacks of a style are called without a null test here and in TavikThrowSounds, so
// a style must fill them.
void TavikPickUpSounds(const TaskWork* work, const CharacterWork* cw, const HeldObjectStyle* style) {
    style->pickUpVoice(work, cw);
    TavikSound(work, 0x2004);
}

void TavikThrowSounds(const TaskWork* work, const CharacterWork* cw, const HeldObjectStyle* style) {
    style->throwVoice(work, cw);
    TavikSound(work, 0x8007);
}

// Back to standing when a pick-up found nothing to take.
void TavikPickUpGiveUp(TaskWork* work, CharacterWork* cw) {
    // A player held in the victory pose keeps mode 54; the reset below would end the pose.
    if (TavikPosedHere(work, cw)) return;
    TavikSetAction(work, 0);
    cw->idleCounter = 0;
    PlayerStandMotion(work, nullptr, cw);
}

// The callers pass 0x8000 for a picked-up object and 0x8200 for a pulled one. The holding flag is
// set even if the hold target is null; TavikStaleHold later clears a flag that has no object
// behind it.
void TavikTakeHoldTarget(TaskWork* work, CharacterWork* cw, std::uint16_t objectBits) {
    cw->heldObject = cw->holdTarget;
    if (cw->heldObject && cw->heldObject->work) cw->heldObject->work->flags |= objectBits;
    work->flags = static_cast<std::uint16_t>((work->flags & ~0x0008) | PlayerStatusHolding);
}

KwVector TavikShapeWorld(const TaskWork* work) {
    KwVector at = TavikPos(work);
    // Without a collision shape the player or object position itself serves as the aim point. A
    // shape centre counts as an offset unless its flag marks it as absolute.
    if (work->collision && work->collision->shapeCount > 0) {
        const CollisionShape& s = work->collision->shapes[0];
        at = (s.flags & ColliShapeAbsolute) ? s.centre : VecAdd(at, s.centre);
    }
    return at;
}

// Sends the held object off with a velocity in the player's frame.
void TavikRelease(TaskWork* work, CharacterWork* cw, KwVector local, const HeldObjectStyle* style) {
    // The held object must not be null here; both callers make sure of it through TavikStaleHold.
    // Local x is the forward direction, so {2.0, 0.8, 0} flies ahead and slightly up.
    CalcVectorLocalToWorld(work, &local);
    Task* object = cw->heldObject;
    if (object->work) object->work->flags &= 0x7FFF;
    if (object->velocityWork) PlayerVelocityOf(object->velocityWork)->velocity = local;
    work->flags &= ~PlayerStatusHolding;
    cw->heldObject = nullptr;
    TavikThrowSounds(work, cw, style);
}

// Toward a point: along the heading, pitched to the point's height, at 3.0.
KwVector TavikPitchedToward(const KwVector& v) {
    // The sideways bearing is folded into the horizontal distance because the result is in the
    // player's own frame. For v = (3, 5, 4), h is 5 and the result is about (2.12, 2.12, 0).
    const float h = std::sqrt(v.x * v.x + v.z * v.z);
    return VecScale(VecUnit({h, v.y, 0.0f}), 3.0f);
}

// Returns -1 when an object is really held and the caller should go on. Otherwise the caller
// returns the result: 0 for nothing to do, 1 after clearing a holding flag left without an object.
int TavikStaleHold(TaskWork* work, CharacterWork* cw) {
    if (cw->heldObject) return -1;
    if (!(work->flags & PlayerStatusHolding)) return 0;
    work->flags &= ~PlayerStatusHolding;
    return 1;
}

void TavikPickUpVoice(const TaskWork* work, const CharacterWork* cw) {
    TavikVoiceAt(work, TavikByKind(cw, 0x3004, 0x3016, 0, 0));
}
void TavikThrowVoice(const TaskWork* work, const CharacterWork* cw) {
    TavikVoiceAt(work, TavikByKind(cw, 0x3005, 0x3017, 0, 0));
}

} // namespace

// The null entry is the put-down voice, which TavikThrowStep tests before calling.
const HeldObjectStyle TavikHeldObjectStyle = {2.0f, 2.0f, TavikPickUpVoice, TavikThrowVoice, nullptr};

void TavikPlaceBodyShape(TaskWork* work, CharacterWork* cw) {
    if (!work->collision || work->collision->shapeCount < 2) return;
    // The offset is turned into the player's frame, so the shapes follow a tilted body. In mode 72
    // the body lies on the other side of the position: a centre height of 5 gives -5.
    KwVector o = {0.0f, work->mode == 72 ? -cw->physics.centerHeight : cw->physics.centerHeight, 0.0f};
    CalcVectorLocalToWorld(work, &o);
    const KwVector centre = VecAdd(TavikPos(work), o);
    // Both centres are stored as world positions, not as offsets.
    work->collision->shapes[0].centre = centre;
    work->collision->shapes[1].centre = centre;
}

void PlayerHeldObjectCheck(TaskWork* work, CharacterWork* cw, VelocityWork* velocity) {
    if (!cw->heldObject) return;
    // The hold survives if the holdable check still reports 0x200, or else if the first collision
    // hit is the held object itself.
    if (PlayerCheckHoldable(work, cw) & 0x200) return;
    const Task* touched = work->collision && work->collision->hitCount > 0 ? work->collision->hits[0].other : nullptr;
    if (touched == cw->heldObject) return;
    PlayerDropHeldObject(work, cw);
    // The drop may leave the object in place; the player's action then stays as it is.
    if (cw->heldObject) return;
    if (TavikGrounded(work)) {
        PlayerStand(work, velocity, cw);
    } else {
        TavikSetAction(work, 10);
        TavikRow(cw, 15);
    }
}

int TavikPickUpStep(TaskWork* work, CharacterWork* cw, VelocityWork* velocity, const HeldObjectStyle* style) {
    PlayerAlignToHoldable(velocity, work, cw);
    // Alignment runs on each call, but the decision waits for the style's frame, so the body has
    // time to turn to the object.
    if (cw->motion.frame < style->pickUpFrom) return 0;
    const int kind = PlayerCheckHoldable(work, cw);
    // A pick-up needs a holdable, direction 4 and bit 0x200 together. If one is missing, the
    // player goes back to standing.
    if (kind != 0 && PlayerHoldableDirection(work, cw) == 4 && (kind & 0x200)) {
        TavikSetAction(work, 21);
        TavikPickUpSounds(work, cw, style);
        TavikTakeHoldTarget(work, cw, 0x8000);
        return 1;
    }
    TavikPickUpGiveUp(work, cw);
    return 0;
}

// The pull runs through rows 70, 79 and 35 and ends in action 21. It returns 1 only at that last
// change; taking the object in row 79 still returns 0.
int TavikPullStep(TaskWork* work, CharacterWork* cw, VelocityWork* velocity, const HeldObjectStyle* style) {
    PlayerAlignToHoldable(velocity, work, cw);
    PlayerMotionState& m = cw->motion;
    const MotionLinkRow* row = PlayerMotionRow(&m, m.currentRow);
    if (m.currentRow == 70) {
        // The row's speed value serves as a frame limit, so the pull can start only early in row
        // 70.
        if (row && m.frame < row->speed) {
            float magnitude = 0.0f;
            PlayerGetStickInput(work, cw, nullptr, &magnitude);
            const bool free = !(work->flags & PlayerStatusNoControl) && magnitude != 0.0f &&
                              ((work->flags & PlayerStatusPath) || cw->controlLockTimer == 0);
            // The pull starts when the player may steer and pushes the stick, or without any input
            // when the random draw falls below 3277.
            if (free || GameRand() < 3277) {
                TavikRow(cw, 79);
                m.nextRow = 35;
            }
        }
        return 0;
    }
    if (m.currentRow == 79) {
        const int kind = PlayerCheckHoldable(work, cw);
        // The first pass in row 79 takes the object; later passes only ask that something holdable
        // is still reported.
        if (!cw->heldObject) {
            if (kind != 0 && PlayerHoldableDirection(work, cw) == 4 && (kind & 0x1000)) {
                TavikPickUpSounds(work, cw, style);
                TavikTakeHoldTarget(work, cw, 0x8200);
                // Class 10 keeps this object out of the nearer targets that TavikThrowStep
                // searches for.
                if (cw->heldObject && cw->heldObject->work) cw->heldObject->work->objectClass = 10;
                return 0;
            }
        } else if (kind != 0) {
            return 0;
        }
        TavikPickUpGiveUp(work, cw);
        return 0;
    }
    if (m.currentRow == 35 && (PlayerCheckHoldable(work, cw) & 0x200)) {
        TavikSetAction(work, 21);
        return 1;
    }
    return 0;
}

int TavikThrowStep(TaskWork* work, CharacterWork* cw, const HeldObjectStyle* style) {
    if (const int stale = TavikStaleHold(work, cw); stale >= 0) return stale;
    const int row = cw->motion.requestedRow;
    const float frame = cw->motion.frame;
    const int list = TavikListIndex(cw);
    // Rows 49 and 51 are the aimed throws. With an empty target list they match no later branch
    // either, and the step returns 0.
    if (((row == 49 && frame >= 3.0f) || (row == 51 && frame >= 2.0f)) && ColliTargetGeneral[list][0].work) {
        if (cw->heldObject->work) cw->heldObject->work->flags &= 0x7FFF;
        // The first entry is the starting choice whatever its kind; only a strictly nearer one of
        // kind 2 or 3 replaces it. With squared distances 400, 300 and 225, and the last two
        // eligible, 225 wins. A null work ends the list.
        const ColliTarget* best = &ColliTargetGeneral[list][0];
        for (const ColliTarget* t = best; t->work; ++t) {
            const CollisionRecord* record = t->work->collision;
            if (record && (record->kind == 2 || record->kind == 3) && t->work->objectClass != 10 &&
                t->distSq < best->distSq)
                best = t;
        }
        const KwVector v = VecSub(TavikShapeWorld(best->work), TavikPos(work));
        TavikRelease(work, cw, TavikPitchedToward(v), style);
        return 1;
    }
    if ((row == 50 && frame >= 3.0f) || (row == 52 && frame >= 2.0f)) {
        TavikRelease(work, cw, {2.0f, 0.8f, 0.0f}, style);
        return 1;
    }
    // Putting down happens in the opening frames, 0 to 2 with the plain style. The object is
    // pushed clear of the player and gets no throw velocity.
    if (row == 53 && frame <= style->putDownUntil) {
        if (cw->heldObject->work) {
            cw->heldObject->work->flags &= 0x7FFF;
            PushObjectFromPlayer(cw->heldObject->work, work, cw);
        }
        work->flags &= ~PlayerStatusHolding;
        cw->heldObject = nullptr;
        if (style->putDownVoice) style->putDownVoice(work, cw);
        return 1;
    }
    return 0;
}

int TavikThrowAtHit(TaskWork* work, CharacterWork* cw, const HeldObjectStyle* style) {
    if (const int stale = TavikStaleHold(work, cw); stale >= 0) return stale;
    if (cw->motion.requestedRow != 73 || cw->motion.frame < 7.0f) return 0;
    Task* self = PlayerTaskAt(cw->playerNumber);
    const CollisionHit* hit = self ? ColliFindHitByCode(self, 1) : nullptr;
    // The aim is taken from the held object, not from the player's position. Without a usable hit
    // the fixed forward throw is used.
    if (hit && hit->other && hit->other->work && cw->heldObject->work) {
        const KwVector from = TavikPos(cw->heldObject->work);
        TavikRelease(work, cw, TavikPitchedToward(VecSub(TavikShapeWorld(hit->other->work), from)), style);
    } else {
        TavikRelease(work, cw, {2.0f, 0.8f, 0.0f}, style);
    }
    return 1;
}

// TavikDisplay calls this after drawing, since the hand points and axes it reads are recorded by
// the node callbacks.
void TavikPlaceHeldObject(CharacterWork* cw) {
    Task* object = cw->heldObject;
    const TaskWork* work = PlayerTaskWorkAt(cw->playerNumber);
    if (!object || !object->work || !work || !(PlayerCheckHoldable(const_cast<TaskWork*>(work), cw) & 0x200)) return;
    const KwVector* bp = cw->bodyPoints;
    const int row = cw->motion.requestedRow;
    KwVector at;
    if (row == 49 || row == 50 || row == 51 || row == 52 || row == 73) {
        // In the throw rows the object follows the right hand alone: 2.5 along its z axis and 1.2
        // along its downward axis.
        at = VecAdd(VecAdd(bp[0], VecScale(bp[11], 2.5f)), VecScale(bp[13], 1.2f));
    } else {
        // Otherwise it sits midway between the hands, pushed 1.2 along the mean of their downward
        // axes.
        const KwVector mid = VecScale(VecAdd(bp[0], bp[1]), 0.5f);
        at = VecAdd(mid, VecScale(VecUnit(VecAdd(bp[13], bp[14])), 1.2f));
    }
    TavikPlace(object->work, at);
}
