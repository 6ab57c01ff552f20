// The treasure hunters' loaders: the hunt manager, the task and its records,
// the player core's set-up, the collision record, the member's files, the head
// tracker, the vertex deformers, the action window and the upgrades of the
// play mode; and the destructor that gives it all back.
#include "src/figure/grumbols/Grumbols.h"

#include "src/Kwutil/KwDeformer.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/a_window/ActionWindow.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <string>

namespace {

// A vertex deformer of a member: its kind, the slot whose node it deforms (the
// first child of that slot's object unless `objectItself`), its target slot.
struct GrumbolDeformer {
    std::uint8_t kind;
    int node;
    bool objectItself;
    int target;
    bool targetChild;
    std::int32_t phaseOffset;
};

enum GrumbolDeformerSlot : int { DeformA = 0, DeformB, DeformC };

// What tells the members apart.
struct GrumbolMember {
    std::int8_t characterId;
    std::int8_t modelKind;
    const MotionLinkRow* links;
    const char* stem;          // "GRUMB": "GRUMBTEX"/"GRUMBMDL.PRS" and the B, H, X costumes
    bool costumes;
    const char* effectTextures;
    const char* motionFile;
    int headModel;             // head, then the two eyes; -1: none
    GrumbolDeformer deformers[3]; // in the order made; kind 0: none
    TaskFunc display;
    TaskFunc shade;
    TaskFunc late;
    std::uint32_t upgradeBits; // in a demo and in two-player play
    std::uint32_t stage44Bits; // in two-player play on stage 44
};

const GrumbolMember GrumbolMemberRow = {4, GrumbolKind, GrumbolLinks.data(), "GRUMB", true, "G_EFFTEX",
                                        "GRUMBMTN.PRS", 145,
                                        {{15, 156, false, 166, false, 0}, {}, {}},
                                        GrumbolDisplay, GrumbolShadePass, nullptr, 0x400, 0x1400};
const GrumbolMember ZirraMemberRow = {5, ZirraKind, ZirraLinks.data(), "ZIRRA", true, "Z_EFFTEX",
                                      "ZIRRAMTN.PRS", 175,
                                      {{14, 174, false, 174, true, 0x3000},
                                       {13, 174, true, 174, false, 0x3000},
                                       {17, 186, false, 186, true, 0}},
                                      ZirraDisplay, ZirraShadePass, nullptr, 0x2000000, 0xA000000};
const GrumbolMember UlvaiMemberRow = {4, UlvaiKind, UlvaiLinks.data(), "ULVAI", false, "G_EFFTEX",
                                      "ULVAIMTN.PRS", 486,
                                      {{15, 496, false, 501, false, 0}, {}, {}},
                                      UlvaiDisplay, GrumbolShadePass, nullptr, 0x400, 0x1400};
const GrumbolMember Vorra0MemberRow = {5, Vorra0Kind, Vorra0Links.data(), "VORRA0", false, "V0_EFFTEX",
                                       "VORRA0MTN.PRS", -1, {{}, {}, {}},
                                       Vorra0Display, GrumbolShadePass, Vorra0LatePass, 0x2000000, 0xA000000};

// The five collision shapes: the body and the four attack spheres.
const CollisionShape GrumbolShapes[5] = {
    {0, ColliFormBody, 7, 0xE0, 0x420, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x72, 0xE9, 0x430, {0.0f, 0.0f, 0.0f}, 8.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x72, 0xE9, 0x430, {0.0f, 0.0f, 0.0f}, 4.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x72, 0xE0, 0x430, {0.0f, 0.0f, 0.0f}, 2.75f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x72, 0xED, 0x430, {0.0f, 0.0f, 0.0f}, 30.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

KwObject* GrumbolNode(int slot, bool child) {
    KwObject* object = PlayerSlotModel(slot);
    return object && child ? object->child : object;
}

// The head-track models are kept per member: the tracker reads them for as
// long as the player lives.
KwObject* GrumbolHeadModels[4][3] = {};

int GrumbolStage() { return static_cast<std::int16_t>(StageNumber); }

void GrumbolLoadFail(Task* task, const char* what) {
    RuntimeDiagnostic("grumbols: the load stops: %s\n", what);
    TaskFree(task);
}

// Deformer C only with the slot's costume selection 0; A not in costume 2.
bool GrumbolDeformerWanted(const GrumbolMember& m, int which, int slot, int costume) {
    if (m.modelKind != ZirraKind) return true;
    if (which == DeformC) return CharacterCostume[slot & 1] == 0;
    if (which == DeformA) return costume != 2;
    return true;
}

void GrumbolMakeDeformers(const GrumbolMember& m, GrumbolsWork* gw, const TaskWork* work, int slot) {
    VertexDeformerWork** made[3] = {&gw->deformerA, &gw->deformerB, &gw->deformerC};
    // Zirra's table is in the order C, B, A.
    const int order[3] = {m.modelKind == ZirraKind ? DeformC : DeformA, DeformB, DeformA};
    const KwVector at = {work->position.x, work->position.y, work->position.z};
    for (int i = 0; i < 3; ++i) {
        const GrumbolDeformer& d = m.deformers[i];
        if (!d.kind || !GrumbolDeformerWanted(m, order[i], slot, gw->costume)) continue;
        KwObject* node = GrumbolNode(d.node, !d.objectItself);
        VertexDeformerWork* deformer = node ? CreateVertexDeformer(node) : nullptr;
        if (!deformer) continue;
        deformer->kind = d.kind;
        deformer->amplitude = 0.4f;
        deformer->frequency = d.phaseOffset;
        deformer->phaseStep = 1024;
        deformer->targetA = GrumbolNode(d.target, d.targetChild);
        *made[order[i]] = deformer;
        (order[i] == DeformA ? gw->deformerTrackA : gw->deformerTrackB) = at;
    }
}

void GrumbolUpgrades(const GrumbolMember& m, GrumbolsWork* gw, int slot) {
    if (DemoMode) {
        gw->upgradeBits = m.upgradeBits;
    } else if (TwoPlayerMode) {
        gw->upgradeBits = GrumbolStage() == 44 ? m.stage44Bits : m.upgradeBits;
    } else if (GrumbolStage() == 33 && slot == 1) {
        gw->upgradeBits = 0;
    }
}

void GrumbolLoadMember(const GrumbolMember& m, int memberIndex, int slot) {
    if (slot < 0 || slot >= PlayerArraySize) return;
    CreateHuntManager();
    Task* task = TaskCreateWithWork(1, "GrumbolsTheMoldrin", GrumbolsTheMoldrin,
                                    TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    if (!task) return;
    auto* gw = static_cast<GrumbolsWork*>(MemCalloc(1, sizeof(GrumbolsWork), __FILE__, __LINE__));
    if (!gw) return GrumbolLoadFail(task, "no family record");
    // Once the player records exist, the destructor releases what the load made.
    const PlayerFamilyLoad load{slot, m.characterId, m.modelKind, GrumbolDestruct, m.links, GrumbolsLinkRows, GrumbolShapes, 5, 0};
    if (const char* missing = PlayerLoadFamilyRecord(task, gw, load)) return GrumbolLoadFail(task, missing);
    TaskWork* work = task->work;

    // Costumes only in two-player play: 1 the B files, 2 the H files, any other the X files.
    const int costumeByte = CharacterCostume[slot & 1];
    if (m.costumes && TwoPlayerMode && costumeByte) gw->costume = static_cast<std::int8_t>(costumeByte <= 2 ? costumeByte : 3);
    static constexpr const char* prefixes[4] = {"", "B", "H", "X"};
    const std::string stem = std::string(prefixes[gw->costume]) + m.stem;
    gw->modelTextures = TexListFromArchive((stem + "TEX").c_str());
    gw->modelFile = PlayerModelFileLoad((stem + "MDL.PRS").c_str());
    gw->effectTextures = TexListFromArchive(m.effectTextures);
    huddraw::HudLifeIconLoad(m.modelKind);
    gw->motionFile = PlayerMotionFileLoad(m.motionFile);
    gw->motion.playState = 0;
    PlayerMotionUpdate(&gw->motion);

    if (m.headModel >= 0) {
        KwObject** head = GrumbolHeadModels[memberIndex];
        for (int i = 0; i < 3; ++i) head[i] = PlayerSlotModel(m.headModel + i);
        CreatePlayerHeadTrack(slot, head[0], head[1], head[2]);
    }
    GrumbolMakeDeformers(m, gw, work, slot);
    CreateActionWindow(slot);
    MizuikiCreate(slot);
    task->display = m.display;
    task->displayShade = m.shade;
    task->displayLate = m.late;

    if (m.modelKind == ZirraKind) {
        gw->overlayState = 3;
        gw->overlayRow = gw->costume == 1 ? 209 : 207;
    }
    gw->digPosition = {0.0f, 0.0f, 0.0f};
    GrumbolUpgrades(m, gw, slot);
}

void GrumbolReleaseList(TexList*& list) {
    if (!list) return;
    TexListRelease(list);
    MemFree(list, __FILE__, __LINE__);
    list = nullptr;
}

} // namespace

namespace grumbols {

void GrumbolLoad(int slot) {
    if (TwoPlayerMode && slot >= 0 && CharacterVariant[slot & 1]) return UlvaiLoad(slot);
    GrumbolLoadMember(GrumbolMemberRow, 0, slot);
}

void ZirraLoad(int slot) {
    if (TwoPlayerMode && slot >= 0 && CharacterVariant[slot & 1]) return Vorra0Load(slot);
    GrumbolLoadMember(ZirraMemberRow, 1, slot);
}

} // namespace grumbols

void UlvaiLoad(int slot) { GrumbolLoadMember(UlvaiMemberRow, 2, slot); }
void Vorra0Load(int slot) { GrumbolLoadMember(Vorra0MemberRow, 3, slot); }

void GrumbolDestruct(Task* task) {
    GrumbolsWork* gw = GrumbolsWorkOf(task);
    if (!gw) return;
    for (VertexDeformerWork** d : {&gw->deformerA, &gw->deformerB, &gw->deformerC}) {
        if (*d) FreeVertexDeformer(*d);
        *d = nullptr;
    }
    PlayerTeardownWork(gw);
    if (task->work) SeStopByOwner(task->work);
    GrumbolReleaseList(gw->modelTextures);
    GrumbolReleaseList(gw->effectTextures);
    PlayerModelFileFree(gw->modelFile);
    PlayerMotionFileFree(gw->motionFile);
    gw->modelFile = nullptr;
    gw->motionFile = nullptr;
}

void GrumbolConnect() {
    PlayerHooks.loaders[4] = grumbols::GrumbolLoad;
    PlayerHooks.loaders[5] = grumbols::ZirraLoad;
    HuntInterfaceConnect();
}
