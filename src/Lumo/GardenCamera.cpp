// The garden camera: a manager that puts a user camera function on top of player
// 1's camera levels and copies a garden camera record into the camera each
// frame, and the normal camera of the areas where the player walks about, which
// trails player 1 at 25 units, turns with the two shoulder buttons, can be drawn
// to a focus object and keeps out of the land like a garden object.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <cmath>

// The one normal camera that may live at a time. Creation refuses a second while this is set, and
// the destructor clears it.
Task* AL_NormalCameraTask = nullptr;
Task* ALCAM_FocusTask = nullptr;
std::uint32_t ALCAM_FocusOn = 0;
// Shown by the user camera function when no normal camera with work exists; it starts zeroed.
NormalCameraWork ALCAM_FixedCameraWork = {};

namespace {

constexpr const char* CameraSource = "..\\..\\src\\Lumo\\al_camera.c";
// The garden camera player: nothing changes it.
constexpr int GardenCameraPlayer = 0;

const CollisionShape NormalCameraShapes[2] = {
    {0, ColliFormSphere, 14, 12, 0, {0, 0, 0}, 3.0f, 1.5f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 112, 12, 0x6C0000, {0, 0, 0}, 10.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

// Copies the live camera's work into CameraWorking, or the fixed work when there is none. The cast
// holds because task->work points at the head of a NormalCameraWork, so the head must stay its
// first member.
void ALCAM_UserCameraFunc(CameraBlock*, CameraEntry*) {
    const NormalCameraWork* w = AL_NormalCameraTask && AL_NormalCameraTask->work
                                    ? reinterpret_cast<const NormalCameraWork*>(AL_NormalCameraTask->work)
                                    : &ALCAM_FixedCameraWork;
    CameraWorking.calc = w->viewKind;
    CameraWorking.collide = 0;
    CameraWorking.manualAllowed = 0;
    CameraWorking.pos = {w->head.position.x, w->head.position.y, w->head.position.z};
    for (int i = 0; i < 3; ++i) CameraWorking.ang[i] = static_cast<std::uint32_t>(w->head.rotation[i]);
    CameraWorking.target = w->lookAt;
    CameraWorking.dist = w->distance;
}

void ALCAM_CameraManagerExecutor(Task* task) { ++task->work->timer; }

void ALCAM_CameraManagerDestructor(Task*) {
    // The level is looked up afresh, not remembered, so a level put above the user function must
    // be gone before this task ends.
    CameraReleaseMode(GardenCameraPlayer, CameraTopLevel(GardenCameraPlayer));
}

} // namespace

Task* ALCAM_CameraManagerCreate() {
    // The garden is seen through one full screen.
    FullScreenFlag = 1;
    Task* task = TaskCreateWithWork(2, "ALCAM_CameraManagerExecutor", ALCAM_CameraManagerExecutor, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->display = EmptyFunc;
    task->destructor = ALCAM_CameraManagerDestructor;
    CameraSetUserFunc(GardenCameraPlayer, CameraTopLevel(GardenCameraPlayer) + 1, ALCAM_UserCameraFunc);
    return task;
}

// The executor pointer serves as the type check before the cast; any other task gives null.
NormalCameraWork* AL_NormalCameraWorkOf(Task* task) {
    if (!task || !task->work || task->exec != AL_NormalCameraExecutor) return nullptr;
    return reinterpret_cast<NormalCameraWork*>(task->work);
}

void AL_NormalCameraDestructor(Task* task) {
    if (AL_NormalCameraTask == task) AL_NormalCameraTask = nullptr;
}

Task* AL_NormalCameraCreate() {
    if (AL_NormalCameraTask) return nullptr;
    Task* task = TaskCreateWithWork(2, "AL_NormalCameraExecutor", AL_NormalCameraExecutor, 0);
    if (!task) return nullptr;
    // The zeroed block leaves the mode at 0, which makes the executor place the eye on its first
    // full run.
    auto* w = static_cast<NormalCameraWork*>(MemCalloc(1, sizeof(NormalCameraWork), CameraSource, 120));
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    task->work = &w->head;
    task->destructor = AL_NormalCameraDestructor;
    ColliInit(task, NormalCameraShapes, 2, 5);
    if (MoveWork* move = MoveWorkAlloc(task)) {
        move->probeHeight = 1.0f;
        move->bottomOffset = -3.0f;
        move->wallRadius = 5.0f;
    }
    const CharacterWork* character = PlayerCharacterWorks[0];
    // Read once at creation, so a later change of character leaves these heights as they are.
    const bool villain = character && character->characterId == 3;
    w->lookAtHeight = villain ? 10.0f : 4.5f;
    w->raisedLookAtHeight = villain ? 24.0f : 22.0f;
    w->eyeHeight = villain ? 11.5f : 5.0f;
    w->approachRate = 0.13f;
    w->viewKind = 0;
    AL_NormalCameraTask = task;
    return task;
}

void AL_NormalCameraExecutor(Task* task) {
    NormalCameraWork* w = reinterpret_cast<NormalCameraWork*>(task->work);
    const TaskWork* player = PlayerTaskWorks[0];
    MoveWork* move = MoveWorkOf(task);
    if (!w || !player || !move) return;
    const KwVector p = {player->position.x, player->position.y, player->position.z};
    TaskVector& eye = w->head.position;
    if (w->head.mode == 0) {
        // Starts the eye 10 units from the player on the level. Taking the eye as the first target
        // gives the code below a side to work from.
        const Angle a = static_cast<Angle>(16384 - player->rotation[1]);
        eye = {p.x - 10.0f * kwGetSine(a), p.y + w->eyeHeight, p.z - 10.0f * kwGetCosine(a)};
        w->target = {eye.x, eye.y, eye.z};
        w->head.mode = 1;
    }
    // The offset keeps the side where the last target lay, turned by the shoulders.
    KwVector d = {w->target.x - p.x, 0.0f, w->target.z - p.z};
    const float dl = std::sqrt(d.x * d.x + d.z * d.z);
    // Only the direction of the old offset survives: (6, 0, 8) has length 10 and becomes (15, 0,
    // 20), length 25. A zero length is left alone, since it can't be divided by.
    if (dl > 0.0f) d = {d.x / dl * 25.0f, 0.0f, d.z / dl * 25.0f};
    const std::uint32_t held = PadStates[0].held;
    // Turns the offset about the vertical axis and keeps its length. Without a focus the result
    // goes into the target, so a held button adds up frame by frame; both held cancel out.
    auto turn = [&d](Angle by) {
        const float s = kwGetSine(by), c = kwGetCosine(by);
        d = {d.x * c + d.z * s, 0.0f, -d.x * s + d.z * c};
    };
    if (held & PadL) turn(-512);
    if (held & PadR) turn(512);

    const bool focus = ALCAM_FocusOn && ALCAM_FocusTask && ALCAM_FocusTask->work;
    const CharacterWork* character = PlayerCharacterWorks[0];
    // These two player modes win over the focus for the look-at point, yet a focus still sets the
    // target further down.
    if (player->mode == 23 || player->mode == 34) {
        const Task* held1 = character ? character->holdTarget : nullptr;
        const TaskVector at = held1 && held1->work ? held1->work->position : player->position;
        const KwVector goal = {at.x, at.y + w->raisedLookAtHeight, at.z};
        w->lookAt = {w->lookAt.x + (goal.x - w->lookAt.x) * 0.04f, w->lookAt.y + (goal.y - w->lookAt.y) * 0.04f,
                     w->lookAt.z + (goal.z - w->lookAt.z) * 0.04f};
    } else if (focus) {
        const TaskVector f = ALCAM_FocusTask->work->position;
        const KwVector goal = {f.x, f.y + 10.0f, f.z};
        w->lookAt = {w->lookAt.x + (goal.x - w->lookAt.x) * 0.04f, w->lookAt.y + (goal.y - w->lookAt.y) * 0.04f,
                     w->lookAt.z + (goal.z - w->lookAt.z) * 0.04f};
    } else {
        // Closes 40 percent of the level gap per frame but 20 percent of the height gap: 10 units
        // off becomes 6 on the level and 8 in height.
        w->lookAt.x += (p.x - w->lookAt.x) * 0.4f;
        w->lookAt.z += (p.z - w->lookAt.z) * 0.4f;
        w->lookAt.y += (p.y + w->lookAtHeight - w->lookAt.y) * 0.2f;
    }

    if (focus) {
        const TaskWork* f = ALCAM_FocusTask->work;
        const Angle b = static_cast<Angle>(f->rotation[1] + 22528);
        w->target = {f->position.x + 37.0f * kwGetSine(b), f->position.y + 12.0f,
                     f->position.z + 37.0f * kwGetCosine(b)};
    } else {
        w->target = {p.x + d.x, p.y + w->eyeHeight, p.z + d.z};
    }
    if (w->target.y < move->waterHeight + 2.5f) w->target.y = move->waterHeight + 2.5f;

    const bool wall = (move->flags & MoveAtWall) != 0;
    // A wall drops the rate to 0.02; once clear it climbs by 0.01 a frame, so it is back at 0.13
    // after about 11 frames.
    if (wall) {
        w->approachRate = 0.02f;
    } else if (focus) {
        w->approachRate = 0.05f;
    } else {
        w->approachRate = std::fmin(w->approachRate + 0.01f, 0.13f);
    }
    const float r = w->approachRate;
    const float dy = w->target.y - eye.y;
    KwVector v = {(w->target.x - eye.x) * r, dy * 0.1f, (w->target.z - eye.z) * r};
    // On the ground the height closes at a tenth of the usual pace, unless the target lies 30 or
    // more above the eye.
    if ((move->flags & MoveOnGround) && dy < 30.0f) v.y = dy * 0.01f;
    float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Caps the step at 3 units and keeps its direction: (3, 0, 4) has length 5 and becomes (1.8,
    // 0, 2.4).
    if (s > 3.0f) {
        v = {v.x * 3.0f / s, v.y * 3.0f / s, v.z * 3.0f / s};
        s = 3.0f;
    }
    eye.x += v.x;
    eye.y += v.y;
    eye.z += v.z;

    // A resting camera still moves but skips the land collision. It rests below 0.005 and wakes
    // above 0.01, and the gap between the two keeps it from flipping each frame. The collision
    // starts again on the frame after waking.
    if (w->resting) {
        if (s > 0.01f || wall) w->resting = 0;
    } else if (wall) {
        AL_MoveLandCollide(task);
    } else {
        if (s < 0.005f) w->resting = 1;
        AL_MoveLandCollide(task);
    }
    ColliRegister(task);
}
