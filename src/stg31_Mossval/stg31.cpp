// Stage 31's module: start, end, the per-update ride manager and the object list.
#include "src/stg31_Mossval/Stage31.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/akahige/Akahige.h"
#include "src/Enemy/batabata/Batabata.h"
#include "src/Enemy/beeton/Beeton.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/saru/Saru.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/land/LandBox.h"
#include "src/texture/TexArchive.h"

// The name fills its eight characters with trailing spaces and has no terminating zero, so it
// can't be read as a C string.
ModuleRecord Stage31Record = {{'S', 'T', 'G', '3', '1', ' ', ' ', ' '}, 0, Stage31Start, Stage31End, Stage31Exec};

namespace {

// These masks name the work blocks a row asks for. The scenery's first execs write to task->work
// directly, so their rows must keep TaskWithWork.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// Objects no stage of ours has built yet keep their placement by the range check.
constexpr TaskFunc NotYetBuilt = RangeCheckOnlyObject;

// The array length is fixed by Stage31ObjectRows. A row too many fails to compile, but a row too
// few compiles and leaves a zeroed entry with a null function at the end, so the constant must
// change together with the table.
constexpr ObjectListRow Stage31Rows[Stage31ObjectRows] = {
    {W2, 2, 0x0010, 0.0f, Ring, "RING   "},
    {W2, 2, 0x0020, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x0020, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0000, 0.0f, SpringExec, "SPRA   "},
    {W2, 2, 0x0000, 0.0f, SpringBExec, "SPRB   "},
    {W2, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP   "},
    {W2, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU "},
    {W14, 2, 0x0000, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH   "},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX   "},
    {W2, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W2, 2, 0x0030, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0000, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x0001, 1210000.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0004, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0001, 1210000.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {W6, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0000, 0.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0000, 0.0f, ObjectHintBox, "HINTBOX"},
    {W3, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER"},
    {W3, 2, 0x0000, 0.0f, WeightPresserExec, "SSS"},
    {W2, 2, 0x0000, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0000, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {W3, 2, 0x0000, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0000, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0000, 0.0f, NotYetBuilt, "WSMMLS"},
    {W2, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 1000000.0f, PedestalInit, "GRBDAI"},
    {W6, 2, 0x0000, 0.0f, NotYetBuilt, "KDASIBA"},
    {W2, 2, 0x0004, 0.0f, NotYetBuilt, "KDWARPHOLE"},
    {W6, 2, 0x0000, 0.0f, NotYetBuilt, "KDDOOR"},
    {W2, 2, 0x0030, 0.0f, NotYetBuilt, "KDITEMBOX"},
    {W2, 2, 0x0020, 0.0f, NotYetBuilt, "KDDRNGL"},
    {W2, 2, 0x0020, 0.0f, NotYetBuilt, "KDDRNGC"},
    {W2, 2, 0x0000, 0.0f, NotYetBuilt, "KDSPRING"},
    {W2, 2, 0x0000, 0.0f, NotYetBuilt, "KDSPRINGB"},
    {W2, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W2, 2, 0x0000, 0.0f, MODMOD, "MODMOD "},
    {W2, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0002, 0.0f, LensFlareInit, "EFLENSF0"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0004, 0.0f, BeetonExec, "E BEETON"},
    {W2, 2, 0x0004, 0.0f, BatabataExec, "E BATABATA"},
    {W2, 2, 0x0004, 0.0f, AkahigeExec, "E AKAHIGE"},
    {W2, 2, 0x0004, 0.0f, SaruExec, "E SARU"},
    {W2, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    // The stage's scenery and platforms keep their placement until they are built.
    {W2, 2, 0x0001, 1440000.0f, ObjectYasi, "YASI"},
    {W2, 2, 0x0001, 640000.0f, ObjectHana, "HANA"},
    {W2, 2, 0x0001, 640000.0f, ObjectHana2, "HANA2"},
    {W2, 2, 0x0001, 640000.0f, ObjectToge, "TOGE"},
    {W2, 2, 0x0001, 640000.0f, ObjectKusa, "KUSA"},
    {W6, 2, 0x0001, 640000.0f, ObjectRock, "ROCK"},
    {W2, 2, 0x0001, 1440000.0f, ObjectKage, "KAGE"},
    {W2, 2, 0x0001, 640000.0f, ObjectTp1, "TP1"},
    {W2, 2, 0x0001, 640000.0f, ObjectTp2, "TP2"},
    {W2, 2, 0x0001, 640000.0f, ObjectAshiba, "ASHIBA"},
    {W6, 2, 0x0001, 640000.0f, ObjectFallAshiba, "FALLASHIBA"},
};

TexListEntry Stage31ObjEntries[64] = {};
// The count repeats the length of Stage31ObjEntries; the two must be changed together, or the list
// would claim entries that don't exist.
TexList Stage31ObjList = {{Stage31ObjEntries, 64}};
// The fourth pair starts empty and gets its list from Stage31Start, which is why this array is not
// const. That code addresses it by index 3, so a pair inserted ahead of it would shift the slot.
// The last pair stays null and closes the array.
TexArchivePair Stage31ObjArchives[] = {{"objtex_stg31", &Stage31ObjList},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// The background textures have a list of their own, and its archive table can be const because
// nothing is filled in at start.
TexListEntry Stage31BgEntries[64] = {};
TexList Stage31BgList = {{Stage31BgEntries, 64}};
const TexArchivePair Stage31BgArchives[] = {{"bgtex31", &Stage31BgList}, {nullptr, nullptr}};

// The two lights differ only in their second and third values, 1.0 and 0.45 here against 0.5 and
// 0.43 below.
const LightEntry Stage31LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
const LightEntry Stage31LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};
const SeDescriptor Stage31SeRows[4] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0}};

// The stage's two fall-out floors, far below its course.
struct FallFloors {
    // The rows built in the constructor point at nodes inside this same object, so a copied
    // FallFloors would still refer to the original's floors. Use it only through the reference
    // from Stage31Floors.
    LandBoxModel floors[2];
    // One more row than there are floors: the third stays zeroed and marks the end, as
    // StageFallDeathStart is given a pointer without a count.
    KillZoneRow rows[3] = {};
    FallFloors() {
        // The two slabs share the edge at x = 2000, so together they cover x from -2000 to 6000
        // without a gap, at heights from -1010 to -1000.
        floors[0].Build(-2000.0f, -1010.0f, -2000.0f, 2000.0f, -1000.0f, 2000.0f, 2900.0f);
        floors[1].Build(2000.0f, -1010.0f, -2000.0f, 6000.0f, -1000.0f, 2000.0f, 2900.0f);
        rows[0] = {Stage31FallMask, &floors[0].node};
        rows[1] = {Stage31FallMask, &floors[1].node};
    }
};
// Built at the first call and kept until the program ends, so the row pointer given out by
// Stage31Start stays valid after that function returns. A later start of the stage reuses the same
// floors.
FallFloors& Stage31Floors() {
    static FallFloors floors;
    return floors;
}

} // namespace

// The list sits in the unnamed namespace, so this is how the scenery code reaches it. The address
// is fixed from program start, whether or not the textures have been loaded.
KwTexList* Stage31ObjectTexList() { return &Stage31ObjList; }

const ObjectList Stage31ObjectList = {Stage31ObjectRows, Stage31Rows};
// The 4 repeats the length of Stage31SeRows, and nothing else ties them together, so a new sound
// row needs both changed.
const SeTable Stage31SeTable = {4, Stage31SeRows};

// Registration only ties the name to Stage31Select. The record becomes the current one when that
// function is called, and nothing of the stage is loaded by either.
void Stage31Register() { ModuleRegister("stg31", &Stage31Record, Stage31Select); }

void Stage31Select() { ModuleRecordSet(&Stage31Record); }

// Keeps one ride manager alive: while ObjSetManTask is set, a call does nothing. It gives 0 on
// each path, so a failed creation is not reported to the caller.
std::int32_t Stage31Exec() {
    using namespace mossval;
    if (ObjSetManTask) return 0;
    Task* manager = TaskCreateWithWork(2, "ObjSetManExec", ObjSetManExec, TaskWithWork);
    if (!manager) return 0;
    // A manager without its work block is given back at once. ObjSetManTask is still null at this
    // point, so the next call tries again.
    if (!manager->work) {
        TaskFree(manager);
        return 0;
    }
    manager->destructor = ObjSetManFree;
    // The pointer is stored before the direct call below, so the manager can already be found
    // through it during its first run. That call lets the rides be handled in this update without
    // waiting for the task's own turn.
    ObjSetManTask = manager;
    ObjSetManExec(manager);
    return 0;
}

void Stage31Start() {
    // The land keeps the draw distance its table holds.
    const LandTable* land = LandTableLookup(31);
    // A missing table gives a draw distance of 0 here, while the land start itself is still
    // called.
    StageLandStart(31, land ? land->drawDistance : 0.0f, true);
    // Must come before StageTexturesLoad, which receives this array; filled in later, the land's
    // texture list would be absent from the load.
    Stage31ObjArchives[3].list = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx31"));
    StageTexturesLoad(Stage31ObjArchives, ObjectTexGroups(), Stage31BgArchives, nullptr);
    StagePlacementStart(&Stage31ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage31LightA, Stage31LightB, "stg31_light.bin");
    StageMusicVolumeStart();
    StageMusicStart("m_ossv.adx");
    // Paths are optional: when the lookup finds no list, the path manager is left alone and the
    // start goes on.
    if (PathData** paths = DataDllLookupPathList("pathList0031")) PathManagerInit(paths);
    // Stage31BgTask is set only when the task was created, and the destructor is attached before
    // the pointer is published.
    if (Task* bg = StageBackgroundCreate(Stage31BgDisplay)) {
        bg->destructor = Stage31BgFree;
        Stage31BgTask = bg;
    }
    StageFallDeathStart(Stage31Floors().rows);
    // Each hook installed here has its removal in Stage31End with the same function, so a hook
    // added to one side needs its partner on the other.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    // A locked fog keeps its current settings, though it has already been enabled. Otherwise the
    // stored mode, range and colour are handed to the library again.
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
    StageHintsStart(31, true);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_mv.mlt", &Stage31SeTable);
}

void Stage31End() {
    StageFogEnd();
    StageHintsEnd();
    // The splash hook goes before its textures, so no new splash can be asked for through it once
    // they are released.
    StageHookRemove(StageHooks.splash, &SplashEffect);
    SplashTexRelease();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Takes the same arguments as the load in Stage31Start, including the list stored in the
    // fourth pair, so the release covers the set that was loaded.
    StageTexturesRelease(Stage31ObjArchives, ObjectTexGroups(), Stage31BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
}
