// Stage 33's module: the hunters' battle on the floating arena. The start
// loads the other hunter as the opponent with its control, the arena, the
// common objects, the background task and the battle's music; the end undoes it.
#include "src/stg33_grumbolsvszirra/Stage33.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/StageModule/StageModule.h"
#include "src/boss/RivalBattle.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg29_vwvsrw2/Stage29.h"
#include "src/stg32_Stellith/Stage32.h"
#include "src/texture/TexArchive.h"

namespace {
// Registers the stage's start and end routines and holds the tables they share. Stg33Start brings
// in the opponent before its control task, and fills the empty texture list slots before the
// textures are loaded. Stg33End removes the same hooks and releases textures through the same
// tables, so those must stay unchanged in between. The per-update routine does nothing, as the
// work is done by tasks.
std::int32_t Stg33Exec() { return 0; }
} // namespace

ModuleRecord Stg33Record = {{'S', 'T', 'G', '3', '3', ' ', ' ', ' '}, 0, Stg33Start, Stg33End, Stg33Exec};

namespace {

constexpr std::uint8_t W2 = TaskWithWork;

// Filled while Stg33ObjectList is being initialised, so it has to be defined above that list. The
// two stage rows sit at fixed places 36 and 37, the last of the 38, and the common rows must fit
// in front of them.
ObjectListRow Stg33Rows[Stg33ObjectRows] = {};

// The common rows, the cat and the light effect.
const ObjectListRow* Stg33RowsBuilt() {
    for (int i = 0; i < WalkerBattleCommonRows; ++i) Stg33Rows[i] = WalkerBattleCommonRowTable[i];
    Stg33Rows[36] = {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"};
    Stg33Rows[37] = {W2, 2, 0x0000, 0.0f, ObjectLightEff, "LIGHTEFF"};
    return Stg33Rows;
}

constexpr LightEntry LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The common effects and objects, the land's list, and the gauge's pictures
// (the battle makes the opponent's gauge).
TexArchivePair ObjectArchives[] = {{"efftex_common", &EffectCommonTexList},
                                   {"objtex_common", &ObjectCommonTexList},
                                   {"boss_pwguage_tex", &BossPowerGuageTexList},
                                   {nullptr, nullptr},
                                   {nullptr, nullptr}};
// Index of the first empty pair in ObjectArchives, which receives the land's list at the start.
// The pair after it stays null to end the table.
constexpr int LandArchive = 3;
TexArchivePair BgArchives[] = {{"bgtex33", nullptr}, {nullptr, nullptr}};

} // namespace

const ObjectList Stg33ObjectList = {Stg33ObjectRows, Stg33RowsBuilt()};

KwTexList* Stg33BgTexList();

void Stg33Select() { ModuleRecordSet(&Stg33Record); }

void Stg33Register() { ModuleRegister("stg33", &Stg33Record, Stg33Select); }

void Stg33Start() {
    const std::int32_t character = PlayerCharacter[0];
    // The opponent is the hunter player 1 did not choose. With any other character nothing is
    // loaded here, and the test below skips the battle setup if player 2 has no task work.
    if (character == 5) GrumbolLoad(1);
    else if (character == 4) ZirraLoad(1);
    if (PlayerTaskWorks[1]) {
        PlayerSetStartPos(1);
        PlayerTaskWorks[1]->objectClass = 3;
        PlayerControl[1] = 0;
        PlayerDefeatTaskCreate();
        // Comes after the load because it sets the opponent's health and picks the title from the
        // character work.
        CreateControlZirra();
    }
    StageLandStartAs(33, {3000.0f, 1.0f, true, 128});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx33_uv"));
    // A missing list is only reported. The start goes on with a null list in the slot.
    if (!land) RuntimeDiagnostic("Stage 33: the data library holds no \"texlist_landtx33_uv\".\n");
    // Both lists are known only at run time and must be in place before StageTexturesLoad reads
    // the tables.
    ObjectArchives[LandArchive].list = land;
    BgArchives[0].list = static_cast<TexList*>(Stg33BgTexList());
    StageTexturesLoad(ObjectArchives, ObjectTexGroups(), BgArchives, nullptr);
    StagePlacementStart(&Stg33ObjectList, nullptr, nullptr, 512);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(LightA, LightB, nullptr);
    if (Task* bg = StageBackgroundCreate(Stg33BgDisplay)) bg->exec = Stg33BgExec;
    // Each hook installed here is removed in Stg33End with the same slot and function, so a new
    // one needs its counterpart there.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.flash, &FlashManagerCreateEx);
    StageFogFileStartOff("stg33_fog.bin");
    StageHintsStart(33, false);
    StageModuleHooksFill();
    StageMusicVolumeStart();
    StageMusicStart(Stg29Music);
}

void Stg33End() {
    StageHintsEnd();
    StageFogEnd();
    kwSetFogEnable(0);
    StageHookRemove(StageHooks.flash, &FlashManagerCreateEx);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Passes the tables used for loading, including the land list stored by Stg33Start, and runs
    // before the land itself is ended.
    StageTexturesRelease(ObjectArchives, ObjectTexGroups(), BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
}
