// The pet race's own pieces: the behaviours the race controller sets when a
// running pet meets a feature of the course (stops, calls, cries, lanes, the
// numbered toys, the fruit trees), the table that pairs each race tree with
// its fallen fruit, and the race fruit that a waiting pet eats in four bites.
#include "src/Lumo/PetMindInternal.h"

using namespace petmind;

// Holds the shared race state and the behaviours that act on it. The tables and hooks start empty
// and are filled from outside; behaviours read them to pick lanes, toys and what to do next. A pet
// and its fruit talk through the registry link: the pet sends message 2 while it holds the fruit,
// the fruit counts those into bites and answers with message 4 when it is gone. Many of the
// behaviours don't end by themselves and last until something else replaces them.
AL_RaceValues AL_Race{};
AL_RaceObjectTable AL_RaceObjects{};
PetBehavior AL_RaceRun = nullptr;

namespace {

PetWork* RacePet(Task* task) { return AL_PetWorkOf(task); }

std::int32_t RaceAbility(Task* task) { return AL_SkillPointsForRace(task, 6); }

// The race run (the controller's), or standing idle without one.
void RunOn(Task* task) { AL_SetBehavior(task, AL_RaceRun ? AL_RaceRun : AL_BehaviorIdle, -1); }
void QueueRun(Task* task) { AL_PushBehavior(task, AL_RaceRun ? AL_RaceRun : AL_BehaviorIdle); }

// Brakes the pet and reports that the behaviour goes on, so a behaviour that ends on this call
// leaves its end to others.
int Damped(Task* task) {
    DampOnGround(task, 0.9f);
    return BehaviorGoOn;
}

// The call field: a child field of kind 175, 3.0 ahead and 1.0 up.
void CallField(Task* task, float radius, int life) {
    const Angle h = task->work->rotation[1];
    const float at[3] = {task->work->position.x + kwGetSine(h) * 3.0f, task->work->position.y + 1.0f,
                         task->work->position.z + kwGetCosine(h) * 3.0f};
    AL_FieldCreateChild(task, 175, radius, at, life);
}

float HorizontalTo(Task* task, const float at[3]) {
    const float dx = at[0] - task->work->position.x, dz = at[2] - task->work->position.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

// ---- The race object table ---------------------------------------------------------------------------

void AL_RaceTreeTableClear() { AL_RaceObjects = {}; }

Task* AL_RaceTreePick() {
    // Every entry in use: none to give (drawing on would never end).
    bool free = false;
    for (const AL_RaceObjectEntry& e : AL_RaceObjects.entries) free |= e.inUse == 0;
    if (!free) return nullptr;
    int i;
    do {
        // Scaling by 7.999 keeps the index from 0 to 7 even for a draw of 1.0; a draw of 0.5 gives
        // entry 3. Entries in use are drawn again, so the free ones keep equal chances.
        i = static_cast<int>(PetRand() * 7.999f);
    } while (AL_RaceObjects.entries[i].inUse);
    // The entry stays taken until AL_RaceTreeTableClear, so two pets don't get the same entry.
    AL_RaceObjects.entries[i].inUse = 1;
    return AL_RaceObjects.entries[i].tree;
}

Task* AL_RaceTreeFruit(Task* pet) {
    const PetWork* w = AL_PetWorkOf(pet);
    // Scratch word 4 holds the tree's task at this stage. AL_RaceWaitObject later overwrites it
    // with the fruit, after which this lookup no longer finds a match by tree.
    Task* tree = w ? reinterpret_cast<Task*>(w->scratch[4]) : nullptr;
    if (!tree) return nullptr;
    for (const AL_RaceObjectEntry& e : AL_RaceObjects.entries)
        if (e.tree == tree) return e.fruit;
    return nullptr;
}

std::uint16_t AL_RaceTreeShakeFrames(std::int32_t power) {
    // Only the low 16 bits count. 4000 points give 9000 / 18 = 500 frames, 0 points the longest
    // time, 722.
    const std::int32_t p = static_cast<std::uint16_t>(power);
    // Above 13,000 points the time would be negative: the tree shakes no time at all.
    return static_cast<std::uint16_t>(std::max(0, (13000 - p) / 18));
}

// ---- The race fruit ----------------------------------------------------------------------------------

ALO_RaceFruitWork* ALO_RaceFruitWorkOf(Task* task) {
    // The fruit's work begins with the common task work as its head, so the one pointer serves for
    // both views.
    return task && task->work ? reinterpret_cast<ALO_RaceFruitWork*>(task->work) : nullptr;
}

namespace {

void FruitMode(TaskWork* w, int mode) {
    w->mode = static_cast<std::uint8_t>(mode);
    // Sub-mode 0 marks the first frame of a mode, which ALO_RaceFruitEaten uses to reset its
    // timer.
    w->subMode = 0;
}

} // namespace

void ALO_RaceFruitDrop(Task* task) {
    TaskWork* w = task->work;
    w->subMode = 1;
    MoveWorkStep(task);
    // The old timer value is tested, so a count from 0 gives eleven frames of falling before the
    // twelfth switches to rolling.
    if (w->timer++ > 10) FruitMode(w, 2);
}

void ALO_RaceFruitRest(Task* task) {
    TaskWork* w = task->work;
    w->subMode = 1;
    if (w->collision && (w->collision->flags & ColliRecMoved)) FruitMode(w, 2);
    // Tested last so that being picked up wins over a push in the same frame.
    if (ALW_IsAttached(task)) FruitMode(w, 3);
}

void ALO_RaceFruitRoll(Task* task) {
    TaskWork* w = task->work;
    MoveWork* move = MoveWorkOf(task);
    w->subMode = 1;
    MoveWorkStep(task);
    if (move && !(move->flags & MoveStopped)) {
        // The bit is cleared before the ground and wall tests and read after them, so a bit left
        // from an earlier frame can't put a moving fruit to rest. A stopped fruit skips this and
        // keeps its bit.
        w->flags &= static_cast<std::uint16_t>(~1u);
        move->contact = 0;
        MoveLandQuery(task);
        MoveHitGround(task);
        MoveHitWall(task);
    }
    if (w->flags & 1u) FruitMode(w, 1);
    if (ALW_IsAttached(task)) FruitMode(w, 3);
}

void ALO_RaceFruitEaten(Task* task) {
    ALO_RaceFruitWork* f = ALO_RaceFruitWorkOf(task);
    // Taken every frame, so the pet has to send its message again each time for the eating to go
    // on.
    const std::uint16_t message = ALW_TakeMessage(task);
    if (f->head.subMode == 0) {
        f->head.subMode = 1;
        f->head.timer = 0;
    }
    // Frames without the message don't count, so a pause in eating only delays the bite. After a
    // reset the counter has to pass 60 before a bite comes off.
    if (message == 2 && f->head.timer++ > 60) {
        --f->bites;
        f->head.timer = 0;
        // Three bites left give 1.5, two 1.0, one 0.5. The same size goes to the collision shape
        // and to the registry entry, where AL_HoldPoint uses it as the radius, so a smaller fruit
        // is held closer.
        const float size = static_cast<float>(f->bites) * 0.5f;
        if (f->head.collision && f->head.collision->shapeCount > 1) f->head.collision->shapes[1].a = size;
        ALW_Entry* e = ALW_EntryOf(task);
        if (e) e->size[0] = size;
        if (f->bites == 0) {
            // The partner is told only if the link is mutual, so a pet that has moved on to
            // something else gets no stray message.
            if (e && e->partner && e->partner->partner == e) e->partner->message = 4;
            // Freeing is left to the task's next run, because ALO_FollowHolder and the collision
            // call still use the work in this one.
            task->exec = TaskFree;
        }
    }
    ALO_FollowHolder(task);
}

void ALO_RaceFruitExec(Task* task) {
    static void (*const Modes[4])(Task*) = {ALO_RaceFruitDrop, ALO_RaceFruitRest, ALO_RaceFruitRoll,
                                            ALO_RaceFruitEaten};
    // A mode outside the table does nothing, but the fruit is still registered for collision.
    if (task->work && task->work->mode < 4) Modes[task->work->mode](task);
    ColliRegister(task);
}

// ---- Race behaviours ----------------------------------------------------------------------------------

int AL_RaceStand(Task* task) {
    // The step makes sure the motion is requested once; asking again each frame could restart it.
    // The behaviours below follow the same pattern.
    if (Mind(task)->step == 0) {
        AL_MotionRequest(task, 0);
        Mind(task)->step = 1;
    }
    return Damped(task);
}

int AL_RaceStartled(Task* task) {
    if (Mind(task)->step == 0) {
        AL_MotionRequest(task, 1);
        AL_SetEmotionMark(task, 1, 120);
        Mind(task)->step = 1;
    }
    return Damped(task);
}

int AL_RaceHesitate(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 13);
        AL_SetEmotionMark(task, 1, 40);
        m->timer = 0;
        m->step = 1;
    }
    // Ends by itself after 61 frames, unlike its neighbours, which wait to be replaced.
    if (m->timer++ > 60) return BehaviorDone;
    return Damped(task);
}

int AL_RaceRest(Task* task) {
    if (Mind(task)->step == 0) {
        AL_MotionRequest(task, 3);
        AL_SetEmotionMark(task, 3, 60);
        Mind(task)->step = 1;
    }
    return Damped(task);
}

// 0 points give 300 and 5000 give 200. From 15,000 points the result is zero or negative, which a
// caller has to allow for.
std::int32_t AL_RaceRestLimit(Task* task) { return (15000 - RaceAbility(task)) / 50; }

int AL_RaceCall(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 190);
        m->timer = 0;
        m->step = 1;
    }
    // After the first second or so a new short-lived field is made every frame, so the call lasts
    // as long as the behaviour does.
    if (m->timer++ > 60) CallField(task, 1.5f, 2);
    return Damped(task);
}

int AL_RaceCry(Task* task) {
    if (Mind(task)->step == 0) {
        AL_MotionRequest(task, 568);
        Face(task, 1, 8);
        AL_SetEmotionMark(task, 5, 300);
        Mind(task)->step = 1;
    }
    return Damped(task);
}

// The same as the cry; the hop itself is the velocity that AL_RaceAtLane sets before choosing this
// behaviour.
int AL_RaceCryHop(Task* task) { return AL_RaceCry(task); }

int AL_RaceChooseNumber(Task* task) {
    PetWork* pet = RacePet(task);
    if (!pet) return BehaviorDone;
    // 0 points give a 30 percent chance of the right number and 1000 points 60 percent; from about
    // 2334 points the pet can't miss. The random choice from 0 to 3 can still hit the right number
    // by luck.
    const float chance = static_cast<float>(RaceAbility(task)) * 3.0f * 0.0001f + 0.3f;
    pet->raceWords[1] = PetRand() < chance ? static_cast<std::uint32_t>(AL_Race.chosenNumber)
                                           : static_cast<std::uint32_t>(PetRand() * 3.9999f);
    return BehaviorDone;
}

int AL_RaceFindToy(Task* task) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = RacePet(task);
    // Steps 1 and 2 alternate: a pause of about 60 frames, one look through the toys, then another
    // pause. The second timer counts the looks that found nothing.
    if (m->step == 0) {
        m->timer2 = 0;
        m->step = 1;
    }
    if (m->step == 1) {
        AL_MotionRequest(task, 3);
        AL_SetEmotionMark(task, 3, 60);
        m->timer = 0;
        m->step = 2;
    }
    if (m->timer++ <= 60) return Damped(task);
    for (Task*& slot : AL_Race.toys) {
        if (!slot || !slot->work) continue;
        // After five looks without a match the pet takes the first toy still there, so it can't be
        // stuck on a number that has already gone.
        if (m->timer2 > 4 || slot->work->id == pet->raceWords[1]) {
            ALW_SetTarget(task, slot);
            // Emptying the slot claims the toy, so that other runners no longer find it.
            slot = nullptr;
            return BehaviorDone;
        }
    }
    ++m->timer2;
    m->step = 1;
    return Damped(task);
}

int AL_RaceGoToLane(Task* task) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = RacePet(task);
    MoveWork* move = MoveWorkOf(task);
    if (!pet || !move) return BehaviorDone;
    if (m->step == 0) {
        ALO_ActivateSecondShape(task);
        AL_MotionRequest(task, 191);
        AL_SetEye(task, -1, 4);
        // Takes the lowest running lane that is free or already its own, then a waiting place in
        // the same way. If both rows are full it heads for lane 0 without a claim.
        int lane = -1;
        for (int i = 0; i < 4 && lane < 0; ++i)
            if (AL_Race.laneRunners[i] == task || !AL_Race.laneRunners[i]) lane = i, AL_Race.laneRunners[i] = task;
        for (int i = 0; i < 4 && lane < 0; ++i)
            if (AL_Race.laneWaiting[i] == task || !AL_Race.laneWaiting[i]) lane = i, AL_Race.laneWaiting[i] = task;
        pet->raceWords[0] = static_cast<std::uint32_t>(std::max(lane, 0));
        const float* point = AL_Race.lanePoints[pet->raceWords[0]];
        move->target = {point[0], point[1], point[2]};
        task->work->flags &= static_cast<std::uint16_t>(~0x8000u);
        m->step = 1;
    }
    // The mask keeps the index within the four lanes whatever the stored word holds.
    const int lane = static_cast<int>(pet->raceWords[0] & 3);
    MoveTurnToTarget(task, 0x100);
    const float d = HorizontalTo(task, AL_Race.lanePoints[lane]);
    // Must come before the arrival test: a pet with just a waiting place stops 15 short, leaving
    // the lane point to its runner.
    if (d < 15.0f && AL_Race.laneRunners[lane] != task) {
        AL_SetBehavior(task, AL_RaceWaitLane, -1);
        return BehaviorGoOn;
    }
    if (d < 2.0f) {
        AL_SetBehavior(task, AL_RaceAtLane, -1);
        return BehaviorGoOn;
    }
    if (OnGround(task)) MoveAlongHeading(task, 0.8f * 0.055f);
    m->motionSpeed = HorizontalSpeed(task) * 18.0f;
    return BehaviorGoOn;
}

int AL_RaceWaitLane(Task* task) {
    PetMindBlock* m = Mind(task);
    const PetWork* pet = RacePet(task);
    if (m->step == 0) {
        ALO_ActivateSecondShape(task);
        AL_MotionRequest(task, 190);
        m->step = 1;
    }
    // Something else has to move this pet into the runner's place. The walk then starts over, and
    // its first step claims the lane again.
    if (pet && AL_Race.laneRunners[pet->raceWords[0] & 3] == task) {
        AL_SetBehavior(task, AL_RaceGoToLane, -1);
        return BehaviorGoOn;
    }
    return Damped(task);
}

int AL_RaceAtLane(Task* task) {
    PetMindBlock* m = Mind(task);
    const PetWork* pet = RacePet(task);
    if (m->step == 0) {
        ALO_ActivateSecondShape(task);
        AL_MotionRequest(task, 190);
        if (pet) AL_Race.laneReached[pet->raceWords[0] & 3] = 1;
        AL_SetEye(task, -1, 4);
        m->step = 1;
    }
    // Without a feature behaviour set, this hit is passed over and the next one is tried.
    if (ALO_GetHitTask(task, 1, 200) && AL_RaceFeature) {
        AL_SetBehavior(task, AL_RaceFeature, 120);
        // Queued after the new behaviour is set, so the pet goes back to running once that one
        // ends.
        QueueRun(task);
    } else if (ALO_GetHitTask(task, 1, 195)) {
        if (MoveWork* move = MoveWorkOf(task)) {
            // Adding 0x8000 turns the heading by half a turn, so the pet is thrown backward at 0.2
            // and up at 1.0.
            const Angle h = task->work->rotation[1] + 0x8000;
            move->velocity = {0.2f * kwGetSine(h), 1.0f, 0.2f * kwGetCosine(h)};
        }
        AL_SetBehavior(task, AL_RaceCryHop, 500);
        QueueRun(task);
    }
    return Damped(task);
}

int AL_RaceWaitObject(Task* task) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = RacePet(task);
    if (m->step == 0) {
        ALO_ActivateSecondShape(task);
        AL_MotionRequest(task, 213);
        CallField(task, 1.5f, 2);
        m->step = 1;
    }
    if (ALO_GetHitTask(task, 1, 0xAA)) {
        Task* object = AL_RaceTreeFruit(task);
        // The word changes from the tree to its fruit, which AL_RaceClimb then runs toward. A tree
        // without a fruit sends the pet back to the run.
        if (pet) pet->scratch[4] = reinterpret_cast<std::intptr_t>(object);
        if (object) AL_SetBehavior(task, AL_RaceClimb, -1);
        else RunOn(task);
        return BehaviorGoOn;
    }
    return Damped(task);
}

int AL_RaceHoldObject(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        ALO_ActivateSecondShape(task);
        AL_MotionRequest(task, 175);
        AL_SetEye(task, -1, 4);
        m->step = 1;
    }
    // Must run every frame to keep the fruit at the hands. A 0 means the link is broken, and the
    // pet runs on.
    if (!AL_HoldPoint(task)) {
        RunOn(task);
        return BehaviorGoOn;
    }
    // Feeds the bite counter in ALO_RaceFruitEaten, one count per frame.
    ALW_SendMessage(task, 2);
    if (ALW_Entry* self = ALW_EntryOf(task); self && self->message == 4) {
        // Cleared by hand, or the next behaviour to read messages would find the old one.
        self->message = 0;
        RunOn(task);
        return BehaviorGoOn;
    }
    return Damped(task);
}

int AL_RaceClimb(Task* task) {
    PetMindBlock* m = Mind(task);
    const PetWork* pet = RacePet(task);
    if (m->step == 0) {
        AL_ChooseRunMotion(task);
        m->step = 1;
    }
    if (const Task* object = pet ? reinterpret_cast<Task*>(pet->scratch[4]) : nullptr; object && object->work) {
        // The target is refreshed each frame because the fruit may still be falling or rolling.
        if (MoveWork* move = MoveWorkOf(task))
            move->target = {object->work->position.x, object->work->position.y, object->work->position.z};
        MoveTurnToTarget(task, 0x280);
    }
    // Skill adds little to the push: 2000 points raise it from 0.095 to 0.106.
    if (OnGround(task))
        MoveAlongHeading(task, 0.095f + static_cast<float>(AL_SkillPointsForRace(task, 2)) * 0.0001f * 0.055f);
    return BehaviorGoOn;
}

// Stays null until a feature is chosen, so users must test it as AL_RaceAtLane does.
PetBehavior AL_RaceFeature = nullptr;
