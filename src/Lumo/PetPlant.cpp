// Planting and watering: a pet with enough RUN takes a seed, looks at it,
// carries it to a planting spot, digs and plants it when it knows how, then
// waters it; a pet also walks to a young plant on its own and waters it.
#include "src/Lumo/PetMindInternal.h"

#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/player/PlayerCore.h"

using namespace petmind;

namespace {

// Moves a pet through planting and watering as a chain of behaviours, each handing over to the
// next with AL_SetBehavior. AL_CheckSeed starts it, then the pet turns to the seed, holds it,
// carries it (falling back to holding when a walk finds no spot), plants it and waters the spot;
// AL_BehaviorGoToPlant joins at the watering. Each behaviour is a small state machine on the mind
// block's step, which must be 0 on entry. While the seed is carried it is the pet's registry
// partner and the spot its target; for watering the plant is the partner.
Task* PlantSeedHit(Task* task) {
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindHitByCode(task, 0x85);
    return hit ? hit->other : nullptr;
}


// A bit given in both masks ends up cleared, as the off mask is applied last. AL_HoldPoint reads
// these flags to choose between one hand and the midpoint of both.
void PlantHands(Task* task, std::uint32_t on, std::uint32_t off) {
    if (PetWork* pet = AL_PetWorkOf(task)) pet->flags = (pet->flags | on) & ~off;
}

// Walking acceleration on the ground and the motion speed that matches it.
void PlantWalkOn(Task* task) {
    PetMindBlock* m = Mind(task);
    // Pushes by 0.044 a frame, and only on the ground, so a pet in the air gains no speed from
    // walking.
    if (OnGround(task)) MoveAlongHeading(task, 0.8f * 0.055f);
    m->motionSpeed = HorizontalSpeed(task) * 18.0f;
}

// The registry partner or target the pet walks to (null none).
Task* PlantGoal(Task* task, bool partner) {
    const ALW_Entry* e = ALW_EntryOf(task);
    const ALW_Entry* goal = e ? (partner ? e->partner : e->target) : nullptr;
    // A goal without a work block counts as none, so callers can read its position without another
    // test.
    return goal && goal->task && goal->task->work ? goal->task : nullptr;
}

// Turns toward a task by at most `step`; its horizontal distance (-1 none).
float PlantTurnToward(Task* task, Task* goal, Angle step) {
    // The -1 can't be mistaken for a distance, but it does pass a plain "closer than" test, so a
    // caller that cares must check for it first.
    if (!goal) return -1.0f;
    MoveWork* move = MoveWorkOf(task);
    const TaskVector& to = goal->work->position;
    if (move) {
        move->target = {to.x, to.y, to.z};
        MoveTurnToTarget(task, step);
    }
    const float dx = to.x - task->work->position.x, dz = to.z - task->work->position.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The tools hung on the pet's hand while it digs and waters: the garden's
// shovel and watering can, held out from the hand.
void PlantHangTool(Task* task, const char* name) {
    KwObject* model = DataDllLookupBasicObject(name);
    if (!model) return;
    // The descriptor may live on the stack: attaching copies the offset and angles into the node
    // and keeps just the model and texture list pointers.
    const AL_AttachDesc desc{model, AL_GardenTexList("AL_TOY"), {0.0f, -0.3f, 0.5f}, {0, 0, 0}};
    AL_AttachModelEx(task, &desc, 11);
}

} // namespace

// Returns 1 when it has changed the behaviour. It refuses while the pet sleeps, eats or is already
// after a seed, while it is linked to a partner, when it has fewer than 150 points, and when the
// seed it touches is held.
int AL_CheckSeed(Task* task) {
    const PetBehavior now = AL_CurrentBehavior(task);
    if (now == AL_BehaviorSleep || now == AL_BehaviorEatFruit || now == AL_BehaviorGoToSeed) return 0;
    const ALW_Entry* self = ALW_EntryOf(task);
    if (self && self->partner) return 0;
    if (AL_SkillPointsForRace(task, 2) < 150) return 0;
    Task* seed = PlantSeedHit(task);
    if (!seed || !seed->work || EntryHeld(seed)) return 0;
    // AL_BehaviorGoToSeed turns toward this stored target and doesn't look the seed up for it.
    if (MoveWork* move = MoveWorkOf(task))
        move->target = {seed->work->position.x, seed->work->position.y, seed->work->position.z};
    AL_SetBehavior(task, AL_BehaviorGoToSeed, -1);
    return 1;
}

int AL_BehaviorGoToSeed(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 202, 15);
        m->timer = 60;
        m->step = 1;
    }
    // Nothing further happens until the pet faces the seed to within 0xB6, about one degree with
    // 0x10000 as a full turn.
    if (MoveTurnToTarget(task, 0x600) >= 0xB6) return BehaviorGoOn;
    Task* seed = PlantSeedHit(task);
    // The 60 frames of patience run only while the pet faces the place and touches no seed.
    if (!seed) return m->timer-- < 1 ? BehaviorDone : BehaviorGoOn;
    if (EntryHeld(seed)) return BehaviorGoOn;
    PlayerOneLetsGo();
    // The link made here is what AL_HoldPoint tests in the following behaviours, so it must be in
    // place before the change to AL_BehaviorHoldSeed.
    AL_HoldObject(seed, task);
    AL_SetBehavior(task, AL_BehaviorHoldSeed, -1);
    return BehaviorGoOn;
}

int AL_BehaviorHoldSeed(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 3, 15);
        AL_SetEye(task, -1, 0);
        AL_SetEmotionMark(task, 3, 300);
        PetSound(task, 0x601C);
        // One hand while the pet looks at the seed; AL_BehaviorCarrySeed switches to both, which
        // moves the seed to the midpoint between them.
        PlantHands(task, PetFlagHandA, PetFlagHandB);
        m->timer = PetRandRange(300, 420);
        m->step = 1;
    }
    // Keeps the seed at the hand for another frame, and ends the behaviour if the link has been
    // broken.
    if (!AL_HoldPoint(task)) return BehaviorDone;
    if (m->timer-- <= 0) AL_SetBehavior(task, AL_BehaviorCarrySeed, -1);
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

int AL_BehaviorCarrySeed(Task* task) {
    PetMindBlock* m = Mind(task);
    MoveWork* move = MoveWorkOf(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 191, 15);
        AL_SetEye(task, -1, 0);
        PlantHands(task, PetFlagHandA | PetFlagHandB, 0);
        m->timeout = PetRandRange(1800, 2200);
        float at[3];
        // A random ground point gives the pet somewhere to wander while it looks for a spot. With
        // no such points the earlier target stays.
        if (move && AL_GroundListCount(1) > 0 && AL_GroundRandomPoint(1, at)) move->target = {at[0], at[1], at[2]};
        m->step = 1;
    }
    if (!AL_HoldPoint(task)) return BehaviorDone;
    if (m->step == 1) {
        Task* spot = ALO_GetHitTask(task, 1, 0xAC);
        // Skill widens the search: 3000 points let the pet notice a spot from 23 instead of 20.
        const float reach = 20.0f + static_cast<float>(AL_SkillPointsForRace(task, 6)) * 0.001f;
        // Far beyond any reach, so having no spot fails the test below without a case of its own.
        float d = 1e9f;
        if (spot && spot->work) {
            const float dx = spot->work->position.x - task->work->position.x,
                        dz = spot->work->position.z - task->work->position.z;
            d = std::sqrt(dx * dx + dz * dz);
        }
        if (d < reach) {
            // Step 2 finds the spot through this registry target, so it no longer depends on the
            // collision hit.
            ALW_SetTarget(task, spot);
            m->step = 2;
            PetSound(task, 0x601A);
        } else {
            MoveTurnToTarget(task, 0x100);
            // Near the wandering point the pet stops with a 70 percent chance per frame. Holding
            // the seed leads back here later, and step 0 then draws a new point.
            if (TargetDistance(task) < 8.0f && PetRand() < 0.7f) {
                AL_SetBehavior(task, AL_BehaviorHoldSeed, -1);
                return BehaviorGoOn;
            }
        }
    } else if (PlantTurnToward(task, PlantGoal(task, false), 0x280) < 2.5f) {
        AL_SetBehavior(task, AL_BehaviorPlantSeed, -1);
        return BehaviorGoOn;
    }
    // One time limit covers both the search and the walk to the spot.
    if (--m->timeout < 1) return BehaviorDone;
    PlantWalkOn(task);
    return BehaviorGoOn;
}

int AL_BehaviorPlantSeed(Task* task) {
    PetMindBlock* m = Mind(task);
    // The result is ignored on purpose: step 3 frees the seed, and from then on there is nothing
    // to hold while the behaviour must still go on.
    AL_HoldPoint(task);
    switch (m->step) {
    case 0:
        AL_MotionRequest(task, 0);
        AL_SetEye(task, -1, 4);
        AL_SetEmotionMark(task, 1, 180);
        PlantHands(task, PetFlagHandA, PetFlagHandB);
        ALO_ActivateSecondShape(task);
        m->timer = PetRandRange(120, 240);
        m->step = 1;
        break;
    case 1:
        PlantTurnToward(task, PlantGoal(task, false), 0x100);
        if (m->timer-- > 0) break;
        // Record flag 10 decides whether the pet can plant. Without it the pet shows a mark and
        // stops before the shovel comes out.
        if (!AL_RecordFlagTest(task, 10)) {
            AL_SetEmotionMark(task, 5, 180);
            return BehaviorDone;
        }
        AL_MotionRequest(task, 229);
        PlantHangTool(task, "object_al_tool_shovel");
        m->timer = PetRandRange(180, 300);
        m->step = 2;
        break;
    case 2:
        if (m->timer-- <= 0) {
            AL_MotionRequest(task, 231);
            // The timer counts down in the other steps but up in step 3, where it spaces the
            // digging sound at frames 35, 70 and so on until the motion ends.
            m->timer = 0;
            m->step = 3;
        }
        break;
    case 3: {
        if (++m->timer % 35 == 0) PetSound(task, 0x1023, -10);
        if (!AL_MotionEnded(task)) break;
        ALW_Entry* seed = ALW_GetPartnerOfCategory(task, ALW_Seed);
        Task* spot = PlantGoal(task, false);
        if (seed && seed->task) {
            if (ALW_Entry* at = spot ? ALW_EntryOf(spot) : nullptr) {
                // The spot gets the message, the seed's kind and its second rotation value. All
                // three must be passed on before the seed is freed below.
                at->message = 5;
                // The seed's own kind (its work keeps it; the registry entry's is 0).
                at->word1 = seed->task->work ? static_cast<std::uint16_t>(seed->task->work->rotation[0]) : 0;
                if (seed->task->work) spot->work->rotation[1] = seed->task->work->rotation[1];
            }
            Task* object = seed->task;
            // The pet lets go before the seed task is freed, so its link doesn't outlast the seed.
            // The target is set again after the unlink, because the last step and the watering
            // depend on it.
            ALW_Unlink(task);
            if (spot) ALW_SetTarget(task, spot);
            // The entry's value is the address of the seed's saved record. Clearing the record and
            // then the value leaves nothing in the save for a seed that is now in the ground.
            if (std::uint8_t* saved = reinterpret_cast<std::uint8_t*>(seed->value)) AL_SaveClearRecord(saved);
            seed->value = 0;
            TaskFree(object);
        }
        AL_MotionRequest(task, 232);
        m->timer = PetRandRange(180, 360);
        m->step = 4;
        break;
    }
    case 4:
        if (m->timer % 35 == 0) PetSound(task, 0x1024, -10);
        if (m->timer % 60 == 0 && PetRand() < 0.5f) PetSound(task, 0x6085, 100);
        if (m->timer-- <= 0) {
            AL_MotionRequest(task, 234);
            m->step = 5;
        }
        break;
    default:
        // The walk used the target, while AL_BehaviorWaterPlant looks up its goal as the partner,
        // so the handover copies one to the other.
        if (AL_MotionHeld(task)) {
            // The spot (the plant now) is what the watering walks to.
            if (ALW_Entry* self = ALW_EntryOf(task)) self->partner = self->target;
            AL_SetBehavior(task, AL_BehaviorWaterPlant, -1);
        }
        break;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

// Expects the plant to be the registry partner already. It ends when the time runs out or the
// plant is gone, and turns to watering within 4.0 of it.
int AL_BehaviorGoToPlant(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 100);
        AL_SetEye(task, -1, 0);
        AL_SetEmotionMark(task, 1, 300);
        m->timeout = PetRandRange(1800, 1920);
        m->step = 1;
    }
    if (m->timeout-- <= 0) return BehaviorDone;
    const float d = PlantTurnToward(task, PlantGoal(task, true), 0x280);
    // Must come before the distance test, since -1 is also below 4.0.
    if (d < 0.0f) return BehaviorDone;
    if (d < 4.0f) {
        AL_SetBehavior(task, AL_BehaviorWaterPlant, -1);
        return BehaviorGoOn;
    }
    PlantWalkOn(task);
    return BehaviorGoOn;
}

int AL_BehaviorWaterPlant(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0:
        AL_MotionRequest(task, 1);
        m->timer = PetRandRange(60, 120);
        ALO_ActivateSecondShape(task);
        m->step = 1;
        break;
    case 1:
        if (m->timer-- > 0) break;
        AL_MotionRequest(task, 13);
        AL_SetEmotionMark(task, 1, 120);
        AL_SetEye(task, -1, 4);
        PetSound(task, 0x601A);
        m->timer = PetRandRange(60, 100);
        // Record flag 11 decides whether the pet can water. Both ways out of this behaviour, with
        // and without it, add the same 2000 to the emotion value.
        if (!AL_RecordFlagTest(task, 11)) {
            AL_AddEmotionValue(task, 8 + EmoThirsty, 2000);
            return BehaviorDone;
        }
        m->step = 2;
        break;
    case 2:
        if (m->timer-- <= 0) {
            AL_MotionRequest(task, 100);
            m->timer = 150;
            m->step = 3;
        }
        break;
    case 3: {
        const Angle h = task->work->rotation[1];
        // Steps back from the plant by 0.015 a frame while turning to face it. Over the 151 frames
        // of this step that is about 2.3 units, which makes room for the can.
        task->work->position.x -= 0.015f * kwGetSine(h);
        task->work->position.z -= 0.015f * kwGetCosine(h);
        PlantTurnToward(task, PlantGoal(task, true), 0x200);
        if (m->timer-- <= 0) {
            AL_MotionRequest(task, 235);
            PlantHangTool(task, "object_al_tool_can");
            m->timer = PetRandRange(240, 340);
            m->step = 4;
        }
        break;
    }
    case 4:
        // Steps 4 and 5 split the pouring: a timed stretch, then a closing motion that has to end
        // before the emotion value changes.
        if (m->timer-- <= 0) {
            AL_MotionRequest(task, 237);
            m->step = 5;
        }
        break;
    default:
        if (AL_MotionEnded(task)) {
            AL_AddEmotionValue(task, 8 + EmoThirsty, 2000);
            AL_SetBehavior(task, AL_BehaviorWaterDone, -1);
        }
        break;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

int AL_BehaviorWaterDone(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0:
        AL_MotionRequestOver(task, 219, 15);
        ALO_ActivateSecondShape(task);
        m->step = 1;
        break;
    case 1:
        if (AL_MotionHeld(task)) {
            // The same motion is asked for a second time, so the pet goes through it twice before
            // the field below is made.
            AL_MotionRequestOver(task, 219, 15);
            m->step = 2;
        }
        break;
    default:
        if (AL_MotionHeld(task)) {
            const Angle h = task->work->rotation[1];
            // The field is centred 4.0 in front of the pet: at heading 0 that is z + 4 with x
            // unchanged.
            const float at[3] = {task->work->position.x + 4.0f * kwGetSine(h), task->work->position.y,
                                 task->work->position.z + 4.0f * kwGetCosine(h)};
            AL_FieldCreate(173, at, 5.0f, 10);
            return BehaviorDone;
        }
        break;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}
