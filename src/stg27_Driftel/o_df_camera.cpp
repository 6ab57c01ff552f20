// The security cameras CAMV (moving up and down) and CAMH (sliding sideways,
// its lamp scanning), whose heads break off for 20 points, and the
// decoration pieces KAZOBJ, one row of the stage's table each.
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/Stage27Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/stg17_Dorvick/RobjExec.h"
#include "src/stg22_Whirlix/KazDecor.h"
#include "src/stg27_Driftel/PlacementInt.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs the two moving cameras and the fixed decoration pieces. A camera's place is worked out
// afresh from the stage clock and a home position that SecurityCamInit saves in the placement's
// scale, and its hit child is moved along with the head. When subMode becomes nonzero,
// CamDestroyed breaks the head off and sets mode 1; the destructor notes that in the set status,
// so a camera made again later starts broken. Decoration pieces pick a row from one shared table,
// which supplies their model, collision and display function.
const CollisionShape CamShape = {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 8.5f, 0, 0, 0, 0, 0, 0};

// Both offsets are from the camera's origin, before its heading is applied. The lamp's is made
// relative to the head when drawn.
struct CamKind {
    KwVector head, lamp;
    DriftelModelId headModel;
};
const CamKind CamV = {{20.0f, 0.0f, 1.0f}, {20.0f, 0.0f, 6.5f}, DfCamVHead};
const CamKind CamH = {{13.0f, -14.5f, 0.0f}, {13.0f, -7.25f, 6.65f}, DfCamHHead};

const CamKind& KindOf(const Task* task) { return task->userData.word ? CamH : CamV; }

KwVector HeadAt(const TaskWork* w, const CamKind& k) {
    const KwVector d = DriftelTurnY(k.head, w->rotation[1]);
    return {w->position.x + d.x, w->position.y + d.y, w->position.z + d.z};
}

// Finds the hit child by its function, and accepts the init function too because a new child may
// not have run yet. The children may form a ring, so the walk ends on coming back to the first one
// as well as on null.
Task* HeadPart(const Task* task) {
    Task* head = task->child;
    for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
        if (c->exec == ComObjHitChildExec || c->exec == ComObjHitChildInit) return c;
    return nullptr;
}

// The head breaks off: 20 points, a fragment of the head, the break sound.
bool CamDestroyed(Task* task) {
    TaskWork* w = task->work;
    // Mode 1 is set below, so the points, fragment and sound come once per camera however long
    // subMode stays set.
    if (w->mode != 0 || w->subMode == 0) return false;
    const CamKind& k = KindOf(task);
    const KwVector head = HeadAt(w, k);
    w->mode = 1;
    const float g = LandGroundHeight(head.x, head.y, head.z, nullptr);
    ScoreAdd(20);
    // The timer field holds the head's heading, so the fragment starts out facing the way the head
    // was drawn.
    const Angle angles[3] = {0, static_cast<Angle>(w->timer), 0};
    EfCrash3DModelPiece(&head, angles, g, nullptr, nullptr, DriftelModel(k.headModel), DriftelObjTexList(),
                        0x8070u | EfCrashGcModel);
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    ComObjPlaySe(1, at);
    return true;
}

void CamVExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    CamDestroyed(task);
    ColliRegister(task);
    // A broken CAMV still registers its collision above but stops where it was.
    if (w->mode != 0) return;
    // Degrees per update turned into 65536ths of a circle: 2 gives 364, about one full swing in
    // 180 updates.
    const std::int32_t speed = PlacementTrunc(w->scale.x * 65536.0f / 360.0f);
    // Scale.y is the home height saved by SecurityCamInit, and the camera moves 20 units to either
    // side of it.
    w->position.y = w->scale.y + 20.0f * kwGetSine(static_cast<Angle>(static_cast<std::int32_t>(ClockFrameCount) * speed));
    if (Task* head = HeadPart(task); head && head->work) head->work->position.y = HeadAt(w, CamV).y;
}

void CamHExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The update that breaks the head already stops here, so the camera halts at the spot where it
    // was hit.
    if (w->mode != 0 || CamDestroyed(task)) return;
    ColliRegister(task);
    // Here rotation[2] is already in angle units per update: 256 gives a full sweep in 256
    // updates, scale.x units to each side of home.
    const float s = kwGetSine(static_cast<Angle>(w->rotation[2] * static_cast<std::int32_t>(ClockFrameCount))) * w->scale.x;
    const KwVector d = DriftelTurnY({s, 0.0f, 0.0f}, w->rotation[1]);
    w->position.x = w->scale.y + d.x;
    w->position.z = w->scale.z + d.z;
    if (Task* head = HeadPart(task); head && head->work) {
        const KwVector at = HeadAt(w, CamH);
        head->work->position = {at.x, at.y, at.z};
    }
}

void CamDisplay(Task* task) {
    const TaskWork* w = task->work;
    const CamKind& k = KindOf(task);
    kwSetTextureList(DriftelObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(DriftelModel(DfCamBody));
    if (w->mode == 0) {
        kwTranslateMatrix(m, k.head.x, k.head.y, k.head.z);
        // The matrix already carries the camera's heading and the timer is an absolute heading, so
        // the difference is taken: nothing, or the half turn of a reversed head.
        if (const auto turn = static_cast<Angle>(w->timer - w->rotation[1])) kwRotateMatrixY(m, turn);
        EpDrawModel(DriftelModel(k.headModel));
        std::uint32_t colour;
        KwVector lamp = {k.lamp.x - k.head.x, k.lamp.y - k.head.y, k.lamp.z - k.head.z};
        if (&k == &CamH) {
            // The scanning lamp drops 3.5 units per step, so 14 at the lowest of its steps 0 to 4.
            lamp.y -= 3.5f * static_cast<float>(CamHLampStep(ClockFrameCount));
            // 160 is a multiple of the 20-frame blink, so the lamp goes through one blink on each
            // step of the scan.
            colour = ColorLerp(0xFF101010u, 0xFFFFFFFFu, 1.0f - CamLampRatio(ClockFrameCount % 160u));
        } else {
            colour = ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(38, 6, 20));
        }
        kwTranslateMatrix(m, lamp.x, lamp.y, lamp.z);
        kwSetFogEnable(0);
        EpDrawModelColor(DriftelModel(DfCamLamp), colour);
        kwSetFogEnable(1);
    }
    kwPopMatrixStack();
}

void CamDestructor(Task* task) {
    // SecurityCamInit reads this state back and starts in mode 1, so the points cannot be had
    // again by leaving and returning.
    if (task->setStatus && task->work && task->work->mode != 0) task->setStatus->state = 1;
}

void SecurityCamInit(Task* task, bool sideways) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Must be set before KindOf is called below, which chooses the head offset by it.
    task->userData.word = sideways ? 1 : 0;
    task->exec = sideways ? CamHExec : CamVExec;
    task->display = CamDisplay;
    task->destructor = CamDestructor;
    const KwVector head = HeadAt(w, KindOf(task));
    ComObjHitChildCreate(task, &head);
    ColliInit(task, &CamShape, 1, 4);
    if (task->setStatus && task->setStatus->state != 0) w->mode = 1;
    // Bit 0 of rotation[0] turns the head to face the other way; the camera's body keeps its own
    // heading.
    w->timer = static_cast<std::uint16_t>(w->rotation[1] + ((w->rotation[0] & 1) ? 0x8000 : 0));
    if (sideways) {
        // The update functions overwrite the position, so home is kept in scale.y and scale.z.
        // What the placement had there is lost, while scale.x still holds the width of the sweep.
        w->scale.y = w->position.x;
        w->scale.z = w->position.z;
    } else {
        w->scale.y = w->position.y;
    }
}

// ---- KAZOBJ -----------------------------------------------------------------------------------------

CollisionShape KazBox = {0, ColliFormBox, 0x77, 0, 0, {-15.0f, 75.0f, 0.0f}, 15.0f, 15.0f, 40.0f, 0, 0, 0, 0};

// The rows point into nodes and the table points at rows, all within this one object, so it must
// not be copied or moved once built.
struct KazRows {
    KwObject nodes[6];
    DecorRow rows[6];
    DecorTable table;
    KazRows() {
        for (int i = 0; i < 6; ++i) {
            nodes[i] = KwObject{};
            nodes[i].model = DriftelModel(static_cast<DriftelModelId>(DfKaz0 + i));
            nodes[i].scale = {1.0f, 1.0f, 1.0f};
            // The last three pieces glow and are drawn with the fog off. Of the six, piece 1 alone
            // has a collision box.
            const bool glow = i >= 3;
            rows[i] = {glow ? 0x11u : 0x1u, DriftelObjTexList(), &nodes[i], i == 1 ? &KazBox : nullptr, i == 1 ? 1 : 0,
                       glow ? KazObjGlowDisplay : KazObjDisplay, nullptr, 0, {0, 0}};
        }
        table = {rows, 6};
    }
};
const DecorTable& KazTable() {
    // Built on first use and then shared by all the pieces, so the models are not asked for before
    // a piece exists.
    static KazRows rows;
    return rows.table;
}

void KazDraw(Task* task) {
    const DecorRow* row = DecorRowOf(task);
    if (!row) return;
    const TaskWork* w = task->work;
    kwSetTextureList(row->texList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (!(row->flags & DecorNotDrawn) && row->object && row->object->model)
        EpDrawModel(static_cast<KwGcModel*>(row->object->model));
    kwPopMatrixStack();
}

} // namespace

// Over 20 frames: 1 at frame 0, 2/3 and 1/3 at 1 and 2, 0 from 3 to 15, 1/3 and 2/3 at 16 and 17,
// then 1 for 18 and 19.
float CamLampRatio(std::uint32_t frame) {
    const int r = static_cast<int>(frame % 20u);
    float t;
    if (r < 3) t = 1.0f - static_cast<float>(r) / 3.0f;
    else if (r <= 15) t = 0.0f;
    else if (r <= 17) t = static_cast<float>(r - 15) / 3.0f;
    else t = 1.0f;
    return std::clamp(t, 0.0f, 1.0f);
}

// One step per 20 frames, there and back: 0, 1, 2, 3, 4, 3, 2, 1. Frame 100 gives f = 5 and so
// step 3.
int CamHLampStep(std::uint32_t frame) {
    const int f = static_cast<int>((frame % 160u) / 20u);
    return f >= 5 ? 8 - f : f;
}

void ObjectDfCamV(Task* task) { SecurityCamInit(task, false); }
void ObjectDfCamH(Task* task) { SecurityCamInit(task, true); }

void KazObjDisplay(Task* task) { KazDraw(task); }

void KazObjGlowDisplay(Task* task) {
    kwSetFogEnable(0);
    KazDraw(task);
    kwSetFogEnable(1);
}

void ObjectDfKazObj(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const DecorTable& table = KazTable();
    // A pointer to the shared static table and not to a record of the piece's own, unlike the
    // steps and bridges, which allocate theirs.
    task->velocityWork = reinterpret_cast<VelocityWork*>(const_cast<DecorTable*>(&table));
    task->exec = RobjExec;
    task->destructor = KazDestruct;
    TaskWork* w = task->work;
    // Brings the row number into the table before the row is looked up: a negative value or NaN
    // becomes 0, and 9 becomes 5 with six rows.
    if (w->scale.x < 0.0f || std::isnan(w->scale.x)) w->scale.x = 0.0f;
    if (PlacementTrunc(w->scale.x) > table.count - 1) w->scale.x = static_cast<float>(table.count - 1);
    const DecorRow* row = DecorRowOf(task);
    if (row->shapes) {
        int count = row->shapeCount;
        // A doubled set reads twice the count: only when the table holds that many.
        if (row->flags & DecorDoubledShapes) {
            const auto capacity = row->shapeCapacity ? row->shapeCapacity : static_cast<std::uint32_t>(row->shapeCount);
            if (capacity >= 2u * static_cast<std::uint32_t>(row->shapeCount)) count *= 2;
            else RuntimeDiagnostic("KAZOBJ: a doubled shape set larger than its row's table; one set used.\n");
        }
        ColliInit(task, row->shapes, count, 4);
        if (count > row->shapeCount && w->collision)
            for (int i = row->shapeCount; i < count; ++i) w->collision->shapes[i].attack |= 0x10;
    }
    task->display = row->display;
    if (task->setStatus) w->subMode = task->setStatus->state;
}
