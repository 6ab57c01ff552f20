// The speed family's loaders: the task and its records, the player core's
// set-up, the collision record, the character's files, the head tracker, the
// vertex deformer, the action window and the upgrades of the play mode.
#include "src/figure/tavik/TavikInternal.h"

#include "src/Kwutil/KwDeformer.h"
#include "src/OBJECT/Object.h"
#include "src/a_window/ActionWindow.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

namespace {

// What tells the members apart.
struct TavikMember {
    std::int8_t characterId;
    std::int8_t modelKind;
    const MotionLinkRow* links;
    std::uint32_t linkCount;
    const char* textures;
    const char* costumeTextures;   // null: the member has no costume
    const char* modelFile;
    const char* costumeModelFile;
    const char* motionFile;
    int headModel;                 // head, then the two eyes
    int deformerModel;             // -1: none
    std::uint8_t deformerKind;
    bool wake;
    void (*effectTextures)();
    std::uint32_t upgradeBits;     // in a demo and in two-player play
};

const TavikMember TavikLeadMember = {0,  0,  TavikLeadLinks.data(), TavikLeadLinkRows, "TAVIKTEX", "TAVIK1TEX",
                                     "TAVIKMDL.PRS", "TAVIK1MDL.PRS", "TAVIKMTN.PRS", 3, 21, 18, true,
                                     TavikEffTexLoad, 0x1};
const TavikMember TavikRivalMember = {1, 1, NoctelLinks.data(), TavikOtherLinkRows, "ZELMORTEX", "NOCTEL1TEX",
                                      "ZELMORMDL.PRS", "NOCTEL1MDL.PRS", "ZELMORMTN.PRS", 68, 86, 19, true,
                                      NoctelEffTexLoad, 0x10000};
const TavikMember TavikPinkMember = {0, 8, YsaLinks.data(), TavikOtherLinkRows, "YSATEX", nullptr, "YSAMDL.PRS",
                                     nullptr, "YSAMTN.PRS", 398, 414, 18, true, YsaEffTexLoad, 0x1};
const TavikMember TavikMetalMember = {1, 12, MetalTavikLinks.data(), TavikOtherLinkRows, "METALTAVIKTEX", nullptr,
                                      "METALTAVIKMDL.PRS", nullptr, "METALTAVIKMTN.PRS", 421, -1, 0, false,
                                      MetalEffTexLoad, 0x10000};

// The two body shapes: the body (its radius the physics row's) and the hit sphere.
const CollisionShape TavikShapes[2] = {
    {0, ColliFormBody, 7, 0xE0, 0x420, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x72, 0xEE, 0x430, {0.0f, 0.0f, 0.0f}, 7.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

// Frees the task of a load that cannot go on: its records go with it.
void TavikLoadFail(Task* task, const char* what) {
    RuntimeDiagnostic("tavik: the load stops: %s\n", what);
    TaskFree(task);
}

void TavikLoadMember(const TavikMember& m, int slot, bool variant) {
    if (slot < 0 || slot >= PlayerArraySize) return;
    Task* task = TaskCreateWithWork(1, "TavikTheSpindlet", TavikTheSpindlet,
                                    TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    if (!task) return;
    auto* tw = static_cast<TavikWork*>(MemCalloc(1, sizeof(TavikWork), TavikSourceFile, 210));
    if (!tw) return TavikLoadFail(task, "no family record");
    // Once the player records exist, the destructor releases what the load made.
    // The record goes into the players' collision list (kind 0) as every family's does: in the
    // enemies' list (2) the lead would take no rings, no springs and no enemy hits as a player.
    const PlayerFamilyLoad load{slot, m.characterId, m.modelKind, TavikDestruct, m.links, m.linkCount, TavikShapes, 2, 0};
    if (const char* missing = PlayerLoadFamilyRecord(task, tw, load)) return TavikLoadFail(task, missing);
    TaskWork* work = task->work;

    const bool costume = !variant && TwoPlayerMode && m.costumeTextures && CharacterCostume[slot & 1] == 1;
    if (costume) tw->costume = 1;
    tw->modelTextures = TexListFromArchive(costume ? m.costumeTextures : m.textures);
    tw->modelFile = PlayerModelFileLoad(costume ? m.costumeModelFile : m.modelFile);
    huddraw::HudLifeIconLoad(variant ? m.modelKind : m.characterId);
    tw->motionFile = PlayerMotionFileLoad(m.motionFile);
    tw->motion.playState = 0;
    PlayerMotionUpdate(&tw->motion);

    CreatePlayerHeadTrack(slot, PlayerSlotModel(m.headModel), PlayerSlotModel(m.headModel + 1), PlayerSlotModel(m.headModel + 2));
    if (m.deformerModel >= 0) {
        KwObject* holder = PlayerSlotModel(m.deformerModel);
        if (holder && holder->child) tw->deformer = CreateVertexDeformer(holder->child);
        if (tw->deformer) {
            tw->deformer->kind = m.deformerKind;
            tw->deformer->amplitude = 0.4f;
            tw->deformer->frequency = 0;
            tw->deformer->phaseStep = 1024;
        }
        tw->deformerPoint = {work->position.x, work->position.y, work->position.z};
    }
    CreateActionWindow(slot);
    if (m.wake) MizuikiCreate(slot);
    task->display = TavikDisplay;
    task->displayLate = m.modelKind == TavikKindRival ? NoctelLatePass : TavikLatePass;
    task->displayShade = TavikShadePass;
    m.effectTextures();

    if (DemoMode) {
        tw->upgradeBits = m.upgradeBits;
        return;
    }
    if (TwoPlayerMode) {
        tw->upgradeBits = variant ? 0 : m.upgradeBits;
        PosBar2PStart();
    } else if ((TavikStage() == 19 || TavikStage() == 42) && slot == 1) {
        tw->upgradeBits = 0;
    }
}

} // namespace

namespace tavik {

void TavikLoad(int slot) {
    if (TwoPlayerMode && slot >= 0 && CharacterVariant[slot & 1]) return YsaLoad(slot);
    TavikLoadMember(TavikLeadMember, slot, false);
}

void NoctelLoad(int slot) {
    if (TwoPlayerMode && slot >= 0 && CharacterVariant[slot & 1]) return MetalTavikLoad(slot);
    TavikLoadMember(TavikRivalMember, slot, false);
}

} // namespace tavik

void YsaLoad(int slot) { TavikLoadMember(TavikPinkMember, slot, true); }
void MetalTavikLoad(int slot) { TavikLoadMember(TavikMetalMember, slot, true); }

void TavikConnect() {
    PlayerHooks.loaders[0] = tavik::TavikLoad;
    PlayerHooks.loaders[1] = tavik::NoctelLoad;
}
