// Stage 21's land objects: the swaying stone platforms, the turntable with
// its fire and second land piece, and the tall pillar. Each is dynamic land
// whose movement this update is written into its carry records, so that
// standing players ride with it.
#include "src/stg21_Dunavel/DunavelInternal.h"
#include "src/stg21_Dunavel/DunavelShared.h"
#include "src/stg21_Dunavel/Stage21.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include <cmath>

namespace {

// Sets up, moves and draws three kinds of dynamic land. Each setup function allocates a DnLandWork
// on its task and claims a land slot, whose node is filled from a template; for the two moving
// kinds the update then shifts or turns that node. Path and angle are computed afresh from the
// global frame count, not accumulated, so an object set up late joins its motion at the right
// point. LandDestruct gives back both slot and work block, after a failed setup too. Sizes are
// kept in scale.x as the excess over 1.
constexpr const char* LandSource = "o_dn_land";

const CollisionShape KaitenShape = {0, ColliFormCapsule, 0x77, 0x22, 0x400, {0.0f, 25.0f, 0.0f}, 20.0f, 10.0f, 0, 0, 0, 0, 0};

DnLandWork* WorkNew(Task* task) {
    auto* d = static_cast<DnLandWork*>(MemCalloc(1, sizeof(DnLandWork), LandSource, 1));
    task->userData.pointer = d;
    if (d) d->owner = task;
    return d;
}

// Tolerates a task whose allocation failed. The slot is released before the block that holds its
// pointer is freed.
void LandDestruct(Task* task) {
    if (DnLandWork* d = DnLandWorkOf(task)) {
        LandObjectTaskRelease(task, d->slot);
        MemFree(d, LandSource, 2);
    }
    task->userData.pointer = nullptr;
}

// A node from the template with the scale, turned about Y, at the position;
// without a free slot the object stands without land.
void LandClaim(Task* task, DnLandWork* d, DnLandId id, KwVector scale, Angle yaw, std::uint32_t flags) {
    d->slot = LandObjectAlloc();
    if (!d->slot) return;
    KwObject& n = d->slot->node;
    // The template is copied first because the copy overwrites the whole node, and with it any
    // scale, angle or position set earlier.
    n = *DunavelLand(id);
    n.flags &= ~7u;
    n.scale = scale;
    n.angles[0] = n.angles[2] = 0;
    n.angles[1] = yaw;
    n.position = DnAt(task->work);
    DynamicLandAdd(flags, &n, task);
}

void NearFlag(TaskWork* w, const KwVector& at, float radius) {
    if (PlayerInSphere(&at, radius)) w->flags |= 0x100;
    else w->flags &= ~0x100;
}

void Carry(Task* task, int copy, const KwVector& move, Angle turnY) {
    CarryRecords* c = CarryRecordsOf(task);
    if (!c) return;
    CarryRecord& r = c->player[copy];
    r.rotationDelta[0] = r.rotationDelta[2] = 0;
    r.rotationDelta[1] = turnY;
    r.displacement = move;
}

// ---- ASHIBA ---------------------------------------------------------------------------------

int Variant(const TaskWork* w) { return (w->rotation[2] & 0xFF) % 6; }
// The high byte alone is the heading; the low byte is the phase AshibaPathPoint reads. 0x4080
// means a quarter turn with phase 0x80.
Angle Direction(const TaskWork* w) { return static_cast<Angle>(w->rotation[1] & 0xFF00); }

void AshibaExec(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    DnLandWork* d = DnLandWorkOf(task);
    if (!d) return;
    const KwVector next = AshibaPathPoint(w, d->rest, GameFrameCount);
    // Taken before position is overwritten below; afterwards the difference would be zero and the
    // platform would slide away under its riders.
    const KwVector move = {next.x - w->position.x, next.y - w->position.y, next.z - w->position.z};
    Carry(task, 0, move, 0);
    Carry(task, 1, move, 0);
    w->position = {next.x, next.y, next.z};
    if (d->slot) d->slot->node.position = next;
    NearFlag(w, next, 86.0f);
}

void AshibaDisplay(Task* task) {
    const TaskWork* w = task->work;
    const DnLandWork* d = DnLandWorkOf(task);
    if (!d) return;
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, Direction(w));
    if (w->rotation[2] & 0x100) kwRotateMatrixY(m, 0x4000);
    const float s = w->scale.x + 1.0f;
    const KwVector scale = {s, 1.0f, s};
    kwPushMatrixStack();
    DrawGcModelScaledXYZ(DunavelGc(static_cast<DnGcId>(DnGcAshiba0 + Variant(w))), &scale);
    kwPopMatrixStack();
    // Cancels the current bob so the shade stays at the resting height: with rest 100 and the
    // platform at 80, the matrix moves up 20.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, d->rest.y - w->position.y, 0.0f);
    AshibaShadeDraw(&scale);
    kwPopMatrixStack();
    kwDrawControlFlags = control;
}

// ---- KAITEN ---------------------------------------------------------------------------------

std::int32_t SignedRate(const TaskWork* w) { return (w->rotation[2] & 1) ? -w->rotation[0] : w->rotation[0]; }

// The angle comes from the frame count while the carry uses the per-frame rate, so the two agree
// when the update runs once per counted frame. The players get separate moves because each
// displacement depends on where that player stands.
void KaitenExec(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    DnLandWork* d = DnLandWorkOf(task);
    if (!d) return;
    d->angle = KaitenAngle(w, GameFrameCount);
    const std::int32_t rate = SignedRate(w);
    // Each carry record from the player it carries: player 1's, then player 2's.
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        KwVector move = {0, 0, 0};
        if (pw) {
            const float dx = pw->position.x - w->position.x, dz = pw->position.z - w->position.z;
            float rx = 0.0f, rz = 0.0f;
            // The move is the player's offset from the centre after this frame's turn minus the
            // offset before it. It is zero at the centre and grows outward; half a turn would take
            // (10, 0) to (-10, 0), a move of (-20, 0).
            Rotate2DByAngle(static_cast<Angle>(rate), dx, dz, &rx, &rz);
            move = {rx - dx, 0.0f, rz - dz};
        }
        Carry(task, p, move, static_cast<Angle>(-rate));
    }
    if (d->slot) d->slot->node.angles[1] = static_cast<Angle>(d->angle);
    const float s = w->scale.x + 1.0f;
    NearFlag(w, DnAt(w), s * 150.0f + 15.0f);
    ColliRegister(task);
    const KwVector q = {w->position.x, w->position.y + s * 10.0f, w->position.z};
    const float at[3] = {q.x, q.y, q.z};
    SeRequestAtTimed(1, at, task, 0, 25, 15);
    if (DnPlayerNear(&q, 100.0f) >= 0) SeRequestAtTimed(2, at, task, 0, 25, 15);
}

void KaitenDisplay(Task* task) {
    const TaskWork* w = task->work;
    const DnLandWork* d = DnLandWorkOf(task);
    if (!d) return;
    const float s = w->scale.x + 1.0f;
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(d->angle));
    kwPushMatrixStack();
    DrawGcModelScaled(DunavelGc(DnGcKaiten), s);
    kwPopMatrixStack();
    kwPushMatrixStack();
    kwRotateMatrixY(kwGetCurrentMatrix(), 0x4000);
    DrawGcModelScaled(DunavelGc(DnGcKaiten), s);
    kwPopMatrixStack();
    DnFaceCamera(kwGetCurrentMatrix());
    kwDrawControlFlags |= 0x8000u;
    // Only the top six bits are replaced, once for the fire and once after it; the lower 26 pass
    // through both times.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    DrawChunkModelScaled(DunavelCnk(DnCnkKaitenFire), s);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    kwPopMatrixStack();
    kwDrawControlFlags = control & ~0x2400u;
}

// Takes its turn from the parent instead of computing it, so both land pieces keep one angle. The
// near bit is copied as well, since the child makes no sphere test of its own.
void KaitenChildExec(Task* task) {
    Task* parent = task->parent;
    const DnLandWork* pd = DnLandWorkOf(parent);
    DnLandWork* d = DnLandWorkOf(task);
    if (!pd || !d) return;
    TaskWork* w = task->work;
    w->position = parent->work->position;
    for (int i = 0; i < 3; ++i) w->rotation[i] = parent->work->rotation[i];
    w->scale = parent->work->scale;
    if (d->slot) d->slot->node.angles[1] = static_cast<Angle>(pd->angle);
    w->flags = static_cast<std::uint16_t>((w->flags & ~0x100) | (parent->work->flags & 0x100));
}

// If either work block is missing the child stays on as an idle task without land. The angle
// claimed here is just a start, as KaitenChildExec rewrites it from the parent.
void KaitenChildInit(Task* task) {
    Task* parent = task->parent;
    const DnLandWork* pd = DnLandWorkOf(parent);
    task->destructor = LandDestruct;
    task->display = EmptyFunc;
    task->exec = KaitenChildExec;
    DnLandWork* d = WorkNew(task);
    if (!pd || !d) {
        task->exec = EmptyFunc;
        return;
    }
    TaskWork* w = task->work;
    w->position = parent->work->position;
    for (int i = 0; i < 3; ++i) w->rotation[i] = parent->work->rotation[i];
    w->scale = parent->work->scale;
    const float s = w->scale.x + 1.0f;
    LandClaim(task, d, DnLandKaitenSecond, {s, s, s}, static_cast<Angle>(pd->angle), 0x28004001u);
}

// ---- PILLAR4 --------------------------------------------------------------------------------

void Pillar4Exec(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    // The pillar stands still, so its node and carry records need no update. At scale.x 1 the
    // radius is 2 * 153 + 15 = 321.
    NearFlag(w, DnAt(w), (w->scale.x + 1.0f) * 153.0f + 15.0f);
}

void Pillar4Display(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    DrawChunkModelScaled(DunavelCnk(DnCnkPillar4), w->scale.x + 1.0f);
    kwPopMatrixStack();
    kwDrawControlFlags = control;
}

} // namespace

DnLandWork* DnLandWorkOf(Task* task) { return task ? static_cast<DnLandWork*>(task->userData.pointer) : nullptr; }

// The two low bytes of rotation[0] are the speeds along the heading and up and down. Each unit
// adds 16 angle steps a frame, so 16 gives a cycle of 65536 / 256 = 256 frames and 0 stands still.
// The product may wrap without a jump, because 2^32 is a whole number of turns.
KwVector AshibaPathPoint(const TaskWork* w, const KwVector& rest, std::uint32_t n) {
    const std::uint32_t h = static_cast<std::uint32_t>(w->rotation[0]) & 0xFF;
    const std::uint32_t v = (static_cast<std::uint32_t>(w->rotation[0]) >> 8) & 0xFF;
    const std::uint32_t ph = static_cast<std::uint32_t>(w->rotation[1]) & 0xFF;
    const Angle d = Direction(w);
    const float a = kwGetCosine(static_cast<Angle>(h * 16 * n + ph * 256)) * w->scale.z;
    // Cosine minus one runs from -2 to 0, so with scale.y 10 the platform moves between its
    // resting height and 20 below it.
    const float y = (kwGetCosine(static_cast<Angle>(v * 16 * n + ph * 256)) - 1.0f) * w->scale.y;
    return {rest.x + kwGetSine(d) * a, rest.y + y, rest.z + kwGetCosine(d) * a};
}

// With rate 100, bit 0 of rotation[2] set, frame 10 and a start of 500, the sum is -500 and the
// mask yields 65036. Unsigned arithmetic is needed since a long frame count would overflow a
// signed product.
std::int32_t KaitenAngle(const TaskWork* w, std::uint32_t n) {
    // Kept within one turn: the land's node reads it as its angle.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(SignedRate(w)) * n +
                                      static_cast<std::uint32_t>(w->rotation[1])) & 0xFFFFu);
}

void ObjectDnAshiba(Task* task) {
    TaskWork* w = task->work;
    // Saved before position is replaced by the swinging point; later path points are measured from
    // it.
    const KwVector rest = DnAt(w);
    const KwVector at = AshibaPathPoint(w, rest, GameFrameCount);
    w->position = {at.x, at.y, at.z};
    if (DnRangeGone(task)) return;
    task->display = AshibaDisplay;
    task->exec = AshibaExec;
    task->destructor = LandDestruct;
    DnLandWork* d = WorkNew(task);
    if (!d) {
        task->exec = TaskFree;
        return;
    }
    d->rest = rest;
    const float s = w->scale.x + 1.0f;
    // Six models share three land shapes: a low byte of 10 gives variant 4, which stands on shape
    // 1 just as variant 1 does.
    LandClaim(task, d, static_cast<DnLandId>(DnLandAshiba0 + Variant(w) % 3), {s, 1.0f, s}, Direction(w), 0x28000001u);
}

// The work block has to exist before the child is created, since the child looks it up through its
// parent. If either fails, the task frees itself through its next exec, and LandDestruct returns
// what had been obtained.
void ObjectDnKaiten(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    DnLandWork* d = WorkNew(task);
    task->destructor = LandDestruct;
    if (!d || !TaskCreateChild(TaskWithWork | TaskWithExtraWork, KaitenChildInit, task)) {
        task->exec = TaskFree;
        return;
    }
    task->display = KaitenDisplay;
    task->exec = KaitenExec;
    d->angle = KaitenAngle(w, GameFrameCount);
    const float s = w->scale.x + 1.0f;
    LandClaim(task, d, DnLandKaitenMain, {s, s, s}, static_cast<Angle>(d->angle), 0x28000001u);
    ColliInit(task, &KaitenShape, 1, 4);
}

void ObjectDnPillar4(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    task->display = Pillar4Display;
    task->exec = Pillar4Exec;
    task->destructor = LandDestruct;
    DnLandWork* d = WorkNew(task);
    if (!d) {
        task->exec = TaskFree;
        return;
    }
    const float s = w->scale.x + 1.0f;
    LandClaim(task, d, DnLandPillar4, {s, s, s}, static_cast<Angle>(w->rotation[1]), 1u);
}
