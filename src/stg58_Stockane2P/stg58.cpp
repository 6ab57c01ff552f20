// Stage 58's module: the record, the 93-row object list, the players' lamps
// and the start and end in the stage frame's order.
#include "src/stg58_Stockane2P/Stage58.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg11_Stockane/Stage11.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg17_Dorvick/Stage17.h"
#include "src/stg55/LightBomb.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "src/texture/TexArchive.h"

namespace {
// Joins a fixed object table, a lamp task and a matching start and end into one module, whose
// per-frame function keeps the fog task alive and returns 0. The start stores run-time pointers in
// the archive and zone tables before it hands those tables on. The lamp task does its work when
// drawn: for each visible screen it sets one renderer light per player, relative to that screen's
// view. Its destructor puts the lights out and clears the globals that still point at it. The
// light-bomb hook is set last by the start and cleared first by the end.
std::int32_t Stage58Exec() {
    FogtaskKeepAlive();
    return 0;
}
} // namespace

ModuleRecord Stage58Record = {{'S', 'T', 'G', '5', '8', ' ', ' ', ' '}, 0, Stage58Start, Stage58End, Stage58Exec};

// The sixth field, which stage 57 uses for its pose counter, is left out here and takes its
// default.
const StageMusicRule Stage58MusicRule = {"btl_bo.adx", 0, 1, 26};

// Refers to the lamp task without owning it: the start fills it if it is empty, and the task's
// destructor clears it.
Task* Stage58LampTask = nullptr;

namespace stage58 {

// These flag sets say which work blocks a row's task is given. An init routine must find the
// blocks it uses, unless it makes them itself: LAZER is listed with W2 because it allocates its
// own record and hangs it on velocityWork.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// A row's position is its number, counted from 0, so LAZER at the end is row 92 and a row added in
// the middle renumbers those after it. The fourth field is a squared distance: 640000 is 800
// units. The enemy names ending in _F and _N reuse the init routine of the plain name with a
// shorter reach, 360000 for 600 units and 40000 for 200.
constexpr ObjectListRow Rows[Stage58ObjectRows] = {
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x0, 0.0f, SpringExec, "SPRA"},
    {W2, 2, 0x0, 0.0f, SpringBExec, "SPRB"},
    {W2, 2, 0x0, 0.0f, DashPanelExec, "KASOKU"},
    {W14, 2, 0x0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x1, 4000000.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x30, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W6, 2, 0x0, 0.0f, BigJumpExec, "BIGJUMP"},
    {W6, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET"},
    {W2, 2, 0x0, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x4, 0.0f, ObjectGem, "GEM"},
    {W6, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0, 0.0f, ThreeSpringExec, "3SPRING"},
    {W2, 2, 0x0, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0x0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W6, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},
    {W2, 2, 0x0, 0.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},
    {W2, 2, 0x0, 0.0f, PedestalInit, "GRBDAI"},
    {W3, 2, 0x0, 0.0f, WeightPresserExec, "SSS"},
    {W2, 2, 0x4, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x4, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x4, 0.0f, ZuvekExec, "E ZUVEK"},
    {W3, 2, 0x0, 0.0f, ObjectSkullObj, "KSKULL"},
    {W2, 2, 0x0, 0.0f, ObjectBubbleVent, "BUBBLE"},
    {W2, 2, 0x0, 0.0f, ObjectBubbleField, "BUBBLES"},
    {W2, 2, 0x0, 0.0f, RangeCheckOnlyObject, "MINIMAL"},
    {W2, 2, 0x0, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W6, 2, 0x1, 1000000.0f, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x4, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0, 0.0f, DoorInit, "KDDOOR"},
    {W2, 2, 0x30, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W3, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x20, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W2, 2, 0x20, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W2, 2, 0x0, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W2, 2, 0x0, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W2, 2, 0x0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W6, 2, 0x1, 490000.0f, SkElvInit, "ELV"},
    {W2, 2, 0x5, 640000.0f, SkSheltVInit, "SHELTV"},
    {W2, 2, 0x5, 640000.0f, SkSheltHInit, "SHELTH"},
    {W2, 2, 0x0, 0.0f, SkFenceLInit, "FENCEL"},
    {W2, 2, 0x0, 0.0f, SkFenceSInit, "FENCES"},
    {W6, 2, 0x1, 360000.0f, SkBridgeInit, "BRIDGE"},
    {W2, 2, 0x0, 0.0f, SkSirenInit, "SIREN"},
    {W2, 2, 0x0, 0.0f, SkFluoInit, "FLUO"},
    {W2, 2, 0x0, 0.0f, SkCamInit, "CAM"},
    {W6, 2, 0x0, 0.0f, SkMLiftInit, "MLIFT"},
    {W2, 2, 0x0, 0.0f, SkTankInit, "TANK"},
    {W2, 2, 0x0, 0.0f, SkMechaInit, "MECHA"},
    {W2, 2, 0x0, 0.0f, SkSignaInit, "SIGNA"},
    {W2, 2, 0x0, 0.0f, SkBombeInit, "BOMBE"},
    {W2, 2, 0x0, 0.0f, SkRocketMissileInit, "RMISSILE"},
    {W2, 2, 0x4, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x4, 0.0f, OvExec, "E OV"},
    {W2, 2, 0x1, 3240000.0f, SkLSheltHInit, "LSHELTH"},
    {W2, 2, 0x1, 3240000.0f, SkLSheltVInit, "LSHELTV"},
    {W2, 2, 0x1, 640000.0f, SkSGoalInit, "SGOAL"},
    {W2, 2, 0x5, 360000.0f, YolmExec, "E YOLM_F"},
    {W2, 2, 0x5, 360000.0f, OvExec, "E OV_F"},
    {W2, 2, 0x5, 360000.0f, QevExec, "E QEV_F"},
    {W2, 2, 0x5, 360000.0f, ZuvekExec, "E ZUVEK_F"},
    {W2, 2, 0x5, 40000.0f, YolmExec, "E YOLM_N"},
    {W2, 2, 0x5, 40000.0f, OvExec, "E OV_N"},
    {W2, 2, 0x5, 40000.0f, QevExec, "E QEV_N"},
    {W2, 2, 0x5, 40000.0f, ZuvekExec, "E ZUVEK_N"},
    {W2, 2, 0x1, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W2, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x4, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x5, 1000000.0f, RangeCheckOnlyObject, "E PATH"},
    {W2, 2, 0x0, 0.0f, SkSeInit, "SE"},
    {W2, 2, 0x0, 0.0f, SkRocketMissileInit, "MISSILE"},
    {W6, 2, 0x0, 0.0f, PANEL, "PANEL"},
    {W2, 2, 0x1, 1440000.0f, LAZER, "LAZER"},
};

// The stage's own list holds no textures of its own: the laser is drawn in
// its vertex colours.
TexListEntry OwnEntries[1] = {};
// The count is 0 although the array has one entry, since C++ does not allow an array of length
// zero.
TexList OwnList = {{OwnEntries, 0}};
TexArchivePair Archives[] = {{"objtex_stg11", nullptr},
                             {"objtex_stg58", &OwnList},
                             {"efftex_common", &EffectCommonTexList},
                             {"objtex_common", &ObjectCommonTexList},
                             {nullptr, nullptr},
                             {nullptr, nullptr}};
// Index of the row without an archive name, whose list is stored at the start. It is counted by
// hand, so it moves if an archive is added before it; the last row must stay null as the end mark.
constexpr int LandArchive = 4;

constexpr LightEntry LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};

// Not const, because the start fills in the three models. The three rows share one mask, the low
// 18 bits set, and the zero row closes the table.
KillZoneRow Zones[4] = {{0x3FFFFu, nullptr}, {0x3FFFFu, nullptr}, {0x3FFFFu, nullptr}, {0, nullptr}};

// Empty because the lamps depend on the view of the screen being drawn, which is known in the
// display and not in the update.
void LampsExec(Task*) {}

// Kept in static storage, so the address given to the fog manager stays valid after the start
// returns.
FogFile Fog{};

} // namespace stage58

const ObjectList Stage58ObjectList = {Stage58ObjectRows, stage58::Rows};

void Stage58Select() { ModuleRecordSet(&Stage58Record); }

void Stage58Register() { ModuleRegister("stg58", &Stage58Record, Stage58Select); }

void Stage58LampsDisplay(Task*) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // A value of 1 hides screen 0, 2 hides screen 1 and 3 hides both. A hidden screen leaves the
    // lights untouched.
    if (DisplayHide == 3 || DisplayHide == screen + 1) return;
    // Taken before anything is pushed, so it is whatever matrix the caller has current; the lamps
    // are right just when that is the screen's view.
    const KwMatrix* view = kwGetCurrentMatrix();
    // Each player's lamp in every screen; a player without its work leaves
    // its light as it was.
    if (PlayerTaskWorks[0]) PlayerLampSpot(view, PlayerTaskWorks[0], -0.05f, 1, 0.00005833333f);
    if (PlayerTaskWorks[1]) PlayerLampSpot(view, PlayerTaskWorks[1], -0.05f, 2, 0.00005833333f);
}

// Runs as the lamp task's destructor, so the lights go out however the task comes to be freed. The
// mask 0x1E is binary 11110: light 0 keeps its state, while 3 and 4 are cleared along with the two
// that the display sets.
void Stage58LampsGone(Task* task) {
    kwLightTable().mask &= ~0x1Eu;  // lights 1 to 4
    if (Stage58LampTask == task) Stage58LampTask = nullptr;
    // Compared first, as with the pointer above, so that freeing an old task does not wipe out a
    // reference to a newer one.
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}

void Stage58Start() {
    StageMusicTaskCreate(&Stage58MusicRule);
    // Without a table the point-lighting flag and the land manager are both skipped, and the rest
    // of the start still runs.
    if (LandTable* table = LandTableLookup(58)) {
        LandPointLighting = 1;
        LandManagerInit(table);
    } else {
        RuntimeDiagnostic("Stage 58: the data library holds no land table; the stage runs without land.\n");
    }
    EpTaskCreate(128, nullptr);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx58"));
    if (!land) RuntimeDiagnostic("Stage 58: the data library holds no \"texlist_landtx58\".\n");
    // Both lists must be in place before the load below. A failed land lookup stores null, which
    // makes that row equal to the end mark.
    stage58::Archives[0].list = StockaneTexListEntry();
    stage58::Archives[stage58::LandArchive].list = land;
    // The two null arguments stand where other stages pass background archives and groups; the
    // release in the end repeats them.
    StageTexturesLoad(stage58::Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage58ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(stage58::LightA, stage58::LightB, "stg58_light.bin");
    if (Task* bg = TaskCreate(1, stage58::LampsExec, "BgExec")) {
        bg->work = TaskAllocData1();
        // The display and destructor are attached after this check, so a task freed here for want
        // of work does not run Stage58LampsGone, and the stage goes on without lamps.
        if (!bg->work) {
            TaskFree(bg);
        } else {
            if (!Stage58LampTask) Stage58LampTask = bg;
            bg->display = Stage58LampsDisplay;
            bg->destructor = Stage58LampsGone;
        }
    }
    // Stops at 3 so that the fourth row keeps its null model and its role as end mark.
    for (int i = 0; i < 3; ++i) stage58::Zones[i].model = StockaneFallZone(i);
    StageFallDeathStart(stage58::Zones);
    StockaneMotionsRegister();
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    // The fog manager is created here with its file, where stage 57 leaves it to the first update.
    FogtaskManCreate("stg58_fog.bin", &stage58::Fog);
    EfObjLightCreate();
    StageHintsStart(58, true);
    StageSoundBankLoad("se_ac_bo.mlt", &Stage11SeTable);
    StageModuleHooksFill();
    BrokenDownSmokeCreate(0);
    // Stage 11's light bombs: standalone tasks at level 3.
    LightBombHook = StockaneLightBombCreate;
}

void Stage58End() {
    // Cleared just if it still holds the function this stage put there, so a hook set by something
    // else survives.
    if (LightBombHook == StockaneLightBombCreate) LightBombHook = nullptr;
    StageHintsEnd();
    LandBlockMapFree();
    EfObjLightFree();
    StageFogEnd();
    KwFogSettings& fog = kwFogSettings();
    // The flag is cleared even when the settings are locked, but the renderer is told just when
    // they are not. The distances and colour are passed back unchanged, so the call switches fog
    // off and alters nothing else.
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    StageTexturesRelease(stage58::Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    // Pairs with StockaneMotionsRegister in the start and comes last, after the placement and the
    // land have ended.
    StockaneMotionsUnregister();
}
