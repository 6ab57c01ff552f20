// The drive items' five states (resting, floating, carried by the player,
// held by a pet, vanishing) and the small animals' free movement: walking,
// stopping, turning away from water, swimming back to land and hopping out.
#include "src/Lumo/Lumo.h"

#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves two kinds of garden actor frame by frame through state machines kept in their own work
// data. A drive item's state function does its setup on its first frame, then watches for a push,
// a pick-up or a lost holder and changes state by writing a new mode with the sub-mode cleared.
// Small animals run in one function instead: a switch on the state moves the animal, and shared
// checks after it can replace the state just chosen. Both read speed, ground and water from the
// task's MoveWork, so steps and collisions must run before those results are used.
float CritterRand01() { return static_cast<float>(GameRand()) / 32768.0f; }
// Both ends can come up as long as the draw stays below 1: for 60 to 360 a draw of 0.5 gives 60 +
// int(150.5) = 210.
int CritterRandRange(int a, int b) { return a + static_cast<int>(CritterRand01() * static_cast<float>(b - a + 1)); }

void CritterSetShape(Task* task, int n, bool on) {
    if (on) ColliShapeEnable(task, n);
    else ColliShapeDisable(task, n);
}
void CritterShapes(Task* task, bool s0, bool s1, bool s2) {
    CritterSetShape(task, 0, s0);
    CritterSetShape(task, 1, s1);
    CritterSetShape(task, 2, s2);
}

// Clearing the sub-mode is what makes CritterFirst return true on the next state's first run, so a
// mode written without it would skip that state's setup. The state function that calls this still
// runs on to its end unless it returns.
void CritterEnter(TaskWork* w, int mode) {
    w->mode = static_cast<std::uint8_t>(mode);
    w->subMode = 0;
}

// The first frame of a state: true once, and the sub-mode moves on.
bool CritterFirst(TaskWork* w) {
    if (w->subMode != 0) return false;
    w->subMode = 1;
    return true;
}

// A task without work or without a collision record counts as not pushed.
bool CritterPushed(Task* task) {
    const CollisionRecord* rec = task->work ? task->work->collision : nullptr;
    return rec && (rec->flags & ColliRecMoved);
}

// The probe's mark for no ground below. It is compared for exact equality, so it must stay the
// very value the probe writes.
constexpr float CritterNoGround = -1000000.0f;

} // namespace

// ---- Drive items ---------------------------------------------------------------------------------

VorraDriveWork* ALO_VorraDriveWorkOf(Task* task) {
    // The cast relies on the drive's work beginning with the common TaskWork, which is its head
    // field.
    return task && task->work ? reinterpret_cast<VorraDriveWork*>(task->work) : nullptr;
}

void ALO_VorraDriveRest(Task* task) {
    VorraDriveWork* d = ALO_VorraDriveWorkOf(task);
    if (!d) return;
    if (CritterFirst(&d->head)) CritterShapes(task, true, true, false);
    // Being picked up wins over a push in the same frame.
    if (d->head.flags & 0x8000u) CritterEnter(&d->head, 2);
    else if (CritterPushed(task)) CritterEnter(&d->head, 1);
}

void ALO_VorraDriveFloat(Task* task) {
    VorraDriveWork* d = ALO_VorraDriveWorkOf(task);
    MoveWork* move = MoveWorkOf(task);
    if (!d || !move) return;
    TaskWork& w = d->head;
    if (CritterFirst(&w)) {
        CritterShapes(task, true, true, false);
        d->slowFrames = 0;
    }
    MoveWorkStep(task);
    // The place right after the step is kept so that the push check below can measure how far the
    // item has been moved since.
    d->stepped[0] = w.position.x;
    d->stepped[1] = w.position.y;
    d->stepped[2] = w.position.z;
    // A settled item skips the ground and wall queries and goes on using the probe result it last
    // had.
    if (!d->settled && !(move->flags & MoveStopped)) {
        w.flags &= static_cast<std::uint16_t>(~1u);
        move->contact = 0;
        MoveLandQuery(task);
        MoveHitGround(task);
        MoveHitWall(task);
    }
    const float ground = move->probe.side[2].coordinate;
    float h;
    // Without ground the height counts as zero, which gives the strongest lift, 0.21 / 0.85 or
    // about 0.247 a frame.
    if (ground == CritterNoGround) {
        h = 0.0f;
        move->flags = static_cast<std::uint16_t>((move->flags | MoveOnGround | MoveAutoStop) & ~MoveAtWall);
    } else {
        h = w.position.y - ground;
    }
    // Lift fades with height: about 0.247 at the ground and 0.074 two units up. This makes the
    // item hover instead of lying on the floor or rising without end.
    move->acceleration.y += 0.21f / (h + 0.85f);
    // The sine is raised by one, so the bobbing adds between 0 and 0.003 and never pulls down.
    move->acceleration.y += (kwGetSine(d->bob) + 1.0f) * 0.0015f;
    move->velocity.x *= 0.98f;
    move->velocity.y *= 0.97f;
    move->velocity.z *= 0.98f;
    if (w.flags & 0x8000u) {
        CritterEnter(&w, 2);
        return;
    }
    if (CritterPushed(task)) {
        const float dx = w.position.x - d->stepped[0], dy = w.position.y - d->stepped[1],
                    dz = w.position.z - d->stepped[2];
        float nx = dx, ny = dy, nz = dz;
        const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A displacement shorter than 0.01 stays unnormalised, which keeps a zero length out of
        // the division.
        if (l >= 0.01f) nx /= l, ny /= l, nz /= l;
        KwVector& v = move->velocity;
        const float vn = v.x * nx + v.y * ny + v.z * nz, dn = dx * nx + dy * ny + dz * nz;
        // Only an item moving slower along the push than the push itself is sped up, by 1.1 times
        // the shortfall. Pushed 0.5 along x while moving at 0.1, it gains 0.44 and leaves at 0.54,
        // a little faster than whatever pushed it.
        if (vn < dn) {
            const float k = (dn - vn) * 1.1f;
            v.x += nx * k;
            v.y += ny * k;
            v.z += nz * k;
        }
    }
    const float speed = std::sqrt(move->velocity.x * move->velocity.x + move->velocity.z * move->velocity.z);
    if (!d->settled) {
        // The count rises only on slow frames, and a faster frame in between does not reset it.
        // The old value is compared, so from zero the item settles on the 122nd slow frame.
        if (speed < 0.01f && d->slowFrames++ > 120) d->settled = 1;
    } else if (speed > 0.0f) {
        d->settled = 0;
        d->slowFrames = 0;
    }
}

void ALO_VorraDriveCarried(Task* task) {
    VorraDriveWork* d = ALO_VorraDriveWorkOf(task);
    MoveWork* move = MoveWorkOf(task);
    if (!d || !move) return;
    const TaskWork* player = PlayerTaskWorkAt(0);
    const Angle playerHeading = player ? player->rotation[1] : 0;
    if (CritterFirst(&d->head)) {
        CritterShapes(task, false, false, true);
        // The sum of both headings is kept once, and the item's own yaw is then the sum less the
        // player's present heading. With heading 0x1000 and yaw 0x200 the sum is 0x1200; when the
        // player turns to 0x1800 the yaw becomes -0x600.
        move->wantedYaw = playerHeading + d->head.rotation[1];
        ALW_Unlink(task);
    }
    d->head.rotation[1] = move->wantedYaw - playerHeading;
    if (!(d->head.flags & 0x8000u)) {
        // Once let go, an attached entry means a pet has the item. Otherwise it floats again, with
        // settled cleared so that the ground queries resume.
        const ALW_Entry* e = ALW_EntryOf(task);
        if (e && (e->flags & ALW_AttachedFlag)) {
            CritterEnter(&d->head, 3);
        } else {
            CritterEnter(&d->head, 1);
            d->settled = 0;
        }
    }
}

void ALO_VorraDriveAbsorb(Task* task) {
    VorraDriveWork* d = ALO_VorraDriveWorkOf(task);
    if (!d) return;
    ALW_TakeMessage(task);
    if (CritterFirst(&d->head)) {
        CritterShapes(task, false, false, false);
        d->counter = 0;
    }
    if (!ALO_FollowHolder(task)) {
        // The entry's value is the address of a save record. It is zeroed after the record is
        // cleared, so that nothing clears the same record through this entry again.
        if (ALW_Entry* e = ALW_EntryOf(task); e && e->value) {
            AL_SaveClearRecord(reinterpret_cast<std::uint8_t*>(e->value));
            e->value = 0;
        }
        CritterEnter(&d->head, 4);
    }
}

void ALO_VorraDriveVanish(Task* task) {
    VorraDriveWork* d = ALO_VorraDriveWorkOf(task);
    if (!d) return;
    if (ALW_Entry* e = ALW_EntryOf(task)) e->message = 0;
    if (CritterFirst(&d->head)) {
        CritterShapes(task, false, false, false);
        d->counter = 0;
    }
    d->head.scale.x -= 0.1f;
    // From a scale of 1.0 this takes about ten frames. The scale is held at zero and the task is
    // handed to TaskFree rather than freed in the middle of its own run.
    if (d->head.scale.x < 0.0f) {
        d->head.scale.x = 0.0f;
        task->exec = TaskFree;
    }
}

// ---- Small animals ---------------------------------------------------------------------------------

namespace {

// Speeds are per frame: from a standstill an animal needs 15 frames to reach 0.15, and it loses
// that again in about 10.
constexpr float CritterTopSpeed = 0.15f, CritterSpeedUp = 0.01f, CritterSlowDown = 0.015f, CritterHopLift = 0.015f, CritterStillSpeed = 0.05f,
                CritterPushDistance = 0.02f;
constexpr Angle CritterTurnStep = 0x222;

int CritterVoiceOf(int kind) {
    switch (kind) {
    case 0: case 1: case 2: case 15: return 0x102E;
    case 4: case 5: case 6: case 7: case 18: return 0x102C;
    case 8: return 0x102D;
    case 9: case 10: case 11: case 20: return 0x102F;
    case 13: return 0x1030;
    case 17: return 0x1031;
    default: return 0;
    }
}

// While a change of area is pending the two differ, and the animals' sounds are held back.
bool CritterShown() { return GardenCurrentArea == GardenNextArea; }

void CritterSound(Task* task, int id, int volume) {
    if (!CritterShown()) return;
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeRequestAt(id, at, task, 0, volume);
}

// Yaw 0 points along positive z, since x takes the sine and z the cosine.
void CritterForward(Task* task, float speed) {
    TaskWork* w = task->work;
    w->position.x += kwGetSine(w->rotation[1]) * speed;
    w->position.z += kwGetCosine(w->rotation[1]) * speed;
}

void CritterStep(Task* task) {
    MoveWorkStep(task);
    AL_MoveLandCollide(task);
}

void CritterMotion(MinimalAnimalWork* a, int row) { a->motionRow = row; }

void CritterTurnState(TaskWork* w, MinimalAnimalWork* a) {
    w->timer = static_cast<std::uint16_t>(CritterRandRange(30, 60));
    a->state = CritterRand01() < 0.5f ? 8 : 9;
}

// Needs both a wall ahead and water above the animal's position. The timer set here is not used
// during the hop: states 6 and 7 leave it alone, so it becomes the length of the walk after
// landing.
bool CritterJumpOut(Task* task, MinimalAnimalWork* a, MoveWork* move) {
    if (!(move->flags & MoveFacingWall) || !(move->waterHeight > task->work->position.y)) return false;
    move->velocity = {0.0f, 1.0f, 0.0f};
    task->work->timer = static_cast<std::uint16_t>(CritterRandRange(30, 60));
    a->state = 6;
    CritterSound(task, 0x1010, -10);
    return true;
}

// When no point is found the earlier target stays.
void CritterNewLandTarget(MoveWork* move, int kind) {
    float at[3];
    if (AL_GroundRandomPoint(kind, at)) move->target = {at[0], at[1], at[2]};
}

} // namespace

MinimalAnimalWork* AL_MinimalWorkOf(Task* task) {
    return task && task->work ? reinterpret_cast<MinimalAnimalWork*>(task->work) : nullptr;
}

// States: 0 sets up, 1 waits to come to rest, 2 walks, 3 slows down, 4 stands, 5 swims, 6 and 7
// are the rising and falling halves of the hop, 8 and 9 turn in opposite directions. The timer is
// shared by all of them, so whoever changes the state must also leave a fitting time in it.
void AL_MinimalFreeMove(Task* task) {
    MinimalAnimalWork* a = AL_MinimalWorkOf(task);
    MoveWork* move = MoveWorkOf(task);
    if (!a || !move) return;
    TaskWork* w = &a->head;
    switch (a->state) {
    case 0:
        if (!a->keepShape0Off) ColliShapeEnable(task, 0);
        ColliShapeEnable(task, 1);
        ColliShapeDisable(task, 2);
        CritterMotion(a, 0);
        a->state = 1;
        [[fallthrough]];
    case 1:
        CritterStep(task);
        if ((move->flags & MoveOnGround) && a->speed < CritterStillSpeed) {
            w->timer = static_cast<std::uint16_t>(CritterRandRange(60, 360));
            CritterMotion(a, 0);
            a->state = 4;
        }
        break;
    case 2: {
        a->speed = std::min(a->speed + CritterSpeedUp, CritterTopSpeed);
        if (w->timer == 0) {
            a->state = 3;
        } else {
            CritterForward(task, a->speed);
            CritterStep(task);
            --w->timer;
        }
        if (CritterJumpOut(task, a, move)) break;
        // Looks five units ahead along the heading, about 33 frames of walking at top speed.
        const float ahead[3] = {w->position.x + kwGetSine(w->rotation[1]) * 5.0f, w->position.y,
                                w->position.z + kwGetCosine(w->rotation[1]) * 5.0f};
        const int kind = AL_GroundKindAt(ahead);
        if (kind == 9 || (kind == 8 && move->waterHeight > w->position.y) || (move->flags & MoveFacingWall))
            CritterTurnState(w, a);
        break;
    }
    case 3:
        a->speed -= CritterSlowDown;
        if (a->speed < 0.0f) {
            a->speed = 0.0f;
            w->timer = static_cast<std::uint16_t>(CritterRandRange(60, 360));
            CritterMotion(a, 0);
            a->state = 4;
        }
        CritterForward(task, a->speed);
        CritterStep(task);
        break;
    case 4:
        if (w->timer == 0) {
            w->timer = static_cast<std::uint16_t>(CritterRandRange(15, 25));
            CritterMotion(a, 1);
            a->state = CritterRand01() < 0.5f ? 8 : 9;
        } else {
            --w->timer;
        }
        CritterStep(task);
        break;
    case 5: {
        MoveTurnToTarget(task, 0x200);
        if (CritterShown()) {
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAtTimed(0x101F, at, task, 1, -25, 90);
        }
        // Buoyancy starts two units below the surface and grows with depth: at three units it
        // equals gravity in size, and from four units on it stays at twice that. The animal
        // therefore swims low in the water.
        move->acceleration.y += -move->gravity * std::clamp(move->waterHeight - 2.0f - w->position.y, 0.0f, 2.0f);
        move->velocity.x *= 0.9f;
        move->velocity.y *= 0.9f;
        move->velocity.z *= 0.9f;
        a->speed = std::min(a->speed + CritterSpeedUp, CritterTopSpeed);
        // Testing for zero first keeps the unsigned timer from wrapping round. When it runs out a
        // new target is drawn, and the animal does not swim forward in that frame.
        if (w->timer == 0 || --w->timer == 0) {
            w->timer = static_cast<std::uint16_t>(CritterRandRange(1200, 1700));
            if (AL_GroundListCount(8) > 0) CritterNewLandTarget(move, 8);
        } else {
            CritterForward(task, a->speed);
        }
        CritterStep(task);
        CritterJumpOut(task, a, move);
        break;
    }
    case 6:
        // The hop starts with an upward speed of 1; below 0.2 the falling state takes over from
        // the next frame.
        if (move->velocity.y < 0.2f) a->state = 7;
        move->acceleration.y += CritterHopLift;
        CritterForward(task, 0.2f);
        CritterStep(task);
        break;
    case 7:
        CritterForward(task, 0.25f);
        move->acceleration.y += CritterHopLift;
        CritterStep(task);
        if (move->flags & MoveOnGround) a->state = 2;
        break;
    default:
        if (w->timer == 0) {
            w->timer = static_cast<std::uint16_t>(CritterRandRange(120, 300));
            CritterMotion(a, 1);
            a->state = 2;
        } else {
            w->rotation[1] += a->state == 8 ? CritterTurnStep : -CritterTurnStep;
            --w->timer;
        }
        CritterStep(task);
        break;
    }
    ++a->frame;
    // One chance in twenty every 120 frames, so on average a call every 2400 frames.
    if (a->frame % 120 == 0 && CritterRand01() < 0.05f) {
        if (const int voice = CritterVoiceOf(w->id)) CritterSound(task, voice, -20);
    }
    // State 6 is left out because a hop starts under water and would be cancelled at once. State 7
    // is not, so an animal that falls back into the water swims again.
    if (a->state != 5 && a->state != 6 && move->waterHeight > w->position.y + 1.0f) {
        w->timer = static_cast<std::uint16_t>(CritterRandRange(1200, 1700));
        if (GardenCurrentArea == AreaNeut) CritterNewLandTarget(move, 1);
        else if (GardenCurrentArea == AreaHero || GardenCurrentArea == AreaDark) CritterNewLandTarget(move, 8);
        CritterMotion(a, 1);
        CritterSound(task, 0x1020, 0);
        a->state = 5;
    }
    if (a->state == 4 || a->state == 8 || a->state == 9) {
        const float dx = w->position.x - a->previous[0], dz = w->position.z - a->previous[2];
        if (std::sqrt(dx * dx + dz * dz) > CritterPushDistance) a->state = 1;
    }
    a->previous[0] = w->position.x;
    a->previous[1] = w->position.y;
    a->previous[2] = w->position.z;
    if (w->flags & 0x8000u) {
        w->mode = 1;
        // Back to setup, so that the shapes are switched on again when free movement resumes.
        a->state = 0;
    }
}
