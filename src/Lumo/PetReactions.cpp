// What takes a pet over whatever it is doing: the checks the controller runs
// every frame before the behaviour, and the reactions they start: answering
// player 1's whistle, chasing the ball, being hit by an object, being stroked,
// being bumped, and the landings after a throw or a flight out of an egg.
#include "src/Lumo/PetMindInternal.h"

#include "src/c_colli/Collision.h"

using namespace petmind;

// While this is nonzero, AL_BehaviorChaseBall shows emotion mark 5 and ends. AL_CheckBall does not
// read it, so a chase may start and then stop on its first frame.
std::int32_t AL_BallInPlay = 0;

namespace {

// The garden ball: the toy of kind 4 (null when it is not out).
Task* GardenBall() {
    // The first match wins. An entry whose task has no work is passed over, so callers may read
    // ball->work once they have tested the task itself for null.
    for (int n = 0; n < ALW_Counts[ALW_Toy]; ++n)
        if (ALW_Entry* e = ALW_GetEntry(ALW_Toy, n); e && e->kind == 4 && e->task && e->task->work) return e->task;
    return nullptr;
}

float DistanceTo(Task* task, const TaskWork* other) {
    const float dx = other->position.x - task->work->position.x, dy = other->position.y - task->work->position.y,
                dz = other->position.z - task->work->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::uint8_t* ReactionMemory(Task* task) { return AL_CharacterMemory(Record(task), AL_CurrentCharacter()); }

// A hit of code `code` on the pet this frame.
Task* HitBy(Task* task, int code) {
    // The hit searches run from a cursor, so it is reset before each ColliFind call; keep the two
    // together.
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindHitByCode(task, code);
    return hit ? hit->other : nullptr;
}

// The hat falls off as a garden head toy when a hat record is free.
void DropHat(Task* task) {
    std::uint8_t* r = Record(task);
    if (!r || r[PetOff::Hat] == 0) return;
    // The slot is only a test that a hat record is free. With none free the hat stays on, so it
    // cannot be lost.
    std::uint8_t* slot = AL_SaveFindFreeSlot(ALW_Hat);
    if (!slot) return;
    const float at[3] = {task->work->position.x, task->work->position.y + 3.0f, task->work->position.z};
    const float up[3] = {0.0f, 0.3f, 0.0f};
    ALO_ObakeHeadCreate(r[PetOff::Hat], at, PetRandRange(0, 0xFFFF), up, nullptr);
    // Cleared only after the number has gone to the new toy. The zero also makes further calls
    // return at once, which lets AL_BehaviorThrown call this on every frame at a wall.
    r[PetOff::Hat] = 0;
    if (PetWork* pet = AL_PetWorkOf(task)) pet->shape.flags |= ShapeFlagStale;
}

} // namespace

float AL_WaterSurfaceOf(std::int32_t area) {
    switch (area) {
    case AreaNeut: return -2.2f;
    case AreaHero: return -1.5f;
    case AreaDark: return -1.0f;
    // Any other area gets a level so low that an ordinary height compares as above the water.
    default: return -10000.0f;
    }
}

// ---- The checks ------------------------------------------------------------------------------------

int AL_CheckWhistle(Task* task) {
    const TaskWork* p = PlayerTaskWorkAt(0);
    if (!p || p->mode != 42) return 0;
    const float dx = p->position.x - task->work->position.x, dy = p->position.y - task->work->position.y,
                dz = p->position.z - task->work->position.z;
    // Compares squares to spare the root: 10000 is a range of 100. The negated form also rejects a
    // distance that is not a number.
    if (!(dx * dx + dy * dy + dz * dz < 10000.0f)) return 0;
    const std::uint8_t* memory = ReactionMemory(task);
    // The byte is read as signed, so a stored 200 counts as -56 and fails the test. A pet already
    // answering or coming is left alone, because setting the behaviour again would start it over.
    // The result is 1 for a pet in range even when nothing was started.
    if (memory && static_cast<std::int8_t>(memory[0]) > 50 && AL_CurrentBehavior(task) != AL_BehaviorAnswerWhistle &&
        AL_CurrentBehavior(task) != AL_BehaviorComeToPlayer)
        AL_SetBehavior(task, AL_BehaviorAnswerWhistle, -1);
    return 1;
}

int AL_CheckBall(Task* task) {
    Task* ball = GardenBall();
    if (!ball || AL_GetEmotion(task, 12) <= 4000 || !(DistanceTo(task, ball->work) < 50.0f)) return 0;
    // Starting a chase costs 2000 of emotion 12: 4500 becomes 2500, below the 4000 needed here but
    // still above the 1000 at which AL_BehaviorChaseBall gives up.
    AL_AddEmotionValue(task, 12, -2000);
    AL_SetBehavior(task, AL_BehaviorChaseBall, -1);
    return 1;
}

int AL_CheckObjectHit(Task* task) {
    // The behaviour test comes first so that a hit lasting several frames does not restart the
    // reaction on each of them.
    if (AL_CurrentBehavior(task) == AL_BehaviorObjectHit || !HitBy(task, 0xA2)) return 0;
    AL_SetBehavior(task, AL_BehaviorObjectHit, 500);
    return 1;
}

int AL_CheckStroke(Task* task) {
    const PetBehavior now = AL_CurrentBehavior(task);
    // AL_BehaviorStroked can hand over to AL_BehaviorSleepOn while the hand is still on the pet;
    // without that entry the next frame would wake it into being stroked again.
    if (now == AL_BehaviorStroked || now == AL_BehaviorSleepOn || now == AL_BehaviorCry || now == AL_BehaviorSulk ||
        now == AL_BehaviorWeep)
        return 0;
    if (!OnGround(task) || !ALO_GetHitTask(task, 0, 2)) return 0;
    AL_SetBehavior(task, AL_BehaviorStroked, -1);
    return 1;
}

int AL_CheckBump(Task* task) {
    const PetBehavior now = AL_CurrentBehavior(task);
    if (now == AL_BehaviorKnockedOver || now == AL_BehaviorEvolve || now == AL_BehaviorDeath) return 0;
    if (!(task->work->flags & 0x4u)) return 0;
    // The flag is used up here, before the hit is looked for, so a bump without a matching hit is
    // dropped and not tried again on the next frame.
    task->work->flags &= ~0x4u;
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindPlayerHitOnShape(task, 1);
    const TaskWork* p = hit && hit->other ? hit->other->work : PlayerTaskWorkAt(0);
    if (!hit || !p) return 0;
    if (MoveWork* move = MoveWorkOf(task)) {
        float dx = task->work->position.x - p->position.x, dz = task->work->position.z - p->position.z;
        const float l = std::sqrt(dx * dx + dz * dz);
        // The push points from the player to the pet. An offset of (3, 4) has length 5 and gives a
        // velocity of (0.48, 1.5, 0.64). At length 0 there is no direction to divide out, and the
        // pet goes straight up.
        if (l > 0.0f) {
            dx /= l;
            dz /= l;
        }
        move->velocity = {dx * 0.8f, 1.5f, dz * 0.8f};
    }
    // The velocity has to be set by now, because the first step of Landing reads it to turn the
    // pet along its flight.
    AL_SetBehavior(task, AL_BehaviorKnockedOver, -1);
    DropHat(task);
    return 1;
}

// ---- The reactions --------------------------------------------------------------------------------

int AL_BehaviorAnswerWhistle(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0:
        AL_MotionRequestOver(task, 0, 10);
        m->timer = PetRandRange(20, 59);
        m->step = 1;
        break;
    case 1:
        // The test reads the timer before lowering it, so a value of 20 lets 20 frames pass and
        // fires on the 21st.
        if (m->timer-- <= 0) {
            AL_MotionRequestOver(task, PetRand() < 0.5f ? 238 : 3, 10);
            AL_SetEmotionMark(task, 3, 180);
            m->timer = PetRandRange(20, 79);
            m->step = 2;
        }
        break;
    case 2:
        if (m->timer-- <= 0) {
            AL_MotionRequestOver(task, 100, 10);
            m->step = 3;
        }
        break;
    case 3:
        m->motionSpeed = 1.5f;
        if (MoveTurnToPlayer(task, 0, 0x300) < 0x100) {
            AL_SetEmotionMark(task, 1, 60);
            m->timer = PetRandRange(20, 39);
            // Step 4 is the default case, the last wait. Seven times in ten, step 5 is put in
            // front of it to play out a motion; the timer does not run meanwhile, so the full wait
            // still follows.
            m->step = 4;
            if (PetRand() < 0.7f) {
                AL_MotionRequestOver(task, 492, 10);
                AL_SetEye(task, -1, 4);
                PetSound(task, 0x6019);
                m->step = 5;
            }
        }
        break;
    case 5:
        if (AL_MotionEnded(task)) m->step = 4;
        break;
    default:
        if (m->timer-- <= 0) AL_SetBehavior(task, AL_BehaviorComeToPlayer, -1);
        break;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

int AL_BehaviorComeToPlayer(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        const float r = PetRand();
        AL_MotionRequestOver(task, r < 0.2f ? 118 : r < 0.6f ? 119 : 106, 10);
        AL_SetEye(task, -1, 4);
        AL_SetMouth(task, -1, PetRand() < 0.4f ? 1 : 3);
        AL_SetEmotionMark(task, 4, 120);
        m->step = 1;
    }
    // The target is taken anew each frame because the player moves; the distance test and the turn
    // below both depend on it.
    TargetPlayer(task);
    if (++m->timer % 100 == 0 && PetRand() < 0.1f) {
        AL_SetBehavior(task, AL_BehaviorTrip, -1);
        return BehaviorGoOn;
    }
    if (TargetDistance(task) < 8.0f) return BehaviorDone;
    MoveTurnToTarget(task, 0x100);
    // The speed grows with the skill: 0 points give 0.05, 2000 give 0.06 and 10000 give 0.1.
    if (OnGround(task))
        MoveAlongHeading(task, (1.0f + static_cast<float>(AL_SkillPointsForGait(task, 2)) * 0.0001f) * 0.05f);
    return BehaviorGoOn;
}

int AL_BehaviorChaseBall(Task* task) {
    PetMindBlock* m = Mind(task);
    Task* ball = GardenBall();
    // Each BehaviorDone of this behaviour goes through here, so the link is released before the
    // chase is over.
    const auto end = [task] {
        ALW_Unlink(task);
        return BehaviorDone;
    };
    if (m->step == 0) {
        const float r = PetRand();
        AL_MotionRequestOver(task, r < 0.15f ? 118 : r < 0.6f ? 119 : 106, 10);
        AL_SetEye(task, -1, 4);
        AL_SetMouth(task, -1, PetRand() < 0.4f ? 1 : 3);
        AL_SetEmotionMark(task, 1, 120);
        m->step = 1;
    }
    // The ball is looked up again every frame since it can vanish during the chase. This test must
    // stay ahead of the lines that read ball->work.
    if (!ball || (ball->work->flags & 0x8000u)) return end();
    MoveWork* move = MoveWorkOf(task);
    // Aims 2% farther from the garden's origin than the ball lies: a ball at x = 50 gives a target
    // at x = 51.
    if (move)
        move->target = {ball->work->position.x * 1.02f, ball->work->position.y, ball->work->position.z * 1.02f};
    if (++m->timer % 100 == 0 && PetRand() < 0.15f) {
        AL_SetBehavior(task, AL_BehaviorTrip, -1);
        return BehaviorGoOn;
    }
    if (AL_BallInPlay) {
        AL_SetEmotionMark(task, 5, 240);
        return end();
    }
    MoveTurnToTarget(task, 0x180);
    if (OnGround(task)) MoveAlongHeading(task, 0.028f + 7e-6f * static_cast<float>(AL_SkillPointsForGait(task, 2)));
    // These changes come once per parameter period, not per frame. Starting from 2500, TEDIOUS
    // falls below 1000 after 16 of them, which ends the chase unless the time limit or TIRE does
    // so first.
    if (AL_EmotionPeriodClaim(task)) {
        AL_AddEmotionValue(task, 14, 300);
        AL_AddEmotionValue(task, 12, -100);
    }
    if (m->timer > 3000 || AL_GetEmotion(task, 12) < 1000 || AL_GetEmotion(task, 14) > 7000) return end();
    return BehaviorGoOn;
}

int AL_BehaviorObjectHit(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 568);
        Face(task, 1, 8);
        AL_SetEmotionMark(task, 5, 300);
        PetSound(task, PetRand() < 0.5f ? 0x6029 : 0x606D);
        m->step = 1;
    }
    // This behaviour does not return BehaviorDone at any step, so its end must come from outside.
    // AL_CheckObjectHit starts it with 500 where the other calls pass -1.
    DampOnGround(task, 0.9f);
    return BehaviorGoOn;
}

int AL_BehaviorStroked(Task* task) {
    PetMindBlock* m = Mind(task);
    const int posture = AL_Posture(task);
    switch (m->step) {
    case 0:
        ALO_ActivateSecondShape(task);
        AL_MotionRequestOver(task, posture == 1 || posture == 3 ? 62 : posture == 2 ? 42 : 0, 20);
        // The liking is earned only while emotion 6 is low. Stroking raises that emotion, so a
        // second stroke soon after the first brings nothing more.
        if (AL_GetEmotion(task, 6) < 10) AL_ParamAddLike(task, 0.05f, 0.0f);
        m->step = 1;
        break;
    case 1:
        if (!AL_MotionEnded(task)) break;
        if (AL_GetEmotion(task, 9) > 500) {
            AL_SetBehavior(task, AL_BehaviorSleepOn, -1);
            return BehaviorGoOn;
        }
        if (posture == 1 || posture == 2) {
            AL_MotionRequestOver(task, PetRand() < 0.5f ? 65 : 66, 20);
        } else {
            AL_MotionRequestOver(task, PetRand() < 0.5f ? 250 : 252, 20);
        }
        m->local[0] = 10;
        m->timer = 0;
        m->step = 2;
        if (PetRand() < 0.3f) PetSound(task, PetRand() < 0.5f ? 0x6074 : 0x6075);
        break;
    case 2:
        // The counter drops only on frames where the motion has ended, because && skips the
        // decrement otherwise. The tenth such frame leads to step 3.
        if (AL_MotionEnded(task) && --m->local[0] <= 0) {
            AL_ClearHoldable(task);
            m->timer = 0;
            m->step = 3;
            break;
        }
        if (AL_GetEmotion(task, 6) > 100) Face(task, 3, 3);
        if (++m->timer > 3) AL_AddEmotionValue(task, 6, 1);
        // Once contact is lost, step 4 waits 15 frames and then takes 1 from emotion 6 per frame.
        // From 100, with no other change, it ends on frame 106, when the value reaches 9.
        if (!ALO_GetHitTask(task, 0, 2)) {
            if (posture == 0) AL_MotionRequestOver(task, 1, 20);
            if (posture == 1) AL_MotionRequestOver(task, 12, 20);
            m->timer = 0;
            m->step = 4;
        }
        break;
    case 3:
        if (++m->timer > 10) return BehaviorDone;
        break;
    default:
        if (++m->timer > 15) AL_AddEmotionValue(task, 6, -1);
        if (AL_GetEmotion(task, 6) < 10) return BehaviorDone;
        break;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

namespace {

// The flight of a knocked-over, thrown or flown-out pet, then its lying on the ground.
int Landing(Task* task, bool tumble, float like, int wariness, bool moods) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = AL_PetWorkOf(task);
    MoveWork* move = MoveWorkOf(task);
    if (m->step == 0) {
        // A pet with no sideways speed keeps its heading; atan2(0, 0) would turn it to angle 0. A
        // full turn is 65536, so flight along +x gives about 16384.
        if (move && (move->velocity.x != 0.0f || move->velocity.z != 0.0f))
            task->work->rotation[1] =
                static_cast<std::int32_t>(std::atan2(move->velocity.x, move->velocity.z) * (65536.0f / 6.2831853f));
        AL_SetEye(task, -1, 1);
        AL_SetEmotionMark(task, 5, 150);
        if (like != 0.0f) AL_ParamAddLike(task, like, 0.0f);
        if (wariness) AL_CharacterWarinessAdd(task, wariness);
        if (moods)
            for (int mood : {1, 2, 3, 4, 5}) AL_AddEmotionValue(task, mood, PetRandRange(50, 149));
        m->local[0] = tumble && PetRand() < 0.5f;
        AL_MotionRequestOver(task, m->local[0] ? 62 : 271, 15);
        m->step = 1;
        // Returns before the ground test, so a pet that still counts as standing on the launch
        // frame is not taken as landed.
        return BehaviorGoOn;
    }
    if (m->step == 1) {
        if (m->local[0]) pet->scratch[7] += 0x400;
        if (!OnGround(task)) return BehaviorGoOn;
        // Undoes the spin added in the air at 0x400 per frame, a 64th of a turn; otherwise the pet
        // would lie at whatever angle it landed with.
        pet->scratch[7] = 0;
        AL_MotionRequestOver(task, 159, 15);
        AL_SetEmotionMark(task, 5, 150);
        m->timer = PetRandRange(180, 300);
        m->step = 2;
    }
    DampOnGround(task, 0.8f);
    return m->timer-- <= 0 ? BehaviorDone : BehaviorGoOn;
}

} // namespace

int AL_BehaviorKnockedOver(Task* task) { return Landing(task, true, -0.1f, 50, true); }

int AL_BehaviorThrown(Task* task) {
    PetMindBlock* m = Mind(task);
    // Tested before Landing runs, since Landing moves to step 2 on touchdown. Only a wall met in
    // the air costs the hat.
    if (m->step == 1 && !OnGround(task)) {
        const MoveWork* move = MoveWorkOf(task);
        if (move && (move->flags & (MoveFacingWall | MoveAtWall))) DropHat(task);
    }
    return Landing(task, false, -0.0667f, 10, true);
}

// The zeros and false leave liking, wariness and moods as they were; only the flight and the lying
// remain.
int AL_BehaviorFlownOut(Task* task) { return Landing(task, false, 0.0f, 0, false); }
