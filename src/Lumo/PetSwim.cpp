// Swimming: the water check the controller runs every frame, the choice of a
// place to swim to, the four swim styles by the pet's swimming ability, and
// floating at rest. Swimming tires the pet and makes it thirsty for land.
#include "src/Lumo/PetMindInternal.h"

#include "src/c_colli/Collision.h"

using namespace petmind;

namespace {

// Bits in the pet's reactionFlags, kept by AL_CheckWater. The first makes entering the water a
// single event; the second is set again on each check that finds deep water.
constexpr std::uint16_t SwimWaterStarted = 0x1, SwimDeepWater = 0x4;

float SwimAbility(Task* task) { return static_cast<float>(AL_SkillPointsForRace(task, 0)); }

void SwimSound(Task* task, int id, int priority, int volume) {
    // Silent while the garden is changing from one area to another.
    if (GardenCurrentArea != GardenNextArea || !task->work) return;
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeRequestAtTimed(id, at, task, 1, priority, volume);
}

// AL_BehaviorSwimStart picks a new destination and a new style, so this is also how a swimmer
// changes its course.
int SwimRestart(Task* task) {
    AL_SetBehavior(task, AL_BehaviorSwimStart, -1);
    return BehaviorGoOn;
}

// What the swim step and the float step share; `floating` picks the float's values.
int SwimWaterStep(Task* task, bool floating) {
    PetMindBlock* m = Mind(task);
    MoveWork* move = MoveWorkOf(task);
    if (!m || !move) return BehaviorDone;
    // A swimmer watches the deep water bit, a floating pet the started bit. Either one goes ashore
    // only when its bit is clear and it also stands on ground.
    const std::uint16_t outBit = floating ? SwimWaterStarted : SwimDeepWater;
    if (!(m->reactionFlags & outBit) && OnGround(task)) {
        AL_SetBehavior(task, AL_BehaviorRoam, -1);
        return BehaviorGoOn;
    }
    ++m->timer2;
    if (move->flags & MoveFacingWall) {
        // Swimming lowers this value. Below 1000 the pet climbs out when the wall it faces has hit
        // code 0xCB; above that, it has a small chance per step of turning elsewhere.
        if (AL_GetEmotion(task, 8 + EmoThirsty) < 1000) {
            ColliHitCursorReset();
            if (ColliFindHitByCode(task, 0xCB)) {
                AL_SetBehavior(task, AL_BehaviorClimb, -1);
                return BehaviorGoOn;
            }
        } else if (PetRand() < 0.002f) {
            return SwimRestart(task);
        }
    }
    if (TargetDistance(task) < 6.0f) return SwimRestart(task);
    if (++m->timer2 > 600) return SwimRestart(task);
    MoveTurnToTarget(task, 0x120);
    // Kept 2.1 below the surface, slightly deeper than the 2.0 AL_CheckWater asks for, so a pet
    // held at this height still counts as being in deep water.
    const float floor = move->waterHeight - 2.1f;
    TaskVector& p = task->work->position;
    // Lifts a pet that is too low without overshooting. With the water at 10 the line is 7.9: from
    // 7.85 a swimmer reaches 7.9 at once, a floating pet 7.87.
    if (p.y <= floor) p.y = floating ? std::min(p.y + 0.02f, floor) : std::min(p.y + 0.1f, floor);
    // The first term cancels gravity, leaving a drag against vertical movement, which is weaker
    // when floating.
    move->acceleration.y = -move->gravity - (floating ? 0.05f : 0.1f) * move->velocity.y;
    float push = 0.0f;
    // Speed settles where push equals drag, at push / 0.05: 0.05 for ability 0 and 0.09 for
    // ability 2000. A floating pet gets no push and slows down.
    if (!floating) push = SwimAbility(task) * 0.000001f + 0.0025f;
    const Angle h = task->work->rotation[1];
    move->acceleration.x = kwGetSine(h) * push - 0.05f * move->velocity.x;
    move->acceleration.z = kwGetCosine(h) * push - 0.05f * move->velocity.z;
    // The feelings change only when a period is claimed, not on each step. A poor swimmer loses
    // ten times as much of the first value, and floating lowers tiredness where swimming raises
    // it.
    if (AL_EmotionPeriodClaim(task)) {
        const bool poor = !floating && AL_CurrentBehavior(task) == AL_BehaviorSwimPoor;
        AL_AddEmotionValue(task, 8 + EmoThirsty, poor ? -6000 : -600);
        AL_AddEmotionValue(task, 8 + EmoTedious, -100);
        AL_AddEmotionValue(task, 8 + EmoTire, floating ? -100 : 100);
    }
    if (floating) {
        SwimSound(task, 0x1021, 0, 120);
    } else {
        SwimSound(task, 0x101F, -25, 90);
    }
    return BehaviorGoOn;
}

// The face and motion are chosen once, on step 0; after that only the shared water step and the
// poor swimmer's cries run. Other swimmers keep their eyes unchanged in 60% of cases.
int SwimStyleStep(Task* task, int row, bool poor) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        const float r = PetRand();
        if (poor) {
            AL_SetEye(task, -1, 1);
            const std::uint8_t* rec = Record(task);
            if (rec && rec[PetOff::DefaultMouth] == 1) {
                if (PetRand() < 0.25f) AL_SetMouth(task, -1, 9);
            } else {
                const float q = PetRand();
                AL_SetMouth(task, -1, q < 0.25f ? 6 : q < 0.5f ? 8 : q < 0.75f ? 11 : 4);
            }
        } else if (r < 0.2f) {
            AL_SetEye(task, -1, 1);
        } else if (r < 0.4f) {
            AL_SetEye(task, -1, 4);
        }
        AL_MotionRequest(task, row);
        m->step = 1;
    }
    if (poor) {
        const PetWork* pet = AL_PetWorkOf(task);
        // Tried once in 120 frames with a chance of one in five, so roughly one cry in 600 frames.
        if (pet && pet->frame % 120 == 0 && PetRand() < 0.2f) PetSound(task, 0x6024);
    }
    return SwimWaterStep(task, false);
}

} // namespace

int AL_CheckWater(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return 0;
    if (task->work->flags & 0x8000u) {
        // Clearing the started bit makes the next deep water count as a fresh entry, with its
        // sound and behavior.
        m->reactionFlags &= static_cast<std::uint16_t>(~SwimWaterStarted);
        return 0;
    }
    MoveWork* move = MoveWorkOf(task);
    const float height = AL_WaterSurfaceOf(GardenCurrentArea);
    // Stored before the depth test, because SwimWaterStep takes its floating height from it.
    if (move) move->waterHeight = height;
    if (!(height > task->work->position.y + 2.0f)) {
        m->reactionFlags &= static_cast<std::uint16_t>(~(SwimWaterStarted | SwimDeepWater));
        return 0;
    }
    // Runs once per entry; without the bit the swim would be restarted on every check.
    if (!(m->reactionFlags & SwimWaterStarted)) {
        m->reactionFlags |= SwimWaterStarted;
        PetSound(task, 0x1020, 0);
        AL_SetBehavior(task, AL_BehaviorSwimStart, -1);
    }
    // Takes nine tenths off a downward speed on each check, so a fall of -0.5 becomes -0.05 and
    // the pet doesn't plunge to the bottom.
    if (move && move->velocity.y < 0.0f) move->velocity.y *= 0.1f;
    m->reactionFlags |= SwimDeepWater;
    return 1;
}

void AL_SwimPickDestination(Task* task) {
    MoveWork* move = MoveWorkOf(task);
    if (!move) return;
    const TaskVector& p = task->work->position;
    // A pet this low on the value heads for a random ground point; if none is found, the earlier
    // target stays and only its height and the yaw are renewed.
    if (AL_GetEmotion(task, 8 + EmoThirsty) < 100) {
        float at[3];
        if (AL_GroundRandomPoint(1, at)) move->target = {at[0], at[1], at[2]};
    } else {
        bool found = false;
        for (int tries = 0; tries < 100 && !found; ++tries) {
            const Angle a = static_cast<Angle>(GameRand() * 2);
            // Distances run from 18 to 60 units, so a destination is never right beside the pet.
            const float d = (0.3f + 0.7f * PetRand()) * 60.0f;
            const float at[3] = {p.x + kwGetSine(a) * d, p.y, p.z + kwGetCosine(a) * d};
            if (AL_GroundKindAt(at) == 9) {
                move->target = {at[0], at[1], at[2]};
                found = true;
            }
        }
        // After 100 misses the garden's origin serves as the destination, so the search always
        // ends with a target.
        if (!found) move->target = {0.0f, p.y, 0.0f};
    }
    move->target.y = p.y;
    // With x before z, yaw 0 points along +z, as in the sine and cosine pushes above; a target
    // straight along +x gives 0x4000, a quarter turn.
    move->wantedYaw =
        static_cast<Angle>(std::atan2(move->target.x - p.x, move->target.z - p.z) * (65536.0f / 6.2831853f));
}

// Later choices override earlier ones. Ability 2500 with third set, r1 = 0.4 and r2 = 0.3 gives
// the third style, but r2 = 0.1 gives a rest. Below 300 the function returns early, so a poor
// swimmer doesn't rest.
PetBehavior AL_SwimStyleFor(float ability, bool third, float r1, float r2) {
    if (ability < 300.0f) return AL_BehaviorSwimPoor;
    PetBehavior style = ability < 2000.0f ? AL_BehaviorSwimNormal : AL_BehaviorSwimFast;
    if (third && r1 < 0.5f) style = AL_BehaviorSwimThird;
    if (r2 < 0.2f) style = AL_BehaviorSwimRest;
    return style;
}

int AL_BehaviorSwimStart(Task* task) {
    // The destination is set before the style, since the step at the end already steers towards it
    // in this same frame.
    AL_SwimPickDestination(task);
    ColliShapeDisable(task, 2);
    const std::uint8_t* r = Record(task);
    const bool third = r && (GardenGet32(r + PetOff::Experience) & 0x4u);
    const float r1 = PetRand(), r2 = PetRand();
    AL_SetBehavior(task, AL_SwimStyleFor(SwimAbility(task), third, r1, r2), -1);
    return AL_SwimStep(task);
}

int AL_SwimStep(Task* task) { return SwimWaterStep(task, false); }
int AL_FloatStep(Task* task) { return SwimWaterStep(task, true); }

int AL_BehaviorSwimPoor(Task* task) { return SwimStyleStep(task, 142, true); }
int AL_BehaviorSwimNormal(Task* task) { return SwimStyleStep(task, 148, false); }
int AL_BehaviorSwimFast(Task* task) { return SwimStyleStep(task, 145, false); }
int AL_BehaviorSwimThird(Task* task) { return SwimStyleStep(task, 146, false); }

// Settles into floating in stages and ends, when the timer runs out, with a new swim. The float
// step runs after each stage, so it may also end the rest by itself.
int AL_BehaviorSwimRest(Task* task) {
    PetMindBlock* m = Mind(task);
    switch (m->step) {
    case 0:
        AL_MotionRequestOver(task, 154, 20);
        m->timer = 0;
        m->step = 1;
        break;
    case 1:
        // Lets the motion play for about half a hundred calls less than a second stage would need:
        // the face and sound come on the 32nd call, as the timer is compared before it goes up.
        if (m->timer++ > 30) {
            AL_SetEye(task, 120, 1);
            AL_SetMouth(task, 120, 2);
            PetSound(task, 0x6025);
            m->step = 2;
        }
        break;
    case 2:
        if (AL_MotionEnded(task)) {
            const float r = PetRand();
            // Half the time eye 3, three times in ten eye 4, otherwise the eyes stay as set in the
            // stage before.
            if (r < 0.8f) AL_SetEye(task, 120, r < 0.5f ? 3 : 4);
            AL_MotionRequest(task, 150);
            m->timer = PetRandRange(600, 1200);
            m->step = 3;
        }
        break;
    default:
        if (m->timer-- < 1) return SwimRestart(task);
        break;
    }
    return AL_FloatStep(task);
}
