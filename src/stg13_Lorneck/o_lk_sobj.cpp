// Stage 13's small scene objects: the arrow sign whose three lamps chase one
// another while player 1 is near (SARROW), a flat backdrop stretched by its
// placement (TRBACK) and the press block that slides up and down on a cycle
// shared by every press of the same settings (HAMMER), carrying the players
// who stand on it.
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg03_Tolvery/Olvranu.h"

#include <cmath>
#include <cstring>

namespace {

// Draws small scene objects described by table rows and runs a moving press that players can ride.
// SceneSetUp binds the rows, picks one by the placement's low byte and hands its display to the
// task; ObjectSceneExec then notes each frame whether player 1 is near, which the lamp display
// reads. The press works out its stroke afresh from the global frame count, then moves its land
// node and tells the carry records how far it went. Both kinds keep their own pointers in the
// task's work slots, so the slot types don't tell what is stored.
constexpr const char* SceneSourceFile = "o_lk_sobj";

// The rows start empty because their model addresses come from function calls; SceneRowsBind fills
// them before a row is read.
SceneObjRow SceneArrowRows[1] = {};
SceneObjRow SceneBackdropRows[1] = {};
const SceneObjTable SceneArrowTable = {SceneArrowRows, 1};
const SceneObjTable SceneBackdropTable = {SceneBackdropRows, 1};

// The task keeps its table in the second work slot and its fixed matrix in the third.
const SceneObjTable* SceneTableOf(const Task* task) {
    return reinterpret_cast<const SceneObjTable*>(task->velocityWork);
}
KwMatrix* SceneMatrixOf(const Task* task) { return reinterpret_cast<KwMatrix*>(task->extraWork); }

// Null once the destructor has cleared the slot, so the displays test for it.
const SceneObjRow* SceneRowOf(const Task* task) {
    const SceneObjTable* table = SceneTableOf(task);
    if (!table || !table->rows || table->count <= 0) return nullptr;
    return &table->rows[SceneKindOf(task->work->rotation[0], table->count)];
}

void SceneSetUp(Task* task, const SceneObjTable* table) {
    if (ObjectRangeCheckDefault(task)) return;
    // Binding on every spawn writes the same rows again, and it has to come before the row is read
    // below.
    SceneRowsBind();
    TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(const_cast<SceneObjTable*>(table));
    task->exec = ObjectSceneExec;
    task->destructor = ObjectSceneDestructor;
    const SceneObjRow& row = table->rows[SceneKindOf(w->rotation[0], table->count)];
    if (row.shapes && row.shapeCount > 0) ColliInit(task, row.shapes, row.shapeCount, 4);
    task->display = row.display;
    if (row.flags & SceneFlagFixedMatrix) {
        // If this memory is refused the slot isn't set, and SceneFrame builds the same placement
        // from the task on each draw.
        if (auto* m = static_cast<KwMatrix*>(MemCalloc(1, sizeof(KwMatrix), SceneSourceFile, 213))) {
            *m = kwIdentityMatrix();
            kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
            kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
            task->extraWork = reinterpret_cast<ExtraWork*>(m);
        }
    }
    // The saved state comes back here and the destructor writes it out again, so it outlives the
    // task.
    if (task->setStatus) w->subMode = task->setStatus->state;
}

// Leaves the matrix stack pushed, so every way out of the caller has to pop it once.
void SceneFrame(Task* task) {
    kwPushMatrixStack();
    if (const KwMatrix* m = SceneMatrixOf(task)) {
        kwMultiplyMatrix(kwGetCurrentMatrix(), kwGetCurrentMatrix(), m);
    } else {
        const TaskWork* w = task->work;
        kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    }
}

// The press's height offset, kept as a float in the task's own word.
float HammerOffset(const Task* task) {
    float f;
    std::memcpy(&f, &task->userData.word, sizeof f);
    return f;
}
// The word is cleared first, so no old bits remain if it is wider than a float. Copying the bytes
// keeps the fraction, which a plain assignment to an integer would lose.
void HammerSetOffset(Task* task, float f) {
    task->userData.word = 0;
    std::memcpy(&task->userData.word, &f, sizeof f);
}

// Half a diagonal, with 50 units times the height scale on one side and 25 on the other. A scale
// of 0 means natural size and gives the root of 3125, about 55.9.
float HammerRadius(const TaskWork* w) {
    const float a = (w->scale.y + 1.0f) * 50.0f;
    const float sq = a * a + 625.0f;
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

KwObject* HammerNode(const Task* task) {
    auto* slot = reinterpret_cast<MovableLandSlot*>(task->velocityWork);
    return slot ? &slot->node : nullptr;
}

} // namespace

// A kind past the end takes the last row: with three rows, 0x105 is read as 5 and gives row 2. An
// empty table gives 0, so a caller that may have one checks for it first.
int SceneKindOf(std::int32_t rotationX, std::int32_t count) {
    const int kind = rotationX & 0xFF;
    return count <= 0 ? 0 : (kind >= count ? count - 1 : kind);
}

void SceneRowsBind() {
    SceneModelSet& m = LorneckSceneModels();
    SceneArrowRows[0] = {0, nullptr, &m.arrow.node, nullptr, 0, SceneLampDisplay, nullptr, nullptr};
    SceneBackdropRows[0] = {1, LorneckObjectTexList(), &m.backdrop.node, nullptr, 0, SceneBackdropDisplay, nullptr,
                            nullptr};
}

void SARROW(Task* task) { SceneSetUp(task, &SceneArrowTable); }
void TRBACK(Task* task) { SceneSetUp(task, &SceneBackdropTable); }

void ObjectSceneExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const SceneObjRow* row = SceneRowOf(task);
    // A row with an exec of its own takes over the collision registration too.
    if (row && row->exec) row->exec(task, w, row);
    else if (w->collision) ColliRegister(task);
    // Mode 1 stands for far away and is set first, so a missing player counts as far.
    w->mode = 1;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, static_cast<Angle>(-w->rotation[1]));
        kwTranslateMatrix(&m, -w->position.x, -w->position.y, -w->position.z);
        const KwVector at = {p->position.x, p->position.y, p->position.z};
        KwVector l;
        kwTransformPoint(&m, &l, &at, 0);
        // The box is measured in the object's own turned frame and reaches 60 units sideways, 30
        // up or down and 130 along its z axis.
        if (std::fabs(l.x) < 60.0f && std::fabs(l.y) < 30.0f && std::fabs(l.z) < 130.0f) w->mode = 0;
    }
}

void ObjectSceneDestructor(Task* task) {
    if (KwMatrix* m = SceneMatrixOf(task)) MemFree(m, SceneSourceFile, 236);
    task->velocityWork = nullptr;
    task->extraWork = nullptr;
    if (task->setStatus) task->setStatus->state = task->work->subMode;
}

// The cycle lasts 90 frames, 30 for each lamp, running from lamp 2 down to 0. For the first 8
// frames of a turn the new lamp rises as the last one falls, so together they make 1. At frame 34
// lamps 1 and 2 both stand at 0.5 and lamp 0 is dark.
float SceneLampBrightness(std::uint32_t frame, int lamp) {
    const std::uint32_t t = frame % 90u;
    const int phase = static_cast<int>(t / 30u), r = static_cast<int>(t % 30u);
    const int lit = 2 - phase, fading = (lit + 1) % 3;
    if (lamp == lit) return r < 8 ? static_cast<float>(r) * 0.125f : 1.0f;
    if (lamp == fading && r < 8) return static_cast<float>(8 - r) * 0.125f;
    return 0.0f;
}

void SceneLampDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SceneObjRow* row = SceneRowOf(task);
    // Away from the player nothing at all is drawn, the sign's own model included.
    if (!row || w->mode != 0) return;
    SceneFrame(task);
    // A saved state other than 0 swaps in the alternate model, if the row has one, and leaves the
    // lamps out.
    if (w->subMode != 0 && row->alternate && row->alternate->object) {
        kwSetTextureList(row->alternate->texList);
        if (auto* model = static_cast<KwGcModel*>(kwNodeConsoleModel(row->alternate->object))) EpDrawModel(model);
        kwPopMatrixStack();
        return;
    }
    if (row->texList) kwSetTextureList(row->texList);
    if (!(row->flags & SceneFlagHidden) && row->object) {
        if (row->flags & SceneFlagWholeTree) {
            EpDrawObject(row->object);
        } else if (auto* model = static_cast<KwGcModel*>(kwNodeConsoleModel(row->object))) {
            EpDrawModel(model);
        }
    }
    // The lamps: the first three children of the root.
    const KwObject* lamp = row->object ? row->object->child : nullptr;
    // The index moves on with the sibling even when a lamp is skipped, so each child keeps its own
    // place in the chase.
    for (int i = 0; i < 3 && lamp; ++i, lamp = lamp->sibling) {
        const float b = SceneLampBrightness(GameFrameCount, i);
        auto* model = static_cast<KwGcModel*>(kwNodeConsoleModel(lamp));
        if (b <= 0.001f || !model) continue;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), lamp->position.x, lamp->position.y, lamp->position.z);
        // The blend runs from opaque black to opaque white, so a lamp is dimmed through its colour
        // and not by transparency.
        EpDrawModelColor(model, ColorLerp(0xFF000000u, 0xFFFFFFFFu, b));
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void SceneBackdropDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SceneObjRow* row = SceneRowOf(task);
    if (!row) return;
    kwSetTextureList(row->texList);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    // The placement's y scale stretches the width and its z scale the height; the depth stays as
    // modelled.
    kwScaleCurrentMatrix(w->scale.y, w->scale.z, 1.0f);
    if (!(row->flags & SceneFlagHidden) && row->object) {
        if (auto* model = static_cast<KwGcModel*>(kwNodeConsoleModel(row->object))) EpDrawModel(model);
    }
    kwPopMatrixStack();
}

// ---- The press -----------------------------------------------------------------------------------

void HammerCycle(TaskWork* w, std::uint32_t frame) {
    const std::uint32_t speed = static_cast<std::uint32_t>(w->rotation[2]) & 0xFFFFu;
    std::uint32_t stroke = speed ? 32768u / speed : 0u;
    // A speed of 0, or one above 32768, would give a stroke of no frames and takes the longest one
    // instead.
    if (stroke == 0) stroke = 32768u;
    const std::uint32_t half = (static_cast<std::uint32_t>(w->rotation[0]) & 0xFFu) + stroke;
    std::uint32_t p = 0;
    if (half != 0) {
        // The low byte of the second rotation word shifts the start by 256ths of the cycle: 128 in
        // a 160 frame cycle puts a press 80 frames ahead.
        const double phase = 2.0 * half * static_cast<double>(static_cast<std::uint32_t>(w->rotation[1]) & 0xFFu) / 256.0;
        p = (frame + static_cast<std::uint32_t>(std::lround(phase))) % (2u * half);
    }
    w->id = 0;
    if (p < half) {
        w->mode = 0;
        w->timer = static_cast<std::uint16_t>(p);
        if (p > stroke) {
            // The rest is stored as the other mode at timer 0, which is the same height as the end
            // of the stroke just made, so the press stands still. The count of frames left is
            // below the rest byte and so fits.
            w->id = static_cast<std::uint8_t>(half - p);
            w->timer = 0;
            w->mode = 1;
        }
    } else {
        w->mode = 1;
        w->timer = static_cast<std::uint16_t>(p - half);
        if (p - half > stroke) {
            w->id = static_cast<std::uint8_t>(half - (p - half));
            w->timer = 0;
            w->mode = 0;
        }
    }
}

// Mode 0 runs from 1 down to 0 and mode 1 from 0 up to 1, along a sine that eases both ends. At
// speed 512, timer 0 gives 1, timer 32 gives 0.5 and timer 64 gives 0.
float HammerFraction(const TaskWork* w) {
    const std::uint32_t speed = static_cast<std::uint32_t>(w->rotation[2]) & 0xFFFFu;
    Angle a = static_cast<Angle>(((static_cast<std::uint32_t>(w->timer) * speed) & 0xFFFFu) + 0x4000u);
    if (w->mode == 1) a += 0x8000;
    return kwGetSine(a) * 0.5f + 0.5f;
}

// The high byte of the first rotation word picks the side: with a z scale of 40 and a fraction of
// 1, the press stands 40 above its placement if the byte is set, and 40 below if not.
float HammerStrokeOffset(const TaskWork* w) {
    const float f = HammerFraction(w);
    return (w->rotation[0] & 0xFF00) ? f * w->scale.z : f * -w->scale.z;
}

void HAMMER(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Without a free land slot the press cannot carry anybody: it stays out.
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) {
        task->exec = TaskFree;
        return;
    }
    task->exec = ObjectHammerExec;
    task->display = ObjectHammerDisplay;
    task->destructor = OlvranuFree;
    HammerCycle(w, GameFrameCount);
    HammerSetOffset(task, 0.0f);
    task->velocityWork = reinterpret_cast<VelocityWork*>(slot);
    KwObject& node = slot->node;
    // The shared land node is copied into the slot, so this press can be moved and scaled without
    // changing the others.
    node = *LorneckPressLand();
    node.flags &= ~0x7u;
    // One is added so that a placement scale of 0 keeps the natural size. Width and depth share
    // the x scale, because z holds the stroke length.
    node.scale = {w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.x + 1.0f};
    node.angles[0] = 0;
    // Only the high byte is the yaw, since the low one holds the phase; the display masks it the
    // same way.
    node.angles[1] = w->rotation[1] & 0xFF00;
    node.angles[2] = 0;
    node.position = {w->position.x, w->position.y, w->position.z};
    DynamicLandAdd(LandSizeClass(HammerRadius(w), LandSizeWide) | 0x08000001u, &node, task);
}

void ObjectHammerExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    HammerCycle(w, GameFrameCount);
    const float offset = HammerStrokeOffset(w);
    HammerSetOffset(task, offset);
    if (KwObject* node = HammerNode(task)) {
        const float y = offset + w->position.y;
        if (CarryRecords* carry = CarryRecordsOf(task)) {
            // The step is measured against the node's old height, so it has to be taken before the
            // node moves. Going from 10 to 12 carries a standing player up by 2.
            for (CarryRecord& r : carry->player) r.displacement = {0.0f, y - node->position.y, 0.0f};
        }
        node->position.y = y;
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The sphere stays around the placement and doesn't follow the stroke.
    if (PlayerInSphere(&at, HammerRadius(w) + 10.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
}

void ObjectHammerDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t saved = kwDrawControlFlags;
    // The drawing flags are global, so they are saved before this change and put back after the
    // draw.
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    // The height comes from the offset the exec stored, and the yaw and scale repeat the land
    // node's, so players stand on what they see.
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + HammerOffset(task), w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1] & 0xFF00));
    kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.x + 1.0f);
    kwSetTextureList(LorneckObjectTexList());
    EpDrawModel(&LorneckSceneModels().press.look.model);
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}
