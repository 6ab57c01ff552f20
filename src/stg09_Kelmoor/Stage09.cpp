// Stage 09's module: start, end, the per-frame clear colour, the stage's
// motion, the mover table its elevators fill, and the object list.
#include "src/stg09_Kelmoor/Stage09.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/texture/TexArchive.h"

#include <cmath>

// The name is padded with spaces to eight characters, with no terminating zero written. The three
// functions are the stage's start, end and per-frame hooks, and both registering and selecting the
// stage hand over this same record.
ModuleRecord Stage09Record = {{'S', 'T', 'G', '0', '9', ' ', ' ', ' '}, 0, Stage09Start, Stage09End, Stage09Exec};

// Slots may be null, and may still point at a task that is dying, so readers must test each entry
// before using it. The stage's end leaves the table as it is; the next start clears it.
Task* KelmoorMovers[KelmoorMoverSlots] = {};

namespace {

// Short names for the first column of the object rows. Each one includes TaskWithWork, so no row
// can ask for a task without basic work.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
// The fullest set of flags, taken by a single row, the save point.
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array size is fixed by Stage09ObjectRows: an extra row fails to compile, while a missing one
// would leave a zeroed row at the end that the list still counts. Several execs appear under more
// than one name. OrpelExec, for example, has a plain row with 0x0004 and 0, an _F row with 0x0005
// and 360000, and an _N row with 0x0005 and 40000. Every row with bit 0 set in its third column
// also carries a nonzero fourth column.
constexpr ObjectListRow Stage09Rows[Stage09ObjectRows] = {
    {W2, 2, 0x0010, 0.0f, Ring, "RING"},
    {W2, 2, 0x0020, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x0020, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0000, 0.0f, SpringExec, "SPRA"},
    {W2, 2, 0x0000, 0.0f, SpringBExec, "SPRB"},
    {W2, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP"},
    {W2, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU"},
    {W14, 2, 0x0000, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0030, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0000, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x0000, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0004, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0001, 810000.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0000, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET"},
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
    {W2, 2, 0x0000, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W2, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 810000.0f, PedestalInit, "GRBDAI"},
    {W6, 2, 0x0000, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x0004, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0000, 0.0f, DoorInit, "KDDOOR"},
    {W2, 2, 0x0030, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W2, 2, 0x0020, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W2, 2, 0x0020, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W2, 2, 0x0000, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W2, 2, 0x0000, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W2, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W2, 2, 0x0000, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0002, 0.0f, LensFlareInit, "EFLENSF0"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0005, 90000.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x0004, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x0004, 0.0f, OvExec, "E OV"},
    {W2, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W6, 2, 0x0001, 810000.0f, ObjectKmElv, "ELV"},
    {W2, 2, 0x0000, 0.0f, ObjectKmFenceL, "FENCEL"},
    {W2, 2, 0x0000, 0.0f, ObjectKmFenceS, "FENCES"},
    {W6, 2, 0x0001, 360000.0f, ObjectKmBridge, "BRIDGE"},
    {W2, 2, 0x0000, 0.0f, ObjectKmSiren, "SIREN"},
    {W2, 2, 0x0000, 0.0f, ObjectKmFluo, "FLUO"},
    {W2, 2, 0x0000, 0.0f, ObjectKmCam, "CAM"},
    {W6, 2, 0x0000, 0.0f, ObjectKmLift, "MLIFT"},
    {W2, 2, 0x0000, 0.0f, ObjectKmTank, "TANK"},
    {W2, 2, 0x0000, 0.0f, ObjectKmMecha, "MECHA"},
    {W2, 2, 0x0000, 0.0f, ObjectKmSigna, "SIGNA"},
    {W6, 2, 0x0000, 0.0f, ObjectKmPanel, "PANEL"},
    {W2, 2, 0x0000, 0.0f, ObjectKmSearchlight, "SEARCHLIGHT"},
    {W2, 2, 0x0000, 0.0f, ObjectKmBombe, "BOMBE"},
    {W2, 2, 0x0000, 0.0f, ObjectKmCageD, "CAGED"},
    {W2, 2, 0x0000, 0.0f, ObjectKmCage, "CAGE"},
    {W2, 2, 0x0000, 0.0f, ObjectKmCageB, "CAGEB"},
    {W2, 2, 0x0000, 0.0f, ObjectKmCageC, "CAGEC"},
    {W2, 2, 0x0000, 0.0f, ObjectKmWall, "WALL"},
    {W3, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER_F"},
    {W2, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W2, 2, 0x0005, 360000.0f, OrpelExec, "E ORPEL_F"},
    {W2, 2, 0x0005, 360000.0f, YolmExec, "E YOLM_F"},
    {W2, 2, 0x0005, 360000.0f, QevExec, "E QEV_F"},
    {W2, 2, 0x0005, 360000.0f, OvExec, "E OV_F"},
    {W2, 2, 0x0005, 360000.0f, ZuvekExec, "E ZUVEK_F"},
    {W2, 2, 0x0005, 40000.0f, OrpelExec, "E ORPEL_N"},
    {W2, 2, 0x0005, 40000.0f, YolmExec, "E YOLM_N"},
    {W2, 2, 0x0005, 40000.0f, QevExec, "E QEV_N"},
    {W2, 2, 0x0005, 40000.0f, OvExec, "E OV_N"},
    {W2, 2, 0x0005, 40000.0f, ZuvekExec, "E ZUVEK_N"},
    {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W2, 2, 0x0000, 0.0f, ObjectKmRoll, "ROLL"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0005, 1000000.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0000, 0.0f, ObjectKmSe, "SE"},
};

// The archives and the lists they load into; the land's own list (linked, not
// loaded) put in by the start, then the end row.
TexArchivePair Stage09Archives[] = {{"objtex_stg09", nullptr},
                                    {"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {nullptr, nullptr},
                                    {nullptr, nullptr}};
// Index of the nameless row that receives the land's list. It must stay in step with the order of
// the rows above, since the start writes through it.
constexpr int Stage09LandArchive = 3;

// The two entries differ only in their second and third values: 1.0 and 0.45 here, 0.5 and 0.43 in
// the other.
constexpr LightEntry Stage09LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage09LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// Not const, because the start writes the models of the first three rows. The fourth row keeps its
// zero flags and null model.
KillZoneRow Stage09Zones[4] = {{0x3ffffu, nullptr}, {0x3ffffu, nullptr}, {0x3ffffu, nullptr}, {0, nullptr}};

// Bank 5 cues 0 to 9, 51 and 52; bank 6 cues 0 and 1.
const SeDescriptor Stage09SeRows[14] = {
    {5, 0, 1, 0, 0}, {5, 1, 1, 0, 0}, {5, 2, 1, 0, 0}, {5, 3, 1, 0, 0},  {5, 4, 1, 0, 0},
    {5, 5, 1, 0, 0}, {5, 6, 1, 0, 0}, {5, 7, 1, 0, 0}, {5, 8, 1, 0, 0},  {5, 9, 1, 0, 0},
    {5, 51, 1, 0, 0}, {5, 52, 1, 0, 0}, {6, 0, 1, 0, 0}, {6, 1, 1, 0, 0}};

// The one entry is null, so the path manager starts without any path from this stage.
PathData* Stage09Paths[1] = {nullptr};

// The stage's motion row (slot 86, 33 nodes) from the data library.
const StageMotionRow* KelmoorMotionRows() {
    // Looked up anew on each call and not cached, so register and unregister both depend on the
    // library still holding the rows. A failed lookup is reported each time and returned as null,
    // which both callers treat as nothing to do.
    const StageMotionRow* rows = DataDllLookupMotionRows("header_stg09");
    if (!rows) RuntimeDiagnostic("Stage 9: the data library holds no \"header_stg09\"; no stage motion.\n");
    return rows;
}

} // namespace

// The count and the rows travel together; placement receives only this pair, as the rows
// themselves are private to this file.
const ObjectList Stage09ObjectList = {Stage09ObjectRows, Stage09Rows};
// The count is written by hand and must match the size of the descriptor array.
const SeTable Stage09SeTable = {14, Stage09SeRows};

// Passes the select function along as a callback, so registering does not itself make this stage
// the current one.
void Stage09Register() { ModuleRegister("stg09", &Stage09Record, Stage09Select); }

void Stage09Select() { ModuleRecordSet(&Stage09Record); }

void KelmoorMotionsRegister() {
    if (const StageMotionRow* rows = KelmoorMotionRows()) StageMotionsRegister(rows);
}

void KelmoorMotionsUnregister() {
    // Hands back the same table that registering lent, found again by name.
    if (const StageMotionRow* rows = KelmoorMotionRows()) StageMotionsRelease(rows);
}

// Scans the whole table instead of stopping at the first hit, because the nearest distance is
// wanted too. With waiting movers at 300 and then 120 units, best becomes 300, then 120, and the
// result is true with 120 in nearest. When no mover qualifies, nearest is left untouched, so a
// caller must check the result before reading it.
bool KelmoorWaitingMoverNear(const KwVector& at, float* nearest) {
    bool found = false;
    float best = 0.0f;
    for (Task* mover : KelmoorMovers) {
        // The null tests come first because the later ones read the task and its work. Sub-mode 1
        // marks a mover that is not waiting.
        if (!mover || !mover->work || TaskIsDying(mover) || mover->work->subMode == 1) continue;
        const TaskVector& p = mover->work->position;
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        // Full distance in three dimensions, so a mover far above or below the point can be out of
        // range as well.
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The limit is exclusive: a mover at exactly 450 units does not count.
        if (d >= KelmoorWallMoverRange) continue;
        // The found test lets the first candidate in; best starts at 0, and no distance is smaller
        // than that.
        if (!found || d < best) best = d;
        found = true;
    }
    if (found && nearest) *nearest = best;
    return found;
}

void Stage09Start() {
    // A new start begins with an empty mover table.
    for (Task*& mover : KelmoorMovers) mover = nullptr;
    // The land, the block map and the textures are set up before placement starts.
    StageLandStart(9, 3000.0f, true);
    LandBlockMapLoad("KELMOOR.BMP", Stage09BlockColours, Stage09BlockRows, &Stage09BlockOrigin, &Stage09BlockCell);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx09"));
    // A missing land list is only reported and the start goes on. Its row then holds two nulls,
    // just like the end row, and the three named archives before it are unaffected.
    if (!land) RuntimeDiagnostic("Stage 9: the data library holds no \"texlist_landtx09\".\n");
    // Both lists are known only at run time and must be in the table before the load below reads
    // it.
    Stage09Archives[0].list = KelmoorTexListEntry();
    Stage09Archives[Stage09LandArchive].list = land;
    StageTexturesLoad(Stage09Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage09ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage09LightA, Stage09LightB, "stg09_light.bin");
    StageMusicVolumeStart();
    // Demo play gets its own track; everything else about the start is the same.
    StageMusicStart(DemoMode ? Stage09DemoMusic : Stage09Music);
    PathManagerInit(Stage09Paths);
    StageBackgroundCreate(EmptyFunc);
    // The models have to be in the rows before the fall-death check receives them. The loop stops
    // at 3 so that the last row stays empty.
    for (int i = 0; i < 3; ++i) Stage09Zones[i].model = KelmoorFallZone(i);
    StageFallDeathStart(Stage09Zones);
    KelmoorMotionsRegister();
    // Each of these three hooks is removed in the stage's end with the same function, so a hook
    // added here needs its matching removal there.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    StageFogFileStartOff("stg09_fog.bin");
    StageHintsStart(9, true);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_kl.mlt", &Stage09SeTable);
}

// Undoes the start, though not in strict reverse order. Anything new that the start loads, lends
// or installs needs its counterpart here.
void Stage09End() {
    StageHintsEnd();
    LandBlockMapFree();
    StageFogEnd();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Takes the same table and groups as the load. The lists written by the start must therefore
    // still be in their rows at this point.
    StageTexturesRelease(Stage09Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    KelmoorMotionsUnregister();
    // Puts the background back to 0, as the stage's colour would otherwise stay set after its last
    // update.
    KelmoorClearColour(0);
}

void KelmoorClearColour(std::uint32_t colour) {
    // The library takes a background colour only while background clearing
    // is on, and nothing else in the game switches it on: the stage does so
    // around its own call and leaves it off for the others.
    kwEnableBackgroundColor();
    // All three colour arguments get the same value, which makes the background one flat colour.
    kwSetBackgroundColor(colour, colour, colour);
    kwDisableBackgroundColor();
}

std::int32_t Stage09Exec() {
    // Set again on every update. The value 0xFF250D00 is opaque, with red 37, green 13 and blue 0.
    KelmoorClearColour(Stage09ClearColour);
    return 0;
}
