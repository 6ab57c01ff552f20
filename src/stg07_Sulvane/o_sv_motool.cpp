// The mine machine: a fixed frame with a big wheel that now and then gets a
// random push, speeds up and slowly runs down. Frame and wheel are land; a
// player on the wheel is carried round as it turns.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/land/Land.h"
#include "src/player/Player.h"

namespace {

// There are 65536 angle units to a full turn, so one degree is 65536 / 360 = 182.04445 units and
// 90 degrees come to about 16384.
constexpr float SvDegreesToAngle = 182.04445f;

void SvWheelExec(Task* task) {
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work || !work->land.node.model) return;
    TaskWork* w = task->work;
    SulvaneLand& land = work->land;
    SulvaneLandRetry(&land, task);
    // The displacement this frame's turn about the wheel's own X axis gives each player.
    const Angle turn = static_cast<Angle>(w->rotation[0] - land.node.angles[0]);
    // The matrix moves the wheel's centre to the origin, undoes its old rotation in X, Y, Z order,
    // turns by the difference, then puts rotation and centre back. The calls stand in the reverse
    // of that order. With no turn it is the identity and the displacements are zero.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, land.node.position.x, land.node.position.y, land.node.position.z);
    kwRotateMatrixZYX(land.node.angles[2], land.node.angles[1], land.node.angles[0], &m);
    kwRotateMatrixX(&m, turn);
    kwRotateMatrixX(&m, -land.node.angles[0]);
    kwRotateMatrixY(&m, -land.node.angles[1]);
    kwRotateMatrixZ(&m, -land.node.angles[2]);
    kwTranslateMatrix(&m, -land.node.position.x, -land.node.position.y, -land.node.position.z);
    CarryRecords* carry = CarryRecordsOf(task);
    for (int i = 0; i < 2 && carry; ++i) {
        const TaskWork* p = PlayerTaskWorks[i];
        if (!p) break;
        const KwVector at = {p->position.x, p->position.y, p->position.z};
        KwVector moved = {};
        kwTransformPoint(&m, &moved, &at, 0);
        carry->player[i].displacement = {moved.x - at.x, moved.y - at.y, moved.z - at.z};
    }
    // The land node holds last frame's angles until here. Copying them any earlier would make the
    // turn above zero, and the players would no longer be carried.
    for (int i = 0; i < 3; ++i) land.node.angles[i] = w->rotation[i];
    SulvaneLandNearFlag(task, &land);
}

void SvToolExec(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return;
    TaskWork* w = task->work;
    SulvaneLandRetry(&work->land, task);
    // Speed is in degrees per frame. A speed of 0.5 adds 91 units after truncation, and the 16-bit
    // cast wraps a full turn back to zero.
    w->timer = static_cast<std::uint16_t>(w->timer + static_cast<std::int32_t>(work->speed * SvDegreesToAngle));
    SulvaneLandNearFlag(task, &work->land);
    // A push can only start once the reserve is exactly zero. The last take below equals what is
    // left, so the subtraction does reach exact zero.
    if (work->reserve == 0.0f && SulvaneRandom() < 0.005f) work->reserve += SulvaneRandom() * 1.5f;
    const float take = work->reserve < 0.008f ? work->reserve : 0.008f;
    work->reserve -= take;
    // Each frame loses 1.2 percent of the speed. While the reserve feeds in 0.008 a frame, the
    // speed climbs towards about 0.66 degrees per frame; a reserve of 1.5 lasts 188 frames.
    work->speed = (work->speed + take) * 0.988f;
    // The wheel's rotation is only set here; SvWheelExec compares it with its land node to find
    // the turn.
    if (Task* wheel = task->child) wheel->work->rotation[0] = static_cast<std::uint16_t>(w->timer) + w->rotation[0];
}

void SvToolDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(w->position, w->rotation);
    EpDrawModel(SulvaneModel(SvToolFrame).drawn);
    // The axle lies at (0, 1.5, 64) in the frame's space, so the wheel is moved there, turned and
    // moved back.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 1.5f, 64.0f);
    if (w->timer != 0) kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(w->timer));
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -1.5f, -64.0f);
    EpDrawModel(SulvaneModel(SvToolWheel).drawn);
    kwPopMatrixStack();
}

} // namespace

void ObjectSvMitool(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    SulvaneObjectWork* work = SulvaneWorkCreate(task, SvToolFrame, task->work->rotation);
    if (!work) return;
    TaskWork* w = task->work;
    task->exec = SvToolExec;
    task->display = SvToolDisplay;
    w->subMode = 0;
    w->timer = static_cast<std::uint16_t>(static_cast<std::int32_t>(SulvaneRandom() * 360.0f * SvDegreesToAngle));
    work->reserve = 0.0f;
    // The wheel: a child that carries the frame's position and rotation.
    if (Task* wheel = TaskCreateChild(TaskWithWork | TaskWithExtraWork, EmptyFunc, task)) {
        wheel->name = "MITOOL wheel";
        // Without its own work the child keeps EmptyFunc and is no land, while the frame still
        // draws the turning wheel.
        if (SulvaneWorkCreate(wheel, SvToolWheel, wheel->work->rotation, LandFlagMoving)) wheel->exec = SvWheelExec;
    }
}

MitoolState MitoolStateOf(const Task* task) {
    const SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return {};
    return {work->speed, work->reserve, task->work->timer};
}

// The wheel's angle stays as it is. A reserve above zero also holds off the random push until it
// has drained.
void MitoolSetState(Task* task, float speed, float reserve) {
    if (SulvaneObjectWork* work = SulvaneWorkOf(task)) {
        work->speed = speed;
        work->reserve = reserve;
    }
}
