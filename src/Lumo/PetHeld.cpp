// Being held: a pet picked up by player 1 shows how it feels about the holder's
// character (happy, calm, unhappy, or sleepy when it was deep asleep), opens
// the status balloon, turns with the player's carry, and loses patience when
// hungry. Released, it was either set down (idle), thrown (it keeps the
// player's velocity) or, with the pads switched off, pops out of the arms.
#include "src/Lumo/PetMindInternal.h"

#include "src/main_gc/PadRecords.h"
#include "src/player/PlayerCore.h"

using namespace petmind;

namespace {

// The count is tested before it is raised, so from zero the hunger check runs on the 602nd held
// call.
constexpr std::int32_t PatienceCheck = 600;
constexpr int PlayerSetDownAction = 20;
// RELAX, mood 6 of the moods before the emotion words.
constexpr std::size_t RelaxAt = PetOff::Emotions - 8 + 6;

bool Held(Task* task) { return (task->work->flags & 0x8000u) != 0; }
std::int32_t PlayerHeading() {
    const TaskWork* p = PlayerTaskWorkAt(0);
    return p ? p->rotation[1] : 0;
}
// The carry-relative heading and the one it turns to, kept in the behaviour block.
std::int32_t& CarryHeading(PetMindBlock* m) { return m->local[6]; }
std::int32_t& CarryWanted(PetMindBlock* m) { return m->local[7]; }

void StopMoving(Task* task) {
    if (MoveWork* move = MoveWorkOf(task)) move->velocity = move->acceleration = {0.0f, 0.0f, 0.0f};
}

void ClearColli(Task* task) {
    if (PetWork* pet = AL_PetWorkOf(task)) pet->flags &= ~PetFlagColliOn;
}

// AL_CheckHeld uses this list to leave a running held behaviour alone; a held behaviour missing
// from it would be restarted by the next check.
bool IsHeldBehavior(PetBehavior b) {
    return b == AL_BehaviorHeldStart || b == AL_BehaviorHeldHappy || b == AL_BehaviorHeldCalm ||
           b == AL_BehaviorHeldUnhappy || b == AL_BehaviorHeldSleepy;
}

// Step 1 of the happy and unhappy behaviours: a fresh pick when the timer ran out.
void PickAgainWhenDone(PetMindBlock* m) {
    // A timer of 140 lets 140 calls pass and the 141st clears the step, so the new motion is
    // requested on the call after that.
    if (m->timer-- < 1) m->step = 0;
}

} // namespace

// Sleep depth is tested first and so outranks liking. The limits are exclusive: depth 500 is not
// sleepy, and a liking of 50 or -50 is still calm. The result indexes the moods table in
// AL_BehaviorHeldStart, so both must keep the same order.
int AL_HeldMoodOf(int like, int sleepDepth) {
    if (sleepDepth > 500) return 3;
    if (like > 50) return 0;
    if (like < -50) return 2;
    return 1;
}

int AL_CheckHeld(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m || !Held(task) || IsHeldBehavior(AL_CurrentBehavior(task))) return 0;
    const TaskWork* p = PlayerTaskWorkAt(0);
    CarryHeading(m) = PlayerHeading() + task->work->rotation[1] - 4000;
    std::int32_t wanted = 0x4000;
    if (p) {
        const float dx = p->position.x - task->work->position.x, dz = p->position.z - task->work->position.z;
        const auto toward = static_cast<std::int32_t>(std::atan2(dx, dz) * (65536.0f / 6.2831853f));
        // The 16-bit cast wraps the difference to the shorter way round: toward -30000 and
        // rotation 30000 give -60000, which becomes 5536. That lies within a quarter turn, so the
        // player counts as in front and 0xC000 is chosen.
        const auto diff = static_cast<std::int16_t>(toward - task->work->rotation[1]);
        if (diff > -0x4000 && diff < 0x4000) wanted = 0xC000;
    }
    StopMoving(task);
    AL_SetBehavior(task, AL_BehaviorHeldStart, -1);
    // AL_HeldStep subtracts the player's heading again, so if the player has not turned, the first
    // held step puts the pet 4000 units, about 22 degrees, off its pickup heading.
    CarryHeading(m) = PlayerHeading() + task->work->rotation[1] - 4000;
    CarryWanted(m) = wanted;
    AL_ParamFukidasiOpenHeld(task);
    return 1;
}

int AL_BehaviorHeldStart(Task* task) {
    std::uint8_t* r = Record(task);
    PetMindBlock* m = Mind(task);
    if (!r || !m) return BehaviorDone;
    // Both headings are read out before AL_SetBehavior and written back after it, so the chosen
    // mood goes on with the turn that AL_CheckHeld set up.
    const std::int32_t carry = CarryHeading(m), wanted = CarryWanted(m);
    const std::uint8_t* memory = AL_CharacterMemory(r, AL_CurrentCharacter());
    // The liking is a signed byte: 0xCD is -51 and gives unhappy, 0xCE is -50 and gives calm. With
    // no memory of the character it is 0, also calm.
    const int like = memory ? static_cast<std::int8_t>(memory[0]) : 0;
    static const PetBehavior moods[4] = {AL_BehaviorHeldHappy, AL_BehaviorHeldCalm, AL_BehaviorHeldUnhappy,
                                         AL_BehaviorHeldSleepy};
    const int mood = AL_HeldMoodOf(like, PetGet16(r, PetOff::SleepDepth));
    AL_SetBehavior(task, moods[mood], -1);
    CarryHeading(m) = carry;
    CarryWanted(m) = wanted;
    // This test has to come before AL_HeldStep, which sets the same byte to 200 on each call;
    // after that a pickup can raise the liking again only once the byte has dropped below 10.
    if (mood != 3 && r[RelaxAt] < 10) AL_ParamAddLike(task, 0.01f, 1.0f / 30.0f);
    ClearColli(task);
    AL_HeldStep(task);
    return BehaviorGoOn;
}

int AL_BehaviorHeldHappy(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_SetEye(task, -1, 4);
        AL_SetMouth(task, -1, PetRand() >= 0.5f ? 3 : 5);
        m->timer = PetRandRange(140, 320);
        const float r = PetRand();
        // One draw is cut into bands: 257 gets 25%, 258, 259 and 261 get 15% each, and 263 the
        // remaining 30%.
        if (r < 0.25f) {
            AL_MotionRequest(task, 257);
            PetWork* pet = AL_PetWorkOf(task);
            // Motion 257 goes with the pet's default face and a longer timer, replacing the eye,
            // mouth and timer set just above.
            Face(task, pet->face.defaultEye, pet->face.defaultMouth);
            m->timer = PetRandRange(200, 380);
        } else {
            AL_MotionRequest(task, r < 0.4f ? 258 : r < 0.55f ? 259 : r < 0.7f ? 261 : 263);
        }
        ClearColli(task);
        m->step = 1;
    } else {
        PickAgainWhenDone(m);
    }
    // Kept last because it may switch the behaviour; a step or timer written after it would land
    // in the new behaviour's state.
    AL_HeldStep(task);
    return BehaviorGoOn;
}

int AL_BehaviorHeldCalm(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 257);
        ClearColli(task);
        m->step = 1;
    }
    // Calm has no timer of its own, so it lasts until AL_HeldStep sees a release or enough hunger.
    AL_HeldStep(task);
    return BehaviorGoOn;
}

int AL_BehaviorHeldUnhappy(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        Face(task, 1, 4);
        const float r = PetRand();
        if (r < 0.3f) {
            AL_MotionRequest(task, 257);
            PetWork* pet = AL_PetWorkOf(task);
            Face(task, pet->face.defaultEye, pet->face.defaultMouth);
        } else {
            AL_MotionRequest(task, r < 0.5f ? 265 : r < 0.6f ? 266 : r < 0.7f ? 267 : r < 0.8f ? 268 : r < 0.9f ? 269 : 270);
        }
        m->timer = PetRandRange(100, 240);
        if (PetRand() < 0.4f) PetSound(task, 0x6049);
        ClearColli(task);
        m->step = 1;
    } else {
        PickAgainWhenDone(m);
    }
    AL_HeldStep(task);
    return BehaviorGoOn;
}

int AL_BehaviorHeldSleepy(Task* task) {
    PetMindBlock* m = Mind(task);
    std::uint8_t* r = Record(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 257);
        AL_SetEye(task, -1, 9);
        AL_SetEmotionMark(task, 5, 360);
        ClearColli(task);
        m->step = 1;
    } else {
        if (m->timer++ > 400) {
            AL_SetEmotionMark(task, 5, 360);
            m->timer = 0;
        }
        // The floor of 0 keeps the unsigned 16-bit write from wrapping. A depth of 501 falls by 2
        // a call, is 1 after 250 calls and 0 on the 251st.
        const int depth = std::max(0, PetGet16(r, PetOff::SleepDepth) - 2);
        PetPut16(r, PetOff::SleepDepth, static_cast<std::uint16_t>(depth));
        if (depth == 0) return BehaviorDone;
    }
    AL_HeldStep(task);
    return BehaviorGoOn;
}

void AL_HeldStep(Task* task) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = AL_PetWorkOf(task);
    std::uint8_t* r = Record(task);
    if (!m || !pet || !r) return;
    MoveWork* move = MoveWorkOf(task);
    // Only a throw keeps this change: the held and set-down paths zero the velocity, and the pop
    // out of the arms overwrites it.
    if (move) move->velocity.y -= move->gravity;
    r[RelaxAt] = 200;
    if (Held(task)) {
        // The pet turns by the carry heading reached so far, and only then does that heading step
        // on, by 0x800. A quarter turn, 0x4000, takes 8 such steps.
        task->work->rotation[1] = CarryHeading(m) - PlayerHeading();
        CarryHeading(m) = static_cast<std::int32_t>(
            StepAngleToward(static_cast<Angle>(CarryWanted(m)), 0x800, static_cast<Angle>(CarryHeading(m))));
        StopMoving(task);
        if (m->timer2++ > PatienceCheck) {
            m->timer2 = 0;
            const std::int32_t hunger = PetEmotion(r, EmoHunger);
            const PetBehavior now = AL_CurrentBehavior(task);
            // Each check moves at most one stage: happy to calm above 5000, calm to unhappy above
            // 8000, unhappy to free at 10000. A happy pet that is already starving therefore needs
            // three checks to get loose, and sleepy pets are never moved on here.
            if (hunger >= 10000 && now == AL_BehaviorHeldUnhappy && GardenCurrentArea >= AreaNeut &&
                GardenCurrentArea <= AreaDark) {
                if (TaskWork* p = PlayerTaskWorks[0]) PlayerReleaseHeldObject(0, p);
                // Clears the held bit that Held tests; left set, it would make AL_CheckHeld start
                // the holding over from idle.
                task->work->flags &= 0x7FFF;
                AL_ParamFukidasiClose(task);
                AL_SetBehavior(task, AL_BehaviorIdle, -1);
            } else if (hunger > 8000 && now == AL_BehaviorHeldCalm) {
                AL_SetBehavior(task, AL_BehaviorHeldUnhappy, -1);
            } else if (hunger > 5000 && now == AL_BehaviorHeldHappy) {
                AL_SetBehavior(task, AL_BehaviorHeldCalm, -1);
            }
        }
        return;
    }
    AL_ParamFukidasiClose(task);
    const TaskWork* player = PlayerTaskWorkAt(0);
    if (GameInputActive == 0) {
        if (move) {
            float x = move->velocity.x, z = move->velocity.z;
            const float l = std::sqrt(x * x + z * z);
            // Only the direction of the sideways speed is kept: 3 and 4 have length 5 and become
            // 0.12 and 0.16. With no sideways speed the division is skipped and the pet goes
            // straight up.
            if (l > 0.0f) {
                x /= l;
                z /= l;
            }
            move->velocity = {0.2f * x, 0.87f, 0.2f * z};
        }
        task->work->position.y += 2.0f;
        AL_SetBehavior(task, AL_BehaviorStandHold, -1);
    } else if (player && player->mode == PlayerSetDownAction) {
        StopMoving(task);
        CarryWanted(m) = 0;
        AL_SetBehavior(task, AL_BehaviorIdle, -1);
        pet->flags |= PetFlagColliOn;
    } else {
        CarryWanted(m) = 0;
        AL_SetBehavior(task, AL_BehaviorThrown, -1);
        // Undoes ClearColli, which the held behaviours apply at the start and with each new pick.
        pet->flags |= PetFlagColliOn;
    }
}
