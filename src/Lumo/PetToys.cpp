// The garden's objects to play with: watching the television, listening to
// the radio, going to a toy and riding it, and the small acts a pet has picked
// up (one per experience flag), shown now and then when it is bored.
#include "src/Lumo/PetMindInternal.h"

#include "src/OBJECT/ObjectEffects.h"

using namespace petmind;

namespace {

void EyeFourOrDefault(Task* task) { AL_SetEye(task, -1, PetRand() < 0.5f ? 4 : 0); }
void MouthThreeOrDefault(Task* task) {
    if (PetRand() < 0.5f) AL_SetMouth(task, -1, 3);
    else AL_SetMouthDefault(task);
}

// A pet without a record knows nothing.
bool Knows(Task* task, int bit) {
    const std::uint8_t* r = Record(task);
    return r && (GardenGet32(r + PetOff::Experience) & (1u << bit));
}

// Step 0 chooses a motion, step 1 plays it and returns to 0 for another, and step 2 is the ending.
// The loop goes on for as long as the pet touches the field given by fieldKind.
int Media(Task* task, int fieldKind) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0: {
        const float r = PetRand();
        int row = r < 0.3f ? 62 : r < 0.7f ? 63 : 459;
        const int now = AL_MotionRow(task);
        // Bit 9 also stands for AL_BehaviorAct9, which uses the same two rows. They are left out
        // while either is playing, so they don't follow each other directly.
        if (Knows(task, 9) && PetRand() < 0.3f && now != 58 && now != 60) row = PetRand() < 0.5f ? 58 : 60;
        AL_MotionRequest(task, row);
        EyeFourOrDefault(task);
        MouthThreeOrDefault(task);
        m->timer = PetRandRange(300, 600);
        m->step = 1;
        break;
    }
    case 1:
        if (m->timer-- <= 0) m->step = 0;
        break;
    default:
        if (m->timer-- <= 0) {
            // The ride on a toy sets the same timer to the same range when it ends.
            m->timers[8] = static_cast<std::uint32_t>(PetRandRange(1800, 3600));
            return BehaviorDone;
        }
        break;
    }
    // Losing contact with the field starts the ending motion. Step 2 isn't tested again, so coming
    // back into the field doesn't resume the watching.
    if (m->step == 1 && !HitByCode(task, fieldKind)) {
        AL_MotionRequest(task, 573);
        m->timer = PetRandRange(120, 210);
        m->step = 2;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

int GoToMedia(Task* task, bool tv) {
    Task* toy = AL_NearestToy(task);
    float at[3];
    const int found = tv ? AL_TvViewPoint(at) : AL_PointNearRadio(at);
    // Both the object and a place to stand are needed; if either is missing, nothing has been
    // changed yet and the pet's present plans stay intact.
    if (!toy || !found) return BehaviorDone;
    ALW_SetTarget(task, toy);
    // Stored now because the walk to the target runs later, after this function has returned.
    if (MoveWork* move = MoveWorkOf(task)) move->target = {at[0], at[1], at[2]};
    AL_SetBehavior(task, AL_BehaviorPostureA, -1);
    AL_PushBehavior(task, AL_BehaviorShowMark);
    AL_PushBehavior(task, AL_BehaviorWalkToPartner);
    AL_PushBehavior(task, AL_BehaviorCall);
    AL_PushBehavior(task, AL_BehaviorWalkToTarget);
    AL_PushBehavior(task, AL_BehaviorFacePartner);
    AL_PushBehavior(task, tv ? AL_BehaviorWatchTv : AL_BehaviorListenRadio);
    return BehaviorGoOn;
}

// Replaces the whole velocity, so earlier movement doesn't add to the jump; forward goes along the
// pet's heading.
void Jump(Task* task, float forward, float up) {
    ALO_ActivateSecondShape(task);
    if (MoveWork* move = MoveWorkOf(task)) {
        const Angle h = task->work->rotation[1];
        move->velocity = {kwGetSine(h) * forward, up, kwGetCosine(h) * forward};
    }
}

} // namespace

int AL_BehaviorWatchTv(Task* task) { return Media(task, 0xC9); }
int AL_BehaviorListenRadio(Task* task) { return Media(task, 0xCA); }
int AL_BehaviorGoWatchTv(Task* task) { return GoToMedia(task, true); }
int AL_BehaviorGoListenRadio(Task* task) { return GoToMedia(task, false); }

int AL_BehaviorGoRideToy(Task* task) {
    Task* toy = AL_NearestToy(task);
    const ALW_Entry* entry = toy ? ALW_EntryOf(toy) : nullptr;
    if (!entry || !toy->work) return BehaviorDone;
    // A toy linked to another partner is left alone, while one already linked to this pet may be
    // used.
    if (entry->partner && entry->partner != ALW_EntryOf(task)) return BehaviorDone;
    if (MoveWork* move = MoveWorkOf(task))
        move->target = {toy->work->position.x, toy->work->position.y, toy->work->position.z};
    // AL_BehaviorRideToy finds its toy through this link, so it has to exist before that behavior
    // runs.
    ALW_Link(task, toy);
    AL_SetBehavior(task, AL_BehaviorPostureA, -1);
    AL_PushBehavior(task, AL_BehaviorShowMark);
    AL_PushBehavior(task, AL_BehaviorWalkToTarget);
    AL_PushBehavior(task, AL_BehaviorFaceTarget);
    AL_PushBehavior(task, AL_BehaviorRideToy);
    return BehaviorGoOn;
}

// Goes to the toy without linking to it or riding it, so a toy in use by another pet is acceptable
// here.
int AL_BehaviorGoToToy(Task* task) {
    Task* toy = AL_NearestToy(task);
    if (!toy) return BehaviorDone;
    ALW_SetTarget(task, toy);
    AL_SetBehavior(task, AL_BehaviorPostureA, -1);
    AL_PushBehavior(task, AL_BehaviorShowMark);
    AL_PushBehavior(task, AL_BehaviorWalkToPartner);
    AL_PushBehavior(task, AL_BehaviorCall);
    AL_PushBehavior(task, AL_BehaviorIdle);
    return BehaviorGoOn;
}

// Step 0 jumps, step 1 waits for the top of the jump, step 2 settles onto the toy and step 3 rides
// until the timer runs out.
int AL_BehaviorRideToy(Task* task) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = AL_PetWorkOf(task);
    MoveWork* move = MoveWorkOf(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 132);
        EyeFourOrDefault(task);
        MouthThreeOrDefault(task);
        Jump(task, 0.08f, 0.65f);
        m->step = 1;
        return BehaviorGoOn;
    }
    ALW_Entry* toy = ALW_GetPartner(task);
    // Tested on each frame after the jump, because the toy may disappear during the ride and its
    // position is read below.
    if (!toy || !toy->task || !toy->task->work) {
        AL_SetBehavior(task, AL_BehaviorIdle, -1);
        return BehaviorDone;
    }
    const TaskWork* t = toy->task->work;
    // Closes a tenth of the gap per frame, so about 4% of it is left after 30 frames. The pet
    // glides into place instead of snapping, and trails a moving toy a little; its rotation is
    // copied at once.
    if (m->step >= 2) {
        TaskVector& p = task->work->position;
        p.x += (t->position.x - p.x) * 0.1f;
        p.y += (t->position.y - p.y) * 0.1f;
        p.z += (t->position.z - p.z) * 0.1f;
    }
    task->work->rotation[1] = t->rotation[1];
    switch (m->step) {
    case 1:
        // A negative vertical speed means the jump has passed its top. Physics is turned off here
        // so that gravity doesn't work against the pull towards the toy.
        if (move && move->velocity.y < 0.0f) {
            AL_MotionRequestOver(task, 344, 30);
            if (pet) pet->flags &= ~PetFlagPhysics;
            // Counting from 29 to 0 takes 30 calls, the same number that is passed with the motion
            // request above.
            m->timer = 29;
            m->step = 2;
        }
        break;
    case 2:
        if (m->timer-- <= 0) {
            const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
            AL_FieldCreateChild(task, 0xAF, 3.5f, at, 10);
            AL_MotionRequest(task, 345);
            m->timer = 1800;
            m->step = 3;
        }
        break;
    default:
        if (m->timer-- <= 0) {
            m->timers[8] = static_cast<std::uint32_t>(PetRandRange(1800, 3600));
            // Physics must be back on before the jump off, which relies on velocity and on
            // landing.
            if (pet) pet->flags |= PetFlagPhysics;
            AL_SetBehavior(task, AL_BehaviorToyJumpOff, -1);
        }
        break;
    }
    return BehaviorGoOn;
}

// Returns straight after the jump, so the ground test first runs on the next frame, when the pet
// has had a chance to leave the toy.
int AL_BehaviorToyJumpOff(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        Jump(task, 0.3f, 0.8f);
        m->step = 1;
        return BehaviorGoOn;
    }
    return OnGround(task) ? BehaviorDone : BehaviorGoOn;
}

// ---- Learned acts -----------------------------------------------------------------------------------

namespace {

// A motion shown until it has played through a number of times (a count in local[0]).
int PlayThroughs(Task* task, int row, int least, int most, float forward = 0.0f) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, row);
        m->local[0] = PetRandRange(least, most);
        m->step = 1;
    }
    if (forward != 0.0f) AL_MoveForward(task, forward);
    if (AL_MotionEnded(task) && --m->local[0] <= 0) return BehaviorDone;
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

// A motion shown for a countdown of frames, moving `speed` a frame at `turn` off the heading.
int Countdown(Task* task, int row, int least, int most, float speed = 0.0f, Angle turn = 0) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, row);
        m->timer = PetRandRange(least, most);
        m->step = 1;
    }
    if (speed != 0.0f) {
        const Angle h = task->work->rotation[1] + turn;
        task->work->position.x += kwGetSine(h) * speed;
        task->work->position.z += kwGetCosine(h) * speed;
    }
    if (m->timer-- <= 0) return BehaviorDone;
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

int Act7AtTree(Task* task) { return Countdown(task, 288, 300, 500); }

int Act11Hold(Task* task) { return PlayThroughs(task, 310, 4, 7); }

} // namespace

// The numbers are plays of the motion, not frames.
int AL_BehaviorAct0(Task* task) { return PlayThroughs(task, 113, 120, 180, 0.15f); }
// The turn of -0x4000 is a quarter circle, so the pet moves sideways: facing +z, it drifts towards
// -x.
int AL_BehaviorAct1(Task* task) { return Countdown(task, 321, 500, 800, 0.05f, -0x4000); }
int AL_BehaviorAct3(Task* task) { return PlayThroughs(task, 309, 4, 7); }
int AL_BehaviorAct4(Task* task) { return PlayThroughs(task, 280, 2, 4); }

// Plays 318, 319 and 320 in turn, then 129 for a timed stretch. The pet moves forward from step 3
// on, once 320 has been requested.
int AL_BehaviorAct5(Task* task) {
    PetMindBlock* m = Mind(task);
    m->motionSpeed = 1.5f;
    switch (m->step) {
    case 0:
        AL_MotionRequest(task, 318);
        m->step = 1;
        break;
    case 1:
    case 2:
        if (AL_MotionEnded(task)) {
            // Steps 1 and 2 share this code: the first requests 319 and the second 320, and the
            // increment then leads on to step 3.
            AL_MotionRequest(task, m->step == 1 ? 319 : 320);
            ++m->step;
        }
        break;
    case 3:
        AL_MoveForward(task, 0.3f);
        if (AL_MotionEnded(task)) {
            AL_MotionRequest(task, 129);
            m->timer = PetRandRange(120, 180);
            m->step = 4;
        }
        break;
    default:
        AL_MoveForward(task, 0.3f);
        if (m->timer-- <= 0) return BehaviorDone;
        break;
    }
    return BehaviorGoOn;
}

int AL_BehaviorAct6(Task* task) { return Countdown(task, 301, 120, 240, 0.05f); }

int AL_BehaviorAct7(Task* task) {
    PetMindBlock* m = Mind(task);
    const PetSenseList& trees = m->senses.lists[SenseTrees];
    // The index comes from the senses and may be negative when nothing is near, so it is checked
    // against both ends before use.
    if (!trees.seen || trees.nearestIndex < 0 || trees.nearestIndex >= SenseEntries) return BehaviorDone;
    const PetSenseEntry& seen = trees.entries[trees.nearestIndex];
    const ALW_Entry* tree = seen.object;
    // Written as a negated comparison so that a distance that isn't a number is refused too. The
    // value is used below as the address of the tree's record and must not be zero.
    if (!tree || !tree->task || !(seen.distance < 40.0f) || !tree->value) return BehaviorDone;
    const int stage = TreeRecordRead(reinterpret_cast<const std::uint8_t*>(tree->value)).state;
    // Trees in state 3 or 5 qualify, and even then the act is dropped about three times in ten.
    if ((stage != 3 && stage != 5) || !(PetRand() > 0.3f)) return BehaviorDone;
    ALW_SetTarget(task, tree->task);
    AL_SetBehavior(task, AL_BehaviorWalkToPartner, -1);
    AL_PushBehavior(task, AL_BehaviorFacePartner);
    AL_PushBehavior(task, Act7AtTree);
    return BehaviorGoOn;
}

int AL_BehaviorAct8(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0:
        AL_MotionRequest(task, 282);
        m->timer = PetRandRange(120, 220);
        m->step = 1;
        break;
    case 1:
        if (m->timer-- > 0) break;
        // When the timer runs out, 40% of cases end the act, 24% (0.4 of the remaining 0.6) play
        // 284 with its sound, and 36% repeat 282 with a new time.
        if (PetRand() < 0.4f) return BehaviorDone;
        if (PetRand() < 0.4f) {
            AL_MotionRequest(task, 284);
            PetSound(task, 0x6087);
            m->step = 2;
        } else {
            AL_MotionRequest(task, 282);
            m->timer = PetRandRange(160, 280);
        }
        break;
    default:
        if (AL_MotionEnded(task)) {
            AL_MotionRequest(task, 282);
            m->timer = PetRandRange(160, 280);
            m->step = 1;
        }
        break;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

int AL_BehaviorAct9(Task* task) {
    // The random row matters on the first call alone. Countdown then leaves step 0 and ignores the
    // row and range, which is why zeros are enough afterwards.
    if (Mind(task)->step == 0) return Countdown(task, PetRand() < 0.5f ? 58 : 60, 600, 900);
    return Countdown(task, 0, 0, 0);
}

// Replaces itself with the posture, so the hold begins from there and not from whatever the pet
// was doing.
int AL_BehaviorAct11(Task* task) {
    AL_SetBehavior(task, AL_BehaviorPostureB, -1);
    AL_PushBehavior(task, Act11Hold);
    return BehaviorGoOn;
}

int AL_BehaviorAct12(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0:
        AL_MotionRequest(task, 1);
        m->timer = PetRandRange(120, 240);
        m->step = 1;
        break;
    case 1:
        if (m->timer-- > 0) break;
        {
            // The sound is left out during an area change; the dust and the field child below are
            // created regardless.
            if (GardenCurrentArea == GardenNextArea) {
                const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
                SeRequestAt(0x1013, at, task, 0, 0);
            }
            const Angle h = task->work->rotation[1];
            // Subtracting the heading puts the point 3 units behind the pet: facing +z at z = 10,
            // it lies at z = 7.
            const float behind[3] = {task->work->position.x - kwGetSine(h) * 3.0f, task->work->position.y + 0.2f,
                                     task->work->position.z - kwGetCosine(h) * 3.0f};
            const KwVector puff{behind[0], behind[1], behind[2]};
            const KwVector rise{0.0f, 0.1f, 0.0f};
            DustPtclCreate(&puff, &rise, 2.0f);
            AL_FieldCreateChild(task, 0x97, 5.0f, behind, 60);
        }
        m->timer = PetRandRange(120, 240);
        m->step = 2;
        break;
    default:
        if (m->timer-- <= 0) return BehaviorDone;
        break;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

// Plays 306 once in place, then moves forward until the motion has ended a random number of times.
int AL_BehaviorAct13(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 306);
        m->step = 1;
        return BehaviorGoOn;
    }
    if (m->step == 1) {
        if (!AL_MotionEnded(task)) return BehaviorGoOn;
        m->local[0] = PetRandRange(4, 7);
        m->step = 2;
    }
    AL_MoveForward(task, 0.1f);
    if (AL_MotionEnded(task) && --m->local[0] <= 0) return BehaviorDone;
    return BehaviorGoOn;
}

int AL_BehaviorAct14(Task* task) {
    // Comes before Countdown, which leaves step 0, so the sound is made once.
    if (Mind(task)->step == 0) PetSound(task, 0x6084);
    return Countdown(task, 575, 400, 600);
}

int AL_BehaviorAct18(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 285);
        m->timer = 0;
        m->step = 1;
        return BehaviorGoOn;
    }
    // From the 21st call on, a flame is created on each call until the motion ends. Its origin and
    // direction are the front point that AL_ShapeNodeHook last recorded, so it follows the pet's
    // pose.
    if (++m->timer >= 21) {
        if (const PetWork* pet = AL_PetWorkOf(task)) {
            const KwVector at{pet->points.front[0], pet->points.front[1], pet->points.front[2]};
            const KwVector v{pet->points.frontDir[0] * 0.5f, pet->points.frontDir[1] * 0.5f,
                             pet->points.frontDir[2] * 0.5f};
            FlamePtclCreate(&at, &v, 0.25f);
        }
    }
    return AL_MotionEnded(task) ? BehaviorDone : BehaviorGoOn;
}

int AL_BehaviorAct19(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 303);
        m->step = 1;
        // Returns before asking whether the motion has ended, so the end of the previous motion
        // can't finish this act on its first frame.
        return BehaviorGoOn;
    }
    return AL_MotionEnded(task) ? BehaviorDone : BehaviorGoOn;
}

int AL_BehaviorAct20(Task* task) { return Countdown(task, 391, 300, 500); }

// The index is the bit in the experience flags, so the order must not change. A null entry has no
// act to show; bit 2, for example, is the one AL_BehaviorSwimStart reads for the third style.
const PetBehavior AL_LearnedActTable[21] = {
    AL_BehaviorAct0,  AL_BehaviorAct1,  nullptr,          AL_BehaviorAct3,  AL_BehaviorAct4,  AL_BehaviorAct5,
    AL_BehaviorAct6,  AL_BehaviorAct7,  AL_BehaviorAct8,  AL_BehaviorAct9,  nullptr,          AL_BehaviorAct11,
    AL_BehaviorAct12, AL_BehaviorAct13, AL_BehaviorAct14, nullptr,          nullptr,          nullptr,
    AL_BehaviorAct18, AL_BehaviorAct19, AL_BehaviorAct20,
};

// Returns 1 when an act was started, and 0 when there is no record or no known bit has an act, so
// the caller can choose something else.
int AL_StartLearnedAct(Task* task) {
    const std::uint8_t* r = Record(task);
    if (!r) return 0;
    const std::uint32_t flags = GardenGet32(r + PetOff::Experience);
    PetBehavior acts[21];
    int n = 0;
    for (int bit = 0; bit <= 20; ++bit)
        if ((flags & (1u << bit)) && AL_LearnedActTable[bit]) acts[n++] = AL_LearnedActTable[bit];
    if (n == 0) return 0;
    // Taking a little off n keeps a random value of 1 inside the list: with three acts it gives
    // 2.9999, which is cut to 2. Each act is about equally likely.
    const int pick = std::clamp(static_cast<int>((static_cast<float>(n) - 0.0001f) * PetRand()), 0, n - 1);
    AL_SetBehavior(task, acts[pick], -1);
    return 1;
}
