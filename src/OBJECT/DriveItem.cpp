// Drive items: a small spinning crystal in one of four colours that a defeated
// enemy drops. It jumps up, settles hovering above the ground and is collected
// by touch: a bonus pop-up, 0.1 health and 10 points, then it shrinks away.
#include "src/OBJECT/StageObjectsInternal.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"

#include <cmath>

namespace {

const CollisionShape DriveShape = {20, ColliFormSphere, 0x70, 0x0C, 0x8000, {0, 0, 0}, 4.0f, 0, 0, 0, 0, 0, 0};

// Which coordinate the gravity code moves, and the sign that points away from the ground.
float& DriveAxis(TaskVector& p, int code) { return code < 2 ? p.x : code < 4 ? p.y : p.z; }
float DriveAway(int code) { return (code & 1) ? 1.0f : -1.0f; }

} // namespace

Task* VorraDriveCreate(const KwVector* position) {
    if (!position) return nullptr;
    Task* task = TaskCreateWithWork(2, "VorraDrive", VorraDrive, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->work->position = {position->x, position->y, position->z};
    task->work->id = static_cast<std::uint8_t>(GameRand() / 32768.0f * 3.9999f);
    return task;
}

float VorraDriveGroundHeight(const KwVector* point) {
    const int code = CollisionUpAxis;
    if (code == 3) {
        std::int32_t angles[3] = {};
        const float g = LandGroundHeight(point->x, point->y, point->z, angles);
        return g == LandNoGround ? -1e8f : g;
    }
    if (code < 0 || code > 5) return 1.0f;
    // The result block paired with the code: the surface away from which the item rises.
    static const int blocks[6] = {GroundPlusX, GroundMinusX, GroundPlusY, GroundMinusY, GroundPlusZ, GroundMinusZ};
    GroundQuery q = {};
    q.point = *point;
    LandRaySixDir(&q);
    return q.side[blocks[code]].coordinate;
}

void VorraDrive(Task* task) {
    TaskWork* w = task->work;
    const KwVector probe = {w->position.x, w->position.y + 5.0f, w->position.z};
    w->scale = {VorraDriveGroundHeight(&probe), 6.0f, 1.0f};
    ColliInit(task, &DriveShape, 1, 4);
    task->exec = VorraDriveExec;
    task->displayLate = VorraDriveDisplay;
    task->destructor = VorraDriveDestructor;
}

void VorraDriveExec(Task* task) {
    if (ObjectRangeCheck(task, 168100.0f)) return;
    TaskWork* w = task->work;
    const int code = CollisionUpAxis;
    float& s = w->scale.y;
    const float g = w->scale.x;
    if (code >= 0 && code <= 5) {
        float& c = DriveAxis(w->position, code);
        const float away = DriveAway(code);
        c += away * s;
        if (s > 0.0f) s -= 0.05f;
        else if ((c - g) * away > 7.5f) s -= 0.05f;
    }
    w->rotation[1] = (w->rotation[1] + 640) & 0xFFFF;
    w->rotation[2] = (w->rotation[2] + 704) & 0xFFFF;
    s *= 0.85f;
    if (w->mode == 0) {
        CollisionHit* hit = ColliFindPlayerHit(task);
        if (hit && hit->other) {
            const int p = PlayerIndexOfTask(hit->other);
            ExtraAdd(static_cast<std::uint32_t>(p), 21 + w->id);
            PlayerAddHealth(p, 0.1f);
            ScoreAdd(10);
            w->mode = 1;
        }
        if (s <= 0.0f) ColliRegister(task);
    } else {
        if (w->scale.z > 0.0f) w->scale.z -= 0.06f;
        if (w->scale.z <= 0.0f) task->exec = TaskFree;
    }
}

void VorraDriveDisplay(Task* task) {
    const TaskWork* w = task->work;
    const float v = w->scale.z;
    if (v <= 0.0f) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    const int code = CollisionUpAxis;
    if (code == 0 || code == 1) kwRotateMatrixZ(m, 0x4000);
    if (code == 4 || code == 5) kwRotateMatrixX(m, 0x4000);
    kwRotateMatrixY(m, w->rotation[1]);
    kwScaleCurrentMatrix(v, v, v);
    kwRotateMatrixX(m, 5120);
    kwRotateMatrixY(m, w->rotation[1] / 2);
    kwScaleCurrentMatrix(1.5f, 1.5f, 1.5f);
    StageModelDraw(static_cast<StageModel>(static_cast<int>(StageModel::Drive0) + (w->id & 3)));
    kwPopMatrixStack();
}

void VorraDriveModelDraw(int kind) {
    StageModelDraw(static_cast<StageModel>(static_cast<int>(StageModel::Drive0) + (kind & 3)));
}

// The trails come with the object trails; nothing else is held.
void VorraDriveDestructor(Task*) {}
