// The linked door: a stone panel in an invisible, solid frame. It stays shut
// until the flute pedestal of its link is played, then grinds open at 1/12
// unit a frame, shaking, with dust along the lower edge of lifting and lying
// doors, and is gone for good once it has moved its full travel. Its opening
// is kept in the placement's state byte, so a door that opened once never
// comes back in that stage.
#include "src/OBJECT/StageHuntObjects.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/GimmickInternal.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Both init functions go through DoorSetUp, which picks the collision table, stores the lying flag
// and installs the handlers. DoorExec then advances one number, the record's open, and moves the
// panel's collision by it, while DoorDisplay and DoorDust read the same number to place the slab
// and the dust. The panel travels in one of three ways: up, along the floor, or sideways when a
// bit of rotation[0] says so. A change to one way has to be made in the collision, drawing and
// dust code alike, or they drift apart. The panel model is shared by all doors; the record belongs
// to one task.
const char DoorSourceFile[] = "o_gd_door";

constexpr std::uint8_t DoorShut = 0, DoorOpening = 1, DoorGone = 2;
constexpr int DoorShapeCount = 5;
// Rest centre of the panel along its length. It matches the first box of both tables and the
// middle of the drawn slab, which runs from -5 to 60.
constexpr float DoorPanelMiddle = 27.5f;

// Panel, sill, the two posts and the lintel; the lying hatch has y and z exchanged.
#define DOOR_BOX(x, y, z, a, b, c) {0, ColliFormBox, 0x77, 0, 0, {x, y, z}, a, b, c, 0, 0, 0, 0}
// The panel has to stay first in both tables, because DoorExec slides shapes[0] and leaves the
// other four where they are.
const CollisionShape DoorUprightShapes[DoorShapeCount] = {
    DOOR_BOX(0, 27.5f, 0, 29.5f, 32.5f, 5), DOOR_BOX(0, -7, 0, 32.5f, 5.5f, 10),
    DOOR_BOX(34.5f, 27.5f, 0, 5, 32.5f, 10), DOOR_BOX(-34.5f, 27.5f, 0, 5, 32.5f, 10),
    DOOR_BOX(0, 62, 0, 32.5f, 7.5f, 10)};
const CollisionShape DoorLyingShapes[DoorShapeCount] = {
    DOOR_BOX(0, 0, 27.5f, 29.5f, 5, 32.5f), DOOR_BOX(0, 0, -7, 32.5f, 10, 5.5f),
    DOOR_BOX(34.5f, 0, 27.5f, 5, 10, 32.5f), DOOR_BOX(-34.5f, 0, 27.5f, 5, 10, 32.5f),
    DOOR_BOX(0, 0, 62, 32.5f, 10, 7.5f)};
#undef DOOR_BOX

// The panel (program data): a slab over the opening, its sill line at y 0.
GcColourModel DoorPanelModel;
bool DoorPanelBuilt = false;

void DoorPanelDraw() {
    if (!DoorPanelBuilt) {
        DoorPanelBuilt = true;
        DoorPanelModel.Box(-29.5f, -5.0f, -2.5f, 29.5f, 60.0f, 2.5f, 0x9A8C78FFu);
    }
    kwDrawGcModel(&DoorPanelModel.model);
}

// The low three bits of rotation[0] hold the link number, so these flags sit above them.
bool DoorSideways(const TaskWork* w) { return (w->rotation[0] & 0x100) != 0; }
bool DoorTowardMinusX(const TaskWork* w) { return (w->rotation[0] & 0x200) != 0; }
// The scale fields hold the excess over 1: scale.y 0 gives one DoorTravelUnit of travel, 0.5 gives
// one and a half.
float DoorTravel(const TaskWork* w) { return DoorTravelUnit * (w->scale.y + 1.0f); }

void DoorSetUp(Task* task, bool lying) {
    if (ObjectSetState(task) != 0) {
        // Opened before in this stage: gone at once.
        ObjectDeletePermanent(task);
        return;
    }
    // Leaves before a record exists or a handler is installed, so nothing has to be undone here.
    if (ObjectRangeCheckDefault(task)) return;
    DoorRecord* d = StageRecordMake<DoorRecord>(task, DoorSourceFile);
    if (!d) return;
    d->open = 0.0f;
    d->lying = lying ? 1 : 0;
    task->exec = DoorExec;
    task->display = DoorDisplay;
    task->destructor = DoorDestruct;
    task->work->subMode = DoorShut;
    if (!task->work->collision) ColliInit(task, lying ? DoorLyingShapes : DoorUprightShapes, DoorShapeCount, 4);
}

// Rebuilds the placement DoorDisplay uses, without the shake, then throws one puff from a random
// spot up to 25 units either side of the panel's middle.
void DoorDust(const TaskWork* w, const DoorRecord* d) {
    KwMatrix m = kwIdentityMatrix();  // a scratch matrix: the view stays untouched
    if (d->lying) kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    else kwTranslateMatrix(&m, w->position.x, w->position.y + d->open, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    if (d->lying) {
        kwRotateMatrixX(&m, 0x4000);
        // The opening is applied before the scale, so open stays in world units however large the
        // door is.
        kwTranslateMatrix(&m, 0.0f, d->open, 0.0f);
    }
    const KwMatrix scale = {{w->scale.x + 1.0f, 0, 0, 0, 0, w->scale.y + 1.0f, 0, 0, 0, 0, w->scale.z + 1.0f, 0}};
    kwMultiplyMatrix(&m, &m, &scale);
    kwTranslateMatrix(&m, 0.0f, 0.0f, -2.5f);
    const KwVector localPoint = {(GimRandom() - 0.5f) * 50.0f, 0.0f, 0.0f};
    const KwVector localVelocity = {0.0f, 0.0f, 0.2f * (w->scale.y + 1.0f)};
    KwVector point, velocity;
    kwTransformPoint(&m, &point, &localPoint, 0);
    kwTransformVector(&localVelocity, &velocity, &m);
    DustPtclCreateFast(&point, &velocity, (GimRandom() + 1.0f) * (w->scale.y + 1.0f));
}

void DoorShake(const TaskWork* w, const WaveTerm* xTable, const WaveTerm* yTable) {
    // The shift goes into the current matrix, so the caller must have pushed it first.
    kwTranslateMatrix(kwGetCurrentMatrix(), WaveSum3(w->timer, xTable), WaveSum3(w->timer, yTable),
                      WaveSum3(w->timer, DoorShakeZ));
}

} // namespace

// With all three sines at their peak, the shift reaches 0.32 in x, 0.52 in y and 0.13 in z.
const WaveTerm DoorShakeX[3] = {{0x2700, 0.1f}, {0xE90, 0.12f}, {0x180, 0.1f}};
const WaveTerm DoorShakeY[3] = {{0x3090, 0.1f}, {0xE90, 0.12f}, {0xE0, 0.3f}};
const WaveTerm DoorShakeZ[3] = {{0x2F10, 0.03f}, {0x1310, 0.03f}, {0x860, 0.07f}};

// Adds three sines whose angles count 65536 to the turn. Speed 0x2700 at t 10 gives 99840, which
// wraps to 34304, about 188 degrees. Cutting t to 16 bits loses nothing, since the angle keeps
// just the low 16 bits anyway.
float WaveSum3(std::uint32_t t, const WaveTerm table[3]) {
    const std::uint32_t time = t & 0xFFFF;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const auto angle = static_cast<std::uint16_t>(static_cast<std::uint32_t>(table[i].speed) * time);
        sum += std::sin(static_cast<float>(angle) * (6.2831853f / 65536.0f)) * table[i].amplitude;
    }
    return sum;
}

DoorRecord* DoorRecordOf(Task* task) { return StageRecordOf<DoorRecord>(task); }
bool DoorLying(Task* task) {
    const DoorRecord* d = DoorRecordOf(task);
    return d && d->lying;
}

void DoorInit(Task* task) { DoorSetUp(task, false); }
void DoorLyingInit(Task* task) { DoorSetUp(task, true); }

void DoorExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    DoorRecord* d = DoorRecordOf(task);
    if (!d) return;
    TaskWork* w = task->work;
    if (w->subMode == DoorShut) {
        KwVector source;
        const std::uint32_t id = static_cast<std::uint32_t>(w->rotation[0] & 7);
        // The position itself goes unused here; the lookup merely has to succeed.
        if (PedestalIsActive(id) == 1 && PedestalPosition(id, &source)) {
            w->subMode = DoorOpening;
            // Marked as the travel starts, not when it ends, so a door that is unloaded half open
            // counts as opened.
            if (task->setStatus) task->setStatus->state = 1;
        }
    }
    // Not an else branch: the door moves in the same frame its link fires.
    if (w->subMode == DoorOpening) {
        ++w->timer;
        d->open += DoorStep;
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAtTimed(0x1016, at, w, 0, 0, 30);
        if (d->open > DoorTravel(w)) {
            ObjectDeletePermanent(task);
            w->subMode = DoorGone;
            return;
        }
        if (!DoorSideways(w)) DoorDust(w, d);
    }
    CollisionRecord* rec = w->collision;
    if (!rec || w->subMode == DoorGone) return;
    CollisionShape& panel = rec->shapes[0];
    // Sideways is tested before lying, here and in DoorDisplay, so it wins when both are set.
    if (DoorSideways(w)) panel.centre.x = DoorTowardMinusX(w) ? -d->open : d->open;
    else if (d->lying) panel.centre.z = DoorPanelMiddle + d->open;
    else panel.centre.y = DoorPanelMiddle + d->open;
    ColliRegister(task);
}

void DoorDisplay(Task* task) {
    const TaskWork* w = task->work;
    const DoorRecord* d = DoorRecordOf(task);
    if (!d) return;
    const Angle facing = static_cast<Angle>(w->rotation[1]);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    if (DoorSideways(w)) {
        const bool minus = DoorTowardMinusX(w);
        kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(m, facing);
        // Puts the slab's origin half a length off so that the quarter turn below brings its
        // middle back. With minus set, open 0 and no extra scale, the origin is at x 27.5, the
        // turn carries the middle 27.5 toward minus x, and it ends at x 0, y 27.5, where an
        // upright panel has it.
        kwTranslateMatrix(m, minus ? DoorPanelMiddle - d->open : d->open - DoorPanelMiddle, DoorPanelMiddle, 0.0f);
        kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.z + 1.0f);
        // The tables are swapped because the quarter turn comes after the shake: each wave then
        // still acts along the same axis of the slab as on an upright door.
        if (w->timer) DoorShake(w, DoorShakeY, DoorShakeX);
        kwRotateMatrixZ(m, minus ? 0x4000 : static_cast<Angle>(-0x4000));
    } else {
        if (d->lying) {
            kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
            kwRotateMatrixY(m, facing);
            kwRotateMatrixX(m, 0x4000);
            kwTranslateMatrix(m, 0.0f, d->open, 0.0f);
        } else {
            kwTranslateMatrix(m, w->position.x, w->position.y + d->open, w->position.z);
            kwRotateMatrixY(m, facing);
        }
        kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.z + 1.0f);
        // Needs no timer test: at timer 0 each angle is 0, and so is the shift.
        DoorShake(w, DoorShakeX, DoorShakeY);
    }
    DoorPanelDraw();
    kwPopMatrixStack();
}

void DoorDestruct(Task* task) { StageRecordFree(task, DoorSourceFile); }
