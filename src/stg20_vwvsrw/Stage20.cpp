// Stage 20's module: the walker battle on stage 12's yard. The start loads the
// other walker as the opponent with its control, the land, the common objects
// with stage 12's yard objects, stage 12's sky and sea and the battle's music;
// the end undoes it.
#include "src/stg20_vwvsrw/Stage20.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg29_vwvsrw2/Stage29.h"
#include "src/texture/TexArchive.h"

// Sets up and tears down the stage through the start and end functions held in this record. The
// object rows are joined into one table during static initialisation, while the texture tables
// keep empty slots that Stg20Start fills with lists looked up at run time. Stg20End hands the same
// tables back for release, so their entries must stay unchanged in between. Hooks and the follow
// state are shared with other stages, which is why both functions set them.
ModuleRecord Stg20Record = {{'S', 'T', 'G', '2', '0', ' ', ' ', ' '}, 0, Stg20Start, Stg20End, WalkerBattleFollowHook};

namespace {

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;

// Stage 12's yard objects, the cat and the lock-on stop.
constexpr ObjectListRow Stg20OwnRows[Stg20ObjectRows - WalkerBattleCommonRows] = {
    {W6, 2, 0x0001, 250000.0f, ObjectArFigAi, "FIG_AI"},
    {W6, 2, 0x0001, 2250000.0f, ObjectArFigEne, "FIG_ENE"},
    {W2, 2, 0x0001, 1000000.0f, ObjectArShut, "SHUT"},
    {W6, 2, 0x0001, 640000.0f, ObjectArStopper, "STOPPER"},
    {W2, 2, 0x0001, 640000.0f, ObjectArSignal, "SIGNAL"},
    {W2, 2, 0x0001, 4000000.0f, ObjectArRader, "RADER"},
    {W2, 2, 0x0001, 1000000.0f, ObjectArShutS, "SHUTS"},
    {W6, 2, 0x0001, 640000.0f, ObjectArContA, "CONTA"},
    {W6, 2, 0x0001, 640000.0f, ObjectArContB, "CONTB"},
    {W6, 2, 0x0001, 640000.0f, ObjectArContC, "CONTC"},
    {W6, 2, 0x0001, 640000.0f, ObjectArTruck, "TRUCK"},
    {W2, 2, 0x0001, 2560000.0f, ObjectArWall, "WALL"},
    {W2, 2, 0x0000, 0.0f, ObjectArLight, "LIGHT"},
    {W2, 2, 0x0001, 9000000.0f, ObjectArSign, "DUMMY"},
    {W2, 2, 0x0000, 0.0f, ObjectArSign, "SIGN"},
    {W2, 2, 0x0001, 1000000.0f, ObjectArRaders, "RADERS"},
    {W2, 2, 0x0001, 640000.0f, ObjectArSignl, "SIGNL"},
    {W2, 2, 0x0000, 0.0f, ObjectArLightW, "LIGHTW"},
    {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
};

ObjectListRow Stg20Rows[Stg20ObjectRows] = {};

// Runs while Stg20ObjectList is being initialised, so the common table must hold its rows by then.
// The own rows follow the common ones. Adding a row above needs Stg20ObjectRows raised with it, or
// the array no longer fits; a count set too high leaves zeroed rows at the end.
const ObjectListRow* Stg20RowsBuilt() {
    for (int i = 0; i < WalkerBattleCommonRows; ++i) Stg20Rows[i] = WalkerBattleCommonRowTable[i];
    for (int i = WalkerBattleCommonRows; i < Stg20ObjectRows; ++i) Stg20Rows[i] = Stg20OwnRows[i - WalkerBattleCommonRows];
    return Stg20Rows;
}

// Stage 12's objects' pictures, the common effects and objects, the land's
// list, and the gauge's pictures (the battle makes the opponent's gauge).
TexArchivePair ObjectArchives[] = {{"objtex_stg12", nullptr},
                                   {"efftex_common", &EffectCommonTexList},
                                   {"objtex_common", &ObjectCommonTexList},
                                   {"boss_pwguage_tex", &BossPowerGuageTexList},
                                   {nullptr, nullptr},
                                   {nullptr, nullptr}};
// Index 4 is the first of the two empty pairs. It receives the land's list but keeps a null name,
// and the pair after it stays empty.
constexpr int LandArchive = 4;
TexArchivePair BgArchives[] = {{"bgtex12", nullptr}, {nullptr, nullptr}};
// Not constant, because the first slot is filled at the start. BgGroups points to this array and
// so sees the list without being changed itself.
TexList* SeaGroup[] = {nullptr, nullptr};
TexList* const* BgGroups[] = {SeaGroup, nullptr};

} // namespace

const ObjectList Stg20ObjectList = {Stg20ObjectRows, Stg20RowsBuilt()};

void Stg20Select() { ModuleRecordSet(&Stg20Record); }

void Stg20Register() { ModuleRegister("stg20", &Stg20Record, Stg20Select); }

void Stg20Start() {
    // The defeat task and the control need the opponent, so they are created only when it loads.
    // The rest of the stage starts either way.
    if (WalkerBattleOpponentLoad()) {
        PlayerDefeatTaskCreate();
        CreateControlRWalker();
    }
    WalkerBattleSmokeStart();
    StageLandStartAs(20, {Stage12DrawDistance, 1.0f, true, 128});
    auto* land = static_cast<TexList*>(DataDllLookupTexList(Stg20LandTexList));
    // A missing list is only reported; the start goes on with a null list in the land's slot.
    if (!land) RuntimeDiagnostic("Stage 20: the data library holds no \"texlist_landtx20\".\n");
    // The bind comes before the stage 12 lists are fetched, and all slots must be filled before
    // StageTexturesLoad reads the tables.
    ArmorithTexturesBind();
    ObjectArchives[0].list = static_cast<TexList*>(ArmorithObjTexList());
    ObjectArchives[LandArchive].list = land;
    BgArchives[0].list = static_cast<TexList*>(ArmorithBgTexList());
    SeaGroup[0] = static_cast<TexList*>(ArmorithSeaTexList());
    StageTexturesLoad(ObjectArchives, ObjectTexGroups(), BgArchives, BgGroups);
    StagePlacementStart(&Stg20ObjectList, nullptr, nullptr, 1024);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(StageELightA, StageELightB, "stg20_light.bin");
    ArmorithBackgroundCreate(ArmorithSkyDisplay, SeaDepthPass);
    StageFallDeathStart(Stage12Zones);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    // A splash function already in the hook is kept, and the textures are then not loaded here.
    if (!StageHooks.splash) {
        StageHooks.splash = &SplashEffect;
        SplashTexLoad();
    }
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    StageFogFileStartOff("stg20_fog.bin");
    StageHintsStart(20, false);
    StageModuleHooksFill();
    StageMusicVolumeStart();
    // The music belongs to stage 29 and the sound table to stage 12, so a change to either is
    // heard in those stages too.
    StageMusicStart(Stg29Music);
    StageSoundBankLoad("se_ac_ar.mlt", &Stage12SeTable);
    // Puts the follow hook back to its initial state, so nothing from an earlier battle carries
    // over.
    WalkerBattleFollow = {};
}

void Stg20End() {
    StageHintsEnd();
    StageFogEnd();
    // The fog switch is a setting of the graphics library, so it is turned off explicitly after
    // the stage's fog has ended.
    kwSetFogEnable(0);
    // Each removal names the function that Stg20Start installed, so the pairs in the two functions
    // must be kept in step.
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    // The hook is cleared and the textures released only if it still holds this effect; another
    // function is left in place.
    if (StageHooks.splash == &SplashEffect) {
        StageHooks.splash = nullptr;
        SplashTexRelease();
    }
    StageParticleCoreEnd();
    // Takes the same four arguments as the load, with the lists that Stg20Start put into the
    // slots.
    StageTexturesRelease(ObjectArchives, ObjectTexGroups(), BgArchives, BgGroups);
    StagePlacementEnd();
    StageLandEnd();
    WalkerBattleFollow = {};
}
