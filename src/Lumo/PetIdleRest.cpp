// The pet's everyday behaviours: standing idle (its default), the short steps
// that chains are built of (a head mark, facing and walking to a point or a
// partner, turning on the spot, a call), and rest: yawning, dozing, lying
// down and sleeping, with the sleep bookkeeping that moves SLEEPY and the
// sleep depth while it sleeps.
#include "src/Lumo/PetMindInternal.h"

using namespace petmind;

// ---- Idle and the building blocks -----------------------------------------------------------------

int AL_BehaviorIdle(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return BehaviorDone;
    if (m->step == 0) {
        const int row = AL_MotionRow(task);
        // Coming from motion rows 1 to 3, the pet goes over to motion 62 and skips the draw, so
        // the mark and sound of motion 3 cannot appear here.
        if (row >= 1 && row <= 3) {
            AL_MotionRequestOver(task, 62, 35);
        } else if (PetRand() < 0.15f) {
            AL_MotionRequest(task, 3);
            AL_SetEmotionMark(task, 3, 180);
            PetSound(task, 0x601C);
        } else {
            AL_MotionRequest(task, 1);
        }
        AL_SetEye(task, -1, 0);
        AL_SetMouth(task, -1, 0);
        // With PetRand below 1 this gives 60 to 180 calls before the pet asks for a new decision.
        m->timer = 60 + static_cast<int>(PetRand() * 121.0f);
        m->step = 1;
    } else if (m->timer-- < 1) {
        DampOnGround(task, 0.8f);
        return BehaviorDecide;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

int AL_BehaviorShowMark(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        m->timeout = 1800;
        AL_SetEmotionMark(task, 1, 180);
        m->step = 1;
        m->timer = m->timer2 = 0;
    } else if (m->timer++ > 120) {
        // Reached on the 122nd call after the mark was set, long before the 1800 timeout could run
        // down.
        return BehaviorDone;
    }
    if (--m->timeout < 1) AL_SetBehavior(task, AL_BehaviorIdle, -1);
    return BehaviorGoOn;
}

int AL_BehaviorFaceTarget(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 100, 15);
        m->step = 1;
    }
    // 0xB6 is 182 units, about one degree. There is no timeout, so the behaviour goes on until the
    // returned angle falls below that.
    return MoveTurnToTarget(task, 0x200) < 0xB6 ? BehaviorDone : BehaviorGoOn;
}

namespace {

// Walking to the target (partner false) or to the registry partner.
int WalkTo(Task* task, bool partner) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_SetEye(task, -1, 4);
        m->timeout = 1800;
        // From a zero count the pet waits 32 calls before it sets off. The timeout is set afresh
        // on each of them, so the wait takes nothing from the walking time.
        if (m->timer2++ > 30) {
            AL_MotionRequestOver(task, 100, 15);
            m->step = 1;
        }
    } else {
        float d;
        if (partner) {
            ALW_TurnToLinked(task, 0x180);
            d = ALW_DistanceToTarget(task);
        } else {
            MoveTurnToTarget(task, 0x180);
            d = TargetDistance(task);
        }
        MoveAlongHeading(task, 0.8f * 0.055f);
        // A negative distance has to be caught first, or it would pass the next test and count as
        // having arrived.
        if (d < 0.0f) return BehaviorAbort;
        if (d < 4.0f) return BehaviorDone;
    }
    m->motionSpeed = 1.5f;
    if (--m->timeout < 1) return BehaviorAbort;
    return BehaviorGoOn;
}

// Each turning call adds or takes 364 units, about 2 degrees, so 90 frames make 32760 units,
// nearly a half turn. The frame count is read only at step 0; later calls may pass anything.
int TurnFor(Task* task, int frames) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 100, 15);
        // From here on the step also holds the direction: 1 adds to the heading, 2 subtracts.
        m->step = PetRand() < 0.5f ? 1 : 2;
        m->timer = frames;
        return BehaviorGoOn;
    }
    m->motionSpeed = 1.6f;
    if (m->timer-- < 1) return BehaviorDone;
    task->work->rotation[1] += m->step == 1 ? 364 : -364;
    return BehaviorGoOn;
}

} // namespace

int AL_BehaviorWalkToTarget(Task* task) { return WalkTo(task, false); }
int AL_BehaviorWalkToPartner(Task* task) { return WalkTo(task, true); }

int AL_BehaviorFacePartner(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 100, 15);
        m->timer = 90;
        m->step = 1;
    } else {
        // Ends by count alone: after 90 turning calls it is done, whether or not the pet has come
        // to face its partner.
        if (m->timer-- < 1) return BehaviorDone;
        ALW_TurnToLinked(task, 0x200);
    }
    m->motionSpeed = 1.6f;
    return BehaviorGoOn;
}

int AL_BehaviorTurnRandom(Task* task) {
    // The length is drawn only on the first call, 45 to 90 frames or about 90 to 180 degrees; the
    // 0 passed later is ignored by TurnFor.
    return TurnFor(task, Mind(task)->step == 0 ? 45 + static_cast<int>(PetRand() * 46.0f) : 0);
}
int AL_BehaviorTurnHalf(Task* task) { return TurnFor(task, 90); }
int AL_BehaviorTurnShort(Task* task) {
    // The draw runs from 0 to 90 frames; with 0 the next call ends the behaviour without any turn.
    return TurnFor(task, Mind(task)->step == 0 ? static_cast<int>(PetRand() * 91.0f) : 0);
}

int AL_BehaviorCall(Task* task) {
    PetMindBlock* m = Mind(task);
    DampOnGround(task, 0.9f);
    if (m->step == 0) {
        AL_MotionRequest(task, 190);
        m->step = 1;
        m->timer = 0;
        return BehaviorGoOn;
    }
    if (m->timer++ > 60) {
        const float a = static_cast<float>(task->work->rotation[1] & 0xFFFF) * (6.2831853f / 65536.0f);
        // The point lies 3 units ahead of the pet and 1 above its position; heading 0 looks along
        // +z, hence sine for x and cosine for z.
        const float at[3] = {task->work->position.x + std::sin(a) * 3.0f, task->work->position.y + 1.0f,
                             task->work->position.z + std::cos(a) * 3.0f};
        AL_FieldCreateChild(task, 175, 3.5f, at, 10);
        return BehaviorDone;
    }
    return BehaviorGoOn;
}

int AL_PointNearRadio(float out[3]) {
    for (int n = 0; n < ALW_Counts[ALW_Toy]; ++n) {
        ALW_Entry* e = ALW_GetEntry(ALW_Toy, n);
        // Entries whose task or work is gone are skipped, and the first live toy of kind 3 wins.
        // If none is found, 0 is returned and out stays untouched.
        if (!e || e->kind != 3 || !e->task || !e->task->work) continue;
        const TaskWork* w = e->task->work;
        // A ring of 10 to 13 units around the toy, in a random direction. The height is the toy's
        // own, not that of the ground at the new point.
        const float d = 10.0f + 3.0f * PetRand();
        const float a = PetRand() * 6.2831853f;
        out[0] = w->position.x + std::sin(a) * d;
        out[1] = w->position.y;
        out[2] = w->position.z + std::cos(a) * d;
        return 1;
    }
    return 0;
}

// ---- Rest: the scorers -------------------------------------------------------------------------

void AL_ScoreDrowsy(Task* task, float* best) {
    PetMindBlock* m = Mind(task);
    const std::int32_t s = AL_GetEmotion(task, 8);
    float score = 0.0f;
    if (m->timers[15] == 0 && s > 6000) {
        // The score is a peak around 8000: 7000 gives 0.5, 8000 gives 1, 8500 gives 0.5 again, and
        // from 9000 it is 0, where AL_ScoreSleepy carries on. The factor 0.99 is applied before
        // the jitter.
        if (s < 8000) {
            score = static_cast<float>(s - 6000) / 2000.0f;
        } else if (s < 9000) {
            score = 1.0f - static_cast<float>(s - 8000) / 1000.0f;
        }
        score *= 0.99f;
        AL_ScoreJitter(&score);
    }
    // Sleepier pets get a shorter wait: at 7000 it is 960 to 2160, at 10000 only 600 to 1800.
    m->timers[15] = static_cast<std::uint32_t>((PetRand() + static_cast<float>(10000 - s) / 10000.0f) * 1200.0f + 600.0f);
    if (score > *best) {
        // The behaviour is installed as soon as it beats the best score so far; a later scorer
        // with a higher score simply replaces it.
        AL_SetBehavior(task, AL_BehaviorDrowsy, -1);
        *best = score;
    }
}

void AL_ScoreSleepOn(Task* task, float* best) {
    const std::int32_t d = AL_GetEmotion(task, 9);
    float score = 0.0f;
    if (d > 500) {
        // The need is halved and added to 0.5, so a pet still deep asleep starts with a high score
        // as soon as the value passes 500.
        score = AL_NormNeed(d, 500) * 0.5f + 0.5f;
        AL_ScoreJitter(&score);
    }
    if (score > *best) {
        AL_SetBehavior(task, AL_BehaviorSleepOn, -1);
        *best = score;
    }
}

void AL_ScoreSleepy(Task* task, float* best) {
    const MoveWork* move = MoveWorkOf(task);
    // Below the water surface the pet gets no score for going to sleep, however tired it is.
    if (move && task->work->position.y < move->waterHeight) return;
    const std::int32_t s = AL_GetEmotion(task, 8);
    float score = 0.0f;
    if (s > 8000) {
        score = AL_NormNeed(s, 8000) * 0.99f;
        AL_ScoreJitter(&score);
    }
    if (score > *best) {
        AL_SetBehavior(task, AL_BehaviorGoToSleep, -1);
        *best = score;
    }
}

// ---- Rest: the behaviours ------------------------------------------------------------------------

void AL_SleepTick(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m || !AL_EmotionPeriodClaim(task)) return;
    // Three phases: value 9 climbs to 10000, which takes 7 claimed periods from 0; then value 8 is
    // worked off to 0; after that both fall. The test against 0 needs AL_AddEmotionValue to stop
    // there, since steps of 1500 rarely hit it exactly.
    switch (m->step2) {
    case 0:
        AL_AddEmotionValue(task, 9, 1500);
        if (AL_GetEmotion(task, 9) >= 10000) m->step2 = 1;
        break;
    case 1:
        AL_AddEmotionValue(task, 8, -1500);
        // The drop is value 26 plus 300: at 100 it is 400 * 300 / 300, so 400 per claimed period.
        AL_AddEmotionValue(task, 14, -((AL_GetEmotion(task, 26) + 300) * 300 / 300));
        if (AL_GetEmotion(task, 8) == 0) m->step2 = 2;
        break;
    default:
        AL_AddEmotionValue(task, 8, -1500);
        AL_AddEmotionValue(task, 9, -3500);
        break;
    }
}

int AL_BehaviorGoToSleep(Task* task) {
    // Sleeping on the spot is installed first, so each early return below leaves a valid choice;
    // only a suitable tree replaces it.
    AL_SetBehavior(task, AL_BehaviorSleep, -1);
    PetMindBlock* m = Mind(task);
    const PetSenseList& trees = m->senses.lists[SenseTrees];
    if (!trees.seen || trees.nearestIndex < 0) return BehaviorGoOn;
    const PetSenseEntry& nearest = trees.entries[trees.nearestIndex];
    const float r = PetRand();
    // With value 21 at 0 the chance of going to a tree is 50%, at 100 it is 20%, and from 167 up
    // there is none.
    if (r > 0.5f + 0.003f * static_cast<float>(AL_GetEmotion(task, 21)) && nearest.distance < 30.0f && nearest.object &&
        nearest.object->task && nearest.object->task->work) {
        const int state = nearest.object->task->work->mode;
        if (state == 3 || state == 5) {
            // The walk below steers by the link, not by the movement target, so the tree must be
            // linked before that behaviour runs.
            ALW_SetTarget(task, nearest.object->task);
            AL_SetBehavior(task, AL_BehaviorWalkToPartner, -1);
            AL_PushBehavior(task, AL_BehaviorTurnShort);
            AL_PushBehavior(task, AL_BehaviorSleep);
        }
    }
    return BehaviorGoOn;
}

int AL_BehaviorSleep(Task* task) {
    PetMindBlock* m = Mind(task);
    // Steps 0 and 1 settle the pet, 2 and 3 hold the sleeping pose, 4 to 13 are stirrings that
    // lead back to 2, and 15 and 16 wake it.
    switch (m->step) {
    case 0:
        m->sleepPosition = 0;
        if (AL_Posture(task) == 0) {
            AL_MotionRequest(task, 37);
            m->step = 1;
        } else if (AL_Posture(task) == 1 && AL_GetEmotion(task, 14) > 7000 && PetRand() < 0.5f) {
            AL_SetBehavior(task, AL_BehaviorLieDown, -1);
            return BehaviorGoOn;
        } else {
            m->step = 2;
        }
        break;
    case 1:
        if (AL_MotionEnded(task)) m->step = 2;
        break;
    case 2:
    case 3:
        if (m->step == 2) {
            // The position is chosen once per sleep. Coming back from a stirring it is already
            // set, so the pet returns to the same pose through motion 28 or 19.
            if (m->sleepPosition == 0) {
                // Value 21 works as a percentage: at 30, position 1 has a 30% chance; at 0 it
                // never comes.
                if (static_cast<float>(AL_GetEmotion(task, 21)) > PetRand() * 100.0f) {
                    AL_MotionRequestOver(task, 27, 40);
                    m->sleepPosition = 1;
                } else {
                    AL_MotionRequestOver(task, 18, 40);
                    m->sleepPosition = 2;
                }
            } else {
                AL_MotionRequest(task, m->sleepPosition == 1 ? 28 : 19);
            }
            m->timer = 1000;
            AL_SetEye(task, -1, 7);
            m->step = 3;
        }
        // Counting down from 1000, this is true at 960, 840 and so on to 0, so one stretch of
        // sleep rolls for a sound nine times.
        if (m->timer % 120 == 0) {
            const float r = PetRand(), r2 = PetRand();
            if (m->sleepPosition == 1 && r < 0.5f) PetSound(task, r2 < 0.8f ? 0x6008 : 0x6009);
            if (m->sleepPosition == 2 && r < 0.4f) PetSound(task, r2 < 0.8f ? 0x600B : 0x600A);
        }
        if (m->timer-- <= 0) {
            const float r = PetRand();
            if (r < 0.3f) {
                m->timer = 1000;
                AL_MotionRequest(task, 24);
                m->step = 4;
            } else if (r < 0.6f) {
                m->timer = 1000;
                const bool first = PetRand() < 0.5f;
                AL_MotionRequest(task, first ? 52 : 55);
                m->step = first ? 6 : 8;
            } else if (r < 0.9f) {
                // Here the timer counts finished motions, not calls, because steps 10 and 12 lower
                // it only when AL_MotionEnded is true.
                m->timer = 2 + static_cast<int>(4.0f * PetRand());
                const bool first = PetRand() < 0.5f;
                AL_MotionRequest(task, first ? 34 : 31);
                m->step = first ? 10 : 12;
            } else {
                m->timer = 1000;
            }
            if (PetRand() < 0.25f) PetSound(task, PetRand() < 0.5f ? 0x600F : 0x6011);
        }
        // Waking starts only from the sleeping pose. A stirring that has just begun is cut short
        // by its own rest test, passes through step 2 and wakes from there.
        if (m->step == 3 && AL_IsRested(task)) m->step = 15;
        break;
    case 4:
    case 6:
    case 8:
        if (m->timer-- <= 0 || AL_IsRested(task)) {
            AL_MotionRequest(task, m->step == 4 ? 26 : m->step == 6 ? 54 : 57);
            // The motion is picked by the even step, so the step may move on only after the
            // request; the odd step then waits for that motion to end.
            ++m->step;
        }
        break;
    case 5:
    case 7:
    case 9:
    case 11:
    case 13:
        if (AL_MotionEnded(task)) m->step = 2;
        break;
    case 10:
    case 12:
        if (AL_MotionEnded(task) && m->timer-- <= 0) {
            AL_MotionRequest(task, m->step == 10 ? 36 : 33);
            ++m->step;
        } else if (AL_IsRested(task)) {
            AL_MotionRequest(task, m->step == 10 ? 36 : 33);
            ++m->step;
        }
        break;
    case 15:
        AL_MotionRequestOver(task, 30, 40);
        Face(task, 1, 3);
        m->step = 16;
        break;
    case 16:
        if (AL_MotionHeld(task)) return BehaviorDone;
        break;
    default: break;
    }
    // Sleep values keep moving through stirrings and waking; only the switch to lying down and the
    // final Done skip this.
    AL_SleepTick(task);
    return BehaviorGoOn;
}

int AL_BehaviorLieDown(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0:
        // Value 14 sets the chance as a share of 10000. AL_BehaviorSleep comes here only above
        // 7000, so from there motion 20 is taken in more than 70% of cases.
        if (PetRand() < static_cast<float>(AL_GetEmotion(task, 14)) * 0.0001f) {
            AL_MotionRequest(task, 20);
            m->step = 1;
        } else {
            AL_MotionRequest(task, 22);
            m->step = 2;
            m->timer = 3 + static_cast<int>(PetRand() * 10.0f);
        }
        AL_SetEye(task, -1, 7);
        break;
    case 1:
        if (AL_IsRested(task)) {
            AL_MotionRequest(task, 62);
            return BehaviorDone;
        }
        break;
    default:
        // The timer drops once per finished motion, so motion 23 repeats after 4 to 13 endings and
        // then draws a new count.
        if (AL_MotionEnded(task) && m->timer-- <= 0) {
            AL_MotionRequest(task, 23);
            m->timer = 3 + static_cast<int>(PetRand() * 10.0f);
        }
        if (AL_IsRested(task)) {
            AL_MotionRequest(task, 62);
            return BehaviorDone;
        }
        break;
    }
    AL_SleepTick(task);
    return BehaviorGoOn;
}

int AL_BehaviorDrowsy(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0:
        // Outside posture 0 the draw gives motion 15 or 30 at 30% each and 21 at 40%; in posture 0
        // it is an even choice between 39 and 84.
        if (AL_Posture(task) != 0) {
            const float r = PetRand();
            if (r < 0.3f) {
                m->timer = 2 + static_cast<int>(PetRand() * 6.0f);
                AL_MotionRequest(task, 15);
                m->step = 4;
                PetSound(task, 0x6005);
                Face(task, 3, 2);
            } else if (r < 0.6f) {
                AL_MotionRequest(task, 30);
                m->step = 6;
                PetSound(task, 0x600E);
                Face(task, 1, 2);
            } else {
                AL_MotionRequest(task, 21);
                m->step = 7;
                Face(task, 3, 8);
            }
        } else if (PetRand() < 0.5f) {
            m->timer = 3 + static_cast<int>(PetRand() * 6.0f);
            AL_MotionRequest(task, 39);
            m->step = 1;
            PetSound(task, 0x6005);
            Face(task, 3, 2);
        } else {
            AL_MotionRequest(task, 84);
            m->step = 3;
            PetSound(task, 0x600E);
            Face(task, 1, 2);
        }
        break;
    case 1:
    case 4:
        // Motions 39 and 15 play on until their count of endings is used up, then a closing motion
        // follows in step 2 or 5, which the default case waits out.
        if (AL_MotionEnded(task) && m->timer-- <= 0) {
            AL_MotionRequest(task, m->step == 1 ? 41 : 17);
            ++m->step;
        }
        break;
    case 8: return BehaviorDone;
    default:
        if (AL_MotionEnded(task)) m->step = 8;
        break;
    }
    return BehaviorGoOn;
}

int AL_BehaviorSleepOn(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        const int posture = AL_Posture(task);
        AL_MotionRequest(task, posture == 1 ? 63 : posture == 2 ? 18 : 0);
        AL_SetEye(task, -1, 9);
        if (PetRand() < 0.3f) AL_SetMouth(task, -1, 8);
        AL_SetEmotionMark(task, 5, 360);
        m->step = 1;
    }
    if (m->timer++ > 400) {
        AL_SetEmotionMark(task, 5, 360);
        m->timer = 0;
    }
    // Falls by 2 a call without waiting for a claimed period, so a value of 10000 lasts 5000
    // calls. The behaviour has no other way to finish than this value reaching 0.
    AL_AddEmotionValue(task, 9, -2);
    return AL_GetEmotion(task, 9) == 0 ? BehaviorDone : BehaviorGoOn;
}
