// Stage 28's sandglass doors: a panel that springs open within 12 counts of
// its sandglass's sand, rattles, then sinks back in sixteen steps as the sand
// runs out and slams when it stops. TrUpright panels rise; hatches slide.
#include "src/stg28_Tombrel/Stage28.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/SandglassDoor.h"
#include "src/stg28_Tombrel/SandglassSub.h"

#include <algorithm>
#include <cmath>

namespace {

struct TrDoorRecord {
    KwVector frame;
    KwVector closed;
    float offset;
    MovableLandSlot* land;
};

TrDoorRecord* TrDoorRecordOf(const Task* task) {
    return task && task->velocityWork ? TaskWorkView<TrDoorRecord>(task->velocityWork) : nullptr;
}

float TrDoorSize(const TaskWork* w) { return w->scale.x; }
int TrDoorId(const TaskWork* w) { return w->rotation[2] & 0xFF; }
bool TrUpright(int k) { return k == 0 || k == 3; }
float TrSin(std::int32_t a) { return kwGetSine(static_cast<Angle>(a)); }
float TrCos(std::int32_t a) { return kwGetCosine(static_cast<Angle>(a)); }
float TrRandom01() { return static_cast<float>(GameRand()) / 32768.0f; }

void TrThud(Task* door) {
    const float at[3] = {door->work->position.x, door->work->position.y, door->work->position.z};
    SeRequestAt(2, at, nullptr, 0, 100);
}

void TrRequest(Task* door, int mode) { door->work->subMode = static_cast<std::uint8_t>(mode); }

std::int32_t TrCounter(const Task* g) {
    const SandglassHead* h = SandglassHeadOf(g);
    return h ? h->counter : 0;
}
bool TrRunning(const Task* g) { return g->work->mode == SandglassStateRunning; }

void TrClosed(Task* door, TrDoorRecord*, Task* g) {
    if (TrRunning(g)) TrRequest(door, 1);
}

void TrOpening(Task* door, TrDoorRecord* d, Task* g) {
    const float s = TrDoorSize(door->work);
    d->offset = SandglassDoorOpening(TombrelDoorTiming, TrCounter(g), s);
    if (TrCounter(g) >= TombrelDoorTiming.openCounts) {
        KeyDoorShake(door);
        d->offset = 48.0f * s;
        door->work->scale.y = 0.2f;
        TrThud(door);
        TrRequest(door, 2);
    }
    if (!TrRunning(g)) {
        d->offset = 0.0f;
        TrThud(door);
        TrRequest(door, 0);
    }
}

void TrOpen(Task* door, TrDoorRecord* d, Task* g) {
    TaskWork* w = door->work;
    const float s = TrDoorSize(w);
    d->offset = SandglassDoorRattle(TombrelDoorTiming, TrCounter(g), s, w->scale.y);
    w->scale.y *= 0.9f;
    if (static_cast<float>(TrCounter(g)) >= SandglassDoorCloseStart(TombrelDoorTiming, g->work->scale.x)) {
        d->offset = 48.0f * s;
        TrRequest(door, 3);
    }
    if (!TrRunning(g)) {
        d->offset = 0.0f;
        TrThud(door);
        TrRequest(door, 0);
    }
}

void TrClosing(Task* door, TrDoorRecord* d, Task* g) {
    TaskWork* w = door->work;
    const float s = TrDoorSize(w);
    const SandglassDoorClosing c = SandglassDoorClose(TombrelDoorTiming, TrCounter(g), g->work->scale.x, s);
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(0x1016, at, reinterpret_cast<const char*>(door) + 1, 1, 125, std::max(c.steps, 10));
    d->offset = c.offset;
    if (c.dust) TombrelDoorDust(door, c.drop);
    if (!TrRunning(g)) {
        if (TombrelDoorKind(w) == 3) {
            const std::int32_t h = w->rotation[1];
            const KwVector centre = {w->position.x + TrSin(h) * 5.0f * s, w->position.y + 2.0f,
                                     w->position.z + TrCos(h) * 5.0f * s};
            const Angle angles[3] = {0, static_cast<Angle>(h), 0};
            DustPtclBoxRingBrown(&centre, (50.0f * s + 4.0f) / 2.0f, (10.0f * s + 4.0f) / 2.0f, angles,
                                 1.0f + TrRandom01(), 0.1f, 4.0f);
            KeyDoorShake(door);
        }
        d->offset = 0.0f;
        TrThud(door);
        TrRequest(door, 0);
    }
}

using TrModeFunc = void (*)(Task*, TrDoorRecord*, Task*);
constexpr TrModeFunc TrModes[4] = {TrClosed, TrOpening, TrOpen, TrClosing};

const CollisionShape TrChildShapes[2] = {
    {0, ColliFormOrientedCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 5.0f, 5.0f}, 5.0f, 30.0f, 0.0f, 0, 0, 0, 0x4000},
    {0, ColliFormBox, 0xFF, 0x0C, 0x2000, {0.0f, 25.0f, 5.0f}, 25.0f, 20.0f, 5.0f, 0, 0, 0, 0},
};

void TrDoorFree(Task* door) {
    if (TrDoorRecord* d = TrDoorRecordOf(door)) LandObjectTaskRelease(door, d->land);
}

TombrelLandId TrLandOf(int k) { return TrUpright(k) ? TrLandUpright : (k == 1 ? TrLandHatchB : TrLandHatchC); }

} // namespace

int TombrelDoorKind(const TaskWork* w) { return std::abs(w->rotation[0]) % 5; }

float TombrelDoorOffset(const Task* task) {
    const TrDoorRecord* d = TrDoorRecordOf(task);
    return d ? d->offset : 0.0f;
}

TombrelDoorWork* TombrelDoorWorkOf(Task* task) {
    return task && task->velocityWork ? TaskWorkView<TombrelDoorWork>(task->velocityWork) : nullptr;
}

Task* TombrelDoorSandglass(int id) { return SandglassGoverning(id); }

void DOOR(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TrDoorRecord* d = TrDoorRecordOf(task);
    if (!d) return;
    TaskWork* w = task->work;
    const int k = TombrelDoorKind(w);
    Task* child = nullptr;
    if (TrUpright(k)) {
        child = TaskCreateChild(TaskWithWork, DoorChildExec, task);
        if (!child) return;
    }
    task->exec = TombrelDoorExec;
    task->display = TombrelDoorDisplay;
    task->displayLate = TombrelDoorLateDisplay;
    task->destructor = TrDoorFree;
    const float s = (w->rotation[2] & 0x100) ? 0.8f : 1.0f;
    w->scale.x = s;
    const std::int32_t h = w->rotation[1];
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    d->frame = TrUpright(k) ? KwVector{at.x, at.y + 50.0f * s, at.z}
                          : KwVector{at.x + 25.0f * s * TrSin(h), at.y, at.z + 25.0f * s * TrCos(h)};
    d->land = LandObjectAlloc();
    if (d->land) {
        KwObject& n = d->land->node;
        n = *TombrelLandNode(TrLandOf(k));
        n.flags &= ~7u;
        n.angles[0] = 0;
        n.angles[1] = static_cast<Angle>(h);
        n.angles[2] = 0;
        n.scale = {s, s, s};
        n.position = at;
        DynamicLandAdd(0x48000001u, &n, task);
    } else {
        static bool told = false;
        if (!told) {
            told = true;
            RuntimeDiagnostic("Stage 28 DOOR: no movable land slot is free; the door is drawn only.\n");
        }
    }
    if (child) {
        CollisionShape shapes[2] = {TrChildShapes[0], TrChildShapes[1]};
        for (CollisionShape& c : shapes) {
            c.centre = {c.centre.x * s, c.centre.y * s, c.centre.z * s};
            c.a *= s;
            c.b *= s;
            c.c *= s;
        }
        ColliInit(child, shapes, 2, 4);
        child->work->position = w->position;
        child->work->rotation[0] = child->work->rotation[2] = 0;
        child->work->rotation[1] = h;
    }
    d->offset = 0.0f;
    w->mode = 0;
    w->subMode = 255;
    d->closed = at;
}

void TombrelDoorExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TrDoorRecord* d = TrDoorRecordOf(task);
    if (!d) return;
    TaskWork* w = task->work;
    if (w->subMode != 255) {
        w->mode = w->subMode;
        w->subMode = 255;
    }
    if (Task* g = TombrelDoorSandglass(TrDoorId(w)); g && w->mode < 4) TrModes[w->mode](task, d, g);
    const KwVector old = {w->position.x, w->position.y, w->position.z};
    const int k = TombrelDoorKind(w);
    const std::int32_t h = w->rotation[1];
    if (TrUpright(k)) w->position.y = d->closed.y + d->offset;
    else {
        w->position.x = d->closed.x + d->offset * TrSin(h);
        w->position.z = d->closed.z + d->offset * TrCos(h);
    }
    if (task->extraWork) {
        auto* words = reinterpret_cast<float*>(task->extraWork->storage);
        const float move[3] = {w->position.x - old.x, w->position.y - old.y, w->position.z - old.z};
        for (int i = 0; i < 3; ++i) words[4 + i] = words[11 + i] = move[i];
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (d->land) d->land->node.position = at;
    if (PlayerInSphere(&at, 71.0f * TrDoorSize(w) + 10.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void TombrelDoorDust(Task* door, float drop) {
    TrDoorRecord* d = TrDoorRecordOf(door);
    if (!d) return;
    const TaskWork* w = door->work;
    const float s = TrDoorSize(w), W = 50.0f * s, H = 10.0f * s;
    const std::int32_t h = w->rotation[1];
    const KwVector F = d->frame, P = {w->position.x, w->position.y, w->position.z};
    auto ring = [](KwVector c, Angle ax, Angle ay, float a, float b, float speed) {
        const Angle angles[3] = {ax, ay, 0};
        DustPtclBoxRingBrown(&c, a, b, angles, 0.5f + 0.5f * TrRandom01(), 0.1f, speed);
    };
    const Angle ay = static_cast<Angle>(h);
    switch (TombrelDoorKind(w)) {
    case 0: ring({F.x + TrSin(h) * H / 2, F.y - 4.0f, F.z + TrCos(h) * H / 2}, 0, ay, (W + 4) / 2, (H + 4) / 2, 4.0f); break;
    case 1: ring({P.x, P.y + 2.0f, P.z}, 0, ay, (W + 4) / 2, (W + 4) / 2, 3.0f); break;
    case 3: {
        ring({P.x + TrSin(h) * H / 2, P.y + drop, P.z + TrCos(h) * H / 2}, 0, ay, (W + 4) / 2, (H + 4) / 2, 4.0f);
        KwVector side = {};
        RotateXZByAngle(static_cast<Angle>(h + 0x4000), -H / 2, -(W - 4) / 2, &side);
        ring({P.x + side.x, P.y + drop / 2, P.z + side.z}, 0x4000, static_cast<Angle>(h + 0x4000), (H + 4) / 2, drop / 2, 4.0f);
        RotateXZByAngle(static_cast<Angle>(h - 0x4000), H / 2, -(W - 4) / 2, &side);
        ring({P.x + side.x, P.y + drop / 2, P.z + side.z}, 0x4000, static_cast<Angle>(h - 0x4000), (H + 4) / 2, drop / 2, 4.0f);
        break;
    }
    default: ring({F.x - 4.0f * TrSin(h), F.y + H / 2, F.z - 4.0f * TrCos(h)}, 0x4000, ay, (W + 4) / 2, (H + 4) / 2, 4.0f); break;
    }
}

namespace {

bool TrSeesThrough(Task* door) {
    return TrUpright(TombrelDoorKind(door->work)) ? DoorSightCrossesUpright(door) != 0 : DoorSightCrossesFlat(door) != 0;
}

KwModel* TrPanelOf(int k) { return TombrelModel(TrUpright(k) ? TrDoorPanel : TrHatchPanel); }

void TrPanelTransform(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

} // namespace

void TombrelDoorDisplay(Task* task) {
    const TrDoorRecord* d = TrDoorRecordOf(task);
    if (!d) return;
    const TaskWork* w = task->work;
    const int k = TombrelDoorKind(w);
    const float s = TrDoorSize(w);
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    if (k == 0 || k == 2 || k == 4) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, d->frame.x, d->frame.y, d->frame.z);
        const std::int32_t turn = w->rotation[1] + (k == 2 ? 0x8000 : 0);
        if (turn) kwRotateMatrixY(m, static_cast<Angle>(turn));
        DrawChunkModelScaled(TombrelModel(TrDoorFrame), s);
        kwPopMatrixStack();
    }
    if (!TrSeesThrough(task)) {
        kwPushMatrixStack();
        TrPanelTransform(w);
        DrawChunkModelScaled(TrPanelOf(k), s);
        kwPopMatrixStack();
    }
    kwDrawControlFlags = control;
}

void TombrelDoorLateDisplay(Task* task) {
    if (!TrDoorRecordOf(task) || !TrSeesThrough(task)) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    TrPanelTransform(w);
    DrawModelScaledTinted(TrPanelOf(TombrelDoorKind(w)), TrDoorSize(w));
    kwPopMatrixStack();
}
