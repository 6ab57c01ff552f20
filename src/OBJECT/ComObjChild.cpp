// The child parts of composite objects: collision children that only register
// shapes, solid models whose collision model is dynamic land, box children of
// the enemies' collision kind, and hit children that report a hit to their
// parent as a bit.
#include "src/OBJECT/ObjectPhysics.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"

#include <cmath>
#include <new>

namespace {

// Builds and runs the parts attached to composite objects: plain collision shapes, models entered
// as dynamic land, boxes and hit points. Each create function makes a child task, poses it from
// the parent or the arguments, then installs an exec that registers its shapes each frame while
// nothing suspends it. The pose is taken once, so whoever moves the parent must move the child
// too. Land children own a record in auxWork that has to leave the dynamic land before it is
// freed. Hit children answer through the parent's subMode, where each child has its own bits.
const char ComObjChildSourceFile[] = "ComObjChild";

CollisionShape ComObjBoxRow = {12, ColliFormSphere, 0x70, 0, 0x0044A000, {0, 0, 0}, 1.0f, 0, 0, 0, 0, 0, 0};
CollisionShape ComObjHitRow = {12, ColliFormSphere, 0x77, 0, 0x00FC0000, {0, 0, 0}, 1.0f, 0, 0, 0, 0, 0, 0};

// A task without a parent is never held back by this, so the same execs also serve tasks that
// stand alone.
bool ChildParentDying(const Task* task) { return task->parent && TaskIsDying(task->parent); }

// The collision child's model and texture list, in its second and third work slots.
KwGcModel* ColliChildModel(Task* task) { return reinterpret_cast<KwGcModel*>(task->velocityWork); }
// These slots hold borrowed pointers to a model and a texture list, so a collision child must not
// be handled as having a velocity block or a ComObjWork record.
KwTexList* ColliChildTexList(Task* task) { return reinterpret_cast<KwTexList*>(task->extraWork); }

// Turns Z, X, Y, whereas LandObjDraw turns Z, Y, X; a pose with several angles looks different in
// the two.
void ColliChildDraw(Task* task, bool full) {
    TaskWork* w = task->work;
    KwGcModel* model = ColliChildModel(task);
    if (!w || !model) return;
    kwSetTextureList(ColliChildTexList(task));
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (full && (w->mode & 0x1)) {
        kwRotateMatrixZ(m, w->rotation[2]);
        kwRotateMatrixX(m, w->rotation[0]);
    }
    kwRotateMatrixY(m, w->rotation[1]);
    EpDrawModel(model);
    kwPopMatrixStack();
}

// Shared setup of every solid object. It returns 0 without installing an exec when the work,
// object or memory is lacking or the range check took the task, so callers can rely on the record
// only after a 1.
int LandSetupCommon(Task* task, const KwObject* object, std::uint8_t mode, std::uint32_t extraFlags) {
    TaskWork* w = task->work;
    if (!w || !object) return 0;
    if ((mode & 0x4) && ObjectRangeCheckDefault(task)) return 0;
    auto* rec = static_cast<ComObjLandRecord*>(MemCalloc(1, sizeof(ComObjLandRecord), ComObjChildSourceFile, 1));
    if (!rec) return 0;
    task->auxWork = reinterpret_cast<AuxWork*>(rec);
    // The land gets a private copy, because the pose, flags and links are changed below and the
    // source object may serve several tasks.
    rec->object = *object;
    rec->object.flags = (object->flags & ~3u) | 0x10u;
    rec->object.position = {w->position.x, w->position.y, w->position.z};
    rec->object.angles[1] = w->rotation[1];
    rec->object.angles[0] = (mode & 0x1) ? w->rotation[0] : 0;
    rec->object.angles[2] = (mode & 0x1) ? w->rotation[2] : 0;
    // Cuts the copy off from its tree, so only this one node becomes land.
    rec->object.child = nullptr;
    rec->object.sibling = nullptr;
    rec->landFlags = extraFlags | 1u | ComObjLandSizeClass(LandModelRadius(&rec->object));
    // Solid from the first frame, unless the object ties its land to nearby players.
    if (!(w->mode & 0x80)) {
        // The condition reads the mode the task had before this call; the new one is stored
        // further down. With an old mode of 0 and a new one of 0x80 the land is entered here, and
        // ComObjLandExec takes it out on the first frame without a player near.
        DynamicLandAdd(rec->landFlags, &rec->object, task);
        rec->entered = 1;
    }
    // Finds the world position of the model's centre for the player test in ComObjLandExec. It is
    // worked out only here, so an object that moves later must refresh rec->centre as well as the
    // pose in rec->object.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    if (mode & 0x1) {
        kwRotateMatrixZ(&m, w->rotation[2]);
        kwRotateMatrixY(&m, w->rotation[1]);
        kwRotateMatrixX(&m, w->rotation[0]);
    } else {
        kwRotateMatrixY(&m, w->rotation[1]);
    }
    const KwVector c = LandModelCentre(&rec->object);
    kwTransformPoint(&m, &rec->centre, &c, 0);
    w->mode = mode;
    task->exec = ComObjLandExec;
    task->destructor = ComObjLandDestruct;
    return 1;
}

void LandObjDraw(Task* task, bool full) {
    TaskWork* w = task->work;
    ComObjLandRecord* rec = ComObjLandRecordOf(task);
    if (!w || !rec || !rec->displayModel) return;
    kwSetTextureList(rec->texList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (full && (w->mode & 0x1)) {
        kwRotateMatrixZ(m, w->rotation[2]);
        kwRotateMatrixY(m, w->rotation[1]);
        kwRotateMatrixX(m, w->rotation[0]);
    } else {
        kwRotateMatrixY(m, w->rotation[1]);
    }
    EpDrawModel(rec->displayModel);
    kwPopMatrixStack();
}

// The child starts with ComObjLandExec but no record, which that exec tolerates. If the child has
// no work it is returned unposed, and the setup that follows then refuses it.
Task* LandChildMake(Task* parent, const KwObject* object) {
    if (!parent || !parent->work || !object) return nullptr;
    Task* child = TaskCreateChild(TaskWithWork | TaskWithExtraWork, ComObjLandExec, parent);
    if (!child || !child->work) return child;
    child->work->position = parent->work->position;
    for (int i = 0; i < 3; ++i) child->work->rotation[i] = parent->work->rotation[i];
    child->work->scale = parent->work->scale;
    return child;
}

} // namespace

// ---- Collision children --------------------------------------------------------------------

int ComObjColliChildSetup(Task* task, std::uint8_t mode, KwTexList* texList, KwGcModel* model,
                          CollisionShape* shapes, int count) {
    TaskWork* w = task ? task->work : nullptr;
    if (!w) return 0;
    if ((mode & 0x4) && ObjectRangeCheckDefault(task)) return 0;
    w->mode = mode;
    if (texList && model) {
        // Any bit besides 0x4 selects the full display, but ColliChildDraw still applies the X and
        // Z angles only when bit 0x1 is set.
        task->display = (mode & ~0x4) ? ComObjColliChildDisplayGc : ComObjColliChildDisplayGcY;
        task->velocityWork = reinterpret_cast<VelocityWork*>(model);
        task->extraWork = reinterpret_cast<ExtraWork*>(texList);
    }
    task->exec = ComObjColliChildExec;
    task->destructor = ObjStaticWorkDestruct;
    if (shapes) ColliInitShared(task, shapes, count, 4);
    return 1;
}

Task* ComObjColliChildCreate(Task* parent, CollisionShape* shapes, int count, std::uint8_t mode) {
    Task* child = TaskCreateChild(TaskWithWork, ComObjColliChildExec, parent);
    if (!child) return nullptr;
    if (child->work && parent && parent->work) child->work->position = parent->work->position;
    // Bit 0x4 is dropped so that the child does not run its own range check; it is tied to its
    // parent instead.
    ComObjColliChildSetup(child, static_cast<std::uint8_t>(mode & ~0x4), nullptr, nullptr, shapes, count);
    return child;
}

void ComObjColliChildExec(Task* task) {
    if (ChildParentDying(task) || !task->work) return;
    if ((task->work->mode & 0x4) && ObjectRangeCheckDefault(task)) return;
    // A timer other than 0 suspends the collision without removing the shapes.
    if (task->work->timer == 0 && task->work->collision) ColliRegister(task);
}

void ComObjColliChildDisplayGc(Task* task) { ColliChildDraw(task, true); }
void ComObjColliChildDisplayGcY(Task* task) { ColliChildDraw(task, false); }

// ---- Solid model objects -------------------------------------------------------------------

std::uint32_t ComObjLandSizeClass(float radius) {
    // The 15 is the same margin ComObjLandExec adds around the model. A radius of 10 gives 25 and
    // the smallest class, 20 gives 35 and the next, and 190 gives 205 and no class bits. A sum of
    // exactly 30, 100 or 200 falls in the smaller class.
    const float r = radius + 15.0f;
    if (r > 200.0f) return 0;
    if (r > 100.0f) return 0x20000000u;
    if (r > 30.0f) return 0x40000000u;
    return 0x60000000u;
}

int ComObjLandSetup(Task* task, const KwObject* object, std::uint8_t mode) {
    return task ? LandSetupCommon(task, object, mode, 0) : 0;
}

int ComObjLandSetupEx(Task* task, const KwObject* object, std::uint8_t mode, std::uint32_t extraFlags) {
    return task ? LandSetupCommon(task, object, mode, extraFlags) : 0;
}

int ComObjLandObjSetup(Task* task, KwTexList* texList, KwGcModel* displayModel, CollisionShape* shapes, int count,
                       const KwObject* object, std::uint8_t mode) {
    if (!task || !LandSetupCommon(task, object, mode, 0)) return 0;
    // The record surely exists here, since LandSetupCommon returns 1 only after storing it.
    ComObjLandRecord* rec = ComObjLandRecordOf(task);
    rec->texList = texList;
    rec->displayModel = displayModel;
    if (texList && displayModel) task->display = mode ? ComObjLandObjDisplay : ComObjLandObjDisplayY;
    if (shapes) ColliInitShared(task, shapes, count, 4);
    task->destructor = ComObjLandObjDestruct;
    return 1;
}

Task* ComObjLandChildCreate(Task* parent, const KwObject* object, std::uint32_t extraFlags) {
    Task* child = LandChildMake(parent, object);
    // Mode 0 means only the yaw is used and no range check is made. The child is returned even if
    // this setup fails; it then has no record and its exec does nothing.
    if (child) ComObjLandSetupEx(child, object, 0, extraFlags);
    return child;
}

Task* ComObjLandChildCreate2(Task* parent, const KwObject* object, std::uint8_t mode) {
    Task* child = LandChildMake(parent, object);
    if (child) ComObjLandSetup(child, object, static_cast<std::uint8_t>(mode & ~0x4));
    return child;
}

Task* ComObjLandChildCreateAt(Task* parent, const KwObject* object, const KwVector* position,
                              const std::int32_t* rotation) {
    Task* child = LandChildMake(parent, object);
    if (!child || !child->work) return child;
    // The pose has to be in place before ComObjLandSetup, which copies it into the land object. A
    // null argument keeps the parent's value.
    if (position) child->work->position = {position->x, position->y, position->z};
    if (rotation)
        for (int i = 0; i < 3; ++i) child->work->rotation[i] = rotation[i];
    // Mode 1 makes the setup use all three angles.
    ComObjLandSetup(child, object, 1);
    return child;
}

void ComObjLandExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || ChildParentDying(task)) return;
    if ((w->mode & 0x4) && ObjectRangeCheckDefault(task)) return;
    if (w->timer == 0 && w->collision) ColliRegister(task);
    ComObjLandRecord* rec = ComObjLandRecordOf(task);
    if (!rec || !rec->object.model) return;
    // The distance is measured from the stored centre, with 15 units added to the model's radius.
    // A timer other than 0 counts as no player being near, so land tied to players is then
    // removed.
    if (w->timer == 0 && PlayerInSphere(&rec->centre, LandModelRadius(&rec->object) + 15.0f)) {
        // A land entry tied to nearby players is there exactly while one is near.
        if ((w->mode & 0x80) && !rec->entered) {
            DynamicLandAdd(rec->landFlags, &rec->object, task);
            rec->entered = 1;
        }
        // Flag 0x100 tells that a player is near. It is kept up to date for every mode, even where
        // the land itself stays in place.
        w->flags |= 0x100;
        return;
    }
    if ((w->mode & 0x80) && rec->entered) {
        // The entered mark keeps adding and removing in step, so the land is not added or removed
        // twice while the player's nearness stays the same.
        DynamicLandRemove(task, &rec->object);
        rec->entered = 0;
    }
    w->flags &= static_cast<std::uint16_t>(~0x100);
}

void ComObjLandDestruct(Task* task) {
    ComObjLandRecord* rec = ComObjLandRecordOf(task);
    if (!rec) return;
    // Must come before the free, as the land was registered with the address of the object inside
    // the record.
    if (rec->object.model) DynamicLandRemove(task, &rec->object);
    MemFree(rec, ComObjChildSourceFile, 2);
    task->auxWork = nullptr;
}

void ComObjLandObjDestruct(Task* task) { ComObjLandDestruct(task); }
void ComObjLandObjDisplay(Task* task) { LandObjDraw(task, true); }
void ComObjLandObjDisplayY(Task* task) { LandObjDraw(task, false); }

// ---- Box children --------------------------------------------------------------------------

Task* ComObjColliBoxChildCreate(Task* parent, const std::int32_t* angles, const float* halfSizes) {
    if (!parent || !parent->work) return nullptr;
    Task* child = TaskCreateChild(TaskWithWork, ComObjBoxChildExec, parent);
    if (!child) return nullptr;
    KwMatrix m = kwIdentityMatrix();
    const TaskVector& p = parent->work->position;
    kwTranslateMatrix(&m, p.x, p.y, p.z);
    if (angles[2]) kwRotateMatrixZ(&m, angles[2]);
    if (angles[1]) kwRotateMatrixY(&m, angles[1]);
    if (angles[0]) kwRotateMatrixX(&m, angles[0]);
    // Turns the half sizes into world axes. With a yaw of a quarter turn, sizes of 10, 5 and 2
    // come out as 2, 5 and 10 once the signs are dropped below.
    const KwVector h = {halfSizes[0], halfSizes[1], halfSizes[2]};
    KwVector e, at;
    kwTransformVector(&h, &e, &m);
    // Puts the box centre 30 units from the parent along the box's own negative Z axis.
    const KwVector behind = {0, 0, -30.0f};
    kwTransformPoint(&m, &at, &behind, 0);
    if (child->work) {
        child->work->position = {at.x, at.y, at.z};
        // The angles are already contained in the turned sizes and the position, so the child
        // itself stays unrotated.
        child->work->rotation[0] = child->work->rotation[1] = child->work->rotation[2] = 0;
    }
    ComObjBoxChildSetup(child, std::fabs(e.x), std::fabs(e.y), std::fabs(e.z));
    return child;
}

// The three sizes travel in the work's scale. If the enemy work cannot be made, the task gets
// neither the shape nor the enemy destructor.
void ComObjBoxChildSetup(Task* task, float a, float b, float c) {
    TaskWork* w = task ? task->work : nullptr;
    if (!w) return;
    w->scale = {a, b, c};
    w->objectClass = 0x17;
    task->exec = ComObjBoxChildExec;
    if (!EnemyWorkInit(task)) return;
    task->destructor = EnemyDestructor;
    ColliInitShared(task, &ComObjBoxRow, 1, 2);
}

void ComObjBoxChildExec(Task* task) {
    if (ChildParentDying(task) || !task->work) return;
    // ComObjExec writes this mode for its own child: 1 while the object is carried, 0 otherwise.
    if (task->work->mode == 0) ColliRegister(task);
}

// ---- Hit children --------------------------------------------------------------------------

namespace {
// ComObjHitChildInit runs as the child's first step, so the id and mode set here are in place
// before any hit can be reported.
Task* HitChildMake(Task* parent, const KwVector* position, std::uint8_t mode) {
    Task* child = TaskCreateChild(TaskWithWork, ComObjHitChildInit, parent);
    if (!child || !child->work) return child;
    child->work->position = {position->x, position->y, position->z};
    child->work->id = 0;
    child->work->mode = mode;
    return child;
}
} // namespace

Task* ComObjHitChildCreate(Task* parent, const KwVector* position) { return HitChildMake(parent, position, 0); }
Task* ComObjHitChildCreate2(Task* parent, const KwVector* position) { return HitChildMake(parent, position, 1); }

// Skips ComObjHitChildInit, so the caller's shape is used and the target flag is left alone. The
// parent's subMode has 8 bits, so the index must stay within 0..7 in mode 0.
Task* ComObjHitChildCreateIdx(Task* parent, const KwVector* position, int index, CollisionShape* shape) {
    Task* child = TaskCreateChild(TaskWithWork, ComObjHitChildExec, parent);
    if (!child || !child->work) return child;
    child->work->position = {position->x, position->y, position->z};
    child->work->id = static_cast<std::uint8_t>(index);
    if (shape) ColliInitShared(child, shape, 1, 2);
    if (EnemyWorkInit(child)) child->destructor = EnemyDestructor;
    return child;
}

void ComObjHitChildInit(Task* task) {
    // The first run only prepares the child; its shape is registered from the next run on.
    task->exec = ComObjHitChildExec;
    ColliInitShared(task, &ComObjHitRow, 1, 2);
    if (task->work && task->work->collision) task->work->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    if (EnemyWorkInit(task)) task->destructor = EnemyDestructor;
}

// Waits for hit flag 0x4, reports it once to the parent and then ends the child. Until then it
// registers its shape again each frame.
void ComObjHitChildExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || !task->parent || !task->parent->work) return;
    TaskWork* P = task->parent->work;
    const int i = w->id;
    if (w->flags & 0x4) {
        if (w->mode == 0) {
            P->subMode |= static_cast<std::uint8_t>(1u << i);
        } else {
            // Mode 1 uses two bits per child, hit and attacker: id 2 sets 0x10 for the hit and
            // uses 0x20 for the player. Only ids 0..3 fit.
            P->subMode |= static_cast<std::uint8_t>(1u << (2 * i));
            // The attacker's number: player 1 sets the second bit; "no player" sets none.
            const EnemyWork* e = EnemyWorkOf(task);
            const std::uint8_t which = static_cast<std::uint8_t>(1u << (2 * i + 1));
            if (e && e->attackerPlayer > 0) P->subMode |= which;
            else P->subMode &= static_cast<std::uint8_t>(~which);
        }
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const KwVector still = {0, 0, 0};
        DustPtclCreate(&at, &still, 6.0f);
        FlashManagerCreateEx(at.x, at.y, at.z, 20.0f, 3, 30.0f);
        // Clears the placement's active and alive bits before the task goes, so the status records
        // that this part is gone.
        if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~(SetStatusActive | SetStatusAlive));
        // The task is freed on its next run rather than inside this one, and the hit cannot be
        // reported a second time.
        task->exec = TaskFree;
        return;
    }
    // Looks one level higher than the other children do: when the parent's own parent is dying,
    // the shape is no longer registered.
    if (task->parent->parent && TaskIsDying(task->parent->parent)) return;
    if (w->subMode == 0) ColliRegister(task);
}
