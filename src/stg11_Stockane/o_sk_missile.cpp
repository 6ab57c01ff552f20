// Stage 11's rocket missiles (MISSILE, RMISSILE): a silo waits until a large
// shutter of its target id has shut, raises its missile, and launches it when
// a player hits the release part by the hatch. The missile turns to its
// target point, flies there at 5.1 a frame and explodes: the blast lights the
// stage's light bomb and, through the object link table, blows open every
// large shutter with the id. A silo fires once.
#include "src/stg11_Stockane/Stage11.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageObjects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* SkMissileSource = "o_sk_missile";
// A full turn is 65536 units, so this is 65536 / (2 * pi), and the next constant is 65536 / 360.
constexpr float AngleUnitsPerRadian = 10430.378f;
constexpr float AngleUnitsPerDegree = 182.04444f;
constexpr KwVector ReleasePoint = {-14.7f, 19.7f, 34.6f};

constexpr CollisionShape SiloShapes[2] = {
    {0, ColliFormBox, 0x77, 0, 0, {-10, 30, 25}, 10, 30, 10, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0, 0, {2, 2, 0}, 15, 2, 10, 0, 0, 0, 0}};
constexpr CollisionShape BodyShape = {0, ColliFormCapsule, 0x77, 0xE2, 0x400u, {4.7f, 0.4f, 0.0f}, 2.4f, 6.0f, 0.0f,
                                      0, 0, 0, 0x4000};

// The silo's record: the missile, its body child and the flight count.
struct SiloRecord {
    MissileWork m;
    Task* body;
    std::int32_t flightFrames;
    // The latest flight step; the exhaust and the explosion take their drift from it.
    KwVector lastStep;
};

void SkMissileDestruct(Task* task);
void BodyExec(Task* body);

SiloRecord* MissileOf(const Task* task) {
    // The destructor marks a silo task, so any other task, or null, gives null here instead of a
    // misread record.
    return task && task->destructor == SkMissileDestruct ? reinterpret_cast<SiloRecord*>(task->auxWork) : nullptr;
}

// The mask is still needed after init, which may add a half turn of 0x8000 above the id bits.
int TargetId(const TaskWork* w) { return w->rotation[2] & 31; }
bool Inverted(const TaskWork* w) { return (w->rotation[0] & 0x10) != 0; }
// Reduces the low four bits to 0, 1 or 2; a value of 5 gives kind 2. Bit 0x10 is kept apart for
// Inverted.
int Kind(const TaskWork* w) { return (w->rotation[0] & 0xF) % 3; }
KwVector Silo(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

bool BodyAlive(const Task* task, const Task* body) {
    if (!body) return false;
    Task* head = task->child;
    // The siblings form a ring, so the walk ends on returning to the head. The body pointer is
    // only compared until it is found among the children, so one that has already been freed is
    // not read.
    for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
        if (c == body) return !TaskIsDying(c);
    return false;
}

// Link slots with the target id: how many, and whether one is shut.
int LinkSlots(int id, bool shutOnly) {
    int n = 0;
    for (const ObjLinkRow& row : ObjLinkTable) {
        // A key of -1 is an empty row; otherwise the low 16 bits hold the id. The top bit marks a
        // shutter that is not shut: 0x80000005 counts for id 5, but not when shutOnly is set.
        if (row.key == -1 || (row.key & 0xFFFF) != id) continue;
        if (shutOnly && (static_cast<std::uint32_t>(row.key) & 0x80000000u)) continue;
        ++n;
    }
    return n;
}

void MissileReset(const TaskWork* w, SiloRecord* s) {
    s->m.position = Silo(w);
    s->m.yaw = StockaneFacing(w);
    s->m.pitch = s->m.tilt = s->m.spin = 0;
    s->m.speed = 0.0f;
}

std::int32_t TurnToward(std::int32_t from, std::int32_t to, std::int32_t most) {
    // Cutting the difference to a signed 16-bit value picks the shorter way round. From 0xF000 to
    // 0x1000 it is +0x2000, not -0xE000. The result may run past 16 bits, which is why SameAngle
    // compares only the low halves.
    const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(to - from));
    return from + std::clamp<std::int32_t>(diff, -most, most);
}

bool SameAngle(std::int32_t a, std::int32_t b) { return static_cast<std::uint16_t>(a) == static_cast<std::uint16_t>(b); }

void Hover(TaskWork* w, SiloRecord* s) {
    s->m.spin += 0x100;
    // The roll swings 10 degrees either way and repeats every 64 updates, as 64 * 1024 = 65536.
    s->m.tilt = static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(w->timer * 1024)) * 10.0f * AngleUnitsPerDegree);
    const float top = Inverted(w) ? -18.0f : 18.0f;
    // Set from the silo's height each time, not added up, so the bobbing cannot drift. The timer
    // advances here for both sine waves.
    s->m.position.y = w->position.y + top + kwGetSine(static_cast<Angle>(w->timer * 0x600)) * 0.3f;
    ++w->timer;
}

// A vector turned by the missile's yaw (Y) and pitch (Z).
KwVector Turned(const SiloRecord* s, const KwVector& v) {
    KwMatrix m = kwIdentityMatrix();
    if (static_cast<Angle>(s->m.yaw) != 0) kwRotateMatrixY(&m, static_cast<Angle>(s->m.yaw));
    if (static_cast<Angle>(s->m.pitch) != 0) kwRotateMatrixZ(&m, static_cast<Angle>(s->m.pitch));
    KwVector out = {};
    kwTransformVector(&v, &out, &m);
    return out;
}

float Rand(float lo, float hi) { return lo + (hi - lo) * StockaneRandom(); }

void Exhaust(Task* task, SiloRecord* s, bool flying, float rest) {
    const TaskWork* w = task->work;
    const KwVector back = Turned(s, {-0.2f, 0.0f, 0.0f});
    const KwVector at = {s->m.position.x + back.x, s->m.position.y + back.y, s->m.position.z + back.z};
    const float pos[3] = {at.x, at.y, at.z};
    SeRequestAtTimed(0x1019, pos, w, 1, 0, 30);
    if (!flying) {
        // While the missile is still held, a roll of 0.6 or more makes no flame; the sound above
        // is requested regardless.
        if (StockaneRandom() >= 0.6f) return;
        KwVector d = Turned(s, {-2.7f, 0.0f, 0.0f});
        d = {d.x + Rand(-0.4f, 0.4f), d.y + Rand(-0.4f, 0.4f), d.z + Rand(-0.4f, 0.4f)};
        const float size = 2.0f + StockaneRandom();
        ThrustPtclCreateFast(&at, &d, size, w->position.y + 1.5f + size);
        return;
    }
    const KwVector v = {s->lastStep.x * 0.5f + Rand(-0.15f, 0.15f), s->lastStep.y * 0.5f + Rand(-0.15f, 0.15f),
                        s->lastStep.z * 0.5f + Rand(-0.15f, 0.15f)};
    // Smoke appears on two frames out of four and stops near the target: 10.2 is two steps of 5.1.
    if (!(GameFrameCount & 2u) && rest > 10.2f) ThrustPtclCreate(&at, &v, 2.0f + Rand(0.0f, 1.5f));
}

void Aim(TaskWork* w, SiloRecord* s) {
    const KwVector target = {w->scale.x, w->scale.y, w->scale.z};
    const float dx = target.x - s->m.position.x, dy = target.y - s->m.position.y, dz = target.z - s->m.position.z;
    const float flat = std::atan2(dz, dx);
    std::int32_t yaw = static_cast<std::int32_t>(-flat * AngleUnitsPerRadian);
    std::int32_t pitch = static_cast<std::int32_t>(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * AngleUnitsPerRadian);
    if (Inverted(w)) {
        // An inverted missile is drawn with an extra half turn about Z, so its heading gets a half
        // turn and its pitch changes sign to point the nose at the same target.
        yaw = 0x8000 - static_cast<std::int32_t>(flat * AngleUnitsPerRadian);
        pitch = -pitch;
    }
    const bool yawDone = SameAngle(s->m.yaw, yaw);
    // Yaw is finished first. Pitch begins on the update after, because yawDone was taken before
    // this turn.
    if (!yawDone) s->m.yaw = TurnToward(s->m.yaw, yaw, MissileTurn);
    else if (!SameAngle(s->m.pitch, pitch)) s->m.pitch = TurnToward(s->m.pitch, pitch, MissileTurn);
    if (SameAngle(s->m.yaw, yaw) && SameAngle(s->m.pitch, pitch)) {
        // Once aligned, speed acts as a launch delay: from 0 it passes 1.0 on the 15th update at
        // 0.07 each. The flight itself moves by MissileSpeed.
        s->m.speed += 0.07f;
        if (s->m.speed >= 1.0f) {
            s->m.speed = 1.0f;
            w->timer = 0;
            w->mode = 8;
        }
    }
}

void Fly(Task* task, SiloRecord* s) {
    TaskWork* w = task->work;
    const KwVector target = {w->scale.x, w->scale.y, w->scale.z};
    const float dx = target.x - s->m.position.x, dy = target.y - s->m.position.y, dz = target.z - s->m.position.z;
    const float rest = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (rest >= MissileSpeed) {
        const float k = MissileSpeed / rest;
        s->lastStep = {dx * k, dy * k, dz * k};
        s->m.position = {s->m.position.x + s->lastStep.x, s->m.position.y + s->lastStep.y,
                         s->m.position.z + s->lastStep.z};
    } else {
        // The remainder is shorter than a full step, so the missile lands exactly on the target
        // instead of overshooting.
        s->lastStep = {dx, dy, dz};
        s->m.position = target;
        const int id = TargetId(w);
        // Gives each linked row with the id a pointer to the missile's position. It points into
        // this silo's record, so mode 9 and the destructor both have to take it back.
        for (ObjLinkRow& row : ObjLinkTable)
            if (row.key != -1 && (row.key & 0xFFFF) == id && row.word) *row.word = &s->m.position;
        w->mode = 9;
        const KwVector v = {s->lastStep.x * 0.2f, s->lastStep.y * 0.2f, s->lastStep.z * 0.2f};
        BombPtclCreate(&s->m.position, &v, 15.0f);
    }
    Exhaust(task, s, true, rest);
}

void SkMissileExec(Task* task) {
    TaskWork* w = task->work;
    // The range check is skipped in modes 8 and 9, so a missile in flight is not removed along
    // with its silo.
    if (w->mode < 8 && StockaneOutOfRange(task)) return;
    SiloRecord* s = MissileOf(task);
    if (!s) return;
    // A frozen silo keeps its collision registered but advances nothing.
    if (GameFreeze && w->subMode == 0) {
        ColliRegister(task);
        return;
    }
    const float up = Inverted(w) ? -1.0f : 1.0f;
    Task* body = BodyAlive(task, s->body) ? s->body : nullptr;
    switch (w->mode) {
    case 2: {
        MissileReset(w, s);
        // Clears the body's hit mark before a new cycle, as mode 5 launches on any nonzero value.
        if (body && body->work) body->work->subMode = 0;
        w->mode = 3;
        const int id = TargetId(w);
        // Either test puts the silo back into mode 2 to try again next update: kind 2 waits for
        // bit 0 of its switch, and each kind needs at least one linked row with its id.
        if (Kind(w) == 2 && !(SwitchTable[id] & 1)) w->mode = 2;
        if (LinkSlots(id, false) == 0) w->mode = 2;
        if (w->mode == 3) {
            s->m.position.y = w->position.y + 9.0f * up;
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAt(0x1005, at, w, 1, 0);
        }
        break;
    }
    case 3:
        if (LinkSlots(TargetId(w), true) > 0) w->mode = 4;
        break;
    case 4: {
        s->m.spin += 0x100;
        const float top = w->position.y + 18.0f * up;
        // Rises from 9 to 18 at 0.05 an update, about 180 updates. Inverted silos run the same
        // path downward, hence the two comparisons below.
        const float step = 0.05f * up;
        s->m.position.y += step;
        if ((up > 0.0f && s->m.position.y >= top) || (up < 0.0f && s->m.position.y <= top)) {
            s->m.position.y = top;
            w->mode = 5;
            // The release part is attached only when the body has no child yet, so there is just
            // one target to hit.
            if (body && !body->child) {
                const KwVector at = StockaneFramePoint(w, ReleasePoint);
                ComObjHitChildCreate(body, &at);
            }
        }
        break;
    }
    case 5:
        Hover(w, s);
        // The body's sub-mode is the release signal. From mode 6 the display leaves the hatch out,
        // and the piece thrown here takes its place.
        if (body && body->work && body->work->subMode) {
            s->m.speed = 0.0f;
            w->mode = 6;
            if (Inverted(w)) w->timer = 0;
            const KwVector at = StockaneFramePoint(w, ReleasePoint);
            const Angle angles[3] = {0, static_cast<Angle>(s->m.spin + w->rotation[1]), 0};
            const KwVector v = {0.0f, 0.8f, -0.3f};
            EfCrash3DModelPiece(&at, angles, w->position.y, &v, nullptr, StockaneModel(SkSiloHatch),
                                StockaneTexList(), 0x8070u | EfCrashGcModel);
        }
        break;
    case 6:
        Aim(w, s);
        Hover(w, s);
        Exhaust(task, s, false, 0.0f);
        break;
    case 8:
        Fly(task, s);
        break;
    case 9:
        // Runs one update after the impact, which leaves the position available to the linked rows
        // in between. Mode 7 has no case of its own, so the silo stays spent.
        w->mode = 7;
        MissileReset(w, s);
        w->subMode = 0;
        for (ObjLinkRow& row : ObjLinkTable)
            if (row.word && *row.word == &s->m.position) *row.word = nullptr;
        break;
    default:
        break;
    }
    ColliRegister(task);
}

// ---- The body child -------------------------------------------------------------------------------------

void BodyPlace(Task* body, const TaskWork* w, const SiloRecord* s) {
    TaskWork* b = body->work;
    b->position = {s->m.position.x, s->m.position.y, s->m.position.z};
    b->rotation[0] = 0;
    // Aim added a half turn to an inverted missile's yaw; another one here brings the collision
    // capsule back to the true heading.
    b->rotation[1] = s->m.yaw + (Inverted(w) ? 0x8000 : 0);
    b->rotation[2] = s->m.pitch;
}

void BodyInit(Task* body) {
    Task* parent = body->parent;
    const SiloRecord* s = MissileOf(parent);
    // Without a work or a silo as parent there is nothing to follow, so the body frees itself.
    if (!body->work || !s) {
        body->exec = TaskFree;
        return;
    }
    ColliInit(body, &BodyShape, 1, 4);
    body->exec = BodyExec;
    body->destructor = EmptyFunc;
    BodyPlace(body, parent->work, s);
}

void BodyExec(Task* body) {
    Task* parent = body->parent;
    SiloRecord* s = MissileOf(parent);
    if (!s) return;
    BodyPlace(body, parent->work, s);
    CollisionRecord* r = body->work->collision;
    std::uint32_t* flags = r && r->shapeCount > 0 ? &r->shapes[0].flags : nullptr;
    if (parent->work->mode == 8) {
        // The flag swap starts on the 16th update of flight. Outside mode 8 the count returns to 0
        // and both bits are cleared, so each launch begins the same way.
        if (++s->flightFrames > 15 && flags) *flags = (*flags & ~0x01000000u) | 0x02000000u;
    } else {
        s->flightFrames = 0;
        if (flags) *flags &= ~0x03000000u;
    }
    ColliRegister(body);
}

// ---- Display and end ---------------------------------------------------------------------------------------

void SkMissileDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SiloRecord* s = MissileOf(task);
    if (!s) return;
    kwSetTextureList(StockaneTexList());
    KwMatrix* m = StockanePush(w->position.x, w->position.y, w->position.z, StockaneFacing(w));
    if (Inverted(w)) kwRotateMatrixZ(m, 0x8000);
    kwDrawControlFlags |= 0x2400u;
    EpDrawModel(StockaneModel(SkSilo));
    kwDrawControlFlags &= ~0x2400u;
    const bool plain = w->mode == 0 || w->mode == 2 || w->mode == 3;
    // The lamp blinks in modes other than 0, 2 and 3, so from the rise onward and also once the
    // silo is spent.
    EpDrawModelColor(StockaneModel(SkSiloLamp), plain ? 0xFFFFFFFFu : BlinkGreyColor());
    if (w->mode < 6) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), ReleasePoint.x, ReleasePoint.y, ReleasePoint.z);
        if (static_cast<Angle>(s->m.spin) != 0) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(s->m.spin));
        EpDrawModel(StockaneModel(SkSiloHatch));
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
    // In these modes the missile is waiting unseen, spent or has just exploded, so only the silo
    // is drawn.
    if (w->mode == 2 || w->mode == 7 || w->mode == 9) return;
    kwPushMatrixStack();
    m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, s->m.position.x, s->m.position.y, s->m.position.z);
    if (static_cast<Angle>(s->m.yaw) != 0) kwRotateMatrixY(m, static_cast<Angle>(s->m.yaw));
    if (static_cast<Angle>(s->m.pitch) != 0) kwRotateMatrixZ(m, static_cast<Angle>(s->m.pitch));
    if (static_cast<Angle>(s->m.tilt) != 0) kwRotateMatrixX(m, static_cast<Angle>(s->m.tilt));
    if (Inverted(w)) kwRotateMatrixZ(m, 0x8000);
    EpDrawModel(StockaneModel(SkMissile));
    kwPopMatrixStack();
}

void SkMissileDestruct(Task* task) {
    // Only a spent silo is saved. One removed earlier starts its whole cycle again when it is
    // placed anew.
    if (task->work && task->work->mode == 7) StockaneSave(task, 1);
    // The children go first, since the body reads this record through its parent.
    TaskFreeChildren(task);
    if (SiloRecord* s = reinterpret_cast<SiloRecord*>(task->auxWork)) {
        // Withdraws pointers into the record before it is freed; a row left alone would refer to
        // released memory.
        for (ObjLinkRow& row : ObjLinkTable)
            if (row.word && *row.word == &s->m.position) *row.word = nullptr;
        MemFree(s, SkMissileSource, 1);
    }
    task->auxWork = nullptr;
}

} // namespace

MissileWork* MissileWorkOf(const Task* task) {
    SiloRecord* s = MissileOf(task);
    return s ? &s->m : nullptr;
}

Task* StockaneMissileBody(const Task* task) {
    const SiloRecord* s = MissileOf(task);
    // The stored pointer is checked against the live children first, so callers get null once the
    // body has gone or is dying.
    return s && BodyAlive(task, s->body) ? s->body : nullptr;
}

void SkRocketMissileInit(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    auto* s = static_cast<SiloRecord*>(MemCalloc(1, sizeof(SiloRecord), SkMissileSource, 1));
    if (!s) {
        task->exec = TaskFree;
        return;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(s);
    task->exec = SkMissileExec;
    task->display = SkMissileDisplay;
    task->destructor = SkMissileDestruct;
    w->mode = 2;
    const std::int32_t rx = w->rotation[0] & 31;
    w->rotation[0] = rx;
    // Keeps the five id bits and adds the half turn for an inverted silo; TargetId masks it off
    // again.
    w->rotation[2] = (w->rotation[2] & 31) + ((rx & 0x10) ? 0x8000 : 0);
    MissileReset(w, s);
    // Created after auxWork and the destructor are set, because BodyInit finds the silo's record
    // through them.
    s->body = TaskCreateChild(TaskWithWork, BodyInit, task);
    // Comes after the normal setup, so a silo that has already fired is complete but stays spent.
    if (StockaneSaved(task)) w->mode = 7;
    ColliInit(task, SiloShapes, 2, 4);
}
