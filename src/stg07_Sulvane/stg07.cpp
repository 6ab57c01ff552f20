// Stage 07's module: start, end, the background task that chooses the fog and
// debris mode per screen and plays the mine's ambient sound above water, the
// stage's motions and its object list.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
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
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "src/texture/TexArchive.h"

// The name is written as eight characters padded with spaces and no terminating zero. The three
// functions after it run the stage: start, end and the per-frame exec.
ModuleRecord Stage07Record = {{'S', 'T', 'G', '0', '7', ' ', ' ', ' '}, 0, Stage07Start, Stage07End, Stage07Exec};

// Stage07Start fills both records, and Stage07BgDisplay points the shared FogCurrent at one of
// them, so they must outlive each frame.
FogFile Stage07FogUnder = {};
FogFile Stage07FogAbove = {};
// Stage07Start makes the debris task only while this is null; Stage07BgDisplay sets the task's
// mode through it.
Task* Stage07DebrisTask = nullptr;

namespace {

constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;

// The fourth value is a squared distance: 62500 stands for 250 and 1000000 for 1000. Bit 0 of the
// third value is set in exactly the rows that give a distance, so change the two together. The
// size 111 is written again in Stage07ObjectList; a size larger than the rows given would leave
// zeroed rows with a null function at the end.
constexpr ObjectListRow Stage07Rows[111] = {
    {W, 2, 0x10, 0.0f, Ring, "RING   "},
    {W, 2, 0, 0.0f, SpringExec, "SPRA"},
    {W, 2, 0, 0.0f, SpringBExec, "SPRB"},
    {W, 2, 0, 0.0f, DashPanelExec, "KASOKU"},
    {TaskWithWork | TaskWithExtraWork | TaskWithAuxWork, 2, 0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W, 2, 4, 0.0f, ObjectSwitch, "SWITCH   "},
    {W, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W, 2, 0, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W, 2, 0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W, 2, 0, 0.0f, BigJumpExec, "BIGJUMP"},
    {WE, 2, 0, 0.0f, ObjectRocketLauncher, "ROCKET"},
    {W, 2, 0, 0.0f, MODMOD, "MODMOD"},
    {W, 2, 0, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W, 2, 0, 0.0f, GoalRingInit, "GOALRING"},
    {W, 2, 0x84, 0.0f, ObjectGem, "GEM"},
    {W, 2, 0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
    {W, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W, 2, 0, 0.0f, ThreeSpringExec, "3SPRING"},
    {W, 2, 0, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W, 2, 0, 0.0f, RopeReelExec, "UDREEL"},
    {W, 2, 0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W, 2, 0, 0.0f, ObjectCage, "ORI"},
    {W, 2, 0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W, 2, 0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W, 2, 0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {WE, 2, 0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {WV, 2, 0, 0.0f, ObjectSkullLying, "SKULL"},
    {W, 2, 0, 0.0f, SearchBoxInit, "SCHBOX"},
    {W, 2, 0, 0.0f, ObjectHintBox, "HINTBOX"},
    {WE, 2, 1, 1000000.0f, PedestalInit, "GRBDAI"},
    {WV, 2, 0, 0.0f, WeightPresserExec, "SSS"},
    {W, 2, 5, 62500.0f, QevExec, "E QEV"},
    {W, 2, 5, 62500.0f, GhostExec, "E GHOST"},
    {W, 2, 5, 62500.0f, YolmExec, "E YOLM"},
    {WV, 2, 0, 0.0f, ObjectSkullObj, "KSKULL"},
    {WV, 2, 0, 0.0f, ObjectSvPic, "PIC"},
    {W, 2, 0, 0.0f, ObjectSvDrmcn, "DRMCN"},
    {W, 2, 0, 0.0f, ObjectSvFirejizoo, "FIRZIZ"},
    {W, 2, 0, 0.0f, ObjectBubbleVent, "BUBBLE"},
    {W, 2, 0, 0.0f, ObjectBubbleField, "BUBBLES"},
    {WE, 2, 1, 640000.0f, ObjectSvUkiasiba, "UKIASIBA"},
    {WE, 2, 1, 1000000.0f, ObjectSvMimocl, "MIMOCL"},
    {W, 2, 0, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W, 2, 0, 0.0f, AnimalSpotExec, "WSMMLS"},
    {WE, 2, 1, 1000000.0f, LinkedPlatformInit, "KDASIBA"},
    {W, 2, 0, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {WE, 2, 0, 0.0f, DoorInit, "KDDOOR"},
    {W, 2, 0, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {WV, 2, 0, 0.0f, ObjectMessenger, "MSGER"},
    {WE, 2, 1, 810000.0f, ObjectSvMikiln, "MIKILN"},
    {W, 2, 0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {WE, 2, 1, 1000000.0f, ObjectSvMitool, "MITOOL"},
    {WE, 2, 0, 0.0f, ObjectSvMibar, "MIBAR"},
    {WE, 2, 0, 0.0f, ObjectSvMilift, "MILIFT"},
    {W, 2, 1, 1000000.0f, ObjectSvMiring, "MIRING"},
    {WE, 2, 1, 640000.0f, ObjectSvMilump, "MILUMP"},
    {W, 2, 1, 810000.0f, ObjectSvMifence, "MIFENCE"},
    {W, 2, 0, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W, 2, 0, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W, 2, 0, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W, 2, 0, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {WE, 2, 1, 1000000.0f, ObjectSvMiinfo, "MIINFO"},
    {WE, 2, 1, 1000000.0f, ObjectSvMiframe, "MIFRAME"},
    {WE, 2, 1, 640000.0f, ObjectSvMiwood, "MIWOOD"},
    {W, 2, 0, 0.0f, ObjectSvMirail, "MIRAIL"},
    {W, 2, 1, 810000.0f, ObjectSvMilatti, "MILATTI"},
    {W, 2, 0, 0.0f, ObjectSvMizukusa, "MIZUKUSA"},
    {WE, 2, 1, 810000.0f, ObjectSvMitruck, "MITRUCK"},
    {W, 2, 1, 810000.0f, ObjectSvMitruckp, "MITRUCKP"},
    {W, 2, 0, 0.0f, ObjectSvMikusa, "MIKUSA"},
    {WE, 2, 1, 640000.0f, ObjectSvMiwoody, "MIWOODY"},
    {W, 2, 0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W, 2, 0, 0.0f, ColliSphereExec, "SPHERE"},
    {W, 2, 0, 0.0f, ColliCylinderExec, "CCYL"},
    {W, 2, 0, 0.0f, ColliCubeExec, "CCUBE"},
    {W, 2, 0, 0.0f, ColliWallExec, "CWALL"},
    {W, 2, 0, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W, 2, 1, 90000.0f, SgSpringExec, "SGSPRING"},
    {W, 2, 1, 90000.0f, SgSpringBExec, "SGSPRINGB"},
    {W, 2, 1, 90000.0f, SgSpringExec, "SGSPRING"},
    {W, 2, 1, 90000.0f, SgSpringBExec, "SGSPRINGB"},
    {W, 2, 0, 0.0f, SgRingExec, "SGRING"},
    {W, 2, 1, 90000.0f, SgItemBoxExec, "SGITEMBOX"},
    {W, 2, 0, 0.0f, SgSearchBoxInit, "SGSCHBOX"},
    {W, 2, 0x85, 1000000.0f, ObjectGem, "GEM_F"},
    {W, 2, 5, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W, 2, 0, 0.0f, LinkZoneExec, "LINKLINK"},
    {W, 2, 5, 1000000.0f, PathEnemyExec, "E PATH"},
    {W, 2, 5, 62500.0f, GoldExec, "E GOLD"},
    {W, 2, 1, 640000.0f, ObjectSvDoor, "SVDOOR"},
    {W, 2, 1, 640000.0f, ObjectSvSign, "SIGN"},
    {W, 2, 0, 0.0f, ObjectSvNoColSkull, "NOCOLSKULL"},
    // The same objects with the short spawn distance of 200.
    {W, 2, 1, 40000.0f, SearchBoxInit, "searchbox"},
    {W, 2, 1, 40000.0f, MinimalObjectInit, "minimal"},
    {W, 2, 1, 40000.0f, PetPipeExec, "lumopipe"},
    {W, 2, 1, 40000.0f, ContWoodInit, "contwood"},
    {W, 2, 1, 40000.0f, ObjectIronContainer, "contiron"},
    {W, 2, 1, 40000.0f, ObjectPetContainer, "contlumo"},
    {W, 2, 0x31, 40000.0f, ItemBoxAirExec, "itemboxair"},
    {W, 2, 1, 40000.0f, ObjectSvDrmcn, "drmcun"},
    {W, 2, 1, 40000.0f, ObjectSvFirejizoo, "firziz"},
    {WE, 2, 1, 40000.0f, ObjectSvMilump, "milump"},
    {W, 2, 1, 40000.0f, ObjectSvMifence, "mifence"},
    {WE, 2, 1, 40000.0f, ObjectSvMiwood, "miwood"},
    {W, 2, 1, 40000.0f, ObjectSvMirail, "mirail"},
    {W, 2, 1, 40000.0f, ObjectSvMizukusa, "mizukusa"},
    {WE, 2, 1, 40000.0f, ObjectSvMitruck, "mitruck"},
    {W, 2, 1, 40000.0f, ObjectSvMitruckp, "mitruckp"},
    {W, 2, 1, 40000.0f, ObjectSvMikusa, "mikusa"},
    {WE, 2, 1, 40000.0f, ObjectSvMiwoody, "miwoody"},
};

// The archives: the stage's objects, the common effects and objects, the
// surface animation, then the land's own list from the data library.
TexArchivePair Stage07Archives[6] = {{"objtex_stg07", nullptr},       {"efftex_common", &EffectCommonTexList},
                                     {"objtex_common", &ObjectCommonTexList}, {"stg07_suimenanim", nullptr},
                                     {nullptr, nullptr},               {nullptr, nullptr}};

// Stage07Start hands these rows to LandBlockMapLoad with the count 5 written out at the call, so a
// row added here must be counted there too.
constexpr LandColourRow Stage07BlockColours[5] = {{0xFF000000u, 0xFFFFFFFFu},
                                                   {0xFFFF0000u, 0x66u},
                                                   {0xFF06FF00u, 0xC0u},
                                                   {0xFFFF9C00u, 0x20u},
                                                   {0xFF2400FFu, 0x3Eu}};

// The mine bank's descriptors: the stage's sounds on cue sheet 5.
const SeDescriptor Stage07SeRows[8] = {{5, 0, 1, 0, 0}, {5, 1, 1, 0, 0}, {5, 2, 1, 0, 0}, {5, 3, 1, 0, 0},
                                       {5, 4, 1, 0, 0}, {5, 5, 1, 0, 0}, {5, 6, 1, 0, 0}, {5, 7, 1, 0, 0}};
// The leading 8 is the row count and must follow the size of Stage07SeRows.
const SeTable Stage07SeTable = {8, Stage07SeRows};

// The stage's motions: seven rows of 62 nodes. The motions are stage data; the
// rows point at the stage's own (empty until the stage files bring them).
KwMotion* Stage07Motions[7] = {};
// The row with -1 closes the table, since StageMotionsRegister gets no count.
// SulvaneMotionsRegister fills in the motion pointers of the seven rows before it and leaves the
// closing row alone.
StageMotionRow Stage07MotionRows[8] = {{86, 62, nullptr},  {117, 62, nullptr}, {118, 62, nullptr}, {119, 62, nullptr},
                                       {120, 62, nullptr}, {121, 62, nullptr}, {122, 62, nullptr}, {-1, 0, nullptr}};

// The hunt's hiding places and the gem pieces' paths are stage data: the stage
// has none of its own yet (the set file places the pieces directly).
const HintRow Stage07HintRows[1] = {{HintTableEnd, 0, {0, 0, 0}}};
// Owned by the stage: loaded in Stage07Start, and freed and set back to null in Stage07End.
HintFile* Stage07HuntHints = nullptr;

float Stage07Rand() { return SulvaneRandom(); }

// The object-light manager: the stage keeps its slot, cleared when the task goes
// (its own destructor still runs).
Task* Stage07ObjLightTask = nullptr;
// One slot for the one manager task: it holds the destructor that Stage07ObjLightGone took the
// place of.
TaskFunc Stage07ObjLightDestructor = nullptr;

// Clears the slot only if it still names this task, so a late end of an older task cannot wipe out
// a newer one. It then passes the call on, because the manager's own cleanup would otherwise be
// lost.
void Stage07ObjLightGone(Task* task) {
    if (Stage07ObjLightTask == task) Stage07ObjLightTask = nullptr;
    if (Stage07ObjLightDestructor) Stage07ObjLightDestructor(task);
}

void Stage07ObjLightStart() {
    Stage07ObjLightTask = EfObjLightCreate();
    if (!Stage07ObjLightTask) return;
    // Saved before the replacement: in the other order the slot would hold Stage07ObjLightGone
    // itself, which would then call itself without end.
    Stage07ObjLightDestructor = Stage07ObjLightTask->destructor;
    Stage07ObjLightTask->destructor = Stage07ObjLightGone;
}

} // namespace

// The count must match the array size of Stage07Rows.
const ObjectList Stage07ObjectList = {111, Stage07Rows};

void Stage07Select() { ModuleRecordSet(&Stage07Record); }

void Stage07Register() { ModuleRegister("stg07", &Stage07Record, Stage07Select); }

// Only keeps the fog task going; the choice of fog and the ambient sound are made by the
// background task's own functions.
std::int32_t Stage07Exec() {
    FogtaskKeepAlive();
    return 0;
}

// Pairs motion i with row i, so motion 0 goes to number 86, motion 1 to 117 and motion 6 to 122.
// The pointers are copied at this moment: a later change to Stage07Motions reaches the rows only
// when this runs again.
void SulvaneMotionsRegister() {
    for (int i = 0; i < 7; ++i) Stage07MotionRows[i].motion = Stage07Motions[i];
    StageMotionsRegister(Stage07MotionRows);
}

void SulvaneMotionsUnregister() { StageMotionsRelease(Stage07MotionRows); }

// Builds the stage in dependent steps: tables and lists are completed before the loaders that read
// them, and what is started here is mostly undone in Stage07End, so a new resource usually needs a
// line in both.
void Stage07Start() {
    StageLandStart(7, 3000.0f, true);
    EpBandLight = 1;
    // The map lies flat in x and z, so y is zero in both vectors. At 5.390625 units a cell, 128
    // cells span 690 units.
    const KwVector origin = {-800.0f, 0.0f, 500.0f};
    const KwVector cell = {5.390625f, 0.0f, 5.390625f};
    LandBlockMapLoad("WATER.BMP", Stage07BlockColours, 5, &origin, &cell);
    // Slots 0 and 3 are null in the static table because their lists come from function calls;
    // they must be filled before StageTexturesLoad reads the table.
    Stage07Archives[0].list = SulvaneObjectTexListEntry();
    Stage07Archives[3].list = SulvaneSurfaceTexListEntry();
    StageTexturesLoad(Stage07Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage07ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    // The two entries differ only in the fourth value, 1.0 against 0.5.
    const LightEntry bright = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
    const LightEntry dim = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};
    StageLightsStart(bright, dim, "stg07_light.bin");
    StageMusicVolumeStart();
    StageMusicStart("D_SULV.ADX");
    // Without a background task the stage still starts, but then nothing here picks the fog or
    // plays the ambient sound.
    if (Task* bg = StageBackgroundCreate(Stage07BgDisplay)) bg->exec = Stage07BgExec;
    SulvaneMotionsRegister();
    // Each hook installed here is removed in Stage07End with the same function; keep the two lists
    // in step.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    // The first file serves a camera under water, the second one above it.
    FogFileLoad("stg07_fog.bin", &Stage07FogUnder);
    FogFileLoad("stg07_fogB.bin", &Stage07FogAbove);
    FogtaskManCreateEmpty();
    Stage07ObjLightStart();
    MuddyCreate(0);
    SuimenManagerCreate();
    // The guard keeps a debris task that is still held from being replaced and lost.
    if (!Stage07DebrisTask) MizugomiCreate(&Stage07DebrisTask);
    StageHintsStart(7, true);
    // This table holds nothing but its end mark, so a walk through it stops at once without
    // finding a hint.
    CurrentHintTable = Stage07HintRows;
    Stage07HuntHints = HintMessageLoad("eh0007");
    // The shared smoke tasks (made once each, ended with their players).
    SmokeCreate(0);
    SplashCreate(0);
    // The smoke and splash tasks are made per player; index 1 is needed only when a second player
    // takes part.
    if (TwoPlayerMode) {
        SmokeCreate(1);
        SplashCreate(1);
    }
    StageModuleHooksFill();
    // The switches are shared beyond this stage, so states left from earlier play are cleared, by
    // reference to reach the entries themselves.
    for (std::uint8_t& s : SwitchTable) s = 0;
    StageSoundBankLoad("se_ac_dp.mlt", &Stage07SeTable);
}

// Takes the stage down. The null tests cover tasks and files that were never made or are already
// gone, and the hooks are removed before the particle core and the textures go.
void Stage07End() {
    if (Stage07HuntHints) HintMessageFree(Stage07HuntHints);
    Stage07HuntHints = nullptr;
    CurrentHintTable = nullptr;
    StageHintsEnd();
    if (Stage07DebrisTask) TaskFree(Stage07DebrisTask);
    if (SuimenManagerTask) TaskFree(SuimenManagerTask);
    LandBlockMapFree();
    // The destructor put in by Stage07ObjLightStart clears the slot when this task goes.
    if (Stage07ObjLightTask) TaskFree(Stage07ObjLightTask);
    StageFogEnd();
    StageHookRemove(StageHooks.splash, &SplashEffect);
    StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageParticleCoreEnd();
    // Takes the same table and groups as the load, including the lists filled in at start.
    StageTexturesRelease(Stage07Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    SulvaneMotionsUnregister();
}

// Compares the eye with the water height at its own place. The no-water value must be tested
// first, as it is a marker and not a height to compare with.
bool Stage07CameraUnderWater(const KwVector& eye) {
    const float h = SuimenGetHeight(&eye);
    if (h == SuimenNoWater) {
        // No piece under the camera: a player whose splash attribute says it is
        // in water takes the underwater settings, else the camera is above water.
        const CharacterWork* cw = PlayerCharacterWorks[0];
        // Player one decides here whichever screen is being drawn; if either of his records is
        // missing, the camera counts as above water.
        return PlayerTaskWorks[0] && cw && (cw->waterFlags & 2u);
    }
    // With water at 10, an eye at 9.5 is under; an eye at exactly 10 is above.
    return eye.y < h;
}

// Acts on every third clock count and then passes a 0.3 threshold, so with evenly spread random
// values from 0 to 1 a sound starts about once in ten counts. The subMode it tests was left by
// Stage07BgDisplay: 1 means under water and keeps it silent.
void Stage07BgExec(Task* task) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1 || ClockFrameCount % 3u != 0) return;
    // Drawn before the water test, so a random number is used up even while the sound is held
    // back.
    const float r = Stage07Rand();
    if (r >= 0.3f || task->work->subMode != 0) return;
    // Subtracting 0.5 centres the offset on player one: a value of 0.9 gives 120 units along x or
    // z, or 80 along y. Values from 0 to 1 stay within 150 sideways and 100 up or down.
    const float a = Stage07Rand(), b = Stage07Rand(), c = Stage07Rand();
    const float at[3] = {p1->position.x + (a - 0.5f) * 300.0f, p1->position.y + (b - 0.5f) * 200.0f,
                         p1->position.z + (c - 0.5f) * 300.0f};
    SeRequestAt(6, at, nullptr, 0, 0);
}

// Runs the water test for the screen being drawn and overwrites the shared fog choice, so split
// screens can differ.
void Stage07BgDisplay(Task* task) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // A screen number outside the camera table falls back to camera 0 instead of reading past the
    // array.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    // Without a camera the fog, the debris mode and subMode keep their last values.
    if (!camera) return;
    const bool under = Stage07CameraUnderWater(camera->pos);
    FogCurrent.a = under ? &Stage07FogUnder : &Stage07FogAbove;
    FogCurrent.b = nullptr;
    FogCurrent.blend = 0.0f;
    // The debris mode runs opposite to subMode: under water it is 0 while subMode is 1.
    if (Stage07DebrisTask && Stage07DebrisTask->work) Stage07DebrisTask->work->mode = under ? 0 : 1;
    // There is one value for all screens, so the last one drawn decides whether Stage07BgExec may
    // play its sound.
    task->work->subMode = under ? 1 : 0;
}
