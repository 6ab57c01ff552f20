// The stage's swaying scenery: eight kinds sharing one exec and one display.
// They stand still and block players; a treasure hunter's strike (actions 71
// to 76) kicks a spring sway, and the next kick needs 30 frames without hits.
// Three kinds also pulse or stretch gently on their own.
#include "src/stg05_Gravick/GravickModels.h"
#include "src/stg05_Gravick/Stage05.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

namespace {

enum SceneryStyle : std::uint8_t { StyleNone = 0, StylePulse = 1, StyleStretch = 2 };

struct SceneryKind {
    std::uint8_t style;
    bool fullRotation;
    CollisionShape* shapes;
    int shapeCount;
};

CollisionShape TimShapes[2] = {
    {0, ColliFormCapsule, 0, 0, 0x400, {-20, 13, 0}, 7.0f, 19.0f, 0, 0, 0, 0, 0},
    {0, ColliFormOrientedCylinder, 0, 0, 0x400, {-9, 0, -1}, 7.0f, 9.0f, 0, 0, 0x4000, 0, 0}};
CollisionShape KakasiShapes[1] = {{0, ColliFormBox, 0, 0, 0x400, {0, 7, 0}, 8.0f, 7.0f, 0.0f, 0, 0, 0, 0}};
CollisionShape FencesShapes[2] = {{0, ColliFormBox, 0, 0, 0x400, {0, 9, 0}, 15.0f, 9.0f, 0.5f, 0, 0, 0, 0},
                                  {0, ColliFormOrientedCylinder, 0, 0, 0x400, {0, 18, 0}, 3.0f, 15.0f, 1.0f, 0, 0, 0, 0}};
CollisionShape FenceShapes[2] = {{0, ColliFormBox, 0, 0, 0x400, {0, 14, 0}, 17.0f, 14.0f, 0.5f, 0, 0, 0, 0},
                                 {0, ColliFormOrientedCylinder, 0, 0, 0x400, {0, 28, 0}, 3.0f, 17.0f, 1.0f, 0, 0, 0, 0}};
CollisionShape WoodeadShapes[1] = {{0, ColliFormCapsule, 0, 0, 0x400, {2, 23, 0}, 10.0f, 25.0f, 0, 0, 0, 0, 0}};
CollisionShape SmallShapes[1] = {{0, ColliFormSphere, 0, 0, 0x400, {0, 7, 0}, 7.5f, 0, 0, 0, 0, 0, 0}};
CollisionShape BigShapes[1] = {{0, ColliFormSphere, 0, 0, 0x400, {0, 6, 0}, 13.0f, 0, 0, 0, 0, 0, 0}};

// Row order is a contract: the init functions at the end of the file pass 0 to 7 as the row, and
// the same number picks the model in GravickModels().scenery. Row 1 has no shapes.
const SceneryKind SceneryKinds[8] = {
    {StyleNone, false, TimShapes, 2},     {StyleNone, true, nullptr, 0},       {StyleNone, false, KakasiShapes, 1},
    {StyleNone, false, FencesShapes, 2},  {StyleNone, false, FenceShapes, 2},  {StyleStretch, false, WoodeadShapes, 1},
    {StylePulse, false, SmallShapes, 1},  {StylePulse, false, BigShapes, 1},
};

// The sway reaches the screen as a scale, and only in the two animated styles; a StyleNone kind is
// drawn at model size.
void SceneryDisplay(Task* task) {
    const SceneryRecord* r = SceneryRecordOf(task);
    if (!r) return;
    const TaskWork* w = task->work;
    kwSetTextureList(GravickObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    if (w->subMode) kwRotateMatrixZYX(w->rotation[2], w->rotation[1], w->rotation[0], kwGetCurrentMatrix());
    else kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    // The timer holds a random start, so objects of one kind can be out of step although they
    // share the frame clock.
    const std::uint32_t phase = static_cast<std::uint32_t>(w->timer) + ClockFrameCount;
    if (w->mode == StylePulse) {
        // A turn is 65536 angle units, so a cycle takes 65536 / 768, about 85 frames. At s = 1
        // without sway the scale is 0.98 wide and 1.04 high, which keeps the volume nearly
        // constant.
        const float s = kwGetSine(static_cast<Angle>(phase * 768u));
        const float xz = 1.0f - 0.02f * s + r->swayOffset;
        kwScaleCurrentMatrix(xz, 1.0f + 0.04f * s - 0.5f * r->swayOffset, xz);
    } else if (w->mode == StyleStretch) {
        // One cycle is 64 frames. Width and height trade 5 percent while depth moves with the sway
        // alone.
        const float s = kwGetSine(static_cast<Angle>(phase * 1024u));
        kwScaleCurrentMatrix(1.0f - 0.05f * s + r->swayOffset, 1.0f + 0.05f * s - 0.5f * r->swayOffset,
                             1.0f + r->swayOffset);
    }
    kwDrawGcModel(&GravickModels().scenery[r->kind].model);
    kwPopMatrixStack();
}

void SceneryDestruct(Task* task) {
    if (task->userData.pointer) MemFree(task->userData.pointer, "o_gk_scenery", 1);
    task->userData.pointer = nullptr;
}

// A treasure hunter striking the object this frame: actions 71 to 76.
void ScenerySwayKick(Task* task, SceneryRecord* r) {
    // Walks the hits up to the first unused entry (otherShape -1) and filters by collision kind,
    // character and action. The caller has already checked w->collision.
    TaskWork* w = task->work;
    const CollisionRecord* rec = w->collision;
    for (const CollisionHit& hit : rec->hits) {
        if (hit.otherShape == -1) break;
        Task* other = hit.other;
        if (!other || !other->work || !other->work->collision || other->work->collision->kind != 0) continue;
        const int player = PlayerIndexOfTask(other);
        const int character = PlayerCharacterOfTask(other);
        if (character != 4 && character != 5) continue;
        // The index is range-checked before it reads PlayerTaskWorks.
        const TaskWork* pw = player >= 0 && player < PlayerArraySize ? PlayerTaskWorks[player] : nullptr;
        if (!pw || pw->mode < 71 || pw->mode > 76) continue;
        // id is the cooldown. A hit kicks only at 0, yet each accepted hit reloads it below, so
        // steady striking keeps postponing the next kick and a second hit in the same frame adds
        // nothing.
        if (w->id == 0) {
            r->swaySpeed = 0.07f;
            VibRequest(player, 0, 50, 4);
            SeRequest(0x100a, task, 0, 0);
        }
        w->id = ScenerySwayCooldown;
    }
}

// Shared set-up for the eight kinds. The zeroed record starts the spring at rest; a failed
// allocation returns before any callback is changed.
void SceneryInit(Task* task, int kind) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* r = static_cast<SceneryRecord*>(MemCalloc(1, sizeof(SceneryRecord), "o_gk_scenery", 2));
    if (!r) return;
    const SceneryKind& k = SceneryKinds[kind];
    TaskWork* w = task->work;
    r->kind = kind;
    task->userData.pointer = r;
    task->exec = SceneryExec;
    task->display = SceneryDisplay;
    task->destructor = SceneryDestruct;
    w->mode = k.style;
    w->subMode = k.fullRotation ? 3 : 0;
    // Spreads the start over 0 to 59 frames: a draw of 16384 gives 30.
    if (k.style != StyleNone) w->timer = static_cast<std::uint16_t>(static_cast<float>(GameRand()) / 32768.0f * 60.0f);
    if (k.shapes) ColliInitShared(task, k.shapes, k.shapeCount, 4);
}

} // namespace

SceneryRecord* SceneryRecordOf(Task* task) { return static_cast<SceneryRecord*>(task->userData.pointer); }

// The kick comes before the spring step, so a strike moves the object in the same frame. A frame
// with flag 0x4 set does not count the cooldown down, even if no hit was accepted.
void SceneryExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    SceneryRecord* r = SceneryRecordOf(task);
    if (!r || !w->collision) return;
    if (w->flags & 0x4) {
        ScenerySwayKick(task, r);
        w->flags &= static_cast<std::uint16_t>(~0x4u);
    } else if (w->id) {
        --w->id;
    }
    // A damped spring: 0.22 pulls back and 0.96 damps. From a kick of 0.07 the offset runs 0.07,
    // 0.122, 0.145 and then turns back, since the speed is by then about -0.01. The speed line
    // uses the offset already stepped here.
    r->swayOffset += r->swaySpeed;
    r->swaySpeed = r->swaySpeed * 0.96f - r->swayOffset * 0.22f;
    ColliRegister(task);
}

void SceneryTimInit(Task* task) { SceneryInit(task, 0); }
void SceneryKusaInit(Task* task) { SceneryInit(task, 1); }
void SceneryKakasiInit(Task* task) { SceneryInit(task, 2); }
void SceneryFencesInit(Task* task) { SceneryInit(task, 3); }
void SceneryFenceInit(Task* task) { SceneryInit(task, 4); }
void SceneryWoodeadInit(Task* task) { SceneryInit(task, 5); }
void ScenerySmallInit(Task* task) { SceneryInit(task, 6); }
void SceneryBigInit(Task* task) { SceneryInit(task, 7); }
