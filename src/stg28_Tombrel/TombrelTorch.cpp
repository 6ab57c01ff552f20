/*
 * Draws and arms a row of wall torches held as the direct children of a model tree. The two draw
 * walks go down the same sibling chain and count torches as they go, so a torch's place in the
 * chain decides its phase through the shared 300-frame cycle. The cup glow and the flame read that
 * same phase and so keep step. The collision walk is separate: it makes one task per torch, and
 * those tasks take no notice of the phase.
 */
#include "src/stg28_Tombrel/TombrelTorch.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/AdditiveModelDraw.h"
#include "src/stg28_Tombrel/Stage28.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/task/Task.h"

#include <array>

KwTexList* TombrelTorchGlowLists[6] = {};

// The glow peaks at phase 4 with entry 5 and is back at 0 by phase 9, the last frame in which the
// flame still draws.
int TombrelTorchGlowStep(int phase) {
    static constexpr int Steps[10] = {1, 2, 3, 4, 5, 4, 3, 2, 1, 0};
    return phase >= 0 && phase < 10 ? Steps[phase] : 0;
}

namespace {

constexpr float TorchScale = 3.0f;
constexpr float FlameHeight = 330.0f;
constexpr float NearDepth = 100.0f;
constexpr int TorchCount = 6;

// Push, move to the torch and turn it Z, Y, X (each only when not 0).
void PushAtTorch(const KwObject* c) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, c->position.x, c->position.y, c->position.z);
    if (c->angles[2]) kwRotateMatrixZ(m, c->angles[2]);
    if (c->angles[1]) kwRotateMatrixY(m, c->angles[1]);
    if (c->angles[0]) kwRotateMatrixX(m, c->angles[0]);
}

// Reads the depth of the current matrix's translation, so it must be asked after the torch has
// been pushed.
bool Near(const KwMatrix* m) { return m->m[11] < NearDepth; }

} // namespace

const KwObject* TombrelTorchTree() {
    // Torches on both walls of the far torch hall, facing in.
    static const auto tree = [] {
        struct Tree {
            KwObject root{};
            std::array<KwObject, TorchCount> torches{};
        } t;
        // Torches go in facing pairs: 0 and 1 stand at z 10900, 2 and 3 at 11300, 4 and 5 at
        // 11700.
        for (int i = 0; i < TorchCount; ++i) {
            KwObject& c = t.torches[static_cast<std::size_t>(i)];
            const bool east = i % 2 != 0;
            c.position = {east ? 10280.0f : 9870.0f, -28900.0f, 10900.0f + 400.0f * static_cast<float>(i / 2)};
            c.angles[1] = east ? static_cast<Angle>(0xC000) : static_cast<Angle>(0x4000);
            c.scale = {1.0f, 1.0f, 1.0f};
            c.sibling = i + 1 < TorchCount ? &t.torches[static_cast<std::size_t>(i + 1)] : nullptr;
        }
        t.root.scale = {1.0f, 1.0f, 1.0f};
        t.root.child = &t.torches[0];
        return t;
    }();
    return &tree.root;
}

void TombrelTorchFlashDraw(const KwObject* tree, std::uint32_t frame) {
    if (!tree) return;
    int i = 0;
    // The count advances for torches too far to draw as well, otherwise the phases of those after
    // them would shift.
    for (const KwObject* c = tree->child; c; c = c->sibling, ++i) {
        PushAtTorch(c);
        if (Near(kwGetCurrentMatrix())) {
            // A null entry leaves the texture list that was set before.
            if (KwTexList* list = TombrelTorchGlowLists[TombrelTorchGlowStep(TombrelTorchPhase(frame, i))])
                kwSetTextureList(list);
            DrawChunkModelScaled(TombrelModel(TrTorchCup), TorchScale);
        }
        kwPopMatrixStack();
    }
}

void TombrelTorchFlameDraw(const KwObject* tree, std::uint32_t frame) {
    if (!tree) return;
    std::uint16_t* word = nullptr;
    KwModel* flame = TombrelFlameModel(&word);
    const KwVector scale = {TorchScale, TorchScale, TorchScale};
    int i = 0;
    for (const KwObject* c = tree->child; c; c = c->sibling, ++i) {
        PushAtTorch(c);
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, FlameHeight, 0.0f);
        const int f = TombrelTorchPhase(frame, i);
        // Torch 2 at frame 0 has phase 22 and shows no flame; at frame 278 it reaches phase 0 and
        // flares.
        if (Near(kwGetCurrentMatrix()) && f < 10) {
            kwPushMatrixStack();
            FlameDraw(flame, word, TombrelFireTexList(), f, true, &scale);
            kwPopMatrixStack();
        }
        kwPopMatrixStack();
    }
}

int TombrelTorchFireColli(const KwObject* tree) {
    if (!tree) return 0;
    int made = 0;
    for (const KwObject* c = tree->child; c; c = c->sibling) {
        Task* task = TaskCreate(2, PoisonColi, "TorchFire");
        if (!task) break;  // the torches left over burn without hurting
        task->work = TaskAllocData1();
        // A task that gets no work is freed at once, so the count returned covers only finished
        // ones.
        if (!task->work) {
            TaskFree(task);
            break;
        }
        task->destructor = EmptyFunc;
        task->work->position = {c->position.x, c->position.y, c->position.z};
        // The torch cup's fire capsule, widened by 3 and raised by 3.3.
        CollisionShape fire[2];
        // At size 1 the capsule has centre height 65, radius 25 and length 35; the factors make
        // these 214.5, 75 and 115.5.
        TorchCupShapes(1.0f, fire);
        fire[0].centre.y *= 3.3f;
        fire[0].a *= 3.0f;
        fire[0].b *= 3.3f;
        // Only the first shape is handed over, leaving out the cup's own cylinder.
        ColliInit(task, fire, 1, 4);
        ++made;
    }
    return made;
}
