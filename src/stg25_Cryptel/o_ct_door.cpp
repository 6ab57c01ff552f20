// Stage 25's sandglass doors, the door lights beside them and the wall map.
// A door opens while the sandglass of its id runs, rattles, sinks back in
// sixteen steps as the sand runs out and slams when it stops.
#include "src/stg25_Cryptel/CryptelSandglass.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/AdditiveModelDraw.h"
#include "src/stg25_Cryptel/SandglassDoor.h"
#include "src/stg25_Cryptel/Stage25.h"
#include "src/stg28_Tombrel/SandglassSub.h"
#include "src/stg28_Tombrel/Stage28.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>

namespace {

struct CtDoorRecord {
    KwVector frame;
    KwVector closed;
    float offset;
    MovableLandSlot* land;
};

CtDoorRecord* CtDoorOf(const Task* task) {
    return task && task->velocityWork ? TaskWorkView<CtDoorRecord>(task->velocityWork) : nullptr;
}
int CtVariant(const TaskWork* w) { return std::abs(w->rotation[0]) % 4; }
bool CtUpright(int v) { return v == 0 || v == 3; }
float CtSin(std::int32_t a) { return kwGetSine(static_cast<Angle>(a)); }
float CtCos(std::int32_t a) { return kwGetCosine(static_cast<Angle>(a)); }
float CtRandom01() { return static_cast<float>(GameRand()) / 32768.0f; }
std::int32_t CtCounter(const Task* g) {
    const SandglassHead* h = SandglassHeadOf(g);
    return h ? h->counter : 0;
}
bool CtRunning(const Task* g) { return g->work->mode == SandglassStateRunning; }
void CtRequest(Task* door, int mode) { door->work->subMode = static_cast<std::uint8_t>(mode); }
constexpr float CtLoudRange = 500.0f;

void CtSlam(Task* door, CtDoorRecord* d) {
    d->offset = 0.0f;
    LoudnessSe(door, CtLoudRange);
    CtRequest(door, 0);
}

void CtDoorMode(Task* door, CtDoorRecord* d, Task* g) {
    TaskWork* w = door->work;
    const float f = w->scale.x;
    switch (w->mode) {
    case 0:
        if (CtRunning(g)) CtRequest(door, 1);
        break;
    case 1:
        d->offset = SandglassDoorOpening(CryptelDoorTiming, CtCounter(g), f);
        if (CtCounter(g) >= CryptelDoorTiming.openCounts) {
            if (!TwoPlayerMode) DoorShake(door);
            d->offset = 48.0f * f;
            w->scale.y = 0.2f;
            LoudnessSe(door, CtLoudRange);
            CtRequest(door, 2);
        }
        if (!CtRunning(g)) CtSlam(door, d);
        break;
    case 2:
        d->offset = SandglassDoorRattle(CryptelDoorTiming, CtCounter(g), f, w->scale.y);
        w->scale.y *= 0.9f;
        if (static_cast<float>(CtCounter(g)) >= SandglassDoorCloseStart(CryptelDoorTiming, g->work->scale.x)) {
            d->offset = 48.0f * f;
            CtRequest(door, 3);
        }
        if (!CtRunning(g)) CtSlam(door, d);
        break;
    case 3: {
        const SandglassDoorClosing c = SandglassDoorClose(CryptelDoorTiming, CtCounter(g), g->work->scale.x, f);
        LoudnessSeTimed(door, reinterpret_cast<const char*>(door) + 1, std::max(c.steps, 15), CtLoudRange);
        d->offset = c.offset;
        if (c.dust) cryptel::DoorDust(door, c.drop);
        if (!CtRunning(g)) {
            if (CtVariant(w) == 3) {
                const std::int32_t h = w->rotation[1];
                const float H = 10.0f * f, W = 50.0f * f;
                const KwVector centre = {w->position.x + CtSin(h) * H / 2, w->position.y + 2.0f,
                                         w->position.z + CtCos(h) * H / 2};
                const Angle angles[3] = {0, static_cast<Angle>(h), 0};
                DustPtclBoxRingBrown(&centre, (W + 4) / 2, (H + 4) / 2, angles, 1.0f + CtRandom01(), 0.1f, 4.0f);
                if (!TwoPlayerMode) DoorShake(door);
            }
            CtSlam(door, d);
        }
        break;
    }
    default: break;
    }
}

const CollisionShape CtDoorShapeUpright = {0, ColliFormOrientedCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 5.0f, 5.0f},
                                           5.0f, 25.0f, 0.0f, 0, 0, 0, 0x4000};
const CollisionShape CtDoorShapeFlat = {0, ColliFormOrientedCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 0.0f, -15.0f},
                                        10.0f, 25.0f, 0.0f, 0, 0, 0, 0x4000};

void CtDoorFree(Task* door) {
    if (CtDoorRecord* d = CtDoorOf(door)) LandObjectTaskRelease(door, d->land);
}

bool CtDoorSeesThrough(Task* door) {
    return CtUpright(CtVariant(door->work)) ? DoorSightCrossesUpright(door) != 0 : DoorSightCrossesFlat(door) != 0;
}

KwModel* CtPanel(int v) { return TombrelModel(CtUpright(v) ? TrDoorPanel : TrHatchPanel); }

void CtPanelTransform(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

void CtRangeOnlyExec(Task* task) { ObjectRangeCheckDefault(task); }

// ---- Map ------------------------------------------------------------------------------------

struct CtMapWork {
    std::uint16_t stateA;
    std::int16_t timerA;
    std::uint16_t offsetA;
    std::uint16_t stateB;
    std::int16_t timerB;
    std::uint16_t offsetB;
};
static_assert(sizeof(CtMapWork) <= sizeof(AuxWork));

CtMapWork* CtMapOf(Task* task) { return task && task->auxWork ? TaskWorkView<CtMapWork>(task->auxWork) : nullptr; }
std::int16_t CtScrollTime() { return static_cast<std::int16_t>(80.0f * CtRandom01() + 40.0f); }
std::int16_t CtPauseTime() { return static_cast<std::int16_t>(15.0f * CtRandom01() + 15.0f); }

const CollisionShape CtMapShape = {0, ColliFormBox, 0x77, 0x0C, 0x2000, {0.0f, 0.0f, 0.0f}, 20.05f, 15.05f, 6.0f, 0, 0, 0, 0};

void CtMapExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
    CtMapWork* m = CtMapOf(task);
    if (!m) return;
    if (m->stateA == 0) m->offsetA = static_cast<std::uint16_t>((m->offsetA + 2) % 256);
    if (m->stateB == 0) m->offsetB = static_cast<std::uint16_t>((m->offsetB + 2) % 256);
    --m->timerA;
    --m->timerB;
}

// A strip's state at its draw: scrolling until its timer runs out, then paused.
void CtStripStep(std::uint16_t& state, std::int16_t& timer) {
    if (state == 0) {
        if (timer < 1) {
            state = 1;
            timer = CtPauseTime();
        }
    } else if (timer < 1) {
        state = 0;
        timer = CtScrollTime();
    }
}

void CtMapDisplay(Task* task) {
    CtMapWork* m = CtMapOf(task);
    if (!m) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    CtPanelTransform(w);
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    KwModel* board = TombrelModel(TrKeyDoorFrame);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -15.0f, -3.0f);
    DrawChunkModelScaled(board, 0.6f);
    kwPopMatrixStack();
    kwDrawControlFlags = control;
    // The lettering strips: bars slid along by their scroll offsets.
    for (int strip = 0; strip < 2; ++strip) {
        std::uint16_t& state = strip ? m->stateB : m->stateA;
        std::int16_t& timer = strip ? m->timerB : m->timerA;
        const float offset = static_cast<float>(strip ? m->offsetB : m->offsetA);
        CtStripStep(state, timer);
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), -15.0f + offset / 255.0f * 30.0f, strip ? -8.0f : 8.0f, 3.5f);
        kwScaleCurrentMatrix(0.5f, 0.4f, 0.2f);
        AdditiveModelDraw(TombrelModel(TrLamp), AdditiveNoTint);
        kwPopMatrixStack();
    }
    kwSetFogEnable(0);
    kwTranslateMatrix(kwGetCurrentMatrix(), w->scale.x, w->scale.y, 4.1f);
    kwScaleCurrentMatrix(7.0f / 8.0f, 7.0f / 8.0f, 0.125f);
    const std::uint32_t g = cryptel::MapDotLevel(GameFrameCount);
    AdditiveModelDraw(TombrelModel(TrLamp), g << 24 | g << 16 | g << 8 | g);
    kwSetFogEnable(1);
    kwPopMatrixStack();
}

} // namespace

namespace cryptel {

float DoorOffset(const Task* door) {
    const CtDoorRecord* d = CtDoorOf(door);
    return d ? d->offset : 0.0f;
}

void DOOR(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    CtDoorRecord* d = CtDoorOf(task);
    if (!d) return;
    Task* child = TaskCreateChild(TaskWithWork, DoorChildExec, task);
    if (!child) return;
    task->exec = DoorExec;
    task->display = DoorDisplay;
    task->displayLate = DoorLateDisplay;
    task->destructor = CtDoorFree;
    TaskWork* w = task->work;
    const int v = CtVariant(w);
    const float f = (w->rotation[2] & 0x100) ? 0.8f : 1.0f;
    w->scale.x = f;
    const std::int32_t h = w->rotation[1];
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    d->frame = CtUpright(v) ? KwVector{at.x, at.y + 50.0f * f, at.z}
                            : KwVector{at.x + 25.0f * f * CtSin(h), at.y, at.z + 25.0f * f * CtCos(h)};
    d->land = LandObjectAlloc();
    if (d->land) {
        KwObject& n = d->land->node;
        n = *TombrelLandNode(CtUpright(v) ? TrLandUpright : (v == 1 ? TrLandHatchB : TrLandHatchC));
        n.flags &= ~7u;
        n.angles[0] = n.angles[2] = 0;
        n.angles[1] = static_cast<Angle>(h);
        n.scale = {f, f, f};
        n.position = at;
        DynamicLandAdd(0x48000001u, &n, task);
    } else {
        static bool told = false;
        if (!told) {
            told = true;
            RuntimeDiagnostic("Stage 25 DOOR: no movable land slot is free; the door is drawn only.\n");
        }
    }
    CollisionShape shape = CtUpright(v) ? CtDoorShapeUpright : CtDoorShapeFlat;
    shape.centre = {shape.centre.x * f, shape.centre.y * f, shape.centre.z * f};
    shape.a *= f;
    shape.b *= f;
    ColliInit(child, &shape, 1, 4);
    child->work->position = w->position;
    child->work->rotation[0] = child->work->rotation[2] = 0;
    child->work->rotation[1] = h;
    d->offset = 0.0f;
    w->mode = 0;
    w->subMode = 255;
    d->closed = at;
}

void DoorExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    CtDoorRecord* d = CtDoorOf(task);
    if (!d) return;
    TaskWork* w = task->work;
    if (w->subMode != 255) {
        w->mode = w->subMode;
        w->subMode = 255;
    }
    if (Task* g = SandglassGoverning(w->rotation[2] & 0xFF)) CtDoorMode(task, d, g);
    const KwVector old = {w->position.x, w->position.y, w->position.z};
    const std::int32_t h = w->rotation[1];
    if (CtUpright(CtVariant(w))) w->position.y = d->closed.y + d->offset;
    else {
        w->position.x = d->closed.x + CtSin(h) * d->offset;
        w->position.z = d->closed.z + CtCos(h) * d->offset;
    }
    if (task->extraWork) {
        auto* words = reinterpret_cast<float*>(task->extraWork->storage);
        const float move[3] = {w->position.x - old.x, w->position.y - old.y, w->position.z - old.z};
        for (int i = 0; i < 3; ++i) words[4 + i] = words[11 + i] = move[i];
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (d->land) d->land->node.position = at;
    if (PlayerInSphere(&at, w->scale.x * 71.0f + 10.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void DoorDust(Task* door, float lowered) {
    const CtDoorRecord* d = CtDoorOf(door);
    if (!d) return;
    const TaskWork* w = door->work;
    const float f = w->scale.x, W = 50.0f * f, H = 10.0f * f;
    const std::int32_t h = w->rotation[1];
    const KwVector F = d->frame, P = {w->position.x, w->position.y, w->position.z};
    auto ring = [](KwVector c, Angle ax, Angle ay, float a, float b, float speed) {
        const Angle angles[3] = {ax, ay, 0};
        DustPtclBoxRingBrown(&c, a, b, angles, 0.5f + 0.5f * CtRandom01(), 0.1f, speed);
    };
    const Angle ay = static_cast<Angle>(h);
    switch (CtVariant(w)) {
    case 0: ring({F.x + CtSin(h) * H / 2, F.y - 4.0f, F.z + CtCos(h) * H / 2}, 0, ay, (W + 4) / 2, (H + 4) / 2, 4.0f); break;
    case 1: ring({P.x, P.y + 2.0f, P.z}, 0, ay, (W + 4) / 2, (W + 4) / 2, 3.0f); break;
    case 2: ring({F.x - 4.0f * CtSin(h), F.y + H / 2, F.z - 4.0f * CtCos(h)}, 0x4000, ay, (W + 4) / 2, (H + 4) / 2, 4.0f); break;
    default: {
        ring({P.x + CtSin(h) * H / 2, P.y + lowered, P.z + CtCos(h) * H / 2}, 0, ay, (W + 4) / 2, (H + 4) / 2, 4.0f);
        KwVector side = {};
        RotateXZByAngle(static_cast<Angle>(h + 0x4000), -H / 2, -(W - 4) / 2, &side);
        ring({P.x + side.x, P.y + lowered / 2, P.z + side.z}, 0x4000, static_cast<Angle>(h + 0x4000), (H + 4) / 2, lowered / 2, 4.0f);
        RotateXZByAngle(static_cast<Angle>(h - 0x4000), H / 2, -(W - 4) / 2, &side);
        ring({P.x + side.x, P.y + lowered / 2, P.z + side.z}, 0x4000, static_cast<Angle>(h - 0x4000), (H + 4) / 2, lowered / 2, 4.0f);
        break;
    }
    }
}

void DoorDisplay(Task* task) {
    const CtDoorRecord* d = CtDoorOf(task);
    if (!d) return;
    const TaskWork* w = task->work;
    const int v = CtVariant(w);
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    if (v == 0 || v == 2) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, d->frame.x, d->frame.y, d->frame.z);
        const std::int32_t turn = w->rotation[1] + (v == 2 ? 0x8000 : 0);
        if (turn) kwRotateMatrixY(m, static_cast<Angle>(turn));
        DrawChunkModelScaled(TombrelModel(TrDoorFrame), w->scale.x);
        kwPopMatrixStack();
    }
    if (!CtDoorSeesThrough(task)) {
        kwPushMatrixStack();
        CtPanelTransform(w);
        DrawChunkModelScaled(CtPanel(v), w->scale.x);
        kwPopMatrixStack();
    }
    kwDrawControlFlags = control;
}

void DoorLateDisplay(Task* task) {
    if (!CtDoorOf(task) || !CtDoorSeesThrough(task)) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    CtPanelTransform(w);
    DrawModelScaledTinted(CtPanel(CtVariant(w)), w->scale.x);
    kwPopMatrixStack();
}

void DOOR_LIGHT(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = CtRangeOnlyExec;
    task->display = DoorLightDisplay;
}

void DoorLightDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    CtPanelTransform(w);
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwDrawChunkModel(TombrelModel(TrKeyholeLamp));
    kwDrawControlFlags = control;
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 12.0f, 0.0f);
    AdditiveModelDraw(TombrelModel(TrLamp), CryptelPulseTint(GameFrameCount % 60));
    kwPopMatrixStack();
}

std::uint32_t MapDotLevel(std::uint32_t frame) {
    const std::uint32_t t = frame % 60;
    const float a = t < 5 ? 0.25f * static_cast<float>(t) : static_cast<float>(59 - t) / 54.0f;
    return static_cast<std::uint32_t>((0.8f * a + 0.2f) * 255.0f);
}

void MAP(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    CtMapWork* m = CtMapOf(task);
    if (!m) return;
    task->display = CtMapDisplay;
    task->exec = CtMapExec;
    task->destructor = EmptyFunc;
    *m = {0, CtScrollTime(), 0, 0, CtScrollTime(), 0};
    ColliInit(task, &CtMapShape, 1, 4);
}

} // namespace cryptel
