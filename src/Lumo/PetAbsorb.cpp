// Absorbing small animals and drive items, and taking hats: the pet picks up
// what it bumps into, takes on the animal's parts and remembers its kind, and
// its evolution axes, liking and skills move. A pet that has absorbed kind 16
// and wears nothing puts a hat on; any other pet throws it away.
#include "src/Lumo/PetMindInternal.h"

#include "src/OBJECT/StageHuntObjects.h"
#include "src/c_colli/Collision.h"
#include "src/player/PlayerCore.h"

using namespace petmind;

namespace {




// Returns 1 only when the pet is touching an object with this code that nobody holds; otherwise it
// returns 0 and leaves the current behaviour alone.
int AbsorbStartGoTo(Task* task, int code, PetBehavior goTo) {
    Task* object = HitByCode(task, code);
    if (!object || !object->work || EntryHeld(object)) return 0;
    // The position is copied once and the go-to behaviours do not refresh it, so an object that
    // moves afterwards is still approached at its old place.
    if (MoveWork* move = MoveWorkOf(task))
        move->target = {object->work->position.x, object->work->position.y, object->work->position.z};
    AL_SetBehavior(task, goTo, -1);
    return 1;
}

// Runs once a frame as a child of the pet and draws two rising spirals of sparkles around it.
// Height is timer times 0.06, so the last of the 80 frames is at 79 * 0.06 = 4.74 above the pet.
void AbsorbSparkleExec(Task* task) {
    Task* pet = task->parent;
    if (!task->work || !pet || !pet->work) {
        TaskFree(task);
        return;
    }
    TaskWork* w = task->work;
    const float h = static_cast<float>(w->timer) * 0.06f;
    for (int side = 0; side < 2; ++side) {
        // Half a turn (0x8000) puts the second sparkle opposite the first.
        const Angle a = w->rotation[1] + (side ? 0x8000 : 0);
        const KwVector at{pet->work->position.x + kwGetSine(a) * 2.3f, pet->work->position.y + h,
                          pet->work->position.z + kwGetCosine(a) * 2.3f};
        const KwVector still{0.0f, 0.0f, 0.0f};
        SparklePtclCreate(&at, &still, 1.0f);
    }
    // About a twelfth of a turn a frame; the angle lives in the task's own rotation, not the
    // pet's.
    w->rotation[1] += 0x1555;
    if (++w->timer >= 80) TaskFree(task);
}

} // namespace

Task* AL_AbsorbSparkle(Task* pet) { return TaskCreateChild(TaskWithWork, AbsorbSparkleExec, pet); }

// Refuses while the pet is already going to an animal or absorbing one, so repeated contact does
// not restart the sequence.
int AL_CheckAnimal(Task* task) {
    const PetBehavior now = AL_CurrentBehavior(task);
    if (now == AL_BehaviorGoToAnimal || now == AL_BehaviorAbsorb) return 0;
    return AbsorbStartGoTo(task, 0x87, AL_BehaviorGoToAnimal);
}

int AL_CheckHat(Task* task) {
    const PetBehavior now = AL_CurrentBehavior(task);
    if (now == AL_BehaviorEatFruit || now == AL_BehaviorSleep || now == AL_BehaviorGoToHat) return 0;
    return AbsorbStartGoTo(task, 0x93, AL_BehaviorGoToHat);
}

int AL_BehaviorGoToAnimal(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 202, 15);
        m->step = 1;
    }
    // 0x71C is about 10 degrees at 0x10000 to a turn.
    if (MoveTurnToTarget(task, 0x600) >= 0x71C) return BehaviorGoOn;
    // The contact is tested again after the turn, because the animal may have left or been picked
    // up since the behaviour began.
    Task* object = HitByCode(task, 0x87);
    if (!object || EntryHeld(object)) return BehaviorDone;
    PlayerOneLetsGo();
    AL_HoldObject(object, task);
    AL_SetBehavior(task, AL_BehaviorAbsorb, -1);
    return BehaviorGoOn;
}

// Applies one absorbed kind to the pet's record. Kinds 0 to 20 leave an experience bit and can
// change parts; 21 to 24 skip both and move an axis by half a step.
void AL_AbsorbKind(Task* task, int kind) {
    std::uint8_t* r = Record(task);
    if (!r) return;
    const bool child = r[PetOff::Type] == PetTypeChild;
    if (kind >= 0 && kind <= 20) {
        // One bit per kind: kind 16 sets 0x10000, the bit AL_BehaviorGoToHat tests before letting
        // a pet wear a hat.
        GardenPut32(r + PetOff::Experience, GardenGet32(r + PetOff::Experience) | (1u << kind));
        for (int slot = 0; slot < PetPartSlots; ++slot) {
            // A slot the kind has a piece for takes it half the time and otherwise stays as it
            // was. A slot without one is emptied one time in five.
            if (AL_PartHasPiece(r[PetOff::Type], kind, slot)) {
                if (PetRand() < 0.5f) AL_PartSet(task, slot, kind);
            } else if (PetRand() < 0.2f) {
                AL_PartSet(task, slot, -1);
                // Kind 17 is left out because it can set this byte itself further down.
                if (slot == 4 && kind != 17) r[PetOff::Ghost] = 0;
            }
        }
        // Read after the loop so that new parts count. A slot 3 part of 18 or 13 tolerates only
        // the same kind or nothing (255) in slot 1: with 13 in slot 3, a 4 in slot 1 is removed
        // but a 13 stays.
        const int slot3 = r[PetOff::Parts + 3], slot1 = r[PetOff::Parts + 1];
        if ((slot3 == 18 || slot3 == 13) && slot1 != 255 && slot1 != slot3) AL_PartSet(task, 1, -1);
    }
    if (kind == 15) {
        if (PetRand() < 0.5f && r[PetOff::Type] < 20) r[PetOff::HeadBall] = 1;
    } else if (PetRand() < 0.2f) {
        r[PetOff::HeadBall] = 0;
    }
    if (kind == 17 && PetRand() < 0.5f) r[PetOff::Ghost] = 1;
    AL_ParamAddLike(task, 0.01f, child ? 0.025f : 0.01f);
    // A child moves twice as far: kind 22 passes -0.05 to axis A for a child and -0.025 for the
    // others.
    const float a = child ? 0.1f : 0.05f;
    if (kind >= 0 && kind <= 2) {
        AL_ParamAddAxisB(task, -a);
    } else if (kind <= 5) {
        AL_ParamAddAxisA(task, -a);
    } else if (kind <= 8) {
        AL_ParamAddAxisA(task, a);
    } else if (kind <= 11) {
        AL_ParamAddAxisB(task, a);
    } else if (kind <= 20) {
        // One draw is shared by the whole chain, giving each direction a quarter. For example, 0.6
        // fails the first two tests and is below 0.75, so axis B goes up.
        const float q = PetRand();
        if (q < 0.25f) AL_ParamAddAxisA(task, a);
        else if (q < 0.5f) AL_ParamAddAxisA(task, -a);
        else if (q >= 0.75f) AL_ParamAddAxisB(task, -a);
        else AL_ParamAddAxisB(task, a);
    } else if (kind == 21) {
        AL_ParamAddAxisB(task, -a / 2.0f);
    } else if (kind == 22) {
        AL_ParamAddAxisA(task, -a / 2.0f);
    } else if (kind == 23) {
        AL_ParamAddAxisA(task, a / 2.0f);
    } else if (kind == 24) {
        AL_ParamAddAxisB(task, a / 2.0f);
    }
    AL_SkillGain(task, kind, 2, 0);
    // The parts and body bytes may have changed, so the shape is marked stale.
    if (PetWork* pet = AL_PetWorkOf(task)) pet->shape.flags |= ShapeFlagStale;
}

// Step 0 starts the motion and effects, step 1 waits for it to end and then absorbs, step 2 waits
// out the closing motion. Losing hold during step 1 ends it with nothing absorbed.
int AL_BehaviorAbsorb(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 203);
        m->step = 1;
        PetSound(task, 0x1004, 0);
        AL_AbsorbSparkle(task);
        AL_ParamFukidasiCreate(task);
        return BehaviorGoOn;
    }
    if (m->step == 1) {
        if (!AL_HoldPoint(task)) return BehaviorDone;
        if (!AL_MotionEnded(task)) return BehaviorGoOn;
        AL_MotionRequest(task, 204);
        m->step = 2;
        PetSound(task, 0x1005, 0);
        const TaskVector& p = task->work->position;
        // The ring has exactly 40 sparkles, since 40 * 0x666 is 0xFFF0; a bound of a full turn
        // would add one almost on top of the first.
        for (int a = 0; a < 0xFFF0; a += 0x666) {
            const KwVector at{p.x, p.y + 0.5f + 0.3f * PetRand(), p.z};
            const KwVector v{0.5f * kwGetSine(a), 0.2f + 0.5f * PetRand(), 0.5f * kwGetCosine(a)};
            SparklePtclCreate(&at, &v, 1.0f);
        }
        ALW_Entry* held = ALW_GetPartner(task);
        if (held && held->task && held->task->work) {
            TaskWork* w = held->task->work;
            w->rotation[2] = 1;
            if (MoveWork* move = MoveWorkOf(held->task)) {
                float dx = w->position.x - p.x, dz = w->position.z - p.z;
                const float l = std::sqrt(dx * dx + dz * dz);
                // An animal exactly above or below the pet has no sideways direction; skipping the
                // division sends it straight up.
                if (l > 0.0f) dx /= l, dz /= l;
                move->velocity = {0.4f * dx, 0.85f, 0.4f * dz};
            }
            // Must come before the unlink, as the kind is read from the held partner's entry.
            AL_AbsorbKind(task, held->kind);
        }
        AL_ParamFukidasiHold(task);
        ALW_Unlink(task);
        return BehaviorGoOn;
    }
    return AL_MotionHeld(task) ? BehaviorDone : BehaviorGoOn;
}

int AL_BehaviorGoToHat(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 202, 15);
        m->timer = 60;
        m->step = 1;
    }
    // A much finer aim than for animals: 0xB6 is about 1 degree.
    if (MoveTurnToTarget(task, 0x600) >= 0xB6) return BehaviorGoOn;
    Task* hat = HitByCode(task, 0x93);
    // The timer only runs while the pet faces the spot without touching a hat: 60 such calls wait
    // and the next gives up. A hat held by someone else is waited for without counting.
    if (!hat) return m->timer-- < 1 ? BehaviorDone : BehaviorGoOn;
    if (EntryHeld(hat)) return BehaviorGoOn;
    PlayerOneLetsGo();
    AL_HoldObject(hat, task);
    AL_SetBehavior(task, AL_BehaviorLookAtHat, -1);
    const std::uint8_t* r = Record(task);
    // Decided at pick-up, before the look; a pet without a record drops the hat.
    const bool canWear = r && (GardenGet32(r + PetOff::Experience) & (1u << 16)) && r[PetOff::Hat] == 0;
    AL_PushBehavior(task, canWear ? AL_BehaviorWearHat : AL_BehaviorDropHat);
    return BehaviorGoOn;
}

int AL_BehaviorLookAtHat(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 190, 35);
        AL_SetEmotionMark(task, 3, 120);
        PetSound(task, 0x601C);
        m->timer = PetRandRange(120, 180);
        m->step = 1;
    }
    // If the hat is lost here, the pushed wear or drop behaviour makes the same check and ends as
    // well.
    if (!AL_HoldPoint(task)) return BehaviorDone;
    return m->timer-- < 1 ? BehaviorDone : BehaviorGoOn;
}

int AL_BehaviorWearHat(Task* task) {
    PetMindBlock* m = Mind(task);
    // Once it is on the head the hands are free.
    if (m->step < 2 && !AL_HoldPoint(task)) return BehaviorDone;
    switch (m->step) {
    case 0:
        AL_MotionRequestOver(task, 199, 35);
        AL_SetEmotionMark(task, 1, 120);
        m->step = 1;
        break;
    case 1:
        if (AL_MotionHeld(task)) {
            ALW_Entry* hat = ALW_GetPartner(task);
            std::uint8_t* r = Record(task);
            if (hat && hat->task && r) {
                // The hat's own kind (its work keeps it; the registry entry's is 0).
                r[PetOff::Hat] = static_cast<std::uint8_t>(hat->task->work ? hat->task->work->rotation[0] : 0);
                // The hat now lives in the pet's record, so its own saved record is cleared, and
                // the entry's pointer to it is zeroed before the task is freed.
                if (std::uint8_t* saved = reinterpret_cast<std::uint8_t*>(hat->value)) AL_SaveClearRecord(saved);
                hat->value = 0;
                // The task is kept in a local because the link that led to it is cut before it is
                // freed.
                Task* object = hat->task;
                ALW_Unlink(task);
                TaskFree(object);
                if (PetWork* pet = AL_PetWorkOf(task)) pet->shape.flags |= ShapeFlagStale;
            }
            AL_MotionRequestOver(task, 200, 35);
            m->step = 2;
        }
        break;
    default:
        if (AL_MotionHeld(task)) return BehaviorDone;
        break;
    }
    return BehaviorGoOn;
}

int AL_BehaviorDropHat(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!AL_HoldPoint(task)) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequestOver(task, 201, 35);
        m->step = 1;
    } else if (AL_MotionEnded(task)) {
        if (ALW_Entry* hat = ALW_GetPartner(task); hat && hat->task) {
            if (MoveWork* move = MoveWorkOf(hat->task)) {
                const Angle h = task->work->rotation[1];
                // Thrown forward along the pet's heading and upwards. Its saved record is left
                // alone, unlike that of a worn hat.
                move->velocity = {0.3f * kwGetSine(h), 0.7f, 0.3f * kwGetCosine(h)};
            }
            // Done before the unlink, while the entry can still be reached as the pet's partner.
            hat->flags &= static_cast<std::uint16_t>(~ALW_AttachedFlag);
        }
        ALW_Unlink(task);
        return BehaviorDone;
    }
    return BehaviorGoOn;
}
