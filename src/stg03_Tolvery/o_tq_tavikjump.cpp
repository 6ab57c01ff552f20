// The scripted jump (ObjectTavikJump): the bungee vine's release flies its
// player on a ballistic arc to a fixed point across the river, head over heels,
// with motions changing at a third and two thirds of the flight and a camera
// following from behind; at the end the player falls on with the arc's speed.
#include "src/stg03_Tolvery/Stage03.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <algorithm>
#include <cmath>

// These two arrays pass the flight to the camera callback, which gets no task. TavikJumpExec
// writes them by player number and TavikJumpCamera reads them by screen number, so only players 0
// and 1 have an entry.
KwVector TavikJumpPoint[2] = {};
float TavikJumpProgress[2] = {};

namespace {

constexpr double UnitsPerRadian = 10430.38;

void TavikJumpFree(Task* task) {
    TavikJumpWork* j = TavikJumpWorkOf(task);
    if (j) {
        const int p = j->player;
        // Mode 2 means the player is still held by the jump, so a task freed in mid-flight lets
        // them go here. A finished flight has set mode 0 and is not released twice.
        if (task->work->mode == 2 && PlayerTaskWorks[p]) PlayerForceAction(p, 15, 0);
        if (j->cameraLevel >= 0) {
            CameraReleaseMode(p, j->cameraLevel);
            j->cameraLevel = -1;
        }
        MemFree(j, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

void TavikJumpCamera(CameraBlock*, CameraEntry*) {
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < 2 ? CameraCurrentScreen : 0;
    const KwVector p = TavikJumpPoint[screen];
    CameraWork& c = CameraWorking;
    float hx = c.pos.x - p.x, hz = c.pos.z - p.z;
    const float len = std::sqrt(hx * hx + hz * hz);
    // Beyond 50 units the horizontal offset is shortened without turning it, so the camera trails
    // from where it already was: an offset of 60, 80 becomes 30, 40. Nearer offsets are kept.
    if (len > 50.0f) {
        hx *= 50.0f / len;
        hz *= 50.0f / len;
    }
    // Progress sweeps half a turn of the cosine, so the camera starts 30 units below the player,
    // is level at mid-flight and ends 30 above.
    const auto a = static_cast<Angle>(static_cast<std::int32_t>(TavikJumpProgress[screen] * 180.0f * 182.044f));
    c.pos = {p.x + hx, p.y - 30.0f * kwGetCosine(a), p.z + hz};
    c.target = p;
    c.calc = 0;
    c.collide = 1;
    c.manualAllowed = 0;
}

void TavikJumpExec(Task* task) {
    TaskWork* w = task->work;
    TavikJumpWork* j = TavikJumpWorkOf(task);
    const int p = j->player;
    TaskWork* pw = PlayerTaskWorks[p];
    CharacterWork* cw = PlayerCharacterWorks[p];
    // Mode 0 comes from a finished flight or from a start without a usable arc. In the other cases
    // mode can still be 2, and the destructor then releases the player.
    if (StageCleared || w->mode == 0 || !pw || !cw || pw->mode == 15 || (cw->powerFlags & PlayerPowerDead)) {
        task->exec = TaskFree;
        return;
    }
    // Bit 1 lets a jump that began during a time stop go on through it. The first unfrozen frame
    // clears the bit, so a later stop holds the jump.
    if (FrozenPlayersMask) {
        if (!(j->flags & 2u)) return;
    } else {
        j->flags &= ~2u;
    }
    if (j->cameraLevel == -1) {
        // The level is at least 15 and must stay below 16, so only 15 can be taken. If the top
        // level is already 15, or the camera refuses, cameraLevel stays -1 and the next frame
        // tries again.
        j->cameraLevel = std::max(CameraTopLevel(p) + 1, 15);
        if (j->cameraLevel >= 16 || !CameraSetUserFunc(p, j->cameraLevel, TavikJumpCamera)) j->cameraLevel = -1;
    }
    const std::uint8_t phase = w->subMode;
    if (j->frame <= j->flightFrames) {
        const auto f = static_cast<float>(j->frame);
        const float k = j->flightFrames > 0 ? std::min(1.0f, f / static_cast<float>(j->flightFrames)) : 1.0f;
        // The point is worked out from the frame number alone, so no error builds up and the arc
        // stays true to TavikJumpArc.
        const KwVector point = {w->position.x + f * j->vx, w->position.y + j->vy * f - 0.5f * j->gravity * f * f,
                                w->position.z + f * j->vz};
        if (p < 2) {
            TavikJumpPoint[p] = point;
            TavikJumpProgress[p] = k;
        }
        // The pose: the point, turned to the heading, rolled in phases 0 and 1.
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, point.x, point.y, point.z);
        kwRotateMatrixY(&m, static_cast<Angle>(j->heading + 0x4000));
        if (phase < 2) kwRotateMatrixZ(&m, static_cast<Angle>(0x8000 - j->roll));
        // CalcAngleFromMatrix is passed no matrix, so the pose is put on the stack as the current
        // one for the call and then popped.
        kwPushMatrixStack();
        *kwGetCurrentMatrix() = m;
        KwAngles angles = {};
        CalcAngleFromMatrix(&angles);
        kwPopMatrixStack();
        pw->rotation[0] = static_cast<std::int32_t>(angles.x);
        pw->rotation[1] = 0x8000 - static_cast<std::int32_t>(angles.y);
        pw->rotation[2] = static_cast<std::int32_t>(angles.z);
        // In phases 0 and 1 the player is placed 5 units down the rolled Y axis, so the body
        // swings around the arc's point. In phase 2 it sits on the point itself.
        const KwVector local = {0.0f, phase < 2 ? -5.0f : 0.0f, 0.0f};
        KwVector at = {};
        kwTransformPoint(&m, &at, &local, 0);
        PlayerSetPosition(p, at.x, at.y, at.z);
        if (phase < 2) {
            // The target stays at most 0.8 above the present speed, so from rest the roll gains
            // 0.24 degrees per frame until it nears the cap. Phase 1 raises the cap tenfold.
            const float target = std::min(std::fabs(j->rollSpeed) + 0.8f, phase == 0 ? 3.6f : 36.0f);
            j->rollSpeed += (target - j->rollSpeed) * 0.3f;
            const auto step = static_cast<std::int32_t>(j->rollSpeed * 182.044f);
            j->roll += (j->flags & 1u) ? -step : step;
            // The roll drives the motion's frame: a whole turn is the whole motion.
            PlayerMotionState& ms = cw->motion;
            if (ms.playState != 2 && ms.framesInRow > 1) {
                const float n = static_cast<float>(ms.framesInRow - 1);
                float wanted = n * static_cast<float>(static_cast<std::uint32_t>(j->roll) & 0xFFFFu) / 65535.0f;
                // Takes the short way round the loop. With n 20, frame 19 and wanted 1, wanted
                // becomes 21, so the frame steps on to 20 instead of running backwards.
                if (std::fabs(wanted - ms.frame) > n * 0.5f) wanted += wanted > ms.frame ? -n : n;
                ms.frame += std::clamp(wanted - ms.frame, -1.0f, 1.0f);
                if (ms.frame < 0.0f) ms.frame += n;
                if (ms.frame > n) ms.frame -= n;
            }
        }
        // The thirds use whole numbers: a flight of 100 frames changes at 33 and 66. Each change
        // happens once because it also moves the phase on.
        if (phase == 0 && j->frame >= j->flightFrames / 3) {
            w->subMode = 1;
            PlayerForceAction(p, 9, (j->flags & 1u) ? 196 : 197);
        } else if (phase == 1 && j->frame >= 2 * (j->flightFrames / 3)) {
            w->subMode = 2;
            PlayerForceAction(p, 9, 198);
        }
        ++j->frame;
        return;
    }
    // Reached on the first frame past the flight. The player gets the arc's speed at that moment,
    // with gravity already taken off vy, so the fall joins on smoothly; mode 0 then makes the next
    // update free the task.
    PlayerForceAction(p, 15, 0);
    PlayerSetVelocity(p, j->vx, j->vy - j->gravity * static_cast<float>(j->frame), j->vz);
    // The character's status word is its power flags (barriers, invincibility,
    // the miss): setting it to 2 at the hand-over would hand out the second
    // barrier without its task and take away an item's invincibility and
    // barrier, so the landing leaves the word as it is.
    w->mode = 0;
}

void TavikJumpStart(Task* task) {
    if (StageCleared) return;
    TaskWork* w = task->work;
    // The task's ordinary fields carry the launch data from TavikJumpCreate: timer the player,
    // position the start, scale the target, flags the jump's flags.
    const int p = w->timer;
    TaskWork* pw = PlayerTaskWorks[p];
    CharacterWork* cw = PlayerCharacterWorks[p];
    auto* j = static_cast<TavikJumpWork*>(MemCalloc(1, sizeof(TavikJumpWork), __FILE__, __LINE__));
    // On this path userData is never set, so the destructor finds no work and touches neither
    // player nor camera.
    if (!j || !pw || !cw) {
        MemFree(j, __FILE__, __LINE__);
        task->exec = TaskFree;
        return;
    }
    task->userData.pointer = j;
    task->exec = TavikJumpExec;
    task->destructor = TavikJumpFree;
    j->flags = static_cast<std::uint32_t>(w->flags);
    j->cameraLevel = -1;
    j->player = p;
    const KwVector start = {w->position.x, w->position.y, w->position.z};
    const KwVector target = {w->scale.x, w->scale.y, w->scale.z};
    if (!TavikJumpArc(start, target, cw->physics.weight, j)) {
        // No finite flight (no gravity): the player is only let go.
        PlayerForceAction(p, 15, 0);
        w->mode = 0;
        return;
    }
    // The 16-bit cast gives the short difference. A rotation more than a quarter turn off is
    // turned half round: heading 0 with 0x6000 becomes 0xE000, now only 0x2000 away.
    const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(j->heading - w->rotation[1]));
    if (diff > 0x4000 || diff < -0x4000) w->rotation[1] += 0x8000;
    w->mode = 2;
    pw->flags |= PlayerStatusForced;
    pw->subMode = 9;
    cw->forcedActionParam = (j->flags & 1u) ? 194 : 195;
    cw->motion.frame = 0.0f;
    w->subMode = 0;
}

} // namespace

// Solves the flight from a chosen peak, the higher end plus 20 plus 0.3 of the distance, rather
// than from a launch speed. Level ends 100 apart with g 0.04 peak at 50: rise and fall take about
// 50 frames each, horizontal speed is 1 and vy is 2.
bool TavikJumpArc(const KwVector& start, const KwVector& target, float g, TavikJumpWork* j) {
    const float dx = target.x - start.x, dz = target.z - start.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float apex = std::max(start.y, target.y) + 20.0f + 0.3f * d;
    j->gravity = g;
    if (!(g != 0.0f) || !std::isfinite(g)) return false;
    const float t1 = std::sqrt(std::fabs(2.0f * (apex - start.y) / g));
    const float t2 = std::sqrt(std::fabs(2.0f * (apex - target.y) / g));
    const float t = t1 + t2;
    // Written as a negated comparison so that a time that is not a number fails as well as zero.
    if (!(t > 0.0f) || !std::isfinite(t)) return false;
    j->vx = dx / t;
    j->vy = g * t1;
    j->vz = dz / t;
    j->pitch = static_cast<std::int32_t>(std::atan2(j->vx, j->vy) * UnitsPerRadian);
    // The three counts are truncated separately, so the flight can be one frame longer than rise
    // plus fall: 49.7 and 49.7 give 49, 49 and 99.
    j->riseFrames = static_cast<std::int32_t>(t1);
    j->fallFrames = static_cast<std::int32_t>(t2);
    j->flightFrames = static_cast<std::int32_t>(t);
    j->heading = static_cast<std::int32_t>(std::atan2(dx, dz) * UnitsPerRadian);
    return true;
}

TavikJumpWork* TavikJumpWorkOf(const Task* task) {
    return task ? static_cast<TavikJumpWork*>(task->userData.pointer) : nullptr;
}

// Only fills in the task's fields; the player is not touched until TavikJumpStart runs. The start
// point is copied, so the caller's vector need not outlive the call, and a null return means there
// is no jump.
Task* TavikJumpCreate(int player, const KwVector* start) {
    Task* task = TaskCreateWithWork(2, "ObjectTavikJump", TavikJumpStart, TaskWithWork);
    if (!task) return nullptr;
    TaskWork* w = task->work;
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    w->position = {start->x, start->y, start->z};
    w->scale = {TavikJumpTarget.x, TavikJumpTarget.y, TavikJumpTarget.z};
    w->timer = static_cast<std::uint16_t>(player);
    w->rotation[1] = static_cast<std::int32_t>(
        std::atan2(TavikJumpTarget.x - start->x, TavikJumpTarget.z - start->z) * UnitsPerRadian);
    // The flag word: motion set 1; bit 1 while a time stop runs.
    w->flags = FrozenPlayersMask ? 3 : 1;
    return task;
}
