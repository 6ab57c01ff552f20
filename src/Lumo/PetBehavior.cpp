// The pet's behaviour controller: one behaviour runs at a time from a short
// queue with time limits; reactions cut in before it each frame, a finished
// behaviour hands on to the next, and one that asks for it gets a decision.
// Every change resets the face, the head mark, the attached tasks and the
// collision switches, so no behaviour inherits another's leftovers.
#include "src/Lumo/PetMindInternal.h"

#include "src/c_colli/Collision.h"

using namespace petmind;

namespace {

// A behaviour starts with its counters and its own storage at 0 (the last two
// words carry the held pet's carry heading from one held behaviour to the next).
void ClearCounters(PetMindBlock* m) {
    m->step = m->step2 = 0;
    m->timer = m->timer2 = 0;
    m->timeout = 3600;
    for (int i = 0; i < 6; ++i) m->local[i] = 0;
}

// Message 3 to a partner whose own partner is this pet (a mutual link).
void TellMutualPartner(Task* task) {
    ALW_Entry* self = ALW_EntryOf(task);
    if (self && self->partner && self->partner->partner == self && self->partner->task)
        ALW_SendMessage(self->partner->task, 3);
}

} // namespace

PetBehavior AL_CurrentBehavior(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m || m->index < 0 || m->index >= BehaviorSlots) return nullptr;
    return m->slots[m->index];
}

void AL_BehaviorReset(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    PetMindBlock& m = pet->mind;
    pet->scratch[7] = 0;
    pet->shape.pitch = 0;
    if (pet->shape.root) AL_AttachClearRequests(pet->shape.root);
    pet->shape.held[0].target = pet->shape.held[1].target = 0.0f;
    if (AL_CurrentBehavior(task) != m.previous) {
        AL_SetEye(task, -1, pet->face.defaultEye);
        AL_SetMouth(task, -1, pet->face.defaultMouth);
    }
    pet->mark.pendingKind = 0;
    pet->mark.framesLeft = 0;
    pet->mark.pendingFrames = 0;
    for (int n : {1, 3}) {
        if (Task* attached = reinterpret_cast<Task*>(pet->scratch[n])) attached->exec = TaskMarkFree;
        pet->scratch[n] = 0;
    }
    pet->flags |= PetFlagColliOn;
    if (CollisionRecord* record = task->work->collision; record && record->shapeCount > 1) {
        record->shapes[1].flags |= 0x7u;
        record->shapes[1].flags &= ~0x70u;
    }
    AL_SetHoldable(task);
    if (CollisionRecord* record = task->work->collision) {
        for (int n : {0, 2})
            if (n < record->shapeCount) record->shapes[n].flags &= ~0x10u;
    }
    pet->flags |= PetFlagPhysics;
}

void AL_SetBehavior(Task* task, PetBehavior behavior, std::int32_t limit) {
    PetMindBlock* m = Mind(task);
    if (!m) return;
    ClearCounters(m);
    m->previous = AL_CurrentBehavior(task);
    for (int i = 0; i < BehaviorSlots; ++i) m->slots[i] = nullptr;
    m->slots[0] = behavior;
    m->limits[0] = limit;
    m->count = 1;
    m->index = 0;
    m->setWord = 0;
    TellMutualPartner(task);
    AL_BehaviorReset(task);
}

// A push goes behind the last queued behaviour (index + count): writing at the
// count alone would overwrite a waiting behaviour once the queue has moved on.
void AL_PushBehavior(Task* task, PetBehavior behavior) {
    PetMindBlock* m = Mind(task);
    if (!m || m->count >= BehaviorSlots - 1) return;
    const int at = m->index + m->count;
    if (at >= BehaviorSlots - 1) return;
    m->slots[at] = behavior;
    m->limits[at] = -1;
    ++m->count;
}

int AL_BehaviorNext(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return 0;
    ClearCounters(m);
    m->previous = AL_CurrentBehavior(task);
    --m->count;
    ++m->index;
    return m->index < BehaviorSlots && m->slots[m->index] ? 1 : 0;
}

void AL_BehaviorSwapBack(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m || m->index < 0 || m->index >= BehaviorSlots) return;
    ClearCounters(m);
    std::swap(m->slots[m->index], m->previous);
    m->setWord = 0;
    TellMutualPartner(task);
    AL_BehaviorReset(task);
    m->resumed = 0;
}

void AL_BehaviorInit(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    PetMindBlock& m = pet->mind;
    m.step = 0;
    m.timer = m.timer2 = 0;
    m.range = 80.0f;
    m.home[0] = pet->head.position.x;
    m.home[1] = pet->head.position.y;
    m.home[2] = pet->head.position.z;
    AL_SetBehavior(task, AL_BehaviorIdle, -1);
    for (std::uint32_t& t : m.timers) t = 0;
    m.afterTimers[0] = m.afterTimers[1] = 0;
}

void AL_BehaviorTimersTick(Task* task) {
    if (PetMindBlock* m = Mind(task))
        for (std::uint32_t& t : m->timers)
            if (t > 0) --t;
}

int AL_BehaviorInterrupt(Task* task) {
    const PetBehavior now = AL_CurrentBehavior(task);
    if (now == AL_BehaviorEvolve || now == AL_BehaviorDeath) return 0;
    int fired = 0;
    const bool water = AL_CheckWater(task) != 0;
    fired |= water;
    const bool resting = now == AL_BehaviorSleep || now == AL_BehaviorLieDown;
    if (!water && !resting) {
        for (int (*check)(Task*) : {AL_CheckWhistle, AL_CheckBall, AL_CheckHat, AL_CheckSeed, AL_CheckFruit,
                                    AL_CheckAnimal, AL_CheckObjectHit})
            fired |= check(task) != 0;
    }
    const bool held = AL_CheckHeld(task) != 0;
    fired |= held;
    if (!held) fired |= AL_CheckStroke(task) != 0;
    const bool bumped = AL_CheckBump(task) != 0;
    fired |= bumped;
    if (fired) {
        if (ALW_Entry* self = ALW_EntryOf(task)) {
            self->message = 0;
            self->partner = nullptr;
            self->target = nullptr;
        }
        ALW_Unlink(task);
    }
    return fired;
}

void AL_BehaviorControl(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !(pet->flags & PetFlagMind)) return;
    PetMindBlock& m = pet->mind;
    const bool scripted = (pet->flags & PetFlagScripted) != 0;
    if (!scripted) AL_BehaviorTimersTick(task);
    AL_BehaviorInterrupt(task);
    const PetBehavior behavior = AL_CurrentBehavior(task);
    int result = behavior ? behavior(task) : BehaviorDone;
    // The behaviour may have replaced the queue: its limit is the current slot's.
    if (!scripted && m.index >= 0 && m.index < BehaviorSlots && m.limits[m.index] > 0) {
        if (--m.limits[m.index] == 0) result = BehaviorDone;
    }
    switch (result) {
    case BehaviorDone:
        if (!AL_BehaviorNext(task)) AL_SetBehavior(task, AL_BehaviorIdle, -1);
        break;
    case BehaviorAbort: AL_SetBehavior(task, AL_BehaviorIdle, -1); break;
    case BehaviorDecide:
        if (!scripted) AL_DecideBehavior(task);
        break;
    default: break;
    }
}

namespace {

// The first frame of the standing behaviours: motion 0 and no collision.
PetWork* StandFirstFrame(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (pet && pet->mind.step == 0) {
        AL_MotionRequest(task, 0);
        pet->flags &= ~PetFlagColliOn;
        pet->mind.step = 1;
    }
    return pet;
}

} // namespace

int AL_BehaviorStandStill(Task* task) {
    PetWork* pet = StandFirstFrame(task);
    if (!pet) return BehaviorDone;
    if (pet->mind.timer++ > 60) {
        pet->flags |= PetFlagColliOn;
        AL_SetBehavior(task, AL_BehaviorIdle, -1);
        return BehaviorDone;
    }
    return BehaviorGoOn;
}

int AL_BehaviorStandHold(Task* task) { return StandFirstFrame(task) ? BehaviorGoOn : BehaviorDone; }
