// What a pet does for its own needs and moods: roaming at a gait its RUN skill
// allows (climbing, hopping, flying and tripping on the way), going for food
// it cannot reach, complaining of hunger, resting when tired, cowering and
// fleeing, weeping and crying, hurting, rejoicing, greeting and seeking the
// player, and anger up to an attack. Each mood behaviour drains its mood.
#include "src/Lumo/PetMindInternal.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/OBJECT/TearDrop.h"

using namespace petmind;

namespace {

constexpr float WalkSpeed = 0.055f, CrawlSpeed = 0.038f, FleeSpeed = 0.08f;

float FastGaitSpeed(Task* task) {
    // Linear in the points: 2000 give 0.042 and 4000 give 0.056. AL_BehaviorChaseBall uses the
    // same formula, so change both together.
    return 0.028f + 7e-6f * static_cast<float>(AL_SkillPointsForGait(task, 2));
}

// Null when the downward probe hit nothing, so callers must test the result before reading the
// normal or the height.
const LandSurfaceHit* GroundBelow(Task* task) {
    const MoveWork* move = MoveWorkOf(task);
    return move && move->probe.side[GroundMinusY].hit ? &move->probe.side[GroundMinusY] : nullptr;
}

bool AtWall(Task* task) {
    const MoveWork* move = MoveWorkOf(task);
    return move && (move->flags & (MoveFacingWall | MoveAtWall));
}

// The countdown of a behaviour: true on the frame it runs out.
bool CountDown(PetMindBlock* m) { return m->timer-- <= 0; }

// Once per parameter update: TEDIOUS and TIRE change while the pet walks.
void WalkNeeds(Task* task, int tedious, int tire) {
    if (!AL_EmotionPeriodClaim(task)) return;
    AL_AddEmotionValue(task, 12, tedious);
    AL_AddEmotionValue(task, 14, tire);
}

} // namespace

std::int32_t AL_SkillPointsForGait(Task* task, int skill) {
    const std::uint8_t* r = Record(task);
    if (!r) return 0;
    const std::int32_t points = PetGet16(r, PetOff::SkillPoints + 2 * skill);
    const std::int32_t area = GardenCurrentArea;
    // Outside these three areas the points count three times: 700 stored points become 2100, which
    // lifts AL_RoamPickGait from AL_BehaviorWalk to AL_BehaviorWalkFast.
    return area == AreaKinder || area == AreaKarateInside || area == AreaKarate ? points : points * 3;
}

std::uint32_t AL_HungerPause(std::int32_t hunger, float r) {
    // Greater hunger gives a shorter pause. With r from 0 to 1 the result runs from 1200 at hunger
    // 10000 up to 12000 at hunger 0; hunger 5000 with r = 0.5 gives 6600. A hunger far above 10000
    // would make the sum negative, which the unsigned cast cannot hold.
    return static_cast<std::uint32_t>(1200.0f + 10800.0f * 0.5f * (static_cast<float>(10000 - hunger) / 10000.0f + r));
}

// ---- Roaming ---------------------------------------------------------------------------------------

void AL_RoamPickGait(Task* task) {
    const std::int32_t g = AL_SkillPointsForGait(task, 2);
    // The posture is set first and the gait is pushed behind it, so the pet is in the right pose
    // before it moves. The limits apply to the points after tripling: 50 stored points count as
    // 150 in most areas and are enough to walk.
    if (g < 150) {
        AL_SetBehavior(task, AL_BehaviorPostureB, -1);
        AL_PushBehavior(task, AL_BehaviorCrawl);
    } else {
        AL_SetBehavior(task, AL_BehaviorPostureA, -1);
        AL_PushBehavior(task, g < 2000 ? AL_BehaviorWalk : g < 4000 ? AL_BehaviorWalkFast : AL_BehaviorRun);
    }
}

int AL_BehaviorRoam(Task* task) {
    float at[3];
    // When no point is found the old target stays and the pet sets off towards that. The height is
    // the pet's own, which keeps the target level with it.
    if (AL_GroundRandomPoint(1, at)) {
        if (MoveWork* move = MoveWorkOf(task)) move->target = {at[0], task->work->position.y, at[2]};
    }
    AL_RoamPickGait(task);
    return BehaviorGoOn;
}

int AL_BehaviorRoamFar(Task* task) {
    float at[3];
    // Asks for a point on ground of kind 9, where AL_BehaviorRoam asks for kind 1.
    if (AL_GroundRandomPoint(9, at)) {
        if (MoveWork* move = MoveWorkOf(task)) move->target = {at[0], task->work->position.y, at[2]};
    }
    PetSound(task, 0x6044);
    AL_RoamPickGait(task);
    return BehaviorGoOn;
}

int AL_RoamStep(Task* task) {
    MoveWork* move = MoveWorkOf(task);
    if (!move) return BehaviorDone;
    // The order of the tests decides what wins: arrival, then walls, then touched objects, then
    // slopes and drops. Each of them returns, so only a frame of plain walking reaches WalkNeeds
    // at the end.
    if (TargetDistance(task) < 6.0f) return BehaviorDone;
    if (AtWall(task)) {
        ColliHitCursorReset();
        // A wall with hit code 0xCB can be climbed. At any other wall the pet turns to a random
        // side.
        if (ColliFindHitByCode(task, 0xCB)) {
            AL_SetBehavior(task, AL_BehaviorClimb, -1);
            task->work->position.y += 0.1f;
        } else {
            AL_SetBehavior(task, AL_BehaviorTurnRandom, -1);
        }
        return BehaviorGoOn;
    }
    // Gait zeroes this timer when it starts, so the test is skipped for the first 31 frames. A pet
    // that begins while still touching such an object gets time to walk clear before it is turned
    // again.
    if (task->work->timer++ > 30) {
        ColliHitCursorReset();
        if (ColliFindHitByCode(task, 0xCC)) {
            AL_SetBehavior(task, AL_BehaviorTurnRandom, -1);
            return BehaviorGoOn;
        }
    }
    MoveTurnToTarget(task, 0x120);
    const LandSurfaceHit* ground = GroundBelow(task);
    // A normal below 0.7 means ground steeper than about 45 degrees, which is hopped over and not
    // walked.
    if (OnGround(task) && ground && ground->normal.y < 0.7f) {
        move->velocity.y += 0.55f;
        AL_SetBehavior(task, AL_BehaviorHop, -1);
        return BehaviorGoOn;
    }
    // In the air with the ground more than 2 below, the pet has walked off an edge.
    if (!OnGround(task) && ground && task->work->position.y - ground->coordinate > 2.0f) {
        move->velocity.y += 0.55f;
        const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
        // Flying needs ground of another kind than 9, at least 400 points in skill 1, and then a
        // chance of 40%. Both behaviours assign velocity.y in their first step, so the 0.55 added
        // above lasts only until then.
        if (AL_GroundKindAt(at) == 9 || AL_SkillPointsForGait(task, 1) < 400 || PetRand() < 0.6f) {
            AL_SetBehavior(task, AL_BehaviorHop, -1);
        } else {
            AL_SetBehavior(task, AL_BehaviorFly, -1);
        }
        return BehaviorGoOn;
    }
    WalkNeeds(task, -100, 300);
    return BehaviorGoOn;
}

namespace {

int Gait(Task* task, int motion, float speed, float motionScale) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, motion);
        m->step = 1;
        task->work->timer = 0;
    }
    // Counts the frames of the gait. AL_BehaviorWalk and AL_BehaviorWalkFast read it before
    // calling Gait to time their chances of a trip.
    ++m->timer2;
    if (OnGround(task)) MoveAlongHeading(task, speed);
    // Ties the pace of the motion to the real speed so that the feet match the ground: 0.055 * 16
    // gives 0.88. A scale of 0, as for crawling, leaves the pace alone.
    if (motionScale > 0.0f) m->motionSpeed = HorizontalSpeed(task) * motionScale;
    return AL_RoamStep(task);
}

} // namespace

int AL_BehaviorCrawl(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (pet->frame % 120 == 0 && PetRand() < 0.3f) PetSound(task, PetRand() < 0.5f ? 0x6014 : 0x6015);
    return Gait(task, 115, CrawlSpeed, 0.0f);
}

int AL_BehaviorWalk(Task* task) {
    PetMindBlock* m = Mind(task);
    // Rolls when the count is 1, 86, 171 and so on. The count is still 0 on the first frame, so
    // the pet cannot trip before it has taken a step.
    if (m->timer2 % 85 == 1 && PetRand() < 0.03f) {
        AL_SetBehavior(task, AL_BehaviorTrip, -1);
        return BehaviorGoOn;
    }
    return Gait(task, 100, WalkSpeed, 16.0f);
}

int AL_BehaviorWalkFast(Task* task) {
    PetMindBlock* m = Mind(task);
    // Without the first test the roll would already happen at the start, as 0 % 100 is 0.
    if (m->timer2 > 0 && m->timer2 % 100 == 0 && PetRand() < 0.02f) {
        AL_SetBehavior(task, AL_BehaviorTrip, -1);
        return BehaviorGoOn;
    }
    return Gait(task, 101, FastGaitSpeed(task), 14.0f);
}

int AL_BehaviorRun(Task* task) { return Gait(task, 102, FastGaitSpeed(task), 14.0f); }

int AL_BehaviorHop(Task* task) {
    PetMindBlock* m = Mind(task);
    MoveWork* move = MoveWorkOf(task);
    if (!move) return BehaviorDone;
    if (m->step == 0) {
        Face(task, 1, 2);
        AL_MotionRequest(task, 138);
        MoveAlongHeading(task, 0.4f);
        move->velocity.y = 0.35f;
        m->step = 1;
        // Leaves before the ground test, since the pet may still count as standing on the frame it
        // jumps.
        return BehaviorGoOn;
    }
    // Takes back 45% of the pull of gravity, which makes the hop longer and softer. The amount is
    // added anew every frame.
    move->acceleration.y += 0.45f * std::fabs(move->gravity);
    if (OnGround(task)) AL_SetBehavior(task, AL_BehaviorRoam, -1);
    return BehaviorGoOn;
}

int AL_BehaviorFly(Task* task) {
    PetMindBlock* m = Mind(task);
    MoveWork* move = MoveWorkOf(task);
    if (!move) return BehaviorDone;
    if (m->step == 0) {
        AL_SetEye(task, -1, 4);
        AL_MotionRequestOver(task, 130, 15);
        MoveAlongHeading(task, 0.4f);
        move->velocity.y = 0.35f;
        m->timer = PetRandRange(300, 600);
        m->step = 1;
        return BehaviorGoOn;
    }
    MoveTurnToTarget(task, 0x100);
    const float a = static_cast<float>(task->work->rotation[1] & 0xFFFF) * (6.2831853f / 65536.0f);
    // A push of 0.05 along the heading works against a drag of 10% of the speed, so the flight
    // settles near 0.5 per frame.
    move->acceleration.x += std::sin(a) * 0.05f - 0.1f * move->velocity.x;
    move->acceleration.z += std::cos(a) * 0.05f - 0.1f * move->velocity.z;
    // Lift stays below gravity all the time, so the pet sinks slowly. Once the timer has run out
    // it drops from 95% to 92% and the descent quickens. The flight ends only by touching the
    // ground.
    move->acceleration.y += (m->timer-- > 0 ? 0.95f : 0.92f) * std::fabs(move->gravity);
    if (task->work->position.y > 100.0f) task->work->position.y = 100.0f;
    if (OnGround(task)) AL_SetBehavior(task, AL_BehaviorRoam, -1);
    return BehaviorGoOn;
}

int AL_BehaviorClimb(Task* task) {
    PetMindBlock* m = Mind(task);
    MoveWork* move = MoveWorkOf(task);
    if (!move) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequest(task, 155);
        move->velocity = {0.0f, 0.0f, 0.0f};
        m->step = 1;
        m->timer = 0;
    }
    ++m->timer2;
    if (m->step == 1) {
        if (AtWall(task)) {
            const float* n = move->wallPlane + 3;
            // The wall normal is negated to get the heading that faces into the wall.
            const auto away = static_cast<std::int32_t>(std::atan2(-n[0], -n[2]) * (65536.0f / 6.2831853f));
            // The cast to 16 bits picks the shorter way round. From heading 0x7000 to -0x7000 the
            // plain difference is -0xE000, which becomes +0x2000. The turn is then held to 0x800 a
            // frame.
            const int d = static_cast<std::int16_t>(away - task->work->rotation[1]);
            task->work->rotation[1] += std::clamp(d, -0x800, 0x800);
            m->timer = 0;
        } else if (++m->timer >= 3) {
            // Reached after three frames in a row without the wall, so a short gap in contact does
            // not end the climb. The height is kept to measure how far the pet rises past the
            // edge.
            m->localF[0] = task->work->position.y;
            m->step = 2;
            m->timer = 0;
        }
    } else {
        ++m->timer;
        // Step 2 looks for a way off the wall. Fairly level ground ends the climb after a few
        // frames, touching the wall again returns to step 1, and otherwise it stops after 30
        // frames or a rise of more than 2.5.
        if (OnGround(task) && m->timer > 4) {
            const LandSurfaceHit* ground = GroundBelow(task);
            if (ground && ground->normal.y > 0.7f) {
                AL_SetBehavior(task, AL_BehaviorRoam, -1);
                return BehaviorGoOn;
            }
        }
        if (AtWall(task)) {
            m->step = 1;
            m->timer = 0;
        } else if (m->timer > 30 || task->work->position.y - m->localF[0] > 2.5f) {
            AL_SetBehavior(task, AL_BehaviorRoam, -1);
            return BehaviorGoOn;
        }
    }
    // Applied in both steps: the forward push holds the pet to the wall and carries it over the
    // edge, the rise is a fixed 0.08, and gravity is cancelled so that it does not slow the climb.
    MoveAlongHeading(task, 0.1f);
    move->velocity.y = 0.08f;
    move->acceleration.y -= move->gravity;
    // timer2 is not reset between the steps, so it limits the climb as a whole, however often the
    // pet loses and finds the wall.
    return m->timer2 > 240 ? BehaviorDone : BehaviorGoOn;
}

int AL_BehaviorTrip(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 159, 15);
        m->timer = 0;
        m->step = 1;
    }
    // The timer runs on through the steps, so the limits count from the start of the fall: sliding
    // until 60, lying still until 300, then getting up.
    ++m->timer;
    if (m->step == 1) {
        if (OnGround(task)) MoveAlongHeading(task, WalkSpeed);
        if (m->timer == 40) PetSound(task, 0x100A);
        if (m->timer > 60) {
            AL_SetEmotionMark(task, 5, 240);
            AL_SetEye(task, -1, 1);
            m->step = 2;
        }
    } else if (m->step == 2) {
        DampOnGround(task, 0.0f);
        if (m->timer > 300) {
            AL_MotionRequestOver(task, 160, 15);
            m->step = 3;
        }
    } else if (AL_MotionEnded(task)) {
        // Goes back to what the trip interrupted. For that reason this behaviour returns
        // BehaviorGoOn throughout and does not report BehaviorDone.
        AL_BehaviorSwapBack(task);
    }
    return BehaviorGoOn;
}

// ---- Food out of reach and hunger ------------------------------------------------------------------

namespace {

void BegFace(Task* task) {
    AL_SetEye(task, -1, 4);
    const std::uint8_t* r = Record(task);
    if (r[PetOff::DefaultMouth] != 1) AL_SetMouth(task, -1, PetRand() < 0.5f ? 3 : 2);
}

void WalkToPlayer(Task* task, float speed, Angle turn) {
    // The order matters: the turn works from the target, and the step goes along the heading the
    // turn has just changed.
    TargetPlayer(task);
    MoveTurnToTarget(task, turn);
    if (OnGround(task)) MoveAlongHeading(task, speed);
}

void EndComplaint(Task* task) {
    // Sets the pause before the next complaint. AL_BehaviorHungry and AL_BehaviorStarving both
    // call it before they return BehaviorDone.
    Mind(task)->timers[14] = AL_HungerPause(AL_GetEmotion(task, 10), PetRand());
}

} // namespace

int AL_BehaviorGoToHolder(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 118, 10);
        BegFace(task);
        m->step = 1;
    }
    WalkToPlayer(task, WalkSpeed, 0x120);
    // The timer is raised only while the pet is 10 or more away, because || stops at the first
    // true test. A player who keeps moving off is followed for about 1000 frames.
    return PlayerDistance(task) < 10.0f || ++m->timer > 1000 ? BehaviorDone : BehaviorGoOn;
}

int AL_BehaviorBegFood(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 398, 25);
        BegFace(task);
        m->timer = PetRandRange(180, 300);
        m->step = 1;
    }
    DampOnGround(task, 0.8f);
    return CountDown(m) ? BehaviorDone : BehaviorGoOn;
}

int AL_BehaviorHungry(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0:
        AL_SetEye(task, -1, 3);
        if (AL_Posture(task) == 1) {
            AL_MotionRequest(task, 94);
            m->timer = 180;
            m->step = 1;
        } else {
            AL_MotionRequest(task, 163);
            m->step = 2;
        }
        break;
    case 1:
        if (CountDown(m)) m->step = 2;
        break;
    case 2:
        if (AL_MotionEnded(task)) {
            // The countdown of step 1 leaves the timer below zero, so it has to be reset before it
            // is used to count up to 60.
            m->timer = 0;
            m->step = 3;
        }
        break;
    default:
        if (++m->timer > 60) {
            EndComplaint(task);
            return BehaviorDone;
        }
        break;
    }
    return BehaviorGoOn;
}

namespace {

// Tear drops from both eyes during 4 of every 8 frames.
void TearDrops(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || (pet->frame & 4u)) return;
    for (ShapeNode* eye : pet->face.eyeNodes) {
        if (!eye) continue;
        // The last entry of each of the three matrix rows is the position of the eye in the world.
        const KwVector at = {eye->world.m[3], eye->world.m[7], eye->world.m[11]};
        TearDropPtclCreate(&at, pet->head.rotation[1]);
    }
}

} // namespace

int AL_BehaviorStarving(Task* task) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = AL_PetWorkOf(task);
    if (m->step == 0) {
        Face(task, 1, 6);
        AL_MotionRequestOver(task, 476, 20);
        m->timer = PetRandRange(240, 440);
        m->step = 1;
    }
    TearDrops(task);
    if (pet->frame % 60 == 0 && PetRand() < 0.5f) PetSound(task, 0x6003);
    if (CountDown(m)) {
        EndComplaint(task);
        return BehaviorDone;
    }
    return BehaviorGoOn;
}

// ---- Rest ------------------------------------------------------------------------------------------

int AL_BehaviorRest(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        const float r = PetRand();
        int row;
        // Chances out of 100: motion 62 and motion 71 get 20 each, 65 gets 20 from two separate
        // bands, 63, 64 and 66 get 10 each, and 67 and 68 share the last 10.
        if (r < 0.2f) {
            row = 62;
        } else if (r < 0.3f || (r >= 0.5f && r < 0.6f)) {
            row = 65;
        } else if (r < 0.4f) {
            row = 63;
        } else if (r < 0.5f) {
            row = 64;
        } else if (r < 0.7f) {
            row = 66;
        } else if (r < 0.8f) {
            row = PetRand() < 0.5f ? 67 : 68;
        } else {
            row = 71;
        }
        AL_MotionRequestOver(task, row, 40);
        m->timer = row == 71 ? PetRandRange(60, 180) : row >= 67 ? PetRandRange(120, 240) : PetRandRange(120, 620);
        m->step = 1;
    }
    if (AL_EmotionPeriodClaim(task)) {
        const int p7 = AL_GetEmotion(task, 26);
        // Emotion 26 scales the recovery. At 0 each period takes 100 from TIRE and adds 30 to
        // emotion 17; at 300 it is 200 and 60.
        AL_AddEmotionValue(task, 14, -((p7 + 300) * 100 / 300));
        AL_AddEmotionValue(task, 17, (p7 + 300) * 30 / 300);
    }
    DampOnGround(task, 0.8f);
    if (!CountDown(m)) return BehaviorGoOn;
    // A pressing need, a TIRE value below 100 or a 30% chance ends the rest. Otherwise step 0
    // picks a new pose and a new time, so a rest has no fixed length.
    if (AL_GetEmotion(task, 10) > 8000 || AL_GetEmotion(task, 8) > 8000 || AL_GetEmotion(task, 12) > 8000 ||
        AL_GetEmotion(task, 13) > 8000 || AL_GetEmotion(task, 14) < 100 || PetRand() < 0.3f)
        return BehaviorDone;
    m->step = 0;
    return BehaviorGoOn;
}

// ---- Fear ------------------------------------------------------------------------------------------

int AL_BehaviorCower(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, PetRand() < 0.5f ? 497 : 498);
        Face(task, 1, 8);
        m->timer = PetRandRange(180, 480);
        m->step = 1;
    }
    if (++m->timer2 % 150 == 0 && PetRand() < 0.5f) PetSound(task, 0x602D);
    DampOnGround(task, 0.8f);
    return CountDown(m) ? BehaviorDone : BehaviorGoOn;
}

void AL_FleePickTarget(Task* task) {
    MoveWork* move = MoveWorkOf(task);
    const TaskWork* p = PlayerTaskWorkAt(0);
    if (!move || !task->work) return;
    const float here[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    const int k = AL_GroundKindAt(here);
    float at[3];
    // Without a known ground kind or a player there is nothing to run from, so any point of kind 1
    // will do.
    if (k == 0 || !p) {
        if (AL_GroundRandomPoint(1, at)) move->target = {at[0], here[1], at[2]};
        return;
    }
    const float vx = here[0] - p->position.x, vz = here[2] - p->position.z;
    // Aims 30 times the offset from the player. A pet at x = 10 with the player at x = 6 heads for
    // x = 130.
    float aim[3] = {here[0] + 30.0f * vx, here[1], here[2] + 30.0f * vz};
    // The aim must lie on the same kind of ground as the pet. If it does not, a point at right
    // angles to the flight is tried on a random side, then a random point of that kind. If even
    // that fails the old target stays. Only the end point is tested, not the way there.
    if (AL_GroundKindAt(aim) != k) {
        const float side = PetRand() < 0.5f ? 1.0f : -1.0f;
        aim[0] = here[0] + 30.0f * vz * side;
        aim[2] = here[2] - 30.0f * vx * side;
        if (AL_GroundKindAt(aim) != k) {
            if (AL_GroundRandomPoint(k, at)) move->target = {at[0], here[1], at[2]};
            return;
        }
    }
    move->target = {aim[0], aim[1], aim[2]};
}

int AL_BehaviorFleePlayer(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, PetRand() < 0.5f ? 118 : 106, 10);
        Face(task, 1, 8);
        PetSound(task, 0x602E);
        AL_FleePickTarget(task);
        m->step = 1;
    }
    // Three times the 300 that roaming costs, so fleeing tires the pet quickly.
    if (AL_EmotionPeriodClaim(task)) AL_AddEmotionValue(task, 14, 900);
    if (++m->timer > 1000) return BehaviorDone;
    if (m->timer % 100 == 0 && PetRand() < 0.03f) {
        AL_SetBehavior(task, AL_BehaviorTrip, -1);
        return BehaviorGoOn;
    }
    // Reaching the target ends the flight only when the player is at least 50 away; otherwise the
    // pet picks another point and runs on.
    if (TargetDistance(task) < 8.0f) {
        if (PlayerDistance(task) >= 50.0f) return BehaviorDone;
        AL_FleePickTarget(task);
    }
    if (AtWall(task)) AL_FleePickTarget(task);
    MoveTurnToTarget(task, 0x120);
    if (OnGround(task)) MoveAlongHeading(task, FleeSpeed);
    m->motionSpeed = HorizontalSpeed(task) * 8.0f;
    return BehaviorGoOn;
}

// ---- Sorrow, pain and mood 0 ---------------------------------------------------------------------

int AL_BehaviorSorrow(Task* task) {
    // Half the time the pet weeps. The other half depends on SORROW: crying from 121 up, sulking
    // below that.
    const bool deep = AL_GetEmotion(task, 2) >= 121;
    AL_SetBehavior(task, PetRand() < 0.5f ? (deep ? AL_BehaviorCry : AL_BehaviorSulk) : AL_BehaviorWeep, -1);
    return BehaviorGoOn;
}

int AL_BehaviorSulk(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        const int posture = AL_Posture(task);
        // Postures 1 to 3 use a different motion from the others, as in SorrowCycles. Sulking
        // itself takes nothing from SORROW.
        if (posture >= 1 && posture <= 3) {
            AL_MotionRequestOver(task, 505, 35);
        } else {
            AL_MotionRequestOver(task, 502, 30);
        }
        Face(task, 3, 4);
        m->timer = PetRandRange(180, 300);
        m->step = 1;
    }
    DampOnGround(task, 0.8f);
    return CountDown(m) ? BehaviorDone : BehaviorGoOn;
}

namespace {

// One weeping or crying cycle; at its end SORROW falls by 10.
int SorrowCycles(Task* task, bool cry) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = AL_PetWorkOf(task);
    if (m->step == 0) {
        const float r = PetRand();
        const bool low = AL_Posture(task) >= 1 && AL_Posture(task) <= 3;
        int row;
        if (cry) {
            row = low ? (r < 0.4f ? 528 : r < 0.8f ? 531 : 533) : (r < 0.5f ? 523 : 525);
        } else if (low) {
            row = r < 0.3f ? 549 : r < 0.6f ? 551 : r < 0.8f ? 552 : 553;
        } else {
            row = r < 0.3f ? 544 : r < 0.6f ? 546 : r < 0.8f ? 547 : 548;
        }
        AL_MotionRequestOver(task, row, 35);
        AL_SetEye(task, -1, PetRand() < 0.5f ? 3 : 1);
        AL_SetMouth(task, -1, cry ? (PetRand() < 0.4f ? 4 : 6) : (PetRand() < 0.5f ? 4 : 6));
        m->timer = PetRandRange(100, 200);
        m->step = 1;
    }
    if (cry) {
        TearDrops(task);
        if (pet->frame % 180 == 0 && PetRand() < 0.3f) PetSound(task, 0x6001);
    }
    DampOnGround(task, 0.8f);
    // CountDown stands first so that the timer falls on every frame. A crying pet may also finish
    // early, once the timer is below 90 and its motion has ended.
    const bool ended = CountDown(m) || (cry && m->timer < 90 && AL_MotionEnded(task));
    if (!ended) return BehaviorGoOn;
    AL_AddEmotionValue(task, 2, -10);
    // With SORROW at 25 the cycles leave 15 and then 5, so the second is the last. Otherwise step
    // 0 draws a new motion, face and time.
    if (AL_GetEmotion(task, 2) < 10) return BehaviorDone;
    m->step = 0;
    return BehaviorGoOn;
}

} // namespace

int AL_BehaviorWeep(Task* task) { return SorrowCycles(task, false); }
int AL_BehaviorCry(Task* task) { return SorrowCycles(task, true); }

int AL_BehaviorPain(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0:
        // Only a value above 100 goes through the longer opening motion; a milder one starts
        // directly with the rounds of step 2.
        if (AL_GetEmotion(task, 5) > 100) {
            AL_MotionRequestOver(task, 560, 35);
            if (PetRand() < 0.5f) AL_SetEye(task, -1, 6);
            AL_SetMouth(task, -1, PetRand() < 0.5f ? 8 : 4);
            m->timer = PetRandRange(240, 420);
            m->step = 1;
        } else {
            m->step = 2;
        }
        break;
    case 1:
        if (CountDown(m)) {
            AL_AddEmotionValue(task, 5, -10);
            m->step = 2;
        }
        break;
    case 2: {
        const float r = PetRand();
        AL_MotionRequestOver(task, r < 0.33f ? 562 : r < 0.66f ? 563 : 564, 35);
        Face(task, PetRand() < 0.5f ? 3 : 1, 4);
        m->timer = PetRandRange(120, 320);
        m->step = 3;
        break;
    }
    default:
        if (CountDown(m)) {
            // Each round takes 20, and the sixth ends the behaviour before it subtracts. A start
            // at 70 gives 50, 30, 10 and then a value below 10, so four rounds; a start at 200
            // still has 90 left when the limit stops it.
            if (++m->step2 > 5) return BehaviorDone;
            AL_AddEmotionValue(task, 5, -20);
            if (AL_GetEmotion(task, 5) < 10) return BehaviorDone;
            m->step = 2;
        }
        break;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

int AL_BehaviorMood0(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0: {
        const float r = PetRand();
        m->local[0] = r < 0.2f ? 0 : r < 0.6f ? 1 : 2;
        AL_MotionRequest(task, m->local[0] == 0 ? 468 : m->local[0] == 1 ? 463 : 492);
        AL_SetEye(task, -1, PetRand() < 0.5f ? 1 : 4);
        const float mouth = PetRand();
        AL_SetMouth(task, -1, mouth < 0.4f ? 3 : mouth < 0.8f ? 5 : 2);
        // The min keeps the sound within the five from 0x602F to 0x6033 even if PetRand returns
        // exactly 1.
        if (PetRand() < 0.7f) PetSound(task, 0x602F + std::min(4, static_cast<int>(PetRand() * 5.0f)));
        m->timer = PetRandRange(120, 180);
        m->step = 1;
        break;
    }
    case 1:
        if (CountDown(m)) {
            if (m->local[0] == 0) AL_MotionRequest(task, 470);
            // Choice 0 first plays motion 470 to its end in step 2, choice 2 waits there for its
            // own motion, and choice 1 goes straight to the drain.
            m->step = m->local[0] == 1 ? 3 : 2;
        }
        break;
    case 2:
        if (AL_MotionEnded(task)) m->step = 3;
        break;
    default:
        // At most ten rounds, the tenth ending without a drain, so a very high value is not used
        // up in one go.
        if (++m->step2 > 9) return BehaviorDone;
        AL_AddEmotionValue(task, 0, -20);
        if (AL_GetEmotion(task, 0) < 10) return BehaviorDone;
        m->step = 0;
        break;
    }
    DampOnGround(task, 0.8f);
    return BehaviorGoOn;
}

// ---- The player ------------------------------------------------------------------------------------

int AL_BehaviorGreetPlayer(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        if (PetGetF(Record(task), PetOff::AlignmentValue) > 0.5f) {
            AL_MotionRequestOver(task, 396, 20);
            PetSound(task, 0x6091);
        } else {
            AL_MotionRequestOver(task, 397, 20);
        }
        Face(task, 4, 3);
        m->timer = 200;
        m->step = 1;
    }
    DampOnGround(task, 0.8f);
    return CountDown(m) ? BehaviorDone : BehaviorGoOn;
}

int AL_BehaviorMeetPlayer(Task* task) {
    AL_CharacterMet(task);
    return BehaviorDone;
}

int AL_BehaviorSeekPlayer(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 117, 10);
        Face(task, 4, 3);
        // Asked only at the start: with emotion 0 already above 180 the wish is taken as met,
        // which costs emotion 13 6000 points and skips the walk.
        if (AL_GetEmotion(task, 0) > 180) {
            AL_AddEmotionValue(task, 13, -6000);
            return BehaviorDone;
        }
        m->step = 1;
    }
    if (++m->timer > 1000) return BehaviorDone;
    WalkToPlayer(task, WalkSpeed, 0x120);
    if (PlayerDistance(task) < 5.0f) {
        AL_AddEmotionValue(task, 0, 10);
        // Staying comes first and seeking is queued behind it, so the pet looks for the player
        // again when the stay is over.
        AL_SetBehavior(task, AL_BehaviorStayWithPlayer, -1);
        AL_PushBehavior(task, AL_BehaviorSeekPlayer);
    }
    return BehaviorGoOn;
}

int AL_BehaviorStayWithPlayer(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 400, 20);
        Face(task, 3, 3);
        m->step = 1;
    }
    DampOnGround(task, 0.8f);
    if (!AL_MotionEnded(task)) return BehaviorGoOn;
    // The distance is checked only when the motion has ended, so the pet finishes what it is doing
    // before it follows a player who left.
    if (PlayerDistance(task) >= 5.0f) {
        AL_SetBehavior(task, AL_BehaviorSeekPlayer, -1);
        return BehaviorGoOn;
    }
    AL_AddEmotionValue(task, 0, 10);
    // Each finished motion adds 10. From 100 the fifth one reaches 150 and ends the stay; until
    // then step 0 starts the motion again.
    if (AL_GetEmotion(task, 0) > 140) {
        AL_AddEmotionValue(task, 13, -6000);
        return BehaviorDone;
    }
    m->step = 0;
    return BehaviorGoOn;
}

// ---- Anger -----------------------------------------------------------------------------------------

int AL_BehaviorAnger(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 515, 20);
        Face(task, 10, AngerMouth(task));
        m->timer = PetRandRange(180, 480);
        m->step = 1;
    }
    // timer2 counts up for the sounds while timer counts down to the end, so neither disturbs the
    // other. Emotion 1 is not lowered here; AL_BehaviorAttackPlayer does that with each hit.
    if (++m->timer2 % 150 == 0 && PetRand() < 0.5f) {
        static constexpr int Sounds[3] = {0x6065, 0x6066, 0x6068};
        PetSound(task, Sounds[std::min(2, static_cast<int>(PetRand() * 3.0f))]);
    }
    DampOnGround(task, 0.8f);
    return CountDown(m) ? BehaviorDone : BehaviorGoOn;
}

int AL_BehaviorGrumble(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 447, 20);
        Face(task, 1, 4);
        PetSound(task, 0x6069);
        m->step = 1;
        // Returns on the frame of the request so that the end of the motion is first asked for one
        // frame later. Hit does the same.
        return BehaviorGoOn;
    }
    DampOnGround(task, 0.8f);
    return AL_MotionEnded(task) ? BehaviorDone : BehaviorGoOn;
}

int AL_BehaviorAttackPlayer(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, 125, 10);
        Face(task, 10, AngerMouth(task));
        // Hits are what use up emotion 1, and this test stops the attack once it is spent. A value
        // of 35 allows three hits, leaving 25, 15 and then 5.
        if (AL_GetEmotion(task, 1) < 10) return BehaviorDone;
        m->step = 1;
    }
    if (++m->timer > 1000) return BehaviorDone;
    WalkToPlayer(task, WalkSpeed, 0x120);
    const float d = PlayerDistance(task);
    if (d < 5.0f) {
        AL_AddEmotionValue(task, 1, -10);
        const float r = PetRand();
        // The chances are 35% each for AL_BehaviorHit0 and AL_BehaviorHit3, 20% for
        // AL_BehaviorHit1 and 10% for AL_BehaviorHit2. The attack is pushed behind the hit, so the
        // pet comes back to it afterwards.
        AL_SetBehavior(task, r < 0.35f ? AL_BehaviorHit0 : r < 0.7f ? AL_BehaviorHit3 : r < 0.9f ? AL_BehaviorHit1
                                                                                                 : AL_BehaviorHit2,
                       -1);
        AL_PushBehavior(task, AL_BehaviorAttackPlayer);
        if (PetRand() < 0.6f) PetSound(task, 0x606F + std::min(3, static_cast<int>(PetRand() * 4.0f)));
    } else if (d > 10.0f) {
        // Beyond 10 the pet gives up the approach, and the attack is not queued again. Between 5
        // and 10 it simply walks on.
        AL_SetBehavior(task, AL_BehaviorAnger, -1);
    }
    return BehaviorGoOn;
}

namespace {

int Hit(Task* task, int row) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequestOver(task, row, 20);
        Face(task, 10, AngerMouth(task));
        m->step = 1;
        return BehaviorGoOn;
    }
    DampOnGround(task, 0.8f);
    // The shared body of the four hits only plays the motion and the angry face; the cost in
    // emotion 1 was already taken by AL_BehaviorAttackPlayer.
    return AL_MotionEnded(task) ? BehaviorDone : BehaviorGoOn;
}

} // namespace

int AL_BehaviorHit0(Task* task) { return Hit(task, 441); }
int AL_BehaviorHit1(Task* task) { return Hit(task, 451); }
int AL_BehaviorHit2(Task* task) { return Hit(task, 443); }
int AL_BehaviorHit3(Task* task) { return Hit(task, 445); }
