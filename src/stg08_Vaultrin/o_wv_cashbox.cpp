// Stage 08's wall safes (CASHBOX) and the stage-wide table of their cards.
// A closed safe of the active group blinks; a digging hunter opens it (dial,
// door out, halves apart), and once every player has walked away it is gone
// for good with 20 points. Far from the camera, seen from the other floor or
// out of range, a safe shows as a flat 40 x 40 card of its colour.
#include "src/stg08_Vaultrin/Stage08.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Takes a wall safe from closed through dial, door out and slide to open, and keeps a table of
// flat cards for safes out of range. ObjectWvCashbox sets up the work, land node and baked card;
// CashboxExec then advances the mode and CashboxDisplay draws what it left. Table and tasks meet
// in setStatus->state, where 0 means no card and i + 1 names slot i. A safe found out of range
// takes a slot, and a newly built one gives it back as its last step, once it can draw itself.
CashboxCardTable VaultrinCards = {};

namespace {

constexpr const char* CashboxSource = "o_wv_cashbox";
constexpr CollisionShape CashboxShape = {0, ColliFormSphere, 0x70, 0xE0, 0x780000u, {0, 20, -20}, 12, 0, 0, 0, 0, 0, 0};
constexpr CashboxCardVertex CardTemplate[4] = {{-20, 40, 0, 0, 0, 0xFFFFFFFFu},
                                               {-20, 0, 0, 0, 1, 0xFFFFFFFFu},
                                               {20, 40, 0, 1, 0, 0xFFFFFFFFu},
                                               {20, 0, 0, 1, 1, 0xFFFFFFFFu}};

struct Puff {
    KwVector at, velocity;
    float size;
};
constexpr Puff OpeningPuffs[5] = {{{20, 0, 0}, {0.1f, 0, 0.8f}, 5.0f},
                                  {{-20, 0, 0}, {-0.1f, 0, 0.8f}, 5.0f},
                                  {{-20, 40, 0}, {-0.1f, 0, 0.8f}, 5.0f},
                                  {{20, 40, 0}, {0.1f, 0, 0.8f}, 5.0f},
                                  {{0, 20, 0}, {0, 0, 0.9f}, 7.0f}};

void CashboxDestruct(Task* task);

// Bakes the corners into world space, so that CashboxCardDraw can draw them from the table with no
// task behind them.
void CardVertices(const TaskWork* w, CashboxCardVertex out[4]) {
    for (int i = 0; i < 4; ++i) {
        const KwVector p = VaultrinFramePoint(w, {CardTemplate[i].x, CardTemplate[i].y, CardTemplate[i].z});
        out[i] = {p.x, p.y, p.z, CardTemplate[i].u, CardTemplate[i].v, CardTemplate[i].argb};
    }
}

void CardDraw(const CashboxCardVertex v[4], int colour) {
    KwTexturedVertex strip[4];
    for (int i = 0; i < 4; ++i) strip[i] = {v[i].x, v[i].y, v[i].z, v[i].u, v[i].v, v[i].argb};
    kwSetTextureList(VaultrinTexList());
    kwSetTextureIndex(colour);
    kwDrawTexturedStrip(strip, 4);
}

bool PlayerWithin(const KwVector& at, float radius) { return PlayerInSphere(&at, radius) != 0; }

// Ends the safe for good (placed) or for now (not placed).
void CashboxGone(Task* task) {
    if (task->setStatus) ObjectDeletePermanent(task);
    else task->exec = TaskFree;
}

// The timer is tested and counted down in one step: the state ends on the
// step that finds it at 0, so a timer of n lasts n + 1 steps.
bool TimerOut(TaskWork* w) { return w->timer-- == 0; }

// The counter rests at 0 until the dial state sets it to 1. The 26 steps of door out bring it to
// 27, and two steps of the slide take it to 28 and back to 0, where the early return holds it.
void GlintAdvance(TaskWork* w) {
    if (w->id == 0) return;
    w->id = static_cast<std::uint8_t>(w->id >= 28 ? 0 : w->id + 1);
}

void CashboxOpenStart(Task* task) {
    TaskWork* w = task->work;
    w->timer = 40;
    w->mode = CashboxDial;
    SeRequest(2, task, 0, 0);
    // A puff's start point is turned and moved into the world, but its velocity is only turned:
    // adding the safe's position would make a huge speed of it.
    KwMatrix turn = kwIdentityMatrix();
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(&turn, static_cast<Angle>(w->rotation[1]));
    for (const Puff& p : OpeningPuffs) {
        const KwVector at = VaultrinFramePoint(w, p.at);
        KwVector v = {};
        kwTransformPoint(&turn, &v, &p.velocity, 0);
        DustPtclCreateFast(&at, &v, p.size);
    }
}

void CashboxExec(Task* task) {
    if (VaultrinOutOfRange(task)) {
        CashboxCardRegister(task);
        return;
    }
    TaskWork* w = task->work;
    CashboxWork* c = CashboxWorkOf(task);
    if (!c) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // With no player within 65 units a closed safe stops here, so it neither tests for hits nor
    // notices a change of the active group. Once opening has begun the mode test fails and the
    // animation runs on with nobody near.
    if (!PlayerWithin(at, 65.0f) && w->mode == CashboxClosed) {
        w->flags &= ~0x100;
        return;
    }
    const float radius = LandNodeRadius(c->land);
    if (c->registered) {
        if (w->mode == CashboxClosed && PlayerWithin(c->centre, radius + 10.0f)) w->flags |= 0x100;
        else w->flags &= ~0x100;
    }
    switch (w->mode) {
    case CashboxClosed: {
        Task* hitter = ColliGetPlayerHitTask(task);
        // A touch alone does not open it: the player must be in mode 62 or 66. The return skips
        // ColliRegister, which the later modes do not call either.
        if (hitter && hitter->work && (hitter->work->mode == 62 || hitter->work->mode == 66)) {
            CashboxOpenStart(task);
            return;
        }
        const bool active = TwoPlayerMode || CashboxGroup(w->rotation[0]) == VaultrinActiveGroup;
        // subMode keeps the active state found at creation, which also chose the 0x20 land flag.
        // That flag is set only at registration, so a safe that no longer agrees ends instead of
        // switching in place.
        if ((w->subMode == 1) == active) ColliRegister(task);
        else task->exec = TaskFree;  // spawned again with the new blink state
        break;
    }
    case CashboxDial:
        w->rotation[2] += 0xCCC;
        if (TimerOut(w)) {
            w->mode = CashboxDoorOut;
            w->timer = 25;
            w->id = 1;
            SeRequest(3, task, 0, 0);
        }
        break;
    case CashboxDoorOut: {
        GlintAdvance(w);
        // The step goes through the safe's heading, so the door comes out the way it faces: 26
        // steps of 0.2 make 5.2 units. The land node and centre stay at the closed place.
        const KwVector step = VaultrinFramePoint(w, {0.0f, 0.0f, 0.2f});
        w->position = {step.x, step.y, step.z};
        if (TimerOut(w)) {
            w->mode = CashboxSlide;
            w->timer = 50;
        }
        break;
    }
    case CashboxSlide:
        GlintAdvance(w);
        c->slide += 1.0f;
        if (TimerOut(w)) {
            w->mode = CashboxOpen;
            w->timer = 0;
            w->id = 0;
        }
        break;
    default:
        // Measured from the centre fixed at creation, with a wider margin than the 10 used above.
        // The points come when the safe goes, not when it opens.
        if (!PlayerWithin(c->centre, radius + 20.0f)) {
            CashboxGone(task);
            ScoreAdd(20);
        }
        break;
    }
}

void CashboxDisplay(Task* task) {
    const TaskWork* w = task->work;
    const CashboxWork* c = CashboxWorkOf(task);
    if (!c) return;
    const int colour = CashboxColour(w->rotation[0]);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // Safes whose variant is not 0 show the card even at close range. It was baked at creation, so
    // it does not follow the door outwards.
    if (CashboxVariant(w->rotation[0]) != 0 || !CameraDistCheck(&at, 280.0f * 280.0f) ||
        VaultrinOtherFloor(VaultrinCameraY(), w->position.y)) {
        CardDraw(c->card, colour);
        return;
    }
    const std::uint32_t control = kwDrawControlFlags;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->id > 0) {
        const int k = w->id;
        float s = 0.0f, alpha = 1.0f;
        // Up to 14 the glint grows by k / 30 at full alpha; from 15 it grows from 0.5 to 1 while
        // it fades. So k = 15 gives scale 0.5 and alpha 1, and k = 28 gives t = 13 / 13, scale 1
        // and alpha 0.
        if (k < 15) {
            s = static_cast<float>(k) / 30.0f;
        } else {
            const float t = static_cast<float>(k - 15) / 13.0f;
            s = 0.5f + 0.5f * t;
            alpha = 1.0f - t;
        }
        s = std::clamp(s, 0.0f, 1.0f);
        alpha = std::clamp(alpha, 0.0f, 1.0f);
        kwPushMatrixStack();
        kwScaleCurrentMatrix(1.0f, 1.0f, 1.5f * s);
        const VaultrinFogPause fogOff;
        EpDrawModelColor(VaultrinModel(WvSafeGlint), static_cast<std::uint32_t>(alpha * 254.0f) << 24 | 0x00FFFFFFu);
        kwPopMatrixStack();
    }
    kwDrawControlFlags |= 0x2400u;
    const std::uint32_t tint = VaultrinSafeColour(colour);
    if (c->slide == 0.0f && w->mode < CashboxDoorOut) {
        EpDrawModelColor(VaultrinModel(WvSafeBody), tint);
        if (GameFrameCount % 48u > 20u && w->mode == CashboxClosed && w->subMode == 1)
            EpDrawModel(VaultrinModel(WvSafeLamp));
        kwPushMatrixStack();
        // The dial's box is centred on y = 20, so without this pair of shifts it would swing round
        // the foot of the safe.
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 20.0f, 0.0f);
        kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[2]));
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -20.0f, 0.0f);
        EpDrawModel(VaultrinModel(WvSafeDial));
        kwPopMatrixStack();
    } else {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), c->slide, 0.0f, 0.0f);
        EpDrawModelColor(VaultrinModel(WvSafeDoorR), tint);
        kwPopMatrixStack();
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), -c->slide, 0.0f, 0.0f);
        EpDrawModelColor(VaultrinModel(WvSafeDoorL), tint);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
    kwDrawControlFlags = control;
}

// The task system clears the destructor before calling it: the work is
// taken from the task itself here.
void CashboxDestruct(Task* task) {
    auto* c = static_cast<CashboxWork*>(task->userData.pointer);
    if (c) {
        // The node lives inside this block and DynamicLandAdd was given its address, so it has to
        // be removed before the memory is freed.
        if (c->registered) DynamicLandRemove(task, &c->land);
        MemFree(c, CashboxSource, 2);
    }
    task->userData.pointer = nullptr;
}

} // namespace

// The placement's x rotation is a packed code here: the low four bits give the variant, the next
// four the group, each reduced to 0 to 2. For 0x21 the variant is 1, the group 2 and the colour (2
// + 1) % 3 = 0.
int CashboxVariant(std::int32_t rotX) { return static_cast<int>(rotX & 0xF) % 3; }
int CashboxGroup(std::int32_t rotX) { return static_cast<int>((rotX >> 4) & 0xF) % 3; }
int CashboxColour(std::int32_t rotX) { return (CashboxGroup(rotX) + CashboxVariant(rotX)) % 3; }

// The destructor serves as the type tag, so a task of another kind gives null instead of a pointer
// to some other work.
CashboxWork* CashboxWorkOf(const Task* task) {
    return task && task->destructor == CashboxDestruct ? static_cast<CashboxWork*>(task->userData.pointer) : nullptr;
}

// The key is the entry's index in the set table, so it stays the same when the safe is spawned
// again. A task without an entry there gets -1 and can own no card.
std::int32_t CashboxCardKey(const Task* task) {
    const SetStatus* s = task ? task->setStatus : nullptr;
    if (!s || s < SetStatusTable || s >= SetStatusTable + SetStatusTableSize) return -1;
    return static_cast<std::int32_t>(s - SetStatusTable);
}

void CashboxCardTableClear() { std::memset(&VaultrinCards, 0, sizeof VaultrinCards); }

void CashboxCardRegister(Task* task) {
    if (VaultrinCards.count == 0) CashboxCardTableClear();
    const std::int32_t key = CashboxCardKey(task);
    if (key < 0 || task->setStatus->state != 0) return;
    for (int i = 0; i < CashboxCardSlots; ++i) {
        // A card can still be present while the entry's state reads 0. Its slot is taken up again,
        // so the safe gets no second card and the count stays as it is.
        if (VaultrinCards.cards[i].kind != 0 && VaultrinCards.cards[i].key == key) {
            task->setStatus->state = static_cast<std::uint8_t>(i + 1);
            return;
        }
    }
    for (int i = 0; i < CashboxCardSlots; ++i) {
        CashboxCard& card = VaultrinCards.cards[i];
        if (card.kind != 0) continue;
        // kind holds the colour plus 1, as 0 marks a free slot; CashboxCardDraw takes the 1 off
        // again. With no slot free the loop runs out and state stays 0.
        card.kind = static_cast<std::uint32_t>(CashboxColour(task->work->rotation[0]) + 1);
        card.key = key;
        CardVertices(task->work, card.vertices);
        ++VaultrinCards.count;
        task->setStatus->state = static_cast<std::uint8_t>(i + 1);
        return;
    }
}

void CashboxCardUnregister(Task* task) {
    if (VaultrinCards.count == 0 || CashboxCardKey(task) < 0 || task->setStatus->state == 0) return;
    const int i = task->setStatus->state - 1;
    if (i < CashboxCardSlots) VaultrinCards.cards[i].kind = 0;
    task->setStatus->state = 0;
    --VaultrinCards.count;
}

void CashboxCardDraw() {
    for (const CashboxCard& card : VaultrinCards.cards)
        if (card.kind != 0) CardDraw(card.vertices, static_cast<int>(card.kind - 1));
}

void ObjectWvCashbox(Task* task) {
    if (VaultrinOutOfRange(task)) {
        CashboxCardRegister(task);
        return;
    }
    auto* c = static_cast<CashboxWork*>(MemCalloc(1, sizeof(CashboxWork), CashboxSource, 1));
    if (!c) return;
    TaskWork* w = task->work;
    task->userData.pointer = c;
    task->exec = CashboxExec;
    task->display = CashboxDisplay;
    task->destructor = CashboxDestruct;
    w->mode = CashboxClosed;
    w->subMode = (TwoPlayerMode || VaultrinActiveGroup == CashboxGroup(w->rotation[0])) ? 1 : 0;
    c->land = *VaultrinLand(WvLandSafe);
    c->land.flags &= ~3u;
    c->land.position = {w->position.x, w->position.y, w->position.z};
    c->land.angles[0] = c->land.angles[2] = 0;
    c->land.angles[1] = static_cast<Angle>(w->rotation[1]);
    c->land.child = c->land.sibling = nullptr;
    const float radius = LandNodeRadius(c->land);
    if (c->land.model) {
        DynamicLandAdd(1u | (w->subMode == 1 ? 0x20u : 0u) | VaultrinSizeClass(radius + 10.0f), &c->land, task);
        c->registered = true;
    }
    const KwObject& node = *VaultrinLand(WvLandSafe);
    const KwVector centre = node.model ? static_cast<const KwBasicModel*>(node.model)->centre : KwVector{0, 0, 0};
    c->centre = VaultrinFramePoint(w, centre);
    ColliInit(task, &CashboxShape, 1, 4);
    w->rotation[2] = 0;
    c->slide = 0.0f;
    CardVertices(w, c->card);
    // Comes last, when the safe can draw itself; keeping the table's card as well would show it
    // twice.
    CashboxCardUnregister(task);
}
