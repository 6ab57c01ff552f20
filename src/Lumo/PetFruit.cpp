// Eating fruit: the controller's fruit check, hunger's fetch chain (walk to
// the fruit, pick it up) and the meal itself, bite by bite, with the kinds a
// pet dislikes thrown away and a fruit taken from its hand resented.
#include "src/Lumo/PetMindInternal.h"

#include "src/c_colli/Collision.h"
#include "src/player/PlayerCore.h"

using namespace petmind;

namespace {

// Each claimed period takes this much off both hunger and tiredness, so a hunger of 6000 is used
// up at the third bite: 3600, 1200, then below zero.
constexpr std::int32_t FruitBiteCost = 2400;

// Returns the first thing in the pet's collision hits with code 0x83, or null when it touches
// none. The cursor is reset first so that the search covers the whole hit list, whatever was
// looked up before.
Task* FruitTouched(Task* task) {
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindHitByCode(task, 0x83);
    return hit ? hit->other : nullptr;
}



// Personality traits follow the emotion words in AL_GetEmotion's numbering: trait 6 is read as
// index 25.
int FruitTrait(Task* task, int trait) { return AL_GetEmotion(task, 19 + trait); }

// Called on each eating frame, but it acts only when the emotion period can be claimed, so the
// cost does not depend on the frame count. Once hunger is used up it sets step 9, which overrides
// a pause chosen earlier in the same frame and makes the pet throw the rest away.
void FruitBite(Task* task, PetMindBlock* m) {
    if (!AL_EmotionPeriodClaim(task)) return;
    AL_AddEmotionValue(task, 8 + EmoHunger, -FruitBiteCost);
    AL_AddEmotionValue(task, 8 + EmoTire, -FruitBiteCost);
    if (AL_GetEmotion(task, 8 + EmoHunger) <= 0) m->step = 9;
}

} // namespace

// Kinds 5 and 6 depend on the pet's type, kinds 7 to 9 on its first taste. Each taste from 0 to 5
// rules out exactly one of those three kinds; without a record the taste is -1, which matches none
// of them.
int AL_FruitDisliked(Task* task, int kind) {
    const std::uint8_t* r = Record(task);
    const int taste = r ? r[PetOff::Tastes] : -1;
    switch (kind) {
    case 5: return AL_IsDarkType(task);
    case 6: return AL_IsHeroType(task);
    case 7: return taste == 2 || taste == 4;
    case 8: return taste == 0 || taste == 5;
    case 9: return taste == 1 || taste == 3;
    default: return 0;
    }
}

// Returns 1 when it has switched the pet to taking a fruit it touches. A pet already taking,
// eating or sleeping is left alone, so the behaviour is not restarted on each frame of contact.
int AL_CheckFruit(Task* task) {
    const PetBehavior now = AL_CurrentBehavior(task);
    if (now == AL_BehaviorTakeFruit || now == AL_BehaviorEatFruit || now == AL_BehaviorSleep) return 0;
    Task* fruit = FruitTouched(task);
    if (!fruit || !fruit->work || EntryHeld(fruit)) return 0;
    // The position is copied once; AL_BehaviorTakeFruit turns towards this point even if the fruit
    // moves afterwards.
    if (MoveWork* move = MoveWorkOf(task))
        move->target = {fruit->work->position.x, fruit->work->position.y, fruit->work->position.z};
    AL_SetBehavior(task, AL_BehaviorTakeFruit, -1);
    return 1;
}

// Turns to the point stored by AL_CheckFruit, then takes whatever fruit is touched at that moment.
// The fruit is looked up again on each call because no pointer to it is kept between frames.
int AL_BehaviorTakeFruit(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 202, 15);
        m->timer = 60;
        m->step = 1;
    }
    if (MoveTurnToTarget(task, 0x600) >= 0xB6) return BehaviorGoOn;
    Task* fruit = FruitTouched(task);
    if (!fruit) {
        // The wait runs only while the pet faces the point and touches no fruit. With the
        // decrement after the test, 60 calls go on and the next one gives up.
        if (m->timer-- < 1) {
            PetSound(task, 0x6037);
            return BehaviorDone;
        }
        return BehaviorGoOn;
    }
    // A fruit that is held is waited for without using up the timer.
    if (EntryHeld(fruit)) return BehaviorGoOn;
    PlayerOneLetsGo();
    AL_HoldObject(fruit, task);
    // The meal checks the hand on its very first frame, so the fruit must be held before the
    // behaviour changes.
    AL_SetBehavior(task, AL_BehaviorEatFruit, -1);
    AL_ParamFukidasiCreate(task);
    return BehaviorGoOn;
}

// Builds the fetch from the nearest sensed fruit and returns BehaviorDone, with nothing queued,
// when there is none or it is linked to someone else. A fruit already linked to this pet is
// accepted.
int AL_ChainFetchFruit(Task* task) {
    PetMindBlock* m = Mind(task);
    const PetSenseList& fruits = m->senses.lists[SenseFruits];
    if (!fruits.seen || fruits.nearestIndex < 0 || fruits.nearestIndex >= SenseEntries) return BehaviorDone;
    const ALW_Entry* fruit = fruits.entries[fruits.nearestIndex].object;
    if (!fruit || !fruit->task) return BehaviorDone;
    if (fruit->partner && fruit->partner != ALW_EntryOf(task)) return BehaviorDone;
    // AL_BehaviorPickUpTarget later reads this target from the pet's own entry, so it is set
    // before the chain is queued.
    ALW_SetTarget(task, fruit->task);
    AL_SetBehavior(task, AL_BehaviorPostureA, -1);
    AL_PushBehavior(task, AL_BehaviorShowMark);
    AL_PushBehavior(task, AL_BehaviorWalkToPartner);
    AL_PushBehavior(task, AL_BehaviorPickUpTarget);
    AL_PushBehavior(task, AL_BehaviorEatFruit);
    return BehaviorGoOn;
}

// Waits for the motion to end, takes the target, then keeps it at the hand until the motion is
// over. One timeout of 1800 calls covers all steps, so a target that vanishes or stays with
// another owner ends in BehaviorAbort.
int AL_BehaviorPickUpTarget(Task* task) {
    PetMindBlock* m = Mind(task);
    const ALW_Entry* mine = ALW_EntryOf(task);
    switch (m->step) {
    case 0:
        AL_MotionRequest(task, 188);
        PetSound(task, 0x1001, 0);
        m->timeout = 1800;
        m->step = 1;
        break;
    case 1:
        // The link is tested again here, since another pet may have taken the fruit during the
        // walk.
        if (AL_MotionEnded(task) && mine && mine->target && mine->target->task &&
            (!mine->target->partner || mine->target->partner == mine)) {
            AL_HoldObject(mine->target->task, task);
            m->step = 2;
        }
        break;
    default:
        AL_HoldPoint(task);
        if (AL_MotionEnded(task)) return BehaviorDone;
        break;
    }
    if (--m->timeout <= 0) return BehaviorAbort;
    return BehaviorGoOn;
}

// A step machine: 0 and 1 open the meal, 2 and 3 are an optional prelude, 4 starts a spell of
// eating and 6 runs it, 5, 7 and 8 are the pause that leads back to 4. Steps 9 and 10 throw the
// fruit, 11 and 12 follow a finished one, and 13 waits for the last motion. Setting again runs the
// next step within the same call.
int AL_BehaviorEatFruit(Task* task) {
    PetMindBlock* m = Mind(task);
    ALW_Entry* mine = ALW_EntryOf(task);
    const auto r = [] { return PetRand(); };
    bool again = true;
    while (again) {
        again = false;
        switch (m->step) {
        case 0:
            AL_MotionRequest(task, 169);
            // When step 1 goes straight to step 4, this value times the first spell of eating.
            m->timer2 = 100 + static_cast<int>(r() * 300.0f);
            m->step = 1;
            again = true;
            break;
        case 1: {
            if (!AL_MotionEnded(task)) break;
            if (FruitTrait(task, 6) < 0 && FruitTrait(task, 0) < 0 &&
                AL_GetEmotion(task, 8 + EmoHunger) <= 5000) {
                m->step = 4;
            } else if (r() > 0.5f) {
                AL_MotionRequest(task, 180);
                m->timer2 = 120;
                m->step = 2;
            } else {
                m->step = 4;
            }
            // Tested after the choice above so that a disliked kind overrides it, whichever way it
            // went.
            const ALW_Entry* fruit = ALW_GetPartner(task);
            if (fruit && AL_FruitDisliked(task, fruit->kind)) {
                m->step = 9;
                AL_ParamAddLike(task, -0.01f, -0.1f);
                PetSound(task, 0x603A);
            }
            break;
        }
        case 2:
            if (m->timer2 > 0) {
                --m->timer2;
            } else if (AL_MotionEnded(task)) {
                m->timer2 = 60;
                AL_MotionRequest(task, 182);
                AL_SetEye(task, -1, 4);
                m->step = 3;
                PetSound(task, 0x6039);
            }
            break;
        case 3:
            if (m->timer2 > 0) {
                --m->timer2;
            } else if (AL_MotionEnded(task)) {
                m->step = 4;
            }
            break;
        case 4:
            // Chosen once and kept for the later spells: a pet that starts at hunger 9000 gets 1
            // and keeps it after its hunger falls below 8000.
            if (m->setWord == 0)
                m->setWord = FruitTrait(task, 6) <= 50 && AL_GetEmotion(task, 8 + EmoHunger) <= 8000 ? 2 : 1;
            if (m->setWord == 2) {
                AL_MotionRequest(task, 175);
                PetSound(task, 0x603B);
            } else {
                AL_MotionRequest(task, 179);
                PetSound(task, 0x603C);
            }
            AL_SetEye(task, -1, 4);
            m->step = 6;
            again = true;
            break;
        case 6:
            ALW_SendMessage(task, 2);
            // Message 4 ends the eating. It is cleared so that it counts once, and the break skips
            // the bite for this frame. The link is dropped here, which is why steps from 11 on are
            // exempt from the hand check below.
            if (mine && mine->message == 4) {
                mine->message = 0;
                m->timer2 = 180 + static_cast<int>(r() * 200.0f);
                AL_MotionRequestOver(task, 165, 60);
                m->step = 11;
                ALW_Unlink(task);
                AL_ParamFukidasiHold(task);
                Face(task, 4, 2);
                PetSound(task, 0x6042);
                break;
            }
            if (--m->timer2 <= 0) {
                if (FruitTrait(task, 6) > 50 && r() < 0.4f) {
                    AL_MotionRequest(task, 183);
                    m->timer2 = 2 + static_cast<int>(r() * 5.0f);
                    AL_SetEye(task, -1, 1);
                    PetSound(task, 0x603D);
                    m->step = 5;
                } else {
                    AL_MotionRequest(task, r() < 0.5f ? 177 : 176);
                    m->timer2 = r() < 0.3f ? 10 : 40 + static_cast<int>(r() * 200.0f);
                    AL_SetEye(task, -1, 0);
                    m->step = 7;
                }
            }
            FruitBite(task, m);
            break;
        case 5:
            // The count goes down only on calls where the motion reports its end, because the test
            // on the left comes first. Step 7 counts the same way.
            if (AL_MotionEnded(task) && --m->timer2 <= 0) {
                AL_MotionRequest(task, 173);
                m->step = 8;
            }
            break;
        case 7:
            if (AL_MotionEnded(task) && --m->timer2 <= 0) {
                if (r() < 0.65f) {
                    AL_MotionRequest(task, 173);
                    m->step = 8;
                } else {
                    // The other 35 percent stay in step 7, swapping between motions 176 and 177
                    // with a new count.
                    AL_MotionRequestOver(task, AL_MotionRow(task) == 176 ? 177 : 176, 25);
                    m->timer2 = r() < 0.3f ? 10 : 40 + static_cast<int>(r() * 200.0f);
                }
            }
            break;
        case 8:
            if (AL_MotionEnded(task)) {
                m->step = 4;
                m->timer2 = 180 + static_cast<int>(r() * 400.0f);
            }
            break;
        case 9:
            AL_MotionRequest(task, 186);
            m->step = 10;
            again = true;
            break;
        case 10: {
            const MotionCtrl* ctrl = &m->motion;
            // The row is tested as well as the frame, so that the frame count of an earlier motion
            // cannot release the fruit too soon.
            if (AL_MotionRow(task) == 186 && ctrl->frame > 4.0f) {
                m->step = 13;
                if (ALW_Entry* fruit = ALW_GetPartner(task); fruit && fruit->task) {
                    if (MoveWork* move = MoveWorkOf(fruit->task)) {
                        // Sine and cosine of one angle keep the sideways speed at 0.3 whatever way
                        // the pet faces; 0.7 is the upward part.
                        const Angle a = task->work->rotation[1] + 0x71C7;
                        move->velocity = {0.3f * kwGetSine(a), 0.7f, 0.3f * kwGetCosine(a)};
                    }
                    fruit->flags &= static_cast<std::uint16_t>(~ALW_AttachedFlag);
                }
                if (AL_ParamFukidasiCurrent && AL_FukidasiWorkOf(AL_ParamFukidasiCurrent) &&
                    AL_FukidasiWorkOf(AL_ParamFukidasiCurrent)->pet == task)
                    AL_ParamFukidasiClose(task);
                // Unlinking comes last, as ALW_GetPartner above needs the link to find the fruit.
                ALW_Unlink(task);
            }
            break;
        }
        case 11:
            if (m->timer2-- <= 0) {
                // The second draw is made only when the first fails: 60 percent go to step 12 and
                // come back, 8 percent (0.4 x 0.2) play motion 82 and the remaining 32 percent end
                // the behaviour.
                if (r() < 0.6f) {
                    AL_MotionRequest(task, 166);
                    m->step = 12;
                    m->timer = m->timer2 = 0;
                    Face(task, 4, 2);
                } else if (r() < 0.2f) {
                    AL_MotionRequest(task, 82);
                    m->step = 13;
                } else {
                    return BehaviorDone;
                }
            }
            break;
        case 12:
            if (AL_MotionEnded(task)) {
                AL_MotionRequest(task, 165);
                m->step = 11;
                m->timer2 = 60 + static_cast<int>(r() * 100.0f);
                Face(task, 0, 3);
            }
            break;
        default:
            if (AL_MotionHeld(task)) return BehaviorDone;
            break;
        }
    }
    // After the meal (steps 10 to 13) the hand is empty by design.
    if (m->step >= 11 || (m->step == 10 && !ALW_GetPartner(task))) return BehaviorGoOn;
    // Runs after the step on every call that still needs the fruit. An empty hand ends the meal,
    // and only message 6 on the pet's entry adds the resentment.
    if (!AL_HoldPoint(task)) {
        if (mine && mine->message == 6) {
            AL_ParamAddLike(task, -0.01f, -0.1f);
            AL_SetEmotionValue(task, 1, 200);
            AL_SetEmotionValue(task, 2, 200);
            if (AL_ParamFukidasiCurrent && AL_FukidasiWorkOf(AL_ParamFukidasiCurrent) &&
                AL_FukidasiWorkOf(AL_ParamFukidasiCurrent)->pet == task)
                AL_ParamFukidasiClose(task);
        }
        return BehaviorDone;
    }
    return BehaviorGoOn;
}
