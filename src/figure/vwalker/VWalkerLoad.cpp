// The walkers' loaders: the task and its records, the player core's set-up,
// the body shapes, the variant's files and the shared "WALKTEX", the action
// window, the displays, the upgrades of the play mode and full health.
#include "src/figure/vwalker/VWalkerInternal.h"

#include "src/a_window/ActionWindow.h"
#include "src/Enemy/Enemy.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

namespace {

// What tells the variants apart.
struct WalkerMember {
    // Shared by two variants each (6 by Rusko and Lumo, 7 by Vorbex and dark), so it settles
    // upgrade bits and health, while modelKind tells the variants apart.
    std::int8_t characterId;
    std::int8_t modelKind;
    const MotionLinkRow* links;
    const char* textures;
    const char* costumeTextures;   // null: no costume choice
    const char* modelFile;
    // Read only when the costume test has passed, which requires costumeTextures; the two are
    // therefore set or null together.
    const char* costumeModelFile;
    const char* motionFile;
};

const WalkerMember WalkerVorbexMember = {7, WalkerKindVorbex, VorbexWalkerLinks.data(), "VWALKTEX", "VWALK2TEX",
                                         "VWALKMDL.PRS", "VWALK2MDL.PRS", "VWALKMTN.PRS"};
const WalkerMember WalkerRuskoMember = {6, WalkerKindRusko, RuskoWalkerLinks.data(), "RWALKTEX", "RWALK1TEX",
                                        "RWALKMDL.PRS", "RWALK1MDL.PRS", "RWALKMTN.PRS"};
const WalkerMember WalkerLumoMember = {6, WalkerKindLumo, LumoWalkerLinks.data(), "LWALKTEX", nullptr,
                                       "LWALKMDL.PRS", nullptr, "LWALKMTN.PRS"};
const WalkerMember WalkerDarkMember = {7, WalkerKindDark, DarkWalkerLinks.data(), "DWALKTEX", nullptr,
                                       "DWALKMDL.PRS", nullptr, "DWALKMTN.PRS"};

// The five body shapes: the body (its first extent the physics row's radius),
// the lower body, the body centre, the fist and one that stays off.
const CollisionShape WalkerShapes[5] = {
    {0, ColliFormBody, 0x07, 0xE0, 0x800420, {0.0f, 1.0f, 0.0f}, 10.0f, 10.0f, 4.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x7E, 0xE0, 0x800420, {0.0f, 0.0f, 0.0f}, 7.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x7E, 0xE0, 0x800420, {0.0f, 0.0f, 0.0f}, 7.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {7, ColliFormSphere, 0x7E, 0xEF, 0x800420, {0.0f, 0.0f, 0.0f}, 15.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x70, 0x08, 0x800420, {0.0f, 0.0f, 0.0f}, 12.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

// Reports the reason and frees the task, so a caller has to return at once and not touch the task
// again.
void WalkerLoadFail(Task* task, const char* what) {
    RuntimeDiagnostic("vwalker: the load stops: %s\n", what);
    TaskFree(task);
}

// The hover bit alone of a character (two-player play and demos).
std::uint32_t WalkerHoverBit(int characterId) { return characterId == 7 ? WalkerVorbexHover : WalkerRuskoHover; }

// Builds one walker from its member row: task, family record, player records, files, displays,
// then upgrades and health. A slot out of range or a failed task creation ends the load silently;
// later failures go through WalkerLoadFail.
void WalkerLoadMember(const WalkerMember& m, int slot) {
    if (slot < 0 || slot >= PlayerArraySize) return;
    Task* task = TaskCreateWithWork(1, "VorbWalker", VorbWalker,
                                    TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    if (!task) return;
    if (!task->work || !task->extraWork || !task->velocityWork) return WalkerLoadFail(task, "no work records");
    // Zeroed memory, so a field such as costume needs setting only when it differs from 0.
    auto* ww = static_cast<WalkerWork*>(MemCalloc(1, sizeof(WalkerWork), WalkerSourceFile, 120));
    if (!ww) return WalkerLoadFail(task, "no family record");
    // Zero could be a real height, so "no hover yet" needs a value far below any ground.
    ww->hoverBaseHeight = WalkerNoHoverLift;
    // Once the player records exist, the destructor releases what the load made.
    const PlayerFamilyLoad load{slot, m.characterId, m.modelKind, WalkerDestructor, m.links, WalkerLinkRows, WalkerShapes, 5, 0};
    // Null means success; otherwise the returned text names what is missing and goes into the
    // diagnostic.
    if (const char* missing = PlayerLoadFamilyRecord(task, ww, load)) return WalkerLoadFail(task, missing);

    // The costume needs two-player play, a variant that has one and choice 1. The same flag then
    // picks both textures and model, so they can't come from different sets. Masking the slot
    // keeps the index at 0 or 1.
    const bool costume = TwoPlayerMode && m.costumeTextures && CharacterCostume[slot & 1] == 1;
    if (costume) ww->costume = 1;
    ww->bodyTextures = TexListFromArchive(costume ? m.costumeTextures : m.textures);
    ww->modelFile = PlayerModelFileLoad(costume ? m.costumeModelFile : m.modelFile);
    huddraw::HudLifeIconLoad(m.modelKind);
    ww->sharedTextures = TexListFromArchive("WALKTEX");
    ww->motionFile = PlayerMotionFileLoad(m.motionFile);
    // The first motion update waits until the motion file has been loaded.
    ww->motion.playState = 0;
    PlayerMotionUpdate(&ww->motion);
    CreateActionWindow(slot);

    task->display = WalkerDisplay;
    task->displaySorted = WalkerSecondPass;
    task->displayShade = WalkerShadePass;
    task->displayTop = WalkerGaugePass;

    // The order is the priority: two-player play and demos give the hover bit alone, even on stage
    // 29 or 20. When no branch applies, upgradeBits stays as the player set-up left it.
    if (TwoPlayerMode || DemoMode) {
        ww->upgradeBits = WalkerHoverBit(m.characterId);
    } else if (slot == 1 && WalkerStage() == 29) {
        ww->upgradeBits = m.characterId == 7 ? (WalkerVorbexHover | WalkerVorbexArmour) : (WalkerRuskoHover | WalkerRuskoBlast);
    } else if (slot == 1 && WalkerStage() == 20) {
        ww->upgradeBits = 0;
    }
    // Has to follow the bits above, because the armour bit decides between 12 and 10 health.
    WalkerUpgradeParamSet(ww);
}

} // namespace

// Sets full health, by stage first and by character second. Player 1 on stage 29 gets 12 even
// without armour and on stage 20 gets 10 even with it; elsewhere character 7 has 12 with
// WalkerVorbexArmour and 10 without. Other character ids keep their health.
void WalkerUpgradeParamSet(WalkerWork* ww) {
    if (!ww) return;
    const int stage = WalkerStage();
    if (ww->playerNumber == 1 && stage == 29) {
        ww->health = 12.0f;
    } else if (ww->playerNumber == 1 && stage == 20) {
        ww->health = 10.0f;
    } else if (ww->characterId == 7) {
        ww->health = (ww->upgradeBits & WalkerVorbexArmour) ? 12.0f : 10.0f;
    } else if (ww->characterId == 6) {
        ww->health = 10.0f;
    }
}

namespace vwalker {

// In two-player play a nonzero CharacterVariant swaps in the dark walker, which shares character
// id 7. A negative slot skips that lookup and is turned away by WalkerLoadMember.
void VorbexWalkerLoad(int slot) {
    if (TwoPlayerMode && slot >= 0 && CharacterVariant[slot & 1]) return DarkLumoWalkerLoad(slot);
    WalkerLoadMember(WalkerVorbexMember, slot);
}

// The same swap for character id 6, with Lumo as the other variant.
void RuskoWalkerLoad(int slot) {
    if (TwoPlayerMode && slot >= 0 && CharacterVariant[slot & 1]) return LumoWalkerLoad(slot);
    WalkerLoadMember(WalkerRuskoMember, slot);
}

} // namespace vwalker

// Loads the variant directly, without looking at the play mode or CharacterVariant.
void LumoWalkerLoad(int slot) { WalkerLoadMember(WalkerLumoMember, slot); }
void DarkLumoWalkerLoad(int slot) { WalkerLoadMember(WalkerDarkMember, slot); }

namespace {
// The guard for casting a CharacterWork to WalkerWork: the walker fields exist only in records of
// these four kinds. Null gives false.
bool WalkerIsFamily(const CharacterWork* cw) {
    return cw && (cw->modelKind == WalkerKindRusko || cw->modelKind == WalkerKindVorbex ||
                  cw->modelKind == WalkerKindLumo || cw->modelKind == WalkerKindDark);
}

bool WalkerLockingOn(const CharacterWork* cw) {
    // The family test must stay on the left, since lockOnActive may be read only after it has
    // passed.
    return WalkerIsFamily(cw) && static_cast<const WalkerWork*>(cw)->lockOnActive;
}

// A restart after a miss gives a walker its full health back.
void WalkerRefillAfterMiss(CharacterWork* cw) {
    if (WalkerIsFamily(cw)) WalkerUpgradeParamSet(static_cast<WalkerWork*>(cw));
}
} // namespace

void VWalkerConnect() {
    // The index is the character id. Lumo and dark have no entry of their own here; the two
    // loaders reach them through CharacterVariant.
    PlayerHooks.loaders[6] = vwalker::RuskoWalkerLoad;
    PlayerHooks.loaders[7] = vwalker::VorbexWalkerLoad;
    PlayerWalkerRefillHook = WalkerRefillAfterMiss;
    PlayerWalkerLockOnHook = WalkerLockingOn;
    EnemyHooks.holderRelease = WalkerHolderRelease;
    EnemyHooks.creditShot = WalkerBlastKillCount;
}
