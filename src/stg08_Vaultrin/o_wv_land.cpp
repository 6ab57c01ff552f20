// Stage 08's walkable pieces: the sliding containers (CONT), the table-driven
// pieces (DOBJF) and the stage blocks (STAGE). Each registers its model as
// dynamic land and takes part only while it is on the camera's floor.
#include "src/stg08_Vaultrin/Stage08.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetStatus.h"

#include <algorithm>
#include <cmath>

// Copies a shared land node into each piece's own work, places it and registers it as dynamic
// land, for sliding containers, table-driven pieces and blocks. The ObjectWv functions set this
// up; after that the exec functions test range and floor, flag nearby players and, for a
// container, move it. w->id carries the result of the floor test to the displays that check it.
// The destructors take the land off before they free the work, and rely on the registered flag to
// know whether there is any.
const DobjfRow DobjfRows[DobjfRowCount] = {
    {1, WvDobj0, WvLandDobj0, nullptr, 1}, {1, WvDobj1, WvLandDobj, nullptr, 1}, {1, WvDobj2, WvLandDobj, nullptr, 1},
    {1, WvDobj3, WvLandDobj, nullptr, 1},  {1, WvDobj4, WvLandDobj, nullptr, 1}};

namespace {

constexpr const char* ContSource = "o_wv_cont";
constexpr const char* DobjSource = "o_wv_dobj";
constexpr const char* StageSource = "o_wv_stage";
// Half sizes 38, 4 and 28 round (0, -6, 0) give y from -10 to -2, the same box as the container's
// land model.
constexpr CollisionShape ContShape = {0, ColliFormBox, 0x77, 0, 0, {0, -6, 0}, 38, 4, 28, 0, 0, 0, 0};

// A piece's own land node: the template at the piece, turned by its heading.
struct PieceLand {
    KwObject node;
    bool registered;
};

// The copy has its own place and heading but still points to the template's model, which other
// pieces share. Clearing child and sibling makes it a single node.
void LandFill(KwObject& node, const KwObject& from, const TaskWork* w) {
    node = from;
    node.flags &= ~3u;
    node.position = {w->position.x, w->position.y, w->position.z};
    node.angles[0] = node.angles[2] = 0;
    node.angles[1] = static_cast<Angle>(w->rotation[1]);
    node.child = node.sibling = nullptr;
}

bool LandRegister(Task* task, KwObject& node, std::uint32_t base, float margin) {
    if (!node.model) return false;
    DynamicLandAdd(base | VaultrinSizeClass(LandNodeRadius(node) + margin), &node, task);
    return true;
}

// Gives the centre in the world. A node with no model, or one that is not of the Basic form,
// yields the piece's own position.
KwVector ModelCentre(const KwObject& node, const TaskWork* w) {
    const KwVector c = node.model && node.form == KwModelForm::Basic
                           ? static_cast<const KwBasicModel*>(node.model)->centre
                           : KwVector{0, 0, 0};
    return VaultrinFramePoint(w, c);
}

void NearFlag(TaskWork* w, const KwVector& at, float radius) {
    if (PlayerInSphere(&at, radius)) w->flags |= 0x100;
    else w->flags &= ~0x100;
}

// The floor rule: a piece on the camera's other floor takes no part this frame.
bool OnOtherFloor(TaskWork* w) {
    // More than a test: it also drops the near flag and zeroes id, so that DobjfDisplay and
    // StageDisplay draw nothing. The exec functions set id back to 1 after passing it.
    if (!VaultrinOtherFloor(VaultrinCameraY(), w->position.y)) return false;
    w->flags &= ~0x100;
    w->id = 0;
    return true;
}

// Turns a direction by the heading without adding the position, as VaultrinFramePoint would. It
// suits offsets and moves, not points.
KwVector Turned(const TaskWork* w, const KwVector& v) {
    KwMatrix m = kwIdentityMatrix();
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    KwVector out = {};
    kwTransformPoint(&m, &out, &v, 0);
    return out;
}

// ---- CONT -------------------------------------------------------------------------------------

void ContDestruct(Task* task);

void ContExec(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    TaskWork* w = task->work;
    ContWork* c = ContWorkOf(task);
    if (!c || OnOtherFloor(w)) return;
    w->id = 1;
    const KwVector before = c->offset;
    // A negative scale.y marks a container that stands still; it also gets no collision child. The
    // low bit of rotation[0] shifts the container by half a cycle.
    if (w->scale.y >= 0.0f) ContSlideStep(w, c, GameFrameCount, (w->rotation[0] & 1) != 0);
    const KwVector off = Turned(w, c->offset);
    const KwVector at = {w->position.x + off.x, w->position.y + off.y, w->position.z + off.z};
    // The pointer is dropped as soon as the child is dying, before the lines below write to its
    // work.
    if (c->child && TaskIsDying(c->child)) c->child = nullptr;
    if (c->child && c->child->work) {
        c->child->work->position = {at.x, at.y, at.z};
        for (int i = 0; i < 3; ++i) c->child->work->rotation[i] = w->rotation[i];
    }
    if (c->registered) {
        c->land.position = at;
        // Both players' carry records get this step's change of offset, turned into the world. The
        // old offset must be saved before ContSlideStep runs, or the move would come out as zero.
        const KwVector move = Turned(w, {c->offset.x - before.x, c->offset.y - before.y, c->offset.z - before.z});
        if (CarryRecords* r = CarryRecordsOf(task)) {
            r->player[0].displacement = move;
            r->player[1].displacement = move;
        }
        // ModelCentre works from the unmoved placement, so the slide has to be added here.
        const KwVector centre = {ModelCentre(c->land, w).x + off.x, ModelCentre(c->land, w).y + off.y,
                                 ModelCentre(c->land, w).z + off.z};
        NearFlag(w, centre, LandNodeRadius(c->land) + 5.0f);
    }
}

void ContDisplay(Task* task) {
    const TaskWork* w = task->work;
    const ContWork* c = ContWorkOf(task);
    if (!c) return;
    const std::uint32_t control = kwDrawControlFlags;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // The offset is along the container's own axes, so it is applied after the turn. This puts the
    // model where ContExec put the land.
    kwTranslateMatrix(m, c->offset.x, c->offset.y, c->offset.z);
    kwDrawControlFlags |= 0x2400u;
    EpDrawModel(VaultrinModel(WvCont));
    kwDrawControlFlags = control;
    kwPopMatrixStack();
}

// The task system clears the destructor before calling it: the works are
// taken from the task itself in the destructors.
void ContDestruct(Task* task) {
    if (auto* c = static_cast<ContWork*>(task->userData.pointer)) {
        if (c->registered) DynamicLandRemove(task, &c->land);
        MemFree(c, ContSource, 2);
    }
    task->userData.pointer = nullptr;
}

// ---- DOBJF ------------------------------------------------------------------------------------

struct DobjfWork {
    PieceLand land;
};

void DobjfDestruct(Task* task);

DobjfWork* DobjfWorkOf(const Task* task) {
    return task && task->destructor == DobjfDestruct ? static_cast<DobjfWork*>(task->userData.pointer) : nullptr;
}

void DobjfExec(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    TaskWork* w = task->work;
    DobjfWork* d = DobjfWorkOf(task);
    if (!d || OnOtherFloor(w)) return;
    w->id = 1;
    if (w->collision) ColliRegister(task);
    if (d->land.registered)
        NearFlag(w, ModelCentre(d->land.node, w), LandNodeRadius(d->land.node) + 15.0f);
}

void DobjfDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w->id) return;
    const DobjfRow& row = DobjfRows[DobjfRowIndex(w->scale.x)];
    const std::uint32_t control = kwDrawControlFlags;
    kwSetTextureList(VaultrinTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwDrawControlFlags |= 0x2400u;
    EpDrawModel(VaultrinModel(row.model));
    kwDrawControlFlags = control;
    kwPopMatrixStack();
}

void DobjfDestruct(Task* task) {
    if (auto* d = static_cast<DobjfWork*>(task->userData.pointer)) {
        if (d->land.registered) DynamicLandRemove(task, &d->land.node);
        MemFree(d, DobjSource, 2);
    }
    task->userData.pointer = nullptr;
    // Writes subMode back to the set entry, from which ObjectWvDobjf loads it, so the value
    // outlasts the task.
    if (task->setStatus && task->work) task->setStatus->state = task->work->subMode;
}

// ---- STAGE ------------------------------------------------------------------------------------

void StageDestruct(Task* task);

PieceLand* StageWorkOf(const Task* task) {
    return task && task->destructor == StageDestruct ? static_cast<PieceLand*>(task->userData.pointer) : nullptr;
}

void StageExec(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    TaskWork* w = task->work;
    PieceLand* s = StageWorkOf(task);
    if (!s || OnOtherFloor(w)) return;
    w->id = 1;
    if (s->registered) NearFlag(w, ModelCentre(s->node, w), LandNodeRadius(s->node) + 15.0f);
}

void StageDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w->id) return;
    const std::uint32_t control = kwDrawControlFlags;
    kwSetTextureList(VaultrinTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwDrawControlFlags |= 0x2400u;
    EpDrawModel(VaultrinModel(WvBlock));
    kwDrawControlFlags = control;
    kwPopMatrixStack();
}

void StageDestruct(Task* task) {
    if (auto* s = static_cast<PieceLand*>(task->userData.pointer)) {
        if (s->registered) DynamicLandRemove(task, &s->node);
        MemFree(s, StageSource, 2);
    }
    task->userData.pointer = nullptr;
}

} // namespace

ContWork* ContWorkOf(const Task* task) {
    return task && task->destructor == ContDestruct ? static_cast<ContWork*>(task->userData.pointer) : nullptr;
}

int ContTravelFrames(float amplitude, float speed) {
    return static_cast<int>(std::fabs(2.0f * amplitude / (speed + 0.1f)));
}

void ContSlideStep(TaskWork* w, ContWork* c, std::uint32_t frame, bool shifted) {
    const float a = w->scale.x;
    const int n = ContTravelFrames(a, w->scale.y);
    // Each half cycle is n steps of crossing and 30 of settling, so n = 100 gives p = 130 and a
    // full cycle of 260. A shifted container runs p ahead and starts from one end while an
    // unshifted one with the same scale starts from the other.
    const std::uint32_t p = static_cast<std::uint32_t>(n) + 30u;
    const std::uint32_t t = (frame + (shifted ? p : 0u)) % (2u * p);
    float& x = c->offset.x;
    if (t < p) {
        w->mode = 0;
        if (t < static_cast<std::uint32_t>(n)) {
            // The crossing takes its place from the frame count, not from the last offset, so
            // steps the container missed do not matter. With a = 100 and n = 100, t = 0 gives -100
            // and t = 50 gives 0. When n is 0 this branch is not entered, so the division cannot
            // meet a zero.
            x = static_cast<float>(t) / static_cast<float>(n) * 2.0f * a - a;
            w->timer = 0;
            c->speed = w->scale.y + 0.1f;
        } else if (++w->timer == 1) {
            x = a;
        }
    } else {
        w->mode = 2;
        const std::uint32_t u = t - p;
        if (u < static_cast<std::uint32_t>(n)) {
            x = (1.0f - static_cast<float>(u) / static_cast<float>(n)) * 2.0f * a - a;
            w->timer = 0;
            c->speed = w->scale.y + 0.1f;
        } else if (++w->timer == 1) {
            x = -a;
        }
    }
    // A timer of 0 means the crossing is still on; the rest is the settling at the end. Passing
    // the end cuts x back and reverses the speed at 0.6, otherwise the speed decays and is pulled
    // towards the end. With a = 100 and speed 2, x = 102 is cut to 100 and the speed becomes -1.2;
    // next x = 98.8 and the speed is -1.14 + 0.6 = -0.54.
    if (w->timer == 0) return;
    if (w->mode == 0) {
        x += c->speed;
        if (x > a) {
            x = a;
            c->speed = -0.6f * c->speed;
        } else {
            c->speed = 0.95f * c->speed + 0.5f * (a - x);
        }
    } else {
        x -= c->speed;
        if (x < -a) {
            x = -a;
            c->speed = -0.6f * c->speed;
        } else {
            c->speed = 0.95f * c->speed + 0.5f * (x + a);
        }
    }
}

// The placement's x scale is really a row number: 2.7 gives row 2, and -3 is held at row 0.
int DobjfRowIndex(float scaleX) {
    return std::clamp(static_cast<int>(scaleX), 0, DobjfRowCount - 1);
}

void ObjectWvCont(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    auto* c = static_cast<ContWork*>(MemCalloc(1, sizeof(ContWork), ContSource, 1));
    if (!c) return;
    TaskWork* w = task->work;
    task->userData.pointer = c;
    task->display = ContDisplay;
    task->exec = ContExec;
    task->destructor = ContDestruct;
    w->mode = 0;
    LandFill(c->land, *VaultrinLand(WvLandCont), w);
    c->registered = LandRegister(task, c->land, 0x8000001u, 5.0f);
    // Only a moving container needs the child, which ContExec carries along with the slide. The
    // child is given the shape copy kept in this work.
    if (w->scale.y >= 0.0f) {
        c->shape = ContShape;
        c->child = ComObjColliChildCreate(task, &c->shape, 1, 0);
        if (c->child && c->child->work) {
            c->child->work->position = w->position;
            for (int i = 0; i < 3; ++i) c->child->work->rotation[i] = w->rotation[i];
        }
    }
    c->speed = 0.0f;
}

void ObjectWvDobjf(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    auto* d = static_cast<DobjfWork*>(MemCalloc(1, sizeof(DobjfWork), DobjSource, 1));
    if (!d) return;
    TaskWork* w = task->work;
    task->userData.pointer = d;
    task->exec = DobjfExec;
    task->destructor = DobjfDestruct;
    const int index = DobjfRowIndex(w->scale.x);
    // Storing the clamped index means DobjfDisplay picks the same row later.
    w->scale.x = static_cast<float>(index);
    const DobjfRow& row = DobjfRows[index];
    // A row may claim a shape count without a shape table: no record then.
    if (row.shapes && row.shapeCount > 0) ColliInit(task, row.shapes, row.shapeCount, 4);
    // A row with a negative land has nothing to stand on; registered then stays false from the
    // zeroed block.
    if (row.land >= 0) {
        LandFill(d->land.node, *VaultrinLand(static_cast<VaultrinLandId>(row.land)), w);
        d->land.registered = LandRegister(task, d->land.node, 1u, 15.0f);
    }
    task->display = DobjfDisplay;
    w->subMode = task->setStatus ? task->setStatus->state : 0;
}

void ObjectWvStage(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    auto* s = static_cast<PieceLand*>(MemCalloc(1, sizeof(PieceLand), StageSource, 1));
    if (!s) return;
    task->userData.pointer = s;
    task->display = StageDisplay;
    task->exec = StageExec;
    task->destructor = StageDestruct;
    LandFill(s->node, *VaultrinLand(WvLandBlock), task->work);
    // The result is kept so that StageDestruct removes the node only if it was added.
    s->registered = LandRegister(task, s->node, 1u, 5.0f);
}
